// The Application without a transmitter: layout, refresh, input handling and
// the exit request in the states a missing device leaves.
#include "app/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/application_control.h"
#include "application_test_support.h"
#include "base/clock.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"
#include "tests/irlink/link_test_access.h"
#include "tests/support/captured_stdout.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

using ZizidODO::CheckBox;
using ZizidODO::PushButton;
using ZizidODO::Text;
using ZizidODO::Widget;

// Reduced widget type that the panel test compares. KindOf() gives it for a real widget and
// ExpectedRows() writes it by hand.
enum Kind { kText, kPush, kCheck };

// One expected widget. There is no height because the test wants 32 for each widget, and checked
// is compared only for check boxes, so its default means nothing on kText and kPush rows.
struct Row {
    Kind kind;
    int x, y, w;
    std::string text;
    bool checked = false;
};

// Tries the casts in turn, check box first, and calls whatever matches neither a kText. A widget
// of a new class would therefore pass as text here until it gets its own kind.
Kind KindOf(const Widget& w) {
    if (dynamic_cast<const CheckBox*>(&w)) return kCheck;
    if (dynamic_cast<const PushButton*>(&w)) return kPush;
    return kText;
}

// Builds the whole panel as a flat list in the order the widgets are created. The test compares by
// index, so a widget added in the middle of the panel needs its row at the same place here.
std::vector<Row> ExpectedRows(const std::vector<int>& ports, int current) {
    // The y of the first row below the port row. Rows are 34 apart, so the port row at 138 pushes
    // the rest to 172; with no port or a single one there is no such row and the rest starts at
    // 138 itself.
    const int a = ports.size() >= 2 ? 172 : 138;
    std::vector<Row> rows = {
        {kText, 8, 8, 400, "Ombrix"},
        {kText, 8, 40, 400, "An infrared keyboard for the FM77AV"},
        {kText, 8, 72, 400, "STATUS"},
        {kText, 8, 104, 400, "CONDITION:OK"},
    };
    if (ports.size() >= 2) {
        rows.push_back({kText, 8, 138, 64, "PORT:"});
        for (std::size_t i = 0; i < ports.size(); ++i) {
            // Boxes stand 40 apart from x 96: ports 3, 5 and 7 give x 96, 136 and 176, and with 7
            // as the current port only the last is checked.
            rows.push_back({kCheck, 96 + 40 * static_cast<int>(i), 138, 32, std::to_string(ports[i]),
                            ports[i] == current});
        }
    }
    const std::vector<Row> rest = {
        {kCheck, 8, a, 240, "TRANSLATION", true},
        {kCheck, 258, a, 160, "DIRECT"},
        {kCheck, 428, a, 140, "RKANA"},
        {kPush, 8, a + 34, 300, "EXIT(Shift+ESC)"},
        {kPush, 328, a + 34, 300, "77AV SECRET MSG"},
        {kPush, 8, a + 68, 128, "CAPS"},
        {kPush, 144, a + 68, 128, "KANA"},
        {kText, 580, a + 68, 72, ""},
        {kCheck, 8, a + 102, 112, "PAUSE"},
        {kCheck, 128, a + 102, 150, "AUTO-STOP"},
        {kCheck, 286, a + 102, 150, "AUTO-FIRE"},
        {kPush, 8, a + 136, 150, "AUTO-TYPE"},
        {kPush, 176, a + 136, 260, "AUTO-TYPE(BASIC)"},
        {kPush, 440, a + 136, 112, "PASTE"},
        {kPush, 560, a + 136, 72, "STOP"},
        {kText, 8, a + 170, 112, "ZXC:"},
        {kCheck, 112, a + 170, 200, "L-M-R SPACE"},
        {kText, 8, a + 204, 112, "ARROW:"},
        {kCheck, 128, a + 204, 112, "ARROW", true},
        {kCheck, 256, a + 204, 112, "2468"},
        {kCheck, 384, a + 204, 160, "12346789"},
        {kText, 8, a + 238, 80, ""},
        {kText, 88, a + 238, 80, ""},
        {kPush, 8, a + 340, 440, "Save COM Log for Debugging"},
        {kPush, 456, a + 340, 176, "DEMO"},
        // The message line, below every other row.
        {kText, 8, a + 374, 624, ""},
        {kText, 8, a + 398, 624, ""},
        {kText, 8, a + 422, 624, ""},
        {kText, 8, a + 446, 624, ""},
        {kCheck, 280, a + 68, 160, "KANA LOCK"},  // beside KANA, off at start
        {kPush, 480, a + 238, 152, "RESUME"},     // while a stopped file is offered
        {kCheck, 446, a + 102, 112, "PAD"},       // beside AUTO-FIRE, off without a pad
        {kText, 176, a + 238, 64, "DEMO"},        // beside model and version while the demo runs
        {kText, 8, a + 272, 464, ""},             // the demo's last key
    };
    // Without ports this gives 4 + 34 = 38 rows; three ports add the PORT: label and three boxes,
    // 42 in all.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// Fixture that drives a real Application against a fake host and a manual clock. Tests start it,
// feed events into the host, run turns and then look at panel, controller and queue.
class NoDevice : public ::testing::Test {
protected:
    // May be called again within a test: the new Application is constructed first, then the
    // assignment destroys the old one. The ports are searched before the panel is built because
    // the port row depends on what was found.
    void Start() {
        ClearUserMessage();  // a program starts without one
        app = std::make_unique<Application>(host.Services());
        app->FindPortsAndConnect();
        app->BuildPanel();
    }
    // Builds the panel for a given port list without connecting anywhere.
    void BuildWithPorts(const std::vector<int>& ports, int current) {
        app = std::make_unique<Application>(host.Services());
        // The port list and current port are put in place before BuildPanel(), which reads them to
        // decide on the port row.
        Access().ports() = ports;
        Access().currentPort() = current;
        app->BuildPanel();
    }
    // One pass of the main loop. Input comes first and the refresh last, so what an event changes
    // is already on the panel when the same turn ends.
    void Turn() {
        app->ProcessUserInput();
        app->StepController();
        app->RefreshPanel();
    }
    void Turns(int n) {
        for (int i = 0; i < n; ++i) Turn();
    }
    // Made anew from the current app at each call. One taken before Start() or BuildWithPorts()
    // belongs to the Application they destroy, so tests fetch it again afterwards.
    ApplicationTestAccess Access() { return ApplicationTestAccess(*app); }
    // Clicks the middle of the widget, for example x 8 + 300 / 2 = 158 for EXIT, and runs two
    // turns, one each for the press and the release. Where widgets overlap, the middle must not
    // lie under another one.
    void ClickOn(const Widget* w) {
        host.Click(w->x + w->w / 2, w->y + w->h / 2);
        Turns(2);
    }

    // Members are destroyed in reverse order, so app goes first, while the host whose services it
    // was given and the clock still exist.
    ScopedManualClock clock;
    FakeHost host;
    std::unique_ptr<Application> app;
};

// Covers both sides of the two-port limit: none and one port leave the port row out, two and three
// show it. The current port is once the last of the list and once the first.
TEST_F(NoDevice, PanelRowsForNoneOneAndSeveralPorts) {
    const struct {
        std::vector<int> ports;
        int current;
    } cases[] = {{{}, -1}, {{4}, 4}, {{3, 5, 7}, 7}, {{1, 2}, 1}};
    for (const auto& c : cases) {
        BuildWithPorts(c.ports, c.current);
        const std::vector<Row> want = ExpectedRows(c.ports, c.current);
        const auto& widgets = app->Panel().widgets;
        // Stops the test on a wrong count, since the loop below indexes widgets by the size of
        // want.
        ASSERT_EQ(widgets.size(), want.size()) << c.ports.size() << " ports";
        for (std::size_t i = 0; i < want.size(); ++i) {
            const Widget& w = *widgets[i];
            const std::string where = std::to_string(c.ports.size()) + " ports, row " + std::to_string(i + 1);
            EXPECT_EQ(KindOf(w), want[i].kind) << where;
            EXPECT_EQ(w.x, want[i].x) << where;
            EXPECT_EQ(w.y, want[i].y) << where;
            EXPECT_EQ(w.w, want[i].w) << where;
            EXPECT_EQ(w.h, 32) << where;
            EXPECT_EQ(w.label, want[i].text) << where;
            EXPECT_FALSE(w.hidden) << where;
            // The condition line starts green, the message line (before the lamps, RESUME and the demo's
            // rows) dark red.
            const int blue = (i == 3 || (i + 9 >= want.size() && i + 5 < want.size())) ? 0 : 255;
            // Blue alone tells the coloured lines from the white ones here. With 38 rows, i + 9 >=
            // 38 and i + 5 < 38 select indexes 29 to 32, the four message rows; index 3 is the
            // condition line. Rows appended at the end shift these offsets.
            EXPECT_EQ(w.b, blue) << where;
            if (const auto* box = dynamic_cast<const CheckBox*>(&w)) {
                EXPECT_EQ(box->checked, want[i].checked) << where;
            }
        }
        EXPECT_TRUE(app->Panel().needRedraw);
        // A single port gets no button, so the list stays empty for it just as for no port.
        EXPECT_EQ(Access().portButtons().size(), c.ports.size() >= 2 ? c.ports.size() : 0u);
        EXPECT_TRUE(Access().box(PanelWidget::KanaLock)->lamp) << "KANA LOCK is a lamp, not a button";
        EXPECT_TRUE(Access().box(PanelWidget::PadLamp)->lamp) << "PAD is a lamp, not a button";
    }
}

// Each box of a choice carries the full list of its group, itself included, while PAUSE and L-M-R
// SPACE have an empty group and toggle on their own.
TEST_F(NoDevice, GroupsAndListsAreWired) {
    BuildWithPorts({3, 5, 7}, 7);
    auto acc = Access();
    for (CheckBox* b : acc.portButtons()) EXPECT_EQ(b->group, acc.portButtons());
    for (CheckBox* b : acc.inputModeBoxes()) EXPECT_EQ(b->group, acc.inputModeBoxes());
    const std::vector<CheckBox*> arrows{acc.arrowCursorBox(), acc.arrowNumpadBox(), acc.arrowDiagonalBox()};
    for (CheckBox* b : arrows) EXPECT_EQ(b->group, arrows);
    EXPECT_TRUE(acc.pauseBox()->group.empty());
    EXPECT_TRUE(acc.zxcSpacesBox()->group.empty());
    // Must hold before the loop below reads six entries by index. The order of the names is the
    // order in which the widgets were put into the list.
    ASSERT_EQ(acc.directOnlyWidgets().size(), 6u);
    const char* names[] = {"ZXC:", "L-M-R SPACE", "ARROW:", "ARROW", "2468", "12346789"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(acc.directOnlyWidgets()[i]->label, names[i]);
}

TEST_F(NoDevice, FirstRefreshShowsTheMissingDeviceAndHidesDirectOnlyWidgets) {
    Start();
    // The link is already in its error state after the search for ports, before the first turn;
    // the labels follow only with the refresh.
    EXPECT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    Turn();
    auto acc = Access();
    EXPECT_EQ(acc.statusLabel()->label, "Device I/O Error");
    EXPECT_EQ(acc.statusLabel()->r, 200);
    EXPECT_EQ(acc.conditionLabel()->label, "CONDITION:IR-DEVICE NOT FOUND");
    EXPECT_EQ(acc.conditionLabel()->g, 0);
    EXPECT_TRUE(acc.translationBox()->checked);
    // BuildPanel() leaves these widgets shown; it is the first refresh that hides them, because
    // the mode at start is TRANSLATION.
    for (Widget* w : acc.directOnlyWidgets()) EXPECT_TRUE(w->hidden) << w->label;
    EXPECT_FALSE(app->IsQuitRequested());

    // Nothing changes: nothing is rewritten, nothing to redraw.
    app->Panel().needRedraw = false;
    // Fifty idle turns catch a refresh that writes a label or a hidden flag again without
    // comparing it first.
    Turns(50);
    EXPECT_FALSE(app->Panel().needRedraw);
}

// Every key event takes the link through these states; the panel shows none
// of it, so none of it may cost a redraw.
TEST_F(NoDevice, LinkCyclingThroughAKeyEventRequestsNoRedraw) {
    Start();
    Turn();
    auto acc = Access();
    // Gives the link a model and a version, so that the refresh in Ready has text for both labels.
    InfraredLinkTestAccess::SetDevice(acc.link(), "A277", "S77");
    InfraredLinkTestAccess::ForceState(acc.link(), Ready);
    // Calls the refresh alone, not Turn(), so that the controller is not stepped and only the
    // forced states drive the labels. This first change to Ready may cost a redraw, which is why
    // the flag is cleared after it.
    app->RefreshPanel();
    EXPECT_EQ(acc.statusLabel()->label, "Ready");
    EXPECT_EQ(acc.modelLabel()->label, "A277");
    app->Panel().needRedraw = false;
    for (int event = 0; event < 3; ++event) {
        // The list begins and ends so that Ready is entered twice and left in both directions: to
        // AwaitingCompletion at once, and by way of Transmitting.
        for (LinkState state : {AwaitingCompletion, Ready, Transmitting, AwaitingCompletion, Ready}) {
            InfraredLinkTestAccess::ForceState(acc.link(), state);
            app->RefreshPanel();
            EXPECT_FALSE(app->Panel().needRedraw) << "event " << event << ", state " << state;
        }
    }
    EXPECT_EQ(acc.statusLabel()->label, "Ready");
    EXPECT_EQ(acc.versionLabel()->label, "S77");
}

TEST_F(NoDevice, DirectOnlyWidgetsFollowTheMode) {
    Start();
    Turn();
    auto acc = Access();
    ClickOn(acc.inputModeBoxes()[1]);  // DIRECT
    EXPECT_EQ(app->Controller().GetInputMode(), kModeDirect);
    for (Widget* w : acc.directOnlyWidgets()) EXPECT_FALSE(w->hidden) << w->label;
    // The arrow choice is made while the box is shown; the check after the change to RKANA relies
    // on this mark.
    ClickOn(acc.arrowNumpadBox());

    ClickOn(acc.inputModeBoxes()[2]);  // RKANA
    for (Widget* w : acc.directOnlyWidgets()) EXPECT_TRUE(w->hidden) << w->label;
    EXPECT_TRUE(acc.arrowNumpadBox()->checked);  // marks kept while hidden

    // Mode 4 (after a failed connect): no box checked, widgets hidden.
    Access().controller().SetInputMode(kModeNone);
    Turn();
    // The boxes mirror the controller's mode instead of remembering the last click, so a mode that
    // has no box leaves the whole group unchecked.
    for (CheckBox* b : acc.inputModeBoxes()) EXPECT_FALSE(b->checked) << b->label;
    for (Widget* w : acc.directOnlyWidgets()) EXPECT_TRUE(w->hidden);
    Access().controller().SetInputMode(kModeDirect);
    Turn();
    // The mode was set on the controller without a click, and one turn is enough for the box and
    // the hidden widgets to follow.
    EXPECT_TRUE(acc.inputModeBoxes()[1]->checked);
    EXPECT_FALSE(acc.zxcSpacesBox()->hidden);
}

TEST_F(NoDevice, ClicksOnOverlapHiddenAndEmptyPlaces) {
    Start();
    Turn();
    auto acc = Access();
    // Hidden in TRANSLATION: a click on "L-M-R SPACE" does nothing.
    ClickOn(acc.zxcSpacesBox());
    EXPECT_FALSE(acc.zxcSpacesBox()->checked);
    // The map is checked as well as the box, so a click that changed the mapping without marking
    // the box would also be noticed.
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Z), fmkey::Z);
    // Outside every widget.
    app->Panel().needRedraw = false;
    // Beside the title, which ends at x 8 + 400 = 408. The next point has negative coordinates.
    // Two clicks need the four turns that follow.
    host.Click(630, 20);
    host.Click(-5, -5);
    Turns(4);
    EXPECT_FALSE(app->Panel().needRedraw);
    EXPECT_EQ(app->Panel().GetLastClicked(), nullptr);

    Access().controller().SetInputMode(kModeDirect);
    Turn();
    // Where "ZXC:" overlaps the box, the box (created later) takes the click.
    host.Click(115, acc.zxcSpacesBox()->y + 5);
    Turns(2);
    // x 115 lies in both widgets: the label covers 8 to 120 and the box begins at 112.
    EXPECT_TRUE(acc.zxcSpacesBox()->checked);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Z), fmkey::LEFT_SPACE);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::C), fmkey::RIGHT_SPACE);
    ClickOn(acc.zxcSpacesBox());
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Z), fmkey::Z);

    ClickOn(acc.arrowNumpadBox());
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::UP), fmkey::NUM_8);
    ClickOn(acc.arrowDiagonalBox());
    // In the diagonal layout a single arrow has no target of its own, hence NONE, unlike the
    // numpad layout, where UP is simply NUM_8.
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::UP), fmkey::NONE);
    ClickOn(acc.arrowCursorBox());
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::UP), fmkey::UP);
    EXPECT_TRUE(acc.arrowCursorBox()->checked);
    EXPECT_FALSE(acc.arrowDiagonalBox()->checked);
}

// The panel's title and the window's (a task bar shows it) alike, each
// window title given once.
TEST_F(NoDevice, PauseTogglesTheTitle) {
    Start();
    Turn();
    auto acc = Access();
    ClickOn(acc.pauseBox());
    EXPECT_TRUE(app->Controller().IsPaused());
    EXPECT_EQ(acc.titleLabel()->label, "Ombrix (PAUSED)");
    ClickOn(acc.pauseBox());
    EXPECT_FALSE(app->Controller().IsPaused());
    EXPECT_EQ(acc.titleLabel()->label, "Ombrix");
    // Three titles although each click ran two turns: the window gets a title only when the text
    // differs from the last one given.
    EXPECT_EQ(host.windowTitles, (std::vector<std::string>{"Ombrix", "Ombrix (PAUSED)", "Ombrix"}));
    // Called directly with a percentage, so the progress form of the title is checked without
    // typing anything.
    EXPECT_EQ(PanelMirror::WindowTitle(false, 37), "Ombrix 37%") << "while a text is typed";
    EXPECT_EQ(PanelMirror::WindowTitle(true, 0), "Ombrix (PAUSED) 0%");
}

TEST_F(NoDevice, ReleaseAfterADialogIsSwallowedUntilAPress) {
    Start();
    Turn();
    auto acc = Access();
    const Widget* box = acc.autoStopBox();
    const int x = box->x + 4, y = box->y + 4;

    // Set by hand to stand for a dialog that has just closed, whose final mouse release still
    // reaches the panel.
    acc.ignoreNextClick() = true;
    host.mouse.push_back({TavnMouseLeftUp, x, y});  // the release that ends the dialog
    Turn();
    EXPECT_FALSE(acc.autoStopBox()->checked);
    EXPECT_FALSE(acc.ignoreNextClick());
    // No press comes before this release, yet it toggles the box: a click is acted on at the
    // release, which is why a stray one has to be swallowed.
    host.mouse.push_back({TavnMouseLeftUp, x, y});  // the next release counts
    Turn();
    EXPECT_TRUE(acc.autoStopBox()->checked);

    acc.ignoreNextClick() = true;
    // The press clears the flag, so the release that follows counts and unchecks the box that the
    // previous step had checked.
    host.Click(x, y);  // a press in between re-enables clicks
    Turns(2);
    EXPECT_FALSE(acc.autoStopBox()->checked);
    // Moves and other buttons neither click nor clear the flag.
    acc.ignoreNextClick() = true;
    host.mouse.push_back({TavnMouseMove, x, y});
    host.mouse.push_back({TavnMouseRightUp, x, y});
    Turns(2);
    EXPECT_TRUE(acc.ignoreNextClick());
}

// Each widget clicked on a fresh panel, and what the controller queued or set.
TEST_F(NoDevice, EachWidgetClickReachesItsOwnAction) {
    using Events = std::vector<KeyEvent>;
    // The two events of a full key stroke, 1 for down and then 0 for up, as the queue holds them.
    const auto tap = [](Fm77avKey key) { return Events{{1, key}, {0, key}}; };
    const struct {
        PanelWidget id;
        bool direct;  // clicked in DIRECT mode, where the widget is shown
        // Runs after the click has been handled, with the Application and its test access, and
        // holds the checks that belong to this widget alone.
        std::function<void(Application&, ApplicationTestAccess&)> check;
    } rows[] = {
        {PanelWidget::Exit, false, [](Application& a, auto&) { EXPECT_TRUE(a.IsQuitRequested()); }},
        {PanelWidget::SecretMessage, false,
         [](Application&, ApplicationTestAccess& acc) {
             const auto& q = acc.queue().Events();
             // Guards the indexed read below. A failed ASSERT returns from this lambda only, so
             // the loop still goes on to its remaining checks and rows.
             ASSERT_EQ(q.size(), 18u);
             EXPECT_EQ(q[8], (KeyEvent{1, fmkey::A}));  // the chord's letter
         }},
        {PanelWidget::Caps, false,
         [&](Application&, ApplicationTestAccess& acc) {
             // Copied into a vector so that the queue's content can be compared with the expected
             // stroke in one step.
             EXPECT_EQ(Events(acc.queue().Events().begin(), acc.queue().Events().end()), tap(fmkey::CAPS));
         }},
        {PanelWidget::Kana, false,
         [&](Application& a, ApplicationTestAccess& acc) {
             EXPECT_EQ(Events(acc.queue().Events().begin(), acc.queue().Events().end()), tap(fmkey::KANA));
             EXPECT_TRUE(a.Controller().IsKanaLockOn());
             EXPECT_TRUE(acc.box(PanelWidget::KanaLock)->checked);  // the lamp is lit
         }},
        // The lamp is no switch: a click on it leaves lamp and lock as they were.
        {PanelWidget::KanaLock, false,
         [](Application& a, ApplicationTestAccess& acc) {
             EXPECT_FALSE(a.Controller().IsKanaLockOn());
             EXPECT_FALSE(acc.box(PanelWidget::KanaLock)->checked);
         }},
        // The pad lamp stays dark without a pad; a click takes the next preset and keeps it.
        {PanelWidget::PadLamp, false,
         [](Application& a, ApplicationTestAccess& acc) {
             // The new preset has to arrive in three places, the current choice, the settings and
             // the controller's pad map, and the message line names it.
             EXPECT_EQ(a.CurrentPadPreset(), PadPreset::Cursor);
             EXPECT_EQ(a.CurrentSettings().padPreset, PadPreset::Cursor);
             EXPECT_EQ(a.Controller().Pads().Map(), PadMap::ForPreset(PadPreset::Cursor));
             EXPECT_FALSE(acc.box(PanelWidget::PadLamp)->checked);
             EXPECT_EQ(acc.messageLine(), "Pad keys: cursor preset.");
         }},
        {PanelWidget::Pause, false,
         [](Application& a, ApplicationTestAccess& acc) {
             EXPECT_TRUE(a.Controller().IsPaused());
             EXPECT_EQ(acc.titleLabel()->label, "Ombrix (PAUSED)");
         }},
        {PanelWidget::AutoStop, false,
         [](Application& a, auto&) {
             // AUTO-STOP and AUTO-FIRE are separate switches: this row and the next check that
             // turning one on leaves the other off.
             EXPECT_TRUE(a.Controller().IsAutoStop());
             EXPECT_FALSE(a.Controller().IsAutoFire());
         }},
        {PanelWidget::AutoFire, false,
         [](Application& a, auto&) {
             EXPECT_TRUE(a.Controller().IsAutoFire());
             EXPECT_FALSE(a.Controller().IsAutoStop());
         }},
        {PanelWidget::Direct, false,
         [](Application& a, auto&) { EXPECT_EQ(a.Controller().GetInputMode(), kModeDirect); }},
        {PanelWidget::Rkana, false,
         [](Application& a, auto&) { EXPECT_EQ(a.Controller().GetInputMode(), kModeRkana); }},
        {PanelWidget::Translation, true,
         [](Application& a, auto&) { EXPECT_EQ(a.Controller().GetInputMode(), kModeTranslation); }},
        {PanelWidget::ZxcSpaces, true,
         [](Application& a, auto&) {
             EXPECT_EQ(a.Controller().KeyMap().TargetFor(hostkey::X), fmkey::MID_SPACE);
         }},
        {PanelWidget::ArrowNumpad, true,
         [](Application& a, auto&) {
             EXPECT_EQ(a.Controller().KeyMap().TargetFor(hostkey::UP), fmkey::NUM_8);
         }},
        {PanelWidget::ArrowDiagonal, true,
         [](Application& a, auto&) {
             EXPECT_TRUE(a.Controller().HasArrowDiagonals());
             EXPECT_EQ(a.Controller().KeyMap().TargetFor(hostkey::UP), fmkey::NONE);
         }},
        {PanelWidget::SaveComLog, false,
         [](Application&, ApplicationTestAccess& acc) {
             // rfind() with position 0 looks for the prefix at the very start only. The path after
             // it depends on the machine's temporary directory and is not compared.
             EXPECT_EQ(acc.messageLine().rfind("Saved comlog.bin as ", 0), 0u) << acc.messageLine();
         }},
    };
    // Given to the host in each round, so that the click on the save button writes into the
    // temporary directory; the file is removed after the loop.
    const std::string log =
        (std::filesystem::temp_directory_path() / "ombrix-click-test-comlog.bin").string();
    // Each row gets a new host and a new Application, so the order of the rows does not matter and
    // no mode, lock or queued key carries over.
    for (const auto& row : rows) {
        host = FakeHost{};
        host.comLogPath = log;
        Start();
        Turn();
        auto acc = Access();
        if (row.direct) {
            // The widgets of these rows are hidden in other modes and a click on a hidden one does
            // nothing, so DIRECT has to be chosen first. For TRANSLATION it also makes sure that
            // the click changes the mode.
            ClickOn(acc.box(PanelWidget::Direct));
            if (row.id == PanelWidget::ArrowNumpad || row.id == PanelWidget::ArrowDiagonal) {
                // Puts the arrow group on its cursor layout first, so that the clicked layout is a
                // real change.
                ClickOn(acc.box(PanelWidget::ArrowCursor));
            }
        }
        ClickOn(acc.widget(row.id));
        // The checks in the table do not say which widget they belong to; the trace adds its label
        // to their failure messages.
        SCOPED_TRACE(acc.widget(row.id)->label);
        row.check(*app, acc);
        // Only these three buttons may put keys in the queue. Any other click that queued one
        // would send a stroke nobody asked for.
        if (row.id != PanelWidget::SecretMessage && row.id != PanelWidget::Caps &&
            row.id != PanelWidget::Kana) {
            EXPECT_TRUE(acc.queue().Events().empty());
        }
    }
    std::filesystem::remove(log);
}

TEST_F(NoDevice, StopEndsTypingAtOnceAndShowsOnlyWhileTyping) {
    Start();
    Turn();
    auto acc = Access();
    // Points into the panel and stays usable because the panel is not built again in this test.
    Widget* stop = acc.widget(PanelWidget::Stop);
    // Shown when the panel is built; the refresh in the first turn has hidden it, as nothing is
    // being typed.
    EXPECT_TRUE(stop->hidden);
    Access().controller().StartAutoTypeText({'a', 'b', 'c', '\r', 'd'},
                                            500);  // 50 50 50 550 50 and the NUL: 800 ms
    Turn();
    EXPECT_FALSE(stop->hidden);
    // The one RETURN splits the text into two lines. The time left is rounded up, so 800 ms reads
    // 0:01, not 0:00.
    EXPECT_EQ(acc.conditionLabel()->label, "AUTO TYPING... line 1/2 0% 0:01 left");
    EXPECT_EQ(acc.conditionLabel()->g, 100);
    // Nothing reaches the device here: the queue holds the first stroke and
    // typing waits for it. The line keeps its text; no redraw for it.
    app->Panel().needRedraw = false;
    // One millisecond short of the second after which the progress line may be rewritten.
    clock->AdvanceMilliseconds(999);
    Turn();
    EXPECT_FALSE(app->Panel().needRedraw);
    ClickOn(stop);
    EXPECT_FALSE(app->Controller().IsAutoTyping());
    EXPECT_TRUE(stop->hidden);
    EXPECT_EQ(acc.conditionLabel()->label, "CONDITION:IR-DEVICE NOT FOUND");
    // What was queued stays: whole strokes only, nothing held.
    const auto& events = acc.queue().Events();
    // Each stroke is a down and an up, so an odd count would mean that STOP had cut one in half
    // and left a key pressed.
    EXPECT_EQ(events.size() % 2, 0u);
    EXPECT_TRUE(acc.queue().HeldKeys().empty());
}

TEST_F(NoDevice, ProgressLineIsRewrittenAtMostOnceASecond) {
    Start();
    Turn();
    auto acc = Access();
    // Known time: three characters and the NUL of 50 ms, two RETURNs of 50 ms
    // and a 30 s line wait each: 60.25 s.
    Access().controller().StartAutoTypeText({'a', '\r', 'b', '\r', 'c'}, 30000);
    // One text of the condition line and the time, counted from the start of typing, at which it
    // first appeared.
    struct Line {
        std::int64_t ms;
        std::string text;
    };
    std::vector<Line> lines;
    const ClockTicks start = ClockNow();
    // Each turn advances the clock by 1 ms, so the limit is 70 s. Typing takes just over 60 s; if
    // it never ended, the loop would still finish and the last check would fail.
    for (int turn = 0; turn < 70000 && app->Controller().IsAutoTyping(); ++turn) {
        acc.queue().Clear();  // as if the device took every stroke at once
        app->Panel().needRedraw = false;
        Turn();
        const std::string& text = acc.conditionLabel()->label;
        // Only a changed text is recorded. In a turn where the text stays the same, the panel must
        // not ask for a redraw.
        if (lines.empty() || text != lines.back().text) {
            lines.push_back({ElapsedMilliseconds(start, ClockNow()), text});
        } else {
            EXPECT_FALSE(app->Panel().needRedraw) << "at " << ElapsedMilliseconds(start, ClockNow());
        }
        clock->AdvanceMilliseconds(1);
    }
    // Makes sure there are enough lines for the spacing check below; with only one or two it would
    // pass without checking anything.
    ASSERT_GE(lines.size(), 50u);
    EXPECT_EQ(lines.front().text, "AUTO TYPING... line 1/3 0% 1:01 left");
    // Leaves the last line out: the return to the plain condition comes as soon as typing ends,
    // whenever the previous rewrite was.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_GE(lines[i].ms - lines[i - 1].ms, 1000) << lines[i].text;
    }
    // Half way, in the first line wait.
    const auto half = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.ms >= 30000; });
    ASSERT_NE(half, lines.end());
    // The percentage rounds down and the time left rounds up. With a little over 60 s in all, 30 s
    // is just under half, so it reads 49% and 0:31.
    EXPECT_EQ(half->text, "AUTO TYPING... line 2/3 49% 0:31 left");
    EXPECT_EQ(lines.back().text, "CONDITION:IR-DEVICE NOT FOUND");  // typing over: the condition again
}

TEST_F(NoDevice, ADroppedFileIsNotTypedUnlessReady) {
    Start();
    Turn();
    host.drops.push_back({"/some/listing.txt"});
    // Starts capturing only after the setup turns, so that the text taken comes from the turn that
    // handles the drop.
    CapturedStdout captured;
    Turn();
    const std::string console = captured.Take();
    EXPECT_FALSE(app->Controller().IsAutoTyping());
    EXPECT_NE(console.find("Not typing the dropped file: the link is not Ready."), std::string::npos)
        << console;
    // The refused drop is used up, not kept, so the file does not start typing by itself once the
    // link becomes Ready.
    EXPECT_TRUE(host.drops.empty());
}

// Each says why on the message line.
TEST_F(NoDevice, AutoTypeAndPasteDoNothingUnlessReady) {
    Start();
    Turn();
    // The host would return a file if it were asked, so the lack of typing cannot come from a
    // cancelled dialog. The dialog count below shows it was not even opened.
    host.chosenFile = "whatever.txt";
    for (const char* name : {"AUTO-TYPE", "AUTO-TYPE(BASIC)", "PASTE"}) {
        // Removes the message of the previous button, which has the same text and would otherwise
        // satisfy the check for this one.
        ClearUserMessage();
        for (auto& w : app->Panel().widgets) {
            if (w->label == name) ClickOn(w.get());
        }
        EXPECT_EQ(LatestUserMessage().text, "Not now: the link is not Ready.") << name;
    }
    EXPECT_EQ(host.fileDialogs, 0);
    EXPECT_EQ(host.clipboardReads, 0);
    EXPECT_FALSE(app->Controller().IsAutoTyping());
    // Only a dialog leaves a stray release behind. As none was opened, the next click must count.
    EXPECT_FALSE(Access().ignoreNextClick());
}

// --port N: the looks about once a second open port N alone (opening a port
// pulses the modem lines of whatever device is there); without it, every port.
TEST_F(NoDevice, APortNamedOnTheCommandLineIsTheOnlyOneLookedAt) {
    // 0 stands for a start without the option: UseOnlyPort() is not called and each look is then
    // expected to carry the limit 0.
    for (const std::int32_t only : {20, 0}) {
        host = FakeHost{};
        host.portsFound = {2, 5, 20, 31};
        ClearUserMessage();
        app = std::make_unique<Application>(host.Services());
        // Has to come before FindPortsAndConnect(), which does the first look. That is why this
        // test spells out the steps instead of calling Start().
        if (only != 0) app->UseOnlyPort(only);
        app->FindPortsAndConnect();
        app->BuildPanel();
        for (int i = 0; i < 3; ++i) {
            // A full scan interval passes before each turn, so looks repeated from the main loop
            // are covered as well as the one at the start.
            clock->AdvanceMilliseconds(Application::kPortScanMs);
            Turn();
        }
        // Without this an empty list would let the loop below pass with nothing checked.
        ASSERT_FALSE(host.looks.empty());
        for (std::int32_t limit : host.looks) EXPECT_EQ(limit, only);
    }
}

// Every way in asks through Do: typing waits for Ready, a port must be one
// found, the demo only stands in for a missing transmitter, and a changed
// option is kept however it was asked for.
TEST_F(NoDevice, RequestsAreRefusedWithTheReasonOrKeptInTheSettings) {
    std::vector<Settings> saved;
    // Set before Start(), which hands the host's services to the Application. Each save is kept in
    // order, so the test can count them and look at the last.
    host.saveSettings = [&](const Settings& s) { saved.push_back(s); };
    host.chosenFile = "whatever.txt";
    Start();
    Turn();
    Request text = Request::Of(RequestKind::TypeText);
    text.bytes = {'a', 0};
    const struct {
        Request request;
        MessageId reason;
    } refused[] = {
        {Request::File("/some/listing.txt", 0), MessageId::RefusedNotReady},
        {text, MessageId::RefusedNotReady},
        {Request::Of(RequestKind::ChooseFile), MessageId::RefusedNotReady},
        {Request::Of(RequestKind::Paste), MessageId::RefusedNotReady},
        {Request::Of(RequestKind::ChoosePort, 9), MessageId::RefusedNoSuchPort},
        {Request::Of(RequestKind::StartDemo), MessageId::RefusedNoDemo},  // the host has none
    };
    // A refusal must say why, and it must leave no trace: no typing, no dialog, no clipboard read
    // and no save.
    for (const auto& c : refused) {
        const RequestOutcome outcome = app->Do(c.request);
        EXPECT_FALSE(outcome.done) << MessageEntryOf(c.reason).name;
        EXPECT_EQ(outcome.reason, c.reason) << MessageEntryOf(c.reason).name;
    }
    EXPECT_FALSE(app->Controller().IsAutoTyping());
    EXPECT_EQ(host.fileDialogs, 0);
    EXPECT_EQ(host.clipboardReads, 0);
    EXPECT_TRUE(saved.empty());

    EXPECT_TRUE(app->Do(Request::Of(RequestKind::TapKey, fmkey::CAPS)).done);
    EXPECT_TRUE(saved.empty()) << "a key tap changes no setting";
    EXPECT_TRUE(app->Do(Request::Of(RequestKind::SetMode, kModeRkana)).done);
    EXPECT_TRUE(app->Do(Request::Switch(RequestKind::SetAutoFire, true)).done);
    EXPECT_TRUE(app->Do(Request::Switch(RequestKind::SetZxcSpaces, true)).done);
    EXPECT_TRUE(app->Do(Request::Of(RequestKind::SetArrows, static_cast<int>(ArrowMapping::Diagonal))).done);
    // One save for each of the four changed options. The key tap and the refused requests added
    // none.
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved.back().inputMode, kModeRkana);
    EXPECT_TRUE(saved.back().autoFire);
    EXPECT_TRUE(saved.back().zxcSpaces);
    EXPECT_EQ(saved.back().arrows, ArrowMapping::Diagonal);
    // What was saved last and what the Application uses now must be the same settings, not merely
    // agree in the fields changed here.
    EXPECT_EQ(app->CurrentSettings(), saved.back());
    // The panel shows what was asked another way.
    Turn();
    EXPECT_TRUE(Access().box(PanelWidget::Rkana)->checked);
    EXPECT_TRUE(Access().box(PanelWidget::ArrowDiagonal)->checked);
    EXPECT_FALSE(Access().box(PanelWidget::ArrowCursor)->checked);
}

// The socket's `key down` / `key up`: a key held until its own up, each
// only once; STOP lets go of what the socket holds; nothing before the link
// takes keys; while paused only releases.
TEST_F(NoDevice, SocketKeysAreHeldUntilTheirOwnRelease) {
    Start();
    Turn();
    ApplicationControl control(*app);
    auto acc = Access();
    // A key refused for this reason must not be queued either, or it would go out later when the
    // link becomes Ready.
    EXPECT_EQ(control.Key(fmkey::A, ControlKeyAction::Down), ControlRefusal::NotReady);
    EXPECT_TRUE(acc.queue().Events().empty());
    // From here the test runs no turn, so nothing steps the controller: the link keeps the forced
    // state, and the queue keeps what is put in it.
    InfraredLinkTestAccess::ForceState(acc.link(), Ready);

    using Events = std::vector<KeyEvent>;
    const auto queued = [&] { return Events(acc.queue().Events().begin(), acc.queue().Events().end()); };
    const struct {
        Fm77avKey key;
        ControlKeyAction action;
        Events after;  // everything queued so far
    } steps[] = {
        {fmkey::A, ControlKeyAction::Down, {{1, fmkey::A}}},
        {fmkey::A, ControlKeyAction::Down, {{1, fmkey::A}}},  // held already
        {fmkey::B, ControlKeyAction::Up, {{1, fmkey::A}}},    // never pressed here
        {fmkey::A, ControlKeyAction::Up, {{1, fmkey::A}, {0, fmkey::A}}},
        {fmkey::A, ControlKeyAction::Up, {{1, fmkey::A}, {0, fmkey::A}}},  // up already
        {fmkey::C, ControlKeyAction::Down, {{1, fmkey::A}, {0, fmkey::A}, {1, fmkey::C}}},
    };
    for (const auto& step : steps) {
        // A repeated down or a stray up is accepted and ignored, not refused; only the unchanged
        // queue shows that it had no effect.
        EXPECT_EQ(control.Key(step.key, step.action), ControlRefusal::None);
        EXPECT_EQ(queued(), step.after) << "key " << step.key << ", action " << static_cast<int>(step.action);
    }
    control.StopTyping();
    // C was the only key still held, so STOP adds just its release. A was already up and gets no
    // second one.
    EXPECT_EQ(queued(), (Events{{1, fmkey::A}, {0, fmkey::A}, {1, fmkey::C}, {0, fmkey::C}}));
    EXPECT_TRUE(acc.queue().HeldKeys().empty());
    control.Key(fmkey::C, ControlKeyAction::Up);
    EXPECT_EQ(queued().size(), 4u) << "STOP forgot what it let go";

    // Paused: no new key goes down, a held one still goes up.
    acc.queue().Clear();
    control.Key(fmkey::D, ControlKeyAction::Down);
    app->Do(Request::Switch(RequestKind::SetPaused, true));
    // D went down before the pause, E is tried during it. Neither the press nor the tap of E may
    // reach the queue, while the release of D must, or that key would stay pressed.
    control.Key(fmkey::E, ControlKeyAction::Down);
    control.Key(fmkey::E, ControlKeyAction::Tap);
    control.Key(fmkey::D, ControlKeyAction::Up);
    EXPECT_EQ(queued(), (Events{{1, fmkey::D}, {0, fmkey::D}}));
}

TEST_F(NoDevice, ExitRequestsEndAtOnceWithoutAConnection) {
    // ESC quits with Shift or Ctrl held; alone or with Alt it does not, so an ordinary ESC stroke
    // cannot end the program.
    const struct {
        std::vector<int> held;
        bool quits;
    } rows[] = {{{hostkey::SHIFT}, true}, {{hostkey::CTRL}, true}, {{}, false}, {{hostkey::ALT}, false}};
    for (const auto& row : rows) {
        host = FakeHost{};
        Start();
        Turn();
        // The modifiers have to be held before the turn that reads ESC, because in this host mode
        // they are looked up at that moment.
        host.held.insert(row.held.begin(), row.held.end());
        host.keys.push_back(hostkey::ESC);
        Turn();
        EXPECT_EQ(app->IsQuitRequested(), row.quits) << row.held.size();
    }
    // Where the key's event carries its modifiers, they decide, not the keys
    // held when it is read.
    const struct {
        int modifiers;
        std::vector<int> held;
        bool quits;
    } eventRows[] = {{kTavnKeyShift, {}, true},
                     {kTavnKeyCtrl, {}, true},
                     {0, {hostkey::SHIFT}, false},
                     {0, {hostkey::CTRL}, false}};
    for (const auto& row : eventRows) {
        host = FakeHost{};
        // Switches the fake host to events that carry their modifiers, and is set before Start().
        // In the rows above, either the event has the modifier with nothing held, or the key is
        // held and the event has none.
        host.keyEventModifiers = true;
        Start();
        Turn();
        host.held.insert(row.held.begin(), row.held.end());
        host.keys.push_back(hostkey::ESC);
        // Each pushed key needs its own entry here, in the same order.
        host.modifiers.push_back(row.modifiers);
        Turn();
        EXPECT_EQ(app->IsQuitRequested(), row.quits) << row.modifiers;
    }
    // The host is not replaced, so Ctrl from the last row is still held. The button works by mouse
    // and does not depend on it.
    Start();
    Turn();
    for (auto& w : app->Panel().widgets) {
        if (w->label == "EXIT(Shift+ESC)") ClickOn(w.get());
    }
    EXPECT_TRUE(app->IsQuitRequested());

    Start();
    // The handler receives the Application as a pointer argument. It answers false and only
    // records the request, which IsQuitRequested() then reports.
    EXPECT_FALSE(Application::CloseWindowHandler(app.get()));
    EXPECT_TRUE(app->IsQuitRequested());
}

// The message line names the file saved or refused; the status line goes on
// showing the link.
TEST_F(NoDevice, SavingTheLogSaysWhereOnTheMessageLine) {
    namespace fs = std::filesystem;
    // Only this directory is created. The subdirectory "no" in the second row does not exist, so
    // opening the file there fails and gives the refusal message.
    const fs::path dir = fs::temp_directory_path() / "ombrix-app-comlog-test";
    fs::create_directories(dir);
    const struct {
        fs::path path;
        std::string message;
    } rows[] = {
        {dir / "comlog.bin", "Saved comlog.bin as " + (dir / "comlog.bin").string()},
        {dir / "no" / "comlog.bin", "Cannot open log file. (" + (dir / "no" / "comlog.bin").string() + ")"}};
    for (const auto& row : rows) {
        host = FakeHost{};
        host.comLogPath = row.path.string();
        Start();
        Turn();
        // Taken before the click, to show afterwards that neither a save nor a failure writes over
        // the link's status.
        const std::string status = Access().statusLabel()->label;
        for (auto& w : app->Panel().widgets) {
            if (w->label == "Save COM Log for Debugging") ClickOn(w.get());
        }
        // The rows hold the message as it fits, wrapped (at spaces, or inside a long path).
        const auto noSpaces = [](std::string text) {
            std::erase(text, ' ');
            return text;
        };
        const std::string shown = noSpaces(Access().messageLine());
        // The comparison below takes only as much of the message as is shown, and an empty line
        // would match it. More than 40 characters make it meaningful.
        EXPECT_GT(shown.size(), 40u);
        // Only the beginning is compared, because a long temporary path may not fit in the rows.
        // Spaces are removed on both sides, since wrapping changes them.
        EXPECT_EQ(shown, noSpaces(row.message).substr(0, shown.size()));
        EXPECT_EQ(Access().statusLabel()->label, status);
        Turns(10);  // nothing new: the message stays
        EXPECT_EQ(noSpaces(Access().messageLine()), shown);
    }
    EXPECT_TRUE(fs::exists(dir / "comlog.bin"));
    // An empty log is still saved as a file, and the message reports it like any other.
    EXPECT_EQ(fs::file_size(dir / "comlog.bin"), 0u);  // nothing was ever sent
    fs::remove_all(dir);
}

TEST_F(NoDevice, RomajiLabelShowsPendingLetters) {
    Start();
    Turn();
    Access().controller().SetInputMode(kModeRkana);
    // A lone k does not complete a kana, so the letter stays pending and the label has something
    // to show.
    host.chars = {'k'};
    Turn();
    EXPECT_EQ(Access().romajiLabel()->label, "k");
    app->Panel().needRedraw = false;
    // The pending letter stays the same over these turns, so the label must not be written again.
    Turns(3);
    EXPECT_FALSE(app->Panel().needRedraw);
    // Backspace takes back the pending letter, which leaves the label empty.
    host.keys = {hostkey::BS};
    Turn();
    EXPECT_EQ(Access().romajiLabel()->label, "");
}

}  // namespace
}  // namespace ombrix
