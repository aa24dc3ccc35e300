/*
 * Checks what the panel's status and condition lines show: the text and colour written for a link
 * state, a condition or the typing progress, and the cases where a line must stay untouched. The
 * fixture gives a label a known text and colour and lowers the panel's redraw flag, so a later
 * write shows up in a snapshot of the label or in the flag. The functions that only build or
 * translate text are compared as strings.
 */
#include "app/panel/status_display.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/panel/panel_layout.h"
#include "base/language.h"
#include "gui/container.h"
#include "gui/widget_paint.h"
#include "irlink/infrared_link.h"

namespace ombrix {
namespace {

// A copy of the label's text and colour, so that a state taken before a call can be compared with
// the one after it.
struct Shown {
    std::string text;
    std::int32_t r, g, b, a;
};

class StatusLine : public ::testing::Test {
protected:
    void SetUp() override {
        label = panel.AddText(8, 72, 400, 32, "before");
        label->SetColor(1, 2, 3, 4);
        // Lowered last, so that a redraw asked for by the set-up is not taken for one asked for by
        // the call under test.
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

// The colour rule: green at Ready (Transmitting reads "Ready" too), red on an
// error, amber otherwise; every state with a line has a text of its own.
TEST_F(StatusLine, GreenAtReadyRedOnAnErrorAmberOtherwise) {
    // Only the colours of these three are used; their texts stay empty.
    const Shown kGreen{"", 0, 128, 0, 255}, kRed{"", 200, 0, 0, 255}, kAmber{"", 120, 120, 0, 255};
    std::set<std::string> texts;
    for (std::int32_t state :
         {Disconnected, Initializing, Handshake, SelfTest, EnteringSampler, FinalConfiguration, Ready,
          Transmitting, ClosingConnection, Closed, DeviceIoError}) {
        // Without this reset the text or colour left by the state before could satisfy the checks.
        label->SetText("before");
        label->SetColor(1, 2, 3, 4);
        panel.needRedraw = false;
        // No last state is given, so there is nothing to be unchanged from and even Transmitting
        // writes its text.
        ShowLinkState(*label, state, std::nullopt);
        const Shown& colour = state == Ready || state == Transmitting ? kGreen
                              : state == DeviceIoError                ? kRed
                                                                      : kAmber;
        // The text is compared with itself, so this checks the colour alone; the text has its own
        // checks below.
        ExpectShown(Now(), {label->label, colour.r, colour.g, colour.b, colour.a},
                    "state " + std::to_string(state));
        EXPECT_TRUE(panel.needRedraw) << state;
        EXPECT_FALSE(label->label.empty() || label->label == "before") << state;
        if (state != Transmitting) {
            // insert() reports false in second when an earlier state already showed this text.
            EXPECT_TRUE(texts.insert(label->label).second) << label->label << " twice";
        }
    }
    ShowLinkState(*label, Transmitting, std::nullopt);
    EXPECT_EQ(label->label, "Ready");
    ShowLinkState(*label, DeviceIoError, std::nullopt);
    EXPECT_EQ(label->label, "Device I/O Error");
}

TEST_F(StatusLine, UnchangedOrTextlessStatesLeaveTheLineAlone) {
    const Shown before = Now();
    // Rows give the new state first, then the last one. They cover a repeated state, the pair 6
    // and 8 in both directions, and states without a text (7, 9, 13, -1).
    const struct {
        std::int32_t state, last;
    } rows[] = {{6, 6}, {12, 12}, {6, 8}, {8, 6}, {7, 6}, {9, 6}, {13, 5}, {-1, 0}};
    // The label is not reset between rows: none may write, so each must still find the text and
    // colour of the start.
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
    // Coming from 9 instead of 8, state 6 writes its text again and replaces the message.
    ShowLinkState(*label, 6, 9);
    EXPECT_EQ(label->label, "Ready");
}

TEST_F(StatusLine, ConditionLineForEachCondition) {
    // Condition 0 empties the line but still sets the green, so the colour is checked there too.
    const struct {
        std::int32_t condition;
        Shown shown;
    } rows[] = {
        {0, {"", 0, 128, 0, 255}},
        {1, {"CONDITION:INITIALIZATION TIME OUT", 200, 0, 0, 255}},
        {2, {"CONDITION:PACKET_SEND_FAILURE", 200, 0, 0, 255}},
        {3, {"CONDITION:IR-DEVICE NOT FOUND", 200, 0, 0, 255}},
        {9, {"before", 1, 2, 3, 4}},  // unknown: the line stays
    };
    for (const auto& row : rows) {
        label->SetText("before");
        label->SetColor(1, 2, 3, 4);
        ShowConditionText(*label, row.condition);
        ExpectShown(Now(), row.shown, "condition " + std::to_string(row.condition));
    }
    ShowTooLargeText(*label);
    ExpectShown(Now(), {"CONDITION:TEXT OVER 16 MiB", 200, 0, 0, 255}, "too large");
}

// ombrix --status gets the socket's English state and condition names and
// shows them as the panel would.
TEST(ShownLinkText, StatesAndConditionsInTheDisplayLanguage) {
    const struct {
        Language language;
        const char* english;
        const char* shown;
    } rows[] = {
        {Language::Japanese, "Ready", "準備完了"},
        {Language::Japanese, "Device I/O Error", "デバイス入出力エラー"},
        {Language::Japanese, "CONDITION:IR-DEVICE NOT FOUND", "状態:赤外線デバイスが見つかりません"},
        {Language::Japanese, "Sleeping", "Sleeping"},  // a name this build does not know
        {Language::English, "Ready", "Ready"},
    };
    for (const auto& row : rows) {
        // The language outlives the test, so English is put back after the loop; the other tests
        // here expect English texts.
        SetDisplayLanguage(row.language);
        EXPECT_EQ(ShownLinkText(row.english), row.shown) << row.english;
    }
    SetDisplayLanguage(Language::English);
}

TEST_F(StatusLine, AutoTypingTextShowsLinePercentAndTimeLeft) {
    // The time rounds up to whole seconds: 160001 ms counts as 161 s, shown as 2:41. Hours are not
    // split into days: nine days and 61 s give 216:01:01. The rows pin the width at 39 characters:
    // the first text has exactly 39 and stays whole, while the last would have 40 with " left" and
    // loses it.
    const struct {
        std::int32_t percent;
        std::int64_t msLeft;
        std::uint64_t line, lines;
        const char* text;
    } rows[] = {
        {37, 161000, 12, 42, "AUTO TYPING... line 12/42 37% 2:41 left"},
        {0, 160001, 1, 4, "AUTO TYPING... line 1/4 0% 2:41 left"},  // a started second counts
        {99, 1, 9, 9, "AUTO TYPING... line 9/9 99% 0:01 left"},
        {100, 0, 1, 1, "AUTO TYPING... line 1/1 100% 0:00 left"},
        // Wider than the panel: the words go first, then "left", then the time.
        {37, 161000, 120, 425, "TYPING line 120/425 37% 2:41 left"},
        {1, 3600000, 120, 380, "TYPING line 120/380 1% 1:00:00 left"},
        {0, 9LL * 24 * 3600000 + 61000, 1, 999999, "TYPING line 1/999999 0% 216:01:01 left"},  // nine days
        {10, 9LL * 24 * 3600000 + 61000, 1234, 999999, "line 1234/999999 10% 216:01:01 left"},
        {100, 9LL * 24 * 3600000 + 61000, 123456, 16777216, "line 123456/16777216 100% 216:01:01"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AutoTypingText(row.percent, row.msLeft, row.line, row.lines), row.text);
    }
    EXPECT_EQ(AutoTypingWaitsText(37, 12, 42), "AUTO TYPING... line 12/42 37% waiting");
    EXPECT_EQ(AutoTypingWaitsText(37, 120, 425), "AUTO TYPING... line 120/425 37% waiting");
    // With its full words this would be 41 characters, so "AUTO" and the dots go; the text above
    // it has 39 and keeps them.
    EXPECT_EQ(AutoTypingWaitsText(37, 1200, 4250), "TYPING line 1200/4250 37% waiting");
}

// The progress line of a 380-line listing, as the panel paints it: its last
// glyph cell ends inside the window at every line and time.
TEST_F(StatusLine, AutoTypingLineOfA380LineListingStaysInsideThePanel) {
    constexpr std::int32_t kCell = 16;
    const PanelRow& row = PanelRowOf(PanelWidget::Condition);
    ZizidODO::Text* condition = panel.AddText(row.x, row.y, row.w, kPanelRowHeight, "");
    for (std::uint64_t line : {1u, 99u, 120u, 380u}) {
        for (std::int64_t ms : {0LL, 161000LL, 3600000LL * 99}) {
            condition->SetText(AutoTypingText(100, ms, line, 380));
            const ZizidODO::WidgetPaint paint = ZizidODO::PaintOfText(*condition, kCell, kCell);
            const std::int32_t right =
                paint.textX + kCell * static_cast<std::int32_t>(condition->label.size());
            EXPECT_LE(right, kPanelWidth) << condition->label;
            // Shortening may drop words but never the line count.
            EXPECT_NE(condition->label.find("line " + std::to_string(line) + "/380"), std::string::npos);
        }
    }
}

TEST_F(StatusLine, AutoTypingLineIsBrightGreenAndWrittenOnlyOnChange) {
    ShowAutoTypingText(*label, "AUTO TYPING... 1% 0:09 left");
    // This green is 0, 100, 0, not the 0, 128, 0 of Ready.
    ExpectShown(Now(), {"AUTO TYPING... 1% 0:09 left", 0, 100, 0, 255}, "first");
    panel.needRedraw = false;
    ShowAutoTypingText(*label, "AUTO TYPING... 1% 0:09 left");
    // The same text again must not ask for a redraw, or a progress line refreshed often would
    // repaint the panel for nothing.
    EXPECT_FALSE(panel.needRedraw);
    ShowAutoTypingText(*label, "AUTO TYPING... 2% 0:08 left");
    EXPECT_TRUE(panel.needRedraw);
}

}  // namespace
}  // namespace ombrix
