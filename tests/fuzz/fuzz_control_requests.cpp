// The control protocol's request reader and commands on arbitrary bytes, cut
// into pieces as a socket gives them: every complete line gets exactly one
// reply, each a JSON object with "ok"; nothing else comes out unasked.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/control/control_service.h"
#include "base/version.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ombrix;

// The build's version header is not made here.
const char* ombrix::OmbrixVersion() {
    return "fuzz";
}

namespace {

struct StrictTarget : ControlTarget {
    bool typing = false;
    ControlStatus Status() const override {
        ControlStatus s;
        s.state = "Ready";
        s.ready = true;
        s.mode = "translation";
        s.arrows = "cursor";
        return s;
    }
    void StartTyping(std::vector<std::uint8_t>, const TypingPace&, const std::string&,
                     std::uint64_t) override {
        if (typing) std::abort();  // one text at a time
        typing = true;
    }
    bool IsTyping() const override { return typing; }
    std::uint32_t TypingEndings() const override { return 0; }
    bool LastTypingStopped() const override { return false; }
    std::uint64_t TypingLine() const override { return 1; }
    bool KeysPending() const override { return false; }
    std::int32_t TypingPercent() const override { return 0; }
    std::int64_t TypingMsLeft() const override { return 0; }
    void StopTyping() override { typing = false; }
    ControlRefusal Key(Fm77avKey, ControlKeyAction) override { return ControlRefusal::None; }
    void SetMode(std::int32_t mode) override {
        if (mode < 1 || mode > 3) std::abort();
    }
    void SetOption(ControlOption, bool) override {}
    void SetArrows(std::int32_t arrows) override {
        if (arrows < 0 || arrows > 2) std::abort();
    }
    ControlRefusal ChoosePort(std::int32_t port) override {
        if (port < 1 || port > 31) std::abort();
        return ControlRefusal::BusyPort;
    }
    std::string Learn(bool, std::optional<Fm77avKey>) override { return {}; }
    void Exit() override {}
    bool KanaLockOn() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScopedManualClock clock;
    StrictTarget target;
    ControlService service(target);
    const int client = *service.Open();
    // The first byte cuts the rest into pieces of its length (plus one).
    const std::size_t piece = size > 0 ? data[0] % 64 + 1 : 1;
    std::size_t lines = 0;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t n = at + piece < size ? piece : size - at;
        const std::string bytes(reinterpret_cast<const char*>(data + at), n);
        for (char c : bytes) lines += c == '\n';
        service.Receive(client, bytes);
    }
    // No wait is left open: a wait holds the lines after it.
    for (int i = 0; i < 3 && !service.TakesInput(client); ++i) {
        clock->AdvanceMilliseconds(1000000);
        target.typing = false;
        service.Step();
    }
    if (!service.TakesInput(client)) return 0;
    std::string* out = service.Output(client);
    std::size_t replies = 0;
    std::size_t start = 0;
    for (std::size_t lf; (lf = out->find('\n', start)) != std::string::npos; start = lf + 1) {
        const Json message = Json::parse(out->substr(start, lf - start), nullptr, false);
        if (!message.is_object()) std::abort();
        if (message.contains("ok")) ++replies;
    }
    if (start != out->size()) std::abort();
    if (!service.OverLimit(client) && replies != lines) std::abort();
    return 0;
}
