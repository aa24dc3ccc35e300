#include "app/status_display.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/container.h"

namespace ombrix {
namespace {

struct Shown {
    std::string text;
    std::int32_t r, g, b, a;
};

class StatusLine : public ::testing::Test {
protected:
    void SetUp() override {
        label = panel.AddText(8, 72, 400, 32, "before");
        label->SetColor(1, 2, 3, 4);
        panel.needRedraw = false;
    }
    Shown Now() const { return {label->label, label->r, label->g, label->b, label->a}; }

    ZizidODO::Container panel;
    ZizidODO::Text* label = nullptr;
};

void ExpectShown(const Shown& got, const Shown& want, const std::string& what) {
    EXPECT_EQ(got.text, want.text) << what;
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
    EXPECT_EQ(got.a, want.a) << what;
}

TEST_F(StatusLine, EachStateHasItsTextAndColour) {
    const struct {
        std::int32_t state;
        Shown shown;
    } rows[] = {
        {0, {"Disconnected", 200, 200, 0, 255}},
        {1, {"Initializing", 200, 200, 0, 255}},
        {2, {"Handshake", 200, 200, 0, 255}},
        {3, {"Running Self Test", 200, 200, 0, 255}},
        {4, {"Entering the Sampler Mode", 200, 200, 0, 255}},
        {5, {"Final Configuration", 200, 200, 0, 255}},
        {6, {"Ready", 0, 128, 0, 255}},
        {8, {"Ready", 0, 128, 0, 255}},
        {10, {"Closing Connection", 200, 200, 0, 255}},
        {11, {"Closed", 200, 200, 0, 255}},
        {12, {"Device I/O Error", 255, 0, 0, 255}},
    };
    for (const auto& row : rows) {
        label->SetText("before");
        label->SetColor(1, 2, 3, 4);
        panel.needRedraw = false;
        ShowLinkState(*label, row.state, 2147483647);
        ExpectShown(Now(), row.shown, "state " + std::to_string(row.state));
        EXPECT_TRUE(panel.needRedraw) << row.state;
    }
}

TEST_F(StatusLine, UnchangedOrTextlessStatesLeaveTheLineAlone) {
    const Shown before = Now();
    const struct {
        std::int32_t state, last;
    } rows[] = {{6, 6}, {12, 12}, {6, 8}, {8, 6}, {7, 6}, {9, 6}, {13, 5}, {-1, 0}};
    for (const auto& row : rows) {
        ShowLinkState(*label, row.state, row.last);
        ExpectShown(Now(), before, std::to_string(row.last) + " -> " + std::to_string(row.state));
        EXPECT_FALSE(panel.needRedraw);
    }
    // A message written over the line survives Ready <-> Transmitting.
    label->SetText("Saved comlog.bin");
    ShowLinkState(*label, 8, 6);
    ShowLinkState(*label, 6, 8);
    EXPECT_EQ(label->label, "Saved comlog.bin");
    ShowLinkState(*label, 6, 9);
    EXPECT_EQ(label->label, "Ready");
}

TEST_F(StatusLine, ConditionLineFollowsConditionAndAutoTyping) {
    const struct {
        std::int32_t condition;
        bool autoTyping;
        Shown shown;
    } rows[] = {
        {0, true, {"AUTO TYPING...", 0, 255, 0, 255}},
        {3, true, {"AUTO TYPING...", 0, 255, 0, 255}},
        {0, false, {"", 0, 128, 0, 255}},
        {1, false, {"CONDITION:INITIALIZATION TIME OUT", 255, 0, 0, 255}},
        {2, false, {"CONDITION:PACKET_SEND_FAILURE", 255, 0, 0, 255}},
        {3, false, {"CONDITION:IR-DEVICE NOT FOUND", 255, 0, 0, 255}},
    };
    for (const auto& row : rows) {
        label->SetText("before");
        ShowCondition(*label, row.condition, 2147483647, row.autoTyping, false);
        ExpectShown(Now(), row.shown, "condition " + std::to_string(row.condition));
    }
}

TEST_F(StatusLine, ConditionLineIsWrittenOnlyOnChange) {
    ShowCondition(*label, 2, 2, false, false);
    ShowCondition(*label, 2, 2, true, true);
    EXPECT_EQ(label->label, "before");
    EXPECT_FALSE(panel.needRedraw);
    ShowCondition(*label, 9, 0, false, false);  // unknown condition
    EXPECT_EQ(label->label, "before");
    // A condition change while auto-typing rewrites the same text: a redraw.
    ShowCondition(*label, 2, 0, true, true);
    EXPECT_EQ(label->label, "AUTO TYPING...");
    EXPECT_TRUE(panel.needRedraw);
    // Typing over: the condition of that moment.
    ShowCondition(*label, 0, 0, false, true);
    EXPECT_EQ(label->label, "");
}

}  // namespace
}  // namespace ombrix
