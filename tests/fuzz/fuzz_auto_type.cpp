// Auto-typed text through the controller to a device on the fake wire, from a
// line and with waits: every key the device receives is an FM77AV key, and at
// the end nothing is down; the check of the same text places every character
// it lists inside the text, and a line past the end types nothing.
#include "base/clock.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/text_check.h"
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
    const TypingPace pace{lineWait, in.Flag() ? 40u : 0u};
    const std::uint64_t fromLine = 1 + in.Below(4);
    Controller c;
    c.Connect(3);
    fuzz::Require(fuzz::RunDialogue(
                      packed, [&] { c.Step(); }, [&] { return c.GetLinkState() == Ready; }),
                  "the dialogue reaches Ready");
    fuzz::WireDevice device(packed);  // from the working mode on
    const std::vector<std::uint8_t> text = in.Rest();
    const TextCheck check = CheckText(text, pace);
    for (const UntypableCharacter& u : check.survey.untypable) {
        fuzz::Require(u.line >= 1 && u.line <= check.survey.lines && u.column >= 1,
                      "a listed character is in the text");
    }
    const AutoTypeStart started = c.StartAutoTypeText(text, pace, {}, fromLine);
    fuzz::Require((started == AutoTypeStart::PastTheEnd) == (fromLine > 1 && fromLine > check.survey.lines),
                  "only a line past the end is refused");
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
