#include "irdevice/in_process_transmitter.h"

#include <algorithm>
#include <vector>

#include "base/clock.h"
#include "irdevice/key_patterns.h"

namespace ombrix::irsim {

// One open of the port. The host's writes arrive when they are made; the
// replies reach it as it reads them, which is when they count as sent.
class InProcessTransmitter::Device : public SerialDevice {
public:
    explicit Device(DeviceDialogue& dialogue) : dialogue_(dialogue) {}

    bool ReadDefaults(LineDefaults* out) override {
        *out = LineDefaults{8, StopBits::One, Parity::None, rate_};
        return true;
    }
    void Configure(const LineCodes&) override {}
    bool TryRate(std::uint32_t rate) override {
        rate_ = rate;
        return true;
    }
    std::uint32_t ReportedRate() override { return rate_; }
    void SetModemLine(ModemLine, bool) override {}

    IoResult Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::vector<std::uint8_t> due = dialogue_.TakeDue(ClockNow());
        unread_.insert(unread_.end(), due.begin(), due.end());
        const std::size_t n = std::min(capacity, unread_.size());
        std::copy_n(unread_.begin(), n, buffer);
        unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(n));
        return IoResult{n, false, ""};
    }
    // A device that vanished has hung up the line: what the host writes
    // after that fails, and a look at the line sees it. The write during
    // which it vanished went through.
    IoResult Write(const std::uint8_t* bytes, std::size_t count) override {
        if (dialogue_.Vanished()) return HungUp();
        const ClockTicks now = ClockNow();
        dialogue_.Receive(bytes, count, Arrival{now, now});
        return IoResult{count, false, ""};
    }
    IoResult CheckLine() override { return dialogue_.Vanished() ? HungUp() : IoResult{}; }
    void Drain() override {}
    // Nothing to wait on: the replies fall due on the clock.
    std::optional<std::intptr_t> WaitHandle() const override { return std::nullopt; }

private:
    static IoResult HungUp() { return IoResult{0, true, "the device hung up"}; }

    DeviceDialogue& dialogue_;
    std::deque<std::uint8_t> unread_;
    std::uint32_t rate_ = 9600;
};

InProcessTransmitter::InProcessTransmitter(const SimOptions& options) : dialogue_(options, options) {
    dialogue_.onKey = [this](ClockTicks, const KeyEvent& e, const char*) {
        if (onKey) onKey(SimKeyLine(e));
    };
    dialogue_.onViolation = [this](ClockTicks, const std::string& text) {
        ++violations_;
        if (onViolation) onViolation(text);
    };
}

std::unique_ptr<SerialDevice> InProcessTransmitter::OpenDevice() {
    return std::make_unique<Device>(dialogue_);
}

}  // namespace ombrix::irsim
