/*
 * Feeds made-up gamepad readings to a controller and checks which FM77AV key events they queue,
 * then checks the parser that turns pad map text into bindings. In the play tests a map comes from
 * ParsePadMap, goes in through Pads().SetMap, and each turn then runs ProcessPad, ProcessHeldKeys
 * and Drain in that order. The held keys live in the controller, so what a turn queues depends on
 * the readings before it. Time is a manual clock that moves only when a test advances it, which
 * makes the turbo counts and deadlines exact. No transmitter is connected: the events are taken
 * straight from the queue.
 */
#include "keyboard/pad_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controller_test_support.h"
#include "keyboard/pad_map.h"

namespace ombrix {
namespace {

// The problems as the log says them.
std::vector<std::string> English(const std::vector<Message>& problems) {
    std::vector<std::string> texts;
    for (const Message& problem : problems) texts.push_back(problem.Text(Language::English));
    return texts;
}

using testing::Down;
using testing::TestController;
using testing::Up;

// A reading is the whole state of the pad, not a change to it: a button left out of the list
// counts as let go, and its key is released on the next scan.
PadState Buttons(std::initializer_list<PadButton> held) {
    PadState s;
    for (PadButton b : held) s.Set(b, true);
    return s;
}

// Positive y points down, as the cases show: y = 30000 gives NUM_2 and y = -30000 gives NUM_8.
PadState Stick(std::int16_t x, std::int16_t y) {
    PadState s;
    s.stickX = x;
    s.stickY = y;
    return s;
}

// Not the same as an idle reading: both release the keys, but after this one the pad no longer
// counts as connected.
const std::optional<PadState> kGone = std::nullopt;

struct PadStep {
    std::optional<PadState> state;   // the reading this turn; nullopt: the pad went
    std::vector<KeyEvent> expected;  // what the turn queues
};

// Each turn's events come in key-code order.
struct PadCase {
    const char* name;
    const char* padMap;  // over the numpad preset
    // One controller runs all the steps of a case, so each step starts with the keys the last one
    // left held and lists only what changes.
    std::vector<PadStep> steps;
};

class PadToKeys : public ::testing::TestWithParam<PadCase> {};

// Each step: the pad reads its state, the held-key scan runs in DIRECT mode,
// and what it queued is handed on.
TEST_P(PadToKeys, QueuesTheKeysOfEachReading) {
    const PadCase& c = GetParam();
    ScopedManualClock clock{1000};
    TestController controller;
    const PadMapRead read = ParsePadMap(c.padMap, PadPreset::Numpad);
    // The streamed front() is evaluated only when the assertion fails, so an empty problem list
    // never reaches it.
    ASSERT_TRUE(read.problems.empty()) << read.problems.front().Text(Language::English);
    controller.Pads().SetMap(read.map);
    controller.SetInputMode(kModeDirect);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        // The reading must go in before the scan, which works on the state it finds; the other way
        // round, the events would turn up a step late.
        controller.ProcessPad(0, c.steps[i].state);
        controller.ProcessHeldKeys();
        EXPECT_EQ(controller.Drain(), c.steps[i].expected) << c.name << ", step " << i;
        clock->AdvanceMilliseconds(1);
    }
}

const PadState kIdle{};

// Key-code order means a press can come before the release it replaces: going from up to up-left
// queues NUM_7 down, then NUM_8 up. In the stick case (8000, 0) and (-5000, -5000) lie in the dead
// zone, while (30000, 5000) is plain right because its y is too small to count. The corner
// (-32768, 32767) uses both ends of the 16-bit range, and -32768 has no positive counterpart
// there. The override case also covers lower-case names, a comment after a binding, and RB as the
// right shoulder.
INSTANTIATE_TEST_SUITE_P(
    Presets, PadToKeys,
    ::testing::Values(
        PadCase{"dpad up",
                "",
                {{Buttons({PadButton::Up}), {Down(fmkey::NUM_8)}},
                 {Buttons({PadButton::Up}), {}},
                 {kIdle, {Up(fmkey::NUM_8)}}}},
        PadCase{"dpad diagonal is one key",
                "",
                {{Buttons({PadButton::Up}), {Down(fmkey::NUM_8)}},
                 {Buttons({PadButton::Up, PadButton::Left}), {Down(fmkey::NUM_7), Up(fmkey::NUM_8)}},
                 {Buttons({PadButton::Left}), {Down(fmkey::NUM_4), Up(fmkey::NUM_7)}},
                 {Buttons({PadButton::Down, PadButton::Right}), {Down(fmkey::NUM_3), Up(fmkey::NUM_4)}}}},
        PadCase{"diagonal bound to none gives both directions",
                "UP_LEFT = NONE",
                {{Buttons({PadButton::Up, PadButton::Left}), {Down(fmkey::NUM_4), Down(fmkey::NUM_8)}}}},
        PadCase{
            "buttons",
            "",
            {{Buttons({PadButton::A, PadButton::B}), {Down(fmkey::RETURN), Down(fmkey::MID_SPACE)}},
             {Buttons({PadButton::X, PadButton::Y, PadButton::Back}),
              {Down(fmkey::PF1), Up(fmkey::RETURN), Down(fmkey::Z), Down(fmkey::X), Up(fmkey::MID_SPACE)}},
             {Buttons({PadButton::Start}),
              {Down(fmkey::BREAK), Up(fmkey::PF1), Up(fmkey::Z), Up(fmkey::X)}}}},
        PadCase{"stick and its dead zone",
                "",
                {{Stick(8000, 0), {}},
                 {Stick(-5000, -5000), {}},
                 {Stick(30000, 5000), {Down(fmkey::NUM_6)}},
                 {Stick(25000, -25000), {Up(fmkey::NUM_6), Down(fmkey::NUM_9)}},
                 {Stick(5000, 30000), {Down(fmkey::NUM_2), Up(fmkey::NUM_9)}},
                 {Stick(-32768, 32767), {Down(fmkey::NUM_1), Up(fmkey::NUM_2)}},
                 {Stick(0, 0), {Up(fmkey::NUM_1)}}}},
        PadCase{"stick and dpad together hold one key",
                "",
                {{Stick(0, -30000), {Down(fmkey::NUM_8)}},
                 {[] {
                      // Stick and d-pad both point up here, so NUM_8 has two holders: adding the
                      // second queues nothing, and the key goes up only when both have let go.
                      PadState s = Stick(0, -30000);
                      s.Set(PadButton::Up, true);
                      return s;
                  }(),
                  {}},
                 {Buttons({PadButton::Up}), {}},
                 {kIdle, {Up(fmkey::NUM_8)}}}},
        PadCase{"file overrides",
                "A = K   # a letter\nleft = CLS\nRB = space\n",
                {{Buttons({PadButton::A, PadButton::Left, PadButton::RightShoulder}),
                  {Down(fmkey::CLS), Down(fmkey::K), Down(fmkey::MID_SPACE)}},
                 {kIdle, {Up(fmkey::CLS), Up(fmkey::K), Up(fmkey::MID_SPACE)}}}},
        PadCase{"a pad that goes releases every key at once",
                "",
                {{Buttons({PadButton::A, PadButton::Up, PadButton::Right}),
                  {Down(fmkey::MID_SPACE), Down(fmkey::NUM_9)}},
                 {kGone, {Up(fmkey::MID_SPACE), Up(fmkey::NUM_9)}},
                 {kGone, {}}}}),
    [](const ::testing::TestParamInfo<PadCase>& info) {
        // GoogleTest takes only letters, digits and underscores here, so "dpad up" becomes
        // "dpad_up". Names must stay distinct after this, or two cases would clash.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters where char is signed: std::isalnum is undefined for negative values
            // other than EOF.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

class PadPlay : public ::testing::Test {
protected:
    // One turn of pad 0. It does not drain the queue, so events of several reads pile up until a
    // test takes them.
    void Read(const std::optional<PadState>& state) {
        c_.ProcessPad(0, state);
        c_.ProcessHeldKeys();
    }
    // Declared before the controller, so the manual clock is built first and outlives it.
    ScopedManualClock clock_{1000};
    TestController c_;
};

// Presses at the rate, measured over a second of 1 ms turns; the last
// release comes with the button.
TEST_F(PadPlay, TurboRepeatsAtItsRateWhileHeld) {
    // 1 and 50 are the ends of the accepted range. 15 does not divide 1000: presses fall about
    // 66.7 ms apart, and the sixteenth is due at 1000 ms, just past the last turn at 999. A period
    // cut to 66 ms would fit it in at 990 and fail the count.
    for (int rate : {1, 15, 50}) {
        const PadMapRead read = ParsePadMap("A = SPACE turbo " + std::to_string(rate), PadPreset::Numpad);
        ASSERT_TRUE(read.problems.empty());
        c_.Pads().SetMap(read.map);
        c_.SetInputMode(kModeDirect);
        int presses = 0;
        int releases = 0;
        for (int ms = 0; ms < 1000; ++ms) {
            Read(Buttons({PadButton::A}));
            for (const KeyEvent& e : c_.Drain()) (e.pressed ? presses : releases) += 1;
            clock_->AdvanceMilliseconds(1);
        }
        EXPECT_EQ(presses, rate) << rate;
        Read(kIdle);
        for (const KeyEvent& e : c_.Drain()) (e.pressed ? presses : releases) += 1;
        EXPECT_EQ(releases, rate) << rate;
        // With every press already matched by a release, a further idle reading must not queue
        // another.
        Read(kIdle);
        EXPECT_TRUE(c_.Drain().empty());
    }
}

// The loop sleeps between turbo changes: the next one is a deadline.
TEST_F(PadPlay, TurboChangesAreDeadlines) {
    c_.Pads().SetMap(ParsePadMap("A = SPACE turbo 10", PadPreset::Numpad).map);
    c_.SetInputMode(kModeDirect);
    const ClockTicks start = ClockNow();
    Read(Buttons({PadButton::A}));
    // 10 presses a second make a 100 ms period, half of it down: pressed at start, the key is due
    // up at 50 ms.
    EXPECT_EQ(c_.Pads().NextChange(ClockNow()), start + 50 * kTicksPerMillisecond);
    clock_->AdvanceMilliseconds(60);
    // No reading was made in these 60 ms. The change at 50 ms has passed, and the next still
    // counts from the first press, giving 100 ms and not 110.
    EXPECT_EQ(c_.Pads().NextChange(ClockNow()), start + 100 * kTicksPerMillisecond);
    // At most, not equal: the controller may have an earlier deadline of its own.
    EXPECT_LE(c_.NextDeadline(), start + 100 * kTicksPerMillisecond);
    Read(kIdle);
    EXPECT_EQ(c_.Pads().NextChange(ClockNow()), kNever);
}

// Pad keys are held host input: PAUSE and a mode change stop new presses and
// release a key when its button is let go; TRANSLATION mode presses only BREAK.
TEST_F(PadPlay, PauseAndModeChangeTreatPadKeysAsKeys) {
    c_.SetInputMode(kModeDirect);
    Read(Buttons({PadButton::A}));
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Down(fmkey::MID_SPACE)});
    c_.SetPaused(true);
    // A stays down through the pause without a new event, and the newly pressed B is held back.
    Read(Buttons({PadButton::A, PadButton::B}));
    EXPECT_TRUE(c_.Drain().empty());
    Read(Buttons({PadButton::B}));
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Up(fmkey::MID_SPACE)});
    c_.SetPaused(false);
    c_.SetInputMode(kModeTranslation);
    // B is let go here without a release, since its press was never queued.
    Read(Buttons({PadButton::A, PadButton::Start}));
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Down(fmkey::BREAK)});
    Read(kIdle);
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Up(fmkey::BREAK)});
}

// AUTO-STOP and AUTO-FIRE see pad directions as keys.
TEST_F(PadPlay, AutoStopAndAutoFireSeePadKeys) {
    c_.SetInputMode(kModeDirect);
    c_.SetAutoStop(true);
    Read(Buttons({PadButton::Left}));
    Read(kIdle);
    // The NUM_5 stroke is the stop. It follows the release of NUM_4 in the same scan, with no
    // further reading needed.
    EXPECT_EQ(c_.Drain(), (std::vector<KeyEvent>{Down(fmkey::NUM_4), Up(fmkey::NUM_4), Down(fmkey::NUM_5),
                                                 Up(fmkey::NUM_5)}));
    // AUTO-FIRE: the same events as the keyboard's X key held as long.
    TestController keyboard;
    for (TestController* c : {&c_, &keyboard}) {
        c->SetInputMode(kModeDirect);
        c->SetAutoFire(true);
    }
    c_.SetAutoStop(false);
    // The second controller serves as the reference: both scan at the same clock time, so the
    // events must agree turn by turn and again at the release.
    keyboard.Hold(hostkey::Z);
    for (int turn = 0; turn < 4; ++turn) {
        Read(Buttons({PadButton::X}));
        keyboard.ProcessHeldKeys();
        EXPECT_EQ(c_.Drain(), keyboard.Drain()) << turn;
    }
    keyboard.Let(hostkey::Z);
    Read(kIdle);
    keyboard.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), keyboard.Drain());
}

// With the arrow diagonals the host's arrows are scanned, the pad keeps its own.
TEST_F(PadPlay, ArrowDiagonalsLeavePadDirectionsAlone) {
    c_.SetInputMode(kModeDirect);
    c_.SetArrowDiagonals(true);
    c_.KeyMap().ClearArrows();
    Read(Buttons({PadButton::Up, PadButton::Right}));
    // Pad directions are looked up in the pad map and not in the host key map, so clearing the
    // host's arrows leaves up-right as the single key NUM_9.
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Down(fmkey::NUM_9)});
}

// Two pads: a key both hold goes up when the second lets go.
TEST_F(PadPlay, KeysOfSeveralPadsAddUp) {
    c_.SetInputMode(kModeDirect);
    // Only stored for now; the scan inside the next Read sees both pads and presses their shared
    // key once.
    c_.ProcessPad(1, Buttons({PadButton::A}));
    Read(Buttons({PadButton::A}));
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Down(fmkey::MID_SPACE)});
    Read(kGone);
    EXPECT_TRUE(c_.Drain().empty());
    c_.ProcessPad(1, kGone);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), std::vector<KeyEvent>{Up(fmkey::MID_SPACE)});
    EXPECT_FALSE(c_.Pads().AnyConnected());
}

struct MapCase {
    const char* text;
    std::vector<std::string> problems;
    // Counts the lines that were accepted as bindings; one that binds NONE counts too.
    std::size_t overrides;
};

TEST(PadMapFile, DamagedLinesAreNamedAndSkipped) {
    const MapCase cases[] = {
        {"A = SPACE turbo 15\n\n# comment\r\nb=return\r\n", {}, 2},
        {"A SPACE\nQ = SPACE\nA = SPACEBAR\nA =\n",
         {"line 1: no \"=\" (write BUTTON = FM77AV_KEY)", "line 2: unknown button \"Q\"",
          "line 3: unknown FM77AV key \"SPACEBAR\"", "line 4: no FM77AV key after \"=\""},
         0},
        {"A = SPACE turbo 0\nA = SPACE turbo 51\nA = SPACE turbo x\nA = SPACE turbo\nA = SPACE fast\n"
         "A = SPACE turbo 5 6\nY = NONE",
         {"line 1: turbo takes 1 to 50 presses a second, not \"0\"",
          "line 2: turbo takes 1 to 50 presses a second, not \"51\"",
          "line 3: turbo takes 1 to 50 presses a second, not \"x\"",
          "line 4: turbo takes 1 to 50 presses a second, not \"\"",
          "line 5: unexpected \"fast\" after the key", "line 6: unexpected \"6\" after the rate"},
         1},
    };
    for (const MapCase& c : cases) {
        const PadMapRead read = ParsePadMap(c.text, PadPreset::Numpad);
        EXPECT_EQ(English(read.problems), c.problems) << c.text;
        EXPECT_EQ(read.overrides, c.overrides) << c.text;
    }
    // The bad line sits between two good ones to show that reading goes on after it, and that
    // unnamed controls keep their Cursor bindings.
    const PadMapRead read = ParsePadMap("A = SPACE turbo 15\nbad\nY = NONE\n", PadPreset::Cursor);
    PadMap expected = PadMap::ForPreset(PadPreset::Cursor);
    expected.Bind(PadControlIndex(PadButton::A), {fmkey::MID_SPACE, 15});
    expected.Bind(PadControlIndex(PadButton::Y), {fmkey::NONE, 0});
    EXPECT_EQ(read.map, expected);
}

TEST(PadMapFile, PresetsByName) {
    for (PadPreset p : {PadPreset::Numpad, PadPreset::Cursor, PadPreset::None}) {
        EXPECT_EQ(PadPresetNamed(PadPresetName(p)), p);
    }
    // An unknown name gives no preset at all rather than falling back to a default.
    EXPECT_EQ(PadPresetNamed("joystick"), std::nullopt);
    EXPECT_EQ(PadMap::ForPreset(PadPreset::None), PadMap{});
    EXPECT_EQ(PadMap::ForPreset(PadPreset::Cursor).Binding(PadControlIndex(PadButton::Up)).key, fmkey::UP);
    // Cursor leaves the diagonals unbound, and an unbound diagonal holds the keys of both its
    // directions.
    EXPECT_EQ(PadMap::ForPreset(PadPreset::Cursor).Binding(PadControlIndex(PadControl::UpLeft)).key,
              fmkey::NONE);
}

}  // namespace
}  // namespace ombrix
