// The simulator's device dialogue on arbitrary bytes at arbitrary times: a
// correct start-up is never a violation, the replies are whole replies in
// order, and every key it reports is one of the FM77AV's.
#include <string>

#include "irdevice/device_dialogue.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ombrix;

namespace {

// The output is a run of whole replies ("OK", the model, the version, "C").
bool WholeReplies(const std::string& out, const irsim::DeviceDialogue& d) {
    const std::string tokens[] = {"OK", d.Model(), d.Version(), "C"};
    for (std::size_t i = 0; i < out.size();) {
        bool matched = false;
        for (const std::string& t : tokens) {
            if (out.compare(i, t.size(), t) == 0) {
                i += t.size();
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    irsim::SimOptions options;
    options.sampler = in.Flag();
    options.replyDelayMs = in.Below(3) * 50;
    options.splitReplies = in.Flag();
    irsim::DeviceDialogue dialogue(options, options);
    std::int64_t violations = 0, keys = 0;
    dialogue.onViolation = [&](ClockTicks, const std::string&) { ++violations; };
    dialogue.onKey = [&](ClockTicks, const KeyEvent& e, const char*) {
        fuzz::Require(e.key >= 1 && e.key <= 100, "a key of the FM77AV");
        ++keys;
    };
    ClockTicks now = 1000 * kTicksPerMillisecond;
    std::string out;
    auto send = [&](const std::string& bytes, std::int64_t afterMs, std::int64_t windowMs) {
        now += afterMs * kTicksPerMillisecond;
        dialogue.Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         irsim::Arrival{now - windowMs * kTicksPerMillisecond, now});
    };
    auto take = [&](std::int64_t afterMs) {
        now += afterMs * kTicksPerMillisecond;
        const std::vector<std::uint8_t> due = dialogue.TakeDue(now);
        out.append(due.begin(), due.end());
        const std::optional<ClockTicks> next = dialogue.NextDue();
        fuzz::Require(!next || *next > now, "nothing left behind that was due");
    };

    // A correct start-up, the link's timing, with the replies taken as due.
    const std::int64_t lag = options.replyDelayMs + (options.splitReplies ? options.splitGapMs : 0);
    send(std::string(5, '\0'), 0, 0);
    send("R", 301, 0);
    take(lag);
    send("V", 1, 0);
    take(lag);
    send("S", 301, 0);
    take(lag);
    send(std::string("\x05\x00", 2), 251, 0);
    if (dialogue.IsPackedCodeDevice()) send("$", 251, 0);
    send("%", 251, 0);
    fuzz::Require(violations == 0, "a correct start-up passes");
    fuzz::Require(out == "OK" + dialogue.Model() + dialogue.Version(), "the start-up's replies");

    while (!in.Empty() && !dialogue.Vanished()) {
        const std::int64_t gap = in.Below(64) * 5;
        const std::int64_t window = in.Below(static_cast<std::uint32_t>(gap) + 1);
        const std::vector<std::uint8_t> bytes = in.Bytes(in.Below(16) + 1);
        send(std::string(bytes.begin(), bytes.end()), gap, window);
        take(in.Below(4) * 10);
    }
    take(10000);
    fuzz::Require(WholeReplies(out, dialogue), "whole replies");
    fuzz::Require(keys <= dialogue.FrameCount(), "a key per frame at most");
    return 0;
}
