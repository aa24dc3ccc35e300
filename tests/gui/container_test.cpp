/*
 * Checks how a panel of widgets reacts to clicks, state changes and drawing. The tests build a
 * Container, send it clicks or change a widget, and then look at the check marks, the last clicked
 * widget and the needRedraw flag. The flag stays set until DrawAll or the test clears it, so a
 * test resets it before the action it measures. The pointers the Add calls return refer to objects
 * held in the panel's widgets list, so they must not outlive the panel.
 */
#include "gui/container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZizidODO {
namespace {

TEST(Container, AddedWidgetsStartWithDefaultsAndDoNotRequestRedraw) {
    Container panel;
    CheckBox* box = panel.AddCheckBox(1, 2, 3, 4, "BOX");
    Text* text = panel.AddText(5, 6, 7, 8, "T");
    ASSERT_EQ(panel.widgets.size(), 2u);
    EXPECT_EQ(panel.widgets[0].get(), box);
    EXPECT_EQ(panel.widgets[1].get(), text);
    EXPECT_EQ(box->x, 1);
    EXPECT_EQ(box->y, 2);
    EXPECT_EQ(box->w, 3);
    EXPECT_EQ(box->h, 4);
    EXPECT_EQ(box->label, "BOX");
    EXPECT_EQ(box->owner, &panel);
    EXPECT_EQ((std::vector<int>{box->r, box->g, box->b, box->a}), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_FALSE(box->hidden);
    EXPECT_FALSE(box->checked);
    EXPECT_TRUE(box->group.empty());
    EXPECT_FALSE(panel.needRedraw);
    EXPECT_EQ(panel.GetLastClicked(), nullptr);
}

// The far edge counts as inside: x 10 with width 32 is hit from 10 to 42, which is 33 positions,
// and 43 misses.
TEST(Container, BothEdgesOfTheRectangleHit) {
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {10, 20, true}, {42, 20, true},  {10, 52, true},  {42, 52, true},  {26, 36, true},
        {9, 20, false}, {43, 20, false}, {10, 19, false}, {10, 53, false}, {43, 53, false},
    };
    for (const Case& c : cases) {
        // A new panel for each case, because a miss keeps the last clicked widget and an earlier
        // hit would carry over.
        Container panel;
        PushButton* button = panel.AddPushButton(10, 20, 32, 32, "B");
        panel.Click(c.x, c.y);
        EXPECT_EQ(panel.GetLastClicked() == button, c.hit) << c.x << "," << c.y;
    }
}

TEST(Container, OverlapClicksEveryWidgetAndReportsTheLastCreated) {
    Container panel;
    Text* label = panel.AddText(0, 0, 100, 32, "LABEL");
    CheckBox* box = panel.AddCheckBox(50, 0, 32, 32, "X");
    // x 60 lies in the label, 0 to 100, and also in the box, 50 to 82.
    panel.Click(60, 10);
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(panel.GetLastClicked(), box);

    // Created the other way round, the label is reported but the box still toggles.
    Container other;
    CheckBox* box2 = other.AddCheckBox(50, 0, 32, 32, "X");
    Text* label2 = other.AddText(0, 0, 100, 32, "LABEL");
    other.Click(60, 10);
    EXPECT_TRUE(box2->checked);
    EXPECT_EQ(other.GetLastClicked(), label2);

    // Outside the box only the label answers; labels are hit-tested too.
    panel.Click(10, 10);
    // Still checked, since x 10 is left of the box; a second toggle would have cleared the mark.
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(panel.GetLastClicked(), label);
}

TEST(Container, HiddenWidgetsAndMissesLeaveLastClickedAlone) {
    Container panel;
    PushButton* first = panel.AddPushButton(0, 0, 10, 10, "A");
    CheckBox* hiddenBox = panel.AddCheckBox(100, 0, 10, 10, "H");
    hiddenBox->Hide();
    // Hiding a visible widget has just set the flag, which would spoil the check after the click
    // on the hidden box.
    panel.needRedraw = false;

    panel.Click(5, 5);
    ASSERT_EQ(panel.GetLastClicked(), first);
    panel.Click(105, 5);
    EXPECT_FALSE(hiddenBox->checked);
    EXPECT_FALSE(panel.needRedraw);
    EXPECT_EQ(panel.GetLastClicked(), first);
    panel.Click(500, 500);
    EXPECT_EQ(panel.GetLastClicked(), first);

    hiddenBox->Show();
    // The same point that did nothing while the box was hidden.
    panel.Click(105, 5);
    EXPECT_TRUE(hiddenBox->checked);
    EXPECT_EQ(panel.GetLastClicked(), hiddenBox);
}

TEST(Container, GetLastClickedRepeatsUntilTaken) {
    Container panel;
    PushButton* button = panel.AddPushButton(0, 0, 10, 10, "A");
    panel.Click(0, 0);
    EXPECT_EQ(panel.GetLastClicked(), button);
    EXPECT_EQ(panel.GetLastClicked(), button);
    // Taking returns the widget and clears it in one call, so a click is handled once.
    EXPECT_EQ(panel.TakeLastClicked(), button);
    EXPECT_EQ(panel.GetLastClicked(), nullptr);
    EXPECT_EQ(panel.TakeLastClicked(), nullptr);
}

TEST(CheckBox, PlainBoxTogglesOnEveryClick) {
    Container panel;
    CheckBox* box = panel.AddCheckBox(0, 0, 10, 10, "X");
    panel.Click(1, 1);
    EXPECT_TRUE(box->GetCheck());
    EXPECT_TRUE(panel.needRedraw);
    // Cleared so that the second toggle has to set it by itself.
    panel.needRedraw = false;
    panel.Click(1, 1);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_TRUE(panel.needRedraw);
}

// Three check boxes at x 0, 100 and 200, each 32 wide, joined into one exclusive group with the
// first one checked. They do not overlap, so clicks at x 10, 110 and 210 reach exactly one box
// each.
class RadioGroup : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            boxes.push_back(panel.AddCheckBox(i * 100, 0, 32, 32, std::to_string(i)));
        }
        Container::MakeExclusiveGroup(boxes);
        boxes[0]->SetCheck(true);
        // SetCheck has just set the flag; the tests need to see only what their own clicks do.
        panel.needRedraw = false;
    }
    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (const CheckBox* box : boxes) {
            marks.push_back(box->GetCheck());
        }
        return marks;
    }
    Container panel;
    std::vector<CheckBox*> boxes;
};

TEST_F(RadioGroup, EveryMemberHoldsTheWholeGroup) {
    for (const CheckBox* box : boxes) {
        // The list includes the box itself and keeps the order of creation.
        EXPECT_EQ(box->group, boxes);
    }
}

// Unlike a plain box, a checked member does not toggle off, as that would leave the group without
// a mark. The click is still reported as the last clicked widget.
TEST_F(RadioGroup, ClickingTheCheckedMemberChangesNothing) {
    panel.Click(10, 10);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(panel.needRedraw);
    EXPECT_EQ(panel.GetLastClicked(), boxes[0]);
}

TEST_F(RadioGroup, ClickingAnUncheckedMemberLeavesOnlyItChecked) {
    panel.Click(210, 10);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(panel.needRedraw);
    panel.Click(110, 10);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
}

// SetCheck changes one box only, so it can leave two members checked. The click has to clear both,
// not just the first it finds.
TEST_F(RadioGroup, SetCheckIgnoresTheGroupAndAClickClearsEveryCheckedMember) {
    boxes[1]->SetCheck(true);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false}));
    panel.Click(210, 10);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
}

TEST(RedrawFlag, SetsOnlyOnVisibleChanges) {
    Container panel;
    CheckBox* box = panel.AddCheckBox(0, 0, 10, 10, "X");
    // Clears the flag, applies the change and returns the flag. The change itself stays on the
    // box, so the order of the checks below matters: the second SetCheck(true) is no change only
    // because the first came before it.
    auto flagAfter = [&](auto change) {
        panel.needRedraw = false;
        change();
        return panel.needRedraw;
    };
    EXPECT_FALSE(flagAfter([&] { box->SetCheck(false); }));
    EXPECT_TRUE(flagAfter([&] { box->SetCheck(true); }));
    EXPECT_FALSE(flagAfter([&] { box->SetCheck(true); }));
    // The current value again leaves the container clean.
    EXPECT_FALSE(flagAfter([&] { box->SetText("X"); }));
    EXPECT_TRUE(flagAfter([&] { box->SetText("Y"); }));
    EXPECT_EQ(box->label, "Y");
    EXPECT_FALSE(flagAfter([&] { box->SetText("Y"); }));
    // These are the default colour values, so nothing changes.
    EXPECT_FALSE(flagAfter([&] { box->SetColor(0, 0, 255, 255); }));
    EXPECT_TRUE(flagAfter([&] { box->SetColor(1, 2, 3, 4); }));
    EXPECT_EQ((std::vector<int>{box->r, box->g, box->b, box->a}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(flagAfter([&] { box->SetColor(1, 2, 3, 4); }));
    for (int changed = 0; changed < 4; ++changed) {  // any one channel is a change
        int c[4] = {1, 2, 3, 4};
        c[changed] = 9;
        EXPECT_TRUE(flagAfter([&] { box->SetColor(c[0], c[1], c[2], c[3]); })) << changed;
        // Back to the base colour, so that the next pass again differs in a single channel.
        box->SetColor(1, 2, 3, 4);
    }
    // A new widget is already visible.
    EXPECT_FALSE(flagAfter([&] { box->Show(); }));
    EXPECT_TRUE(flagAfter([&] { box->Hide(); }));
    EXPECT_FALSE(flagAfter([&] { box->Hide(); }));
    EXPECT_TRUE(flagAfter([&] { box->Show(); }));
}

// Notes its label in the test's log in place of drawing, so the order of Draw calls can be checked
// without a window. The log is not owned and must outlive the widget.
class RecordingWidget : public Widget {
public:
    RecordingWidget(Container* owner, std::vector<std::string>* log, std::string name)
        : Widget(owner, 0, 0, 10, 10, std::move(name)), log_(log) {}
    void Draw() override { log_->push_back(label); }

private:
    std::vector<std::string>* log_;
};

TEST(Container, DrawAllDrawsVisibleWidgetsInCreationOrderAndClearsTheFlag) {
    Container panel;
    std::vector<std::string> log;
    for (const char* name : {"a", "b", "c"}) {
        panel.widgets.push_back(std::make_shared<RecordingWidget>(&panel, &log, name));
    }
    panel.widgets[1]->Hide();
    // Set by the Hide above. Without this check, the cleared flag after DrawAll would prove
    // nothing.
    ASSERT_TRUE(panel.needRedraw);
    panel.DrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(panel.needRedraw);
}

}  // namespace
}  // namespace ZizidODO
