// Host input over many turns: typed characters, key downs, held keys, mode,
// PAUSE and option changes in any order. Once every host key is up and the
// queue has drained, nothing is held at the FM77AV.
#include <set>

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
    if (size > 2048) return 0;
    fuzz::Input in(data, size);
    fuzz::Wire() = fuzz::FakeWire{};
    ScopedManualClock clock;
    const bool packed = in.Flag();
    Controller c;
    std::set<HostKey> held;
    c.SetKeyStateQuery([&](HostKey k) { return held.count(k) > 0; });
    c.Connect(3);
    fuzz::Require(fuzz::RunDialogue(
                      packed, [&] { c.Step(); }, [&] { return c.GetLinkState() == Ready; }),
                  "the dialogue reaches Ready");
    fuzz::WireDevice device(packed);  // from the working mode on
    auto turn = [&](std::int64_t ms) {
        c.ProcessHeldKeys();
        c.Step();
        device.Serve();
        clock->AdvanceMilliseconds(ms);
    };
    while (!in.Empty()) {
        switch (in.Below(10)) {
            case 0:
            case 1:
                c.ProcessTypedCharacter(in.Flag() ? in.Byte()
                                                  : static_cast<std::int32_t>(in.Byte() << 8 | in.Byte()));
                break;
            case 2:
                c.ProcessKeyDown(static_cast<HostKey>(in.Below(112)), in.Flag(), in.Flag(), in.Flag());
                break;
            case 3:
            case 4: {
                const HostKey k = static_cast<HostKey>(in.Below(112));
                if (!held.erase(k)) held.insert(k);
                break;
            }
            case 5:
                c.SetInputMode(static_cast<std::int32_t>(in.Below(6)));
                break;
            case 6:
                c.SetPaused(in.Flag());
                break;
            case 7:
                switch (in.Below(4)) {
                    case 0:
                        c.SetAutoStop(in.Flag());
                        break;
                    case 1:
                        c.SetAutoFire(in.Flag());
                        break;
                    case 2:
                        c.SetArrowDiagonals(in.Flag());
                        break;
                    case 3:
                        c.TapKey(static_cast<Fm77avKey>(in.Below(101)), in.Flag(), in.Flag(), in.Flag());
                        break;
                }
                break;
            case 8:
                c.SendSecretMessage();
                break;
            case 9:
                for (std::uint32_t n = in.Below(40); n > 0; --n) turn(1);
                break;
        }
        turn(in.Below(25));
    }
    // The user lets go of everything and nothing is paused. The first scans
    // after that may still queue strokes (AUTO-FIRE of the keys held before a
    // pause); then the queue drains, each event in its 10 ms.
    held.clear();
    c.SetPaused(false);
    for (int i = 0; i < 100; ++i) turn(1);
    const std::size_t bound = 100 + 20 * c.Queue().Events().size();
    for (std::size_t i = 0; i < bound && !(c.Queue().Events().empty() && c.Queue().HeldKeys().empty()); ++i)
        turn(1);
    for (int i = 0; i < 100; ++i) turn(1);
    fuzz::Require(device.BadFrames() == 0, "every frame decodes to an FM77AV key");
    fuzz::Require(c.Queue().Events().empty(), "the queue drains");
    fuzz::Require(c.Queue().HeldKeys().empty(), "no key held once the host keys are up");
    fuzz::Require(fuzz::KeysLeftDown(device.Events()) == 0, "nothing left down at the FM77AV");
    return 0;
}
