// The device's bytes into the link, from Connect through every state: replies
// split at any point, clock steps of any size, host actions in between.
#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "irlink/transmit_encoding.h"
#include "keyboard/fm77av_key.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_serial_device.h"

using namespace ombrix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietConsole();
    return 0;
}

namespace {

// The caller keeps the count in checked, so each sent byte is tested once, against the device type
// known right after the turn that sent it.
void CheckLink(const InfraredLink& link, std::size_t& checked) {
    const LinkState s = link.GetState();
    fuzz::Require(s >= Disconnected && s <= DeviceIoError && static_cast<int>(s) != 7, "state in range");
    fuzz::Require(link.GetDeviceModel().size() <= 4 && link.GetDeviceVersion().size() <= 3, "reply sizes");
    // Reads as an implication: in any other state either reply may still be empty.
    fuzz::Require(s != Ready || (!link.GetDeviceModel().empty() && !link.GetDeviceVersion().empty()),
                  "Ready only after both identification replies");
    const std::vector<std::uint8_t> log = link.CopyTrafficLog();
    // At two bytes a record, the bound allows 32768 records.
    fuzz::Require(log.size() % 2 == 0 && log.size() <= 65536, "log of whole records, bounded");
    const std::vector<std::uint8_t>& sent = fuzz::Wire().fromHost;
    for (; checked < sent.size(); ++checked) {
        fuzz::Require(sent[checked] != '$' || link.IsPackedCodeDevice(),
                      "'$' only to the packed-code device");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // The wire outlives a single input; without this reset, old bytes and an old write limit would
    // carry over and a failure could not be replayed alone.
    fuzz::Wire() = fuzz::FakeWire{};
    // Declared before the link, so the manual clock is still in place when the link is destroyed.
    ScopedManualClock clock;
    InfraredLink link;
    std::size_t checked = 0;
    link.Connect(3);
    while (!in.Empty()) {
        switch (in.Below(8)) {
            case 0:
            case 1:
            case 2: {  // device bytes, in a chunk of any size
                const std::vector<std::uint8_t> chunk = in.Bytes(in.Below(12));
                // Appended behind whatever the link has not read yet, so a reply can arrive in
                // pieces or run into the next one.
                fuzz::Wire().toHost.insert(fuzz::Wire().toHost.end(), chunk.begin(), chunk.end());
                break;
            }
            case 3:
                // Up to 1530 ms in one jump, while the next case moves 0 to 2 ms.
                clock->AdvanceMilliseconds(in.Byte() * 6);
                break;
            case 4:
                clock->AdvanceMilliseconds(in.Below(3));
                break;
            case 5: {
                const Fm77avKey key = static_cast<Fm77avKey>(in.Below(102));
                const std::string pattern =
                    PatternForEvent(KeyEvent{static_cast<std::uint8_t>(in.Flag()), key});
                // Either frame form by hand, whatever the device, or as the queue does.
                const int form = in.Below(3);
                if (form == 0) {
                    link.LoadPackedCode(pattern);
                    link.SendPackedCode();
                } else if (form == 1) {
                    // The pattern may be empty, and then it goes to the link unexpanded.
                    link.EncodeSampledPattern(pattern.empty() ? pattern : ExpandPatternTo40(pattern), false);
                    link.StartTransmitting();
                } else {
                    link.HandOver(pattern);
                }
                break;
            }
            case 6:
                switch (in.Below(5)) {
                    case 0:
                        link.BeginClose();
                        break;
                    case 1:
                        // Ports 0 to 32 reach past both ends of the 1 to 31 that the fake port
                        // opens, so refused connections occur as well.
                        link.Connect(static_cast<std::int32_t>(in.Below(33)));
                        break;
                    case 2:
                        link.ResetLink();
                        break;
                    case 3:
                        link.Disconnect();
                        break;
                    case 4:
                        // The limit of 0 to 5 bytes stays in force for later turns, until this
                        // case picks another, so whole frames can meet short writes.
                        fuzz::Wire().writeLimit = in.Flag() ? -1 : static_cast<std::int32_t>(in.Below(6));
                        break;
                }
                break;
            case 7:
                // Up to 15 steps while the clock stands still, so the link is also stepped with no
                // time passed.
                for (std::uint32_t n = in.Below(16); n > 0; --n) link.Step();
                break;
        }
        // Each turn ends with a step, a millisecond and the checks, so the rules are tested after
        // every single action and not just at the end.
        link.Step();
        clock->AdvanceMilliseconds(1);
        CheckLink(link, checked);
    }
    return 0;
}
