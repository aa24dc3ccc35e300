// The SDL pad backend with SDL's virtual joystick, feeding the controller,
// judged by the keys the virtual transmitter decodes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keyboard/keyboard_controller.h"
#include "keyboard/pad_map.h"
#include "tests/keyboard/controller_test_support.h"
#include "tests/support/temp_ports_folder_posix.h"
#include "tools/irsim/virtual_transmitter.h"
#include "window/tavn_pad.h"

namespace ombrix {
namespace {

// CreatePortEntry and Connect must be given the same number, or the controller would not reach the
// simulator.
constexpr std::int32_t kPort = 31;
using Events = std::vector<KeyEvent>;

using testing::Down;
using testing::TestController;
using testing::Up;

// Runs the whole path from a button to a decoded key: SDL's virtual joystick, TavnPadRead,
// ProcessPad, the controller's Step, the link, and the simulated transmitter, whose events the
// tests compare. Time is a manual clock that moves only in Turn, so a number of turns is also a
// number of milliseconds.
class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is started before a test calls Attach, and the port entry is created before
        // Connect looks for it.
        const TavnPadStart start = TavnPadOpen("");
        ASSERT_TRUE(start.started) << start.error;
        sim_ = std::make_unique<irsim::VirtualTransmitter>(irsim::SimOptions{});
        std::string error;
        ASSERT_TRUE(sim_->Open(&error)) << error;
        ASSERT_TRUE(sim_->CreatePortEntry(kPort, &error)) << error;
        ASSERT_TRUE(c_.Connect(kPort));
        // Becoming Ready takes turns of the loop, because the link only advances in Step; 10000
        // turns allow ten seconds of manual time.
        ASSERT_TRUE(TurnUntil([&] { return c_.GetLinkState() == Ready; }, 10000));
        c_.SetInputMode(kModeDirect);
        // The text line sets B alone; the D-pad, stick and A keys that the tests expect come from
        // the Numpad preset.
        c_.Pads().SetMap(ParsePadMap("B = RETURN turbo 25", PadPreset::Numpad).map);
    }

    void TearDown() override {
        // The joystick is closed while SDL's joystick support is still running, so this precedes
        // TavnPadStop; it does nothing if the test has already detached the pad.
        Detach();
        c_.Link().Disconnect();
        EXPECT_EQ(sim_->ViolationLines(), "");
        TavnPadStop();
    }

    void Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // One axis and one button for each value of the controller enums, so Button and Axis can
        // pass those values as raw joystick indexes.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Ombrix test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }

    void Detach() {
        if (joystick_ == nullptr) return;
        // The instance ID has to be read before the close, which ends the life of the handle.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // SDL detaches by device index, and indexes shift as devices come and go, so the index
            // is looked up again from the lasting instance ID.
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }

    // The new state reaches the controller at a later Turn, so several calls in a row appear to it
    // as one change.
    void Button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
    }
    void Axis(SDL_GameControllerAxis a, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, value), 0) << SDL_GetError();
    }

    // One 1 ms turn of the loop: the pads read with the held keys, then the step.
    void Turn() {
        TavnPadReadout readout;
        TavnPadRead(&readout);
        for (const TavnPadChange& change : readout.changes) changes_.push_back(change);
        for (std::size_t slot = 0; slot < readout.pads.size(); ++slot)
            c_.ProcessPad(slot, readout.pads[slot]);
        c_.ProcessHeldKeys();
        // Both totals are taken before Step, so that the wait covers just this step's bytes: with
        // 100 received and 6 written, it asks for 106.
        const std::int64_t written = c_.Link().TotalBytesWritten();
        const std::int64_t received = sim_->BytesReceived();
        c_.Step();
        sim_->PollUntilReceived(received + c_.Link().TotalBytesWritten() - written);
        sim_->Poll(200);
        // The clock moves last, so the pad reading and the step of one turn share the same time.
        clock_->AdvanceMilliseconds(1);
    }
    template <typename Done>
    bool TurnUntil(Done done, int maxTurns) {
        for (int i = 0; i < maxTurns; ++i) {
            if (done()) return true;
            Turn();
        }
        // Checked once more, so that a condition met by the very last turn still counts.
        return done();
    }
    void TurnFor(int turns) {
        for (int i = 0; i < turns; ++i) Turn();
    }

    // What the transmitter decoded since `from`, a held key's repeats left out.
    Events Received(std::size_t from = 0) const {
        // The walk starts at the first event even when `from` is later, so that a repeat of a key
        // pressed before `from` is still known as a repeat. Down, Down, Up comes out as Down, Up.
        Events events;
        std::set<Fm77avKey> down;
        const std::vector<irsim::SimEvent> all = sim_->Events();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const KeyEvent& e = all[i].event;
            // Tested before the insert below, which would make each press look like a repeat.
            const bool repeat = e.pressed && down.count(e.key) != 0;
            if (e.pressed) {
                down.insert(e.key);
            } else {
                down.erase(e.key);
            }
            if (i >= from && !repeat) events.push_back(e);
        }
        return events;
    }
    std::size_t ReceivedCount() const { return sim_->Events().size(); }

    // The folder and the clock are declared before the controller, so they exist when it is built
    // and outlive it.
    TempPortsFolder ports_;
    ScopedManualClock clock_;
    TestController c_;
    std::unique_ptr<irsim::VirtualTransmitter> sim_;
    SDL_Joystick* joystick_ = nullptr;
    // Gathered over the whole test and not cleared between steps, so the sizes checked are running
    // totals.
    std::vector<TavnPadChange> changes_;
};

TEST_F(VirtualPad, PlaysDirectModeAndLeavesNothingHeldWhenDetached) {
    Attach();
    TurnFor(5);
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_TRUE(changes_[0].connected);
    EXPECT_EQ(changes_[0].name, "Ombrix test pad");
    EXPECT_TRUE(c_.Pads().AnyConnected());

    // D-pad up, then up and left together: the numeric pad's 8, then its 7.
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    TurnFor(40);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    TurnFor(40);
    // Both buttons go up before the next turn, so the pad passes from up-left straight to neutral
    // and no key for left alone appears.
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    TurnFor(40);
    EXPECT_EQ(Received(),
              (Events{Down(fmkey::NUM_8), Down(fmkey::NUM_7), Up(fmkey::NUM_8), Up(fmkey::NUM_7)}));

    // The stick to the lower right, then back inside the dead zone.
    std::size_t from = ReceivedCount();
    // SDL's Y axis grows downwards, so two positive values mean lower right, the numeric pad's 3.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    TurnFor(40);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -3000);
    TurnFor(40);
    EXPECT_EQ(Received(from), (Events{Down(fmkey::NUM_3), Up(fmkey::NUM_3)}));

    // A turbo button held for a second: its rate, counted at the receiver.
    from = ReceivedCount();
    Button(SDL_CONTROLLER_BUTTON_B, true);
    // At 25 presses a second a cycle lasts 40 ms, so 1000 turns hold exactly 25.
    TurnFor(1000);
    Button(SDL_CONTROLLER_BUTTON_B, false);
    TurnFor(40);
    const Events turbo = Received(from);
    std::size_t presses = 0;
    for (const KeyEvent& e : turbo) presses += e == Down(fmkey::RETURN) ? 1 : 0;
    EXPECT_EQ(presses, 25u);
    ASSERT_FALSE(turbo.empty());
    EXPECT_EQ(turbo.back(), Up(fmkey::RETURN));

    // Detached with A and right held: both released, nothing after.
    from = ReceivedCount();
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    TurnFor(40);
    // No button is let go first, so the two releases expected below can come only from the pad's
    // disappearance.
    Detach();
    TurnFor(60);
    EXPECT_EQ(Received(from),
              (Events{Down(fmkey::MID_SPACE), Down(fmkey::NUM_6), Up(fmkey::MID_SPACE), Up(fmkey::NUM_6)}));
    ASSERT_EQ(changes_.size(), 2u);
    EXPECT_FALSE(changes_[1].connected);
    EXPECT_FALSE(c_.Pads().AnyConnected());
}

TEST_F(VirtualPad, ListsTheVirtualPadWithItsMapping) {
    Attach();
    // No Turn runs after Attach, so the list must find the pad without a fresh TavnPadRead.
    const std::vector<TavnPadInfo> pads = TavnListPads();
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0].name, "Ombrix test pad");
    EXPECT_EQ(pads[0].mapping, "SDL's mapping database");
}

}  // namespace
}  // namespace ombrix
