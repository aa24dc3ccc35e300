/*
 * Checks what the status line shows for link states, conditions and typing progress, using a real
 * Text inside a Container. The functions under test write text and colour into the label, and the
 * panel's needRedraw tells whether they wrote anything. The tests preset the label and clear that
 * flag where it matters, so that an untouched line can be told from a rewritten one.
 */
#include "app/status_display.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/container.h"

namespace ombrix {
namespace {

// Text and colour as one value, so that a table row can state the whole look of the line.
struct Shown {
    std::string text;
    std::int32_t r, g, b, a;
};

class StatusLine : public ::testing::Test {
protected:
    void SetUp() override {
        label = panel.AddText(8, 72, 400, 32, "before");
        label->SetColor(1, 2, 3, 4);
        // Adding and colouring the text may raise the flag; once it is cleared, a later true comes
        // from the call under test.
        panel.needRedraw = false;
    }
    Shown Now() const { return {label->label, label->r, label->g, label->b, label->a}; }

    ZizidODO::Container panel;
    ZizidODO::Text* label = nullptr;
};

// EXPECT goes on after a mismatch where ASSERT would stop, so one run lists all the differing
// fields, with what naming the row.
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
        // States 6 and 8 both show Ready and many rows share a colour, so without this reset an
        // earlier row's result could pass for this one. The nullopt below stands for no earlier
        // state, so there is nothing to compare with and the text is written.
        label->SetText("before");
        label->SetColor(1, 2, 3, 4);
        panel.needRedraw = false;
        ShowLinkState(*label, row.state, std::nullopt);
        ExpectShown(Now(), row.shown, "state " + std::to_string(row.state));
        EXPECT_TRUE(panel.needRedraw) << row.state;
    }
}

TEST_F(StatusLine, UnchangedOrTextlessStatesLeaveTheLineAlone) {
    const Shown before = Now();
    // Rows are {state, last}. States 6 and 8 share the text Ready, so going between them writes
    // nothing, while 7, 9, 13 and -1 have no text of their own. The label is not reset between
    // rows because none of them may change it.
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
    // State 9 has no text, so going from it to 6 does not count as Ready to Ready, and the message
    // is replaced.
    ShowLinkState(*label, 6, 9);
    EXPECT_EQ(label->label, "Ready");
}

TEST_F(StatusLine, ConditionLineForEachCondition) {
    // Condition 0 empties the text yet still sets the colour to green, while 9 changes neither.
    const struct {
        std::int32_t condition;
        Shown shown;
    } rows[] = {
        {0, {"", 0, 128, 0, 255}},
        {1, {"CONDITION:INITIALIZATION TIME OUT", 255, 0, 0, 255}},
        {2, {"CONDITION:PACKET_SEND_FAILURE", 255, 0, 0, 255}},
        {3, {"CONDITION:IR-DEVICE NOT FOUND", 255, 0, 0, 255}},
        {9, {"before", 1, 2, 3, 4}},  // unknown: the line stays
    };
    for (const auto& row : rows) {
        label->SetText("before");
        label->SetColor(1, 2, 3, 4);
        ShowConditionText(*label, row.condition);
        ExpectShown(Now(), row.shown, "condition " + std::to_string(row.condition));
    }
    ShowTooLargeText(*label);
    ExpectShown(Now(), {"CONDITION:TEXT OVER 16 MiB", 255, 0, 0, 255}, "too large");
}

TEST_F(StatusLine, AutoTypingTextShowsPercentAndTimeLeft) {
    // Time is rounded up to whole seconds: 160001 ms becomes 161 s, shown as 2:41, and 1 ms
    // becomes 0:01. Hours appear from 3600000 ms on and are not folded into days: 9 * 24 gives 216
    // hours, and the extra 61000 ms gives 01:01.
    const struct {
        std::int32_t percent;
        std::int64_t msLeft;
        const char* text;
    } rows[] = {
        {37, 161000, "AUTO TYPING... 37% 2:41 left"},
        {0, 160001, "AUTO TYPING... 0% 2:41 left"},  // a started second counts
        {99, 1, "AUTO TYPING... 99% 0:01 left"},
        {100, 0, "AUTO TYPING... 100% 0:00 left"},
        {5, 59000, "AUTO TYPING... 5% 0:59 left"},
        {1, 3600000, "AUTO TYPING... 1% 1:00:00 left"},
        {0, 9LL * 24 * 3600000 + 61000, "AUTO TYPING... 0% 216:01:01 left"},  // nine days
    };
    for (const auto& row : rows) EXPECT_EQ(AutoTypingText(row.percent, row.msLeft), row.text);
}

TEST_F(StatusLine, AutoTypingLineIsBrightGreenAndWrittenOnlyOnChange) {
    ShowAutoTypingText(*label, "AUTO TYPING... 1% 0:09 left");
    ExpectShown(Now(), {"AUTO TYPING... 1% 0:09 left", 0, 255, 0, 255}, "first");
    panel.needRedraw = false;
    ShowAutoTypingText(*label, "AUTO TYPING... 1% 0:09 left");
    EXPECT_FALSE(panel.needRedraw);
    // The flag is still false after the repeated text, so a true here comes from the new text.
    ShowAutoTypingText(*label, "AUTO TYPING... 2% 0:08 left");
    EXPECT_TRUE(panel.needRedraw);
}

}  // namespace
}  // namespace ombrix
