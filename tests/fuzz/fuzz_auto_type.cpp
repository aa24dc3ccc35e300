// Auto-typed text through the controller to a device on the fake wire: every
// key the device receives is an FM77AV key, and at the end nothing is down.
#include "base/clock.h"
#include "keyboard/keyboard_controller.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_serial_device.h"

using namespace ombrix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietConsole();
    return 0;
}

namespace {

struct Controller : KeyboardController {
    using KeyboardController::Queue;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    fuzz::Input in(data, size);
    fuzz::Wire() = fuzz::FakeWire{};
    ScopedManualClock clock;
    const bool packed = in.Flag();
    const std::uint64_t lineWait = in.Flag() ? KeyboardController::kBasicLineWaitMs : 0;
    Controller c;
    c.Connect(3);
    fuzz::Require(fuzz::RunDialogue(
                      packed, [&] { c.Step(); }, [&] { return c.GetLinkState() == Ready; }),
                  "the dialogue reaches Ready");
    fuzz::WireDevice device(packed);  // from the working mode on
    c.StartAutoTypeText(in.Rest(), lineWait);
    for (int turn = 0; turn < 400000; ++turn) {
        if (!c.IsAutoTyping() && c.Queue().Events().empty() && c.GetLinkState() == Ready) break;
        c.Step();
        device.Serve();
        clock->AdvanceMilliseconds(10);
    }
    fuzz::Require(!c.IsAutoTyping() && c.Queue().Events().empty(), "the text is typed and sent");
    fuzz::Require(device.BadFrames() == 0, "every frame decodes to an FM77AV key");
    fuzz::Require(fuzz::KeysLeftDown(device.Events()) == 0, "presses and releases balance");
    fuzz::Require(c.Queue().HeldKeys().empty(), "nothing held at the end");
    return 0;
}
