// SerialDevice for the fuzz builds, backed by FakeWire.
#include "tests/support/fake_serial_device.h"

#include <algorithm>

#include "irlink/serial_device.h"

namespace ombrix {

namespace fuzz {
// The wire is built on the first call and lives until the process ends, so queued bytes, logs and
// limits outlast any one device. A test that needs a clean wire must reset it itself.
FakeWire& Wire() {
    static FakeWire wire;
    return wire;
}
}  // namespace fuzz

namespace {

class FakeDevice : public SerialDevice {
public:
    bool ReadDefaults(LineDefaults* out) override {
        rate_ = fuzz::Wire().defaultRate;
        *out = LineDefaults{8, StopBits::One, Parity::None, rate_};
        return true;
    }
    void Configure(const LineCodes&) override {}
    bool TryRate(std::uint32_t rate) override {
        // With maxRate 115200, a request for 230400 returns false and ReportedRate still gives the
        // rate held before.
        if (rate > fuzz::Wire().maxRate) return false;  // refused: the driver keeps its rate
        rate_ = rate;
        return true;
    }
    std::uint32_t ReportedRate() override { return rate_; }
    void SetModemLine(ModemLine, bool) override {}

    IoResult Read(std::uint8_t* buffer, std::size_t capacity) override {
        fuzz::FakeWire& wire = fuzz::Wire();
        if (wire.hungUp) return IoResult{0, true, "hung up"};
        // An empty queue yields a successful read of 0 bytes, not a failure. With 10 bytes queued
        // and a capacity of 4, the first 4 are handed over and 6 stay for the next call.
        const std::size_t n = std::min(capacity, wire.toHost.size());
        std::copy_n(wire.toHost.begin(), n, buffer);
        wire.toHost.erase(wire.toHost.begin(), wire.toHost.begin() + static_cast<std::ptrdiff_t>(n));
        return IoResult{n, false, ""};
    }
    IoResult Write(const std::uint8_t* bytes, std::size_t count) override {
        fuzz::FakeWire& wire = fuzz::Wire();
        if (wire.hungUp) return IoResult{0, true, "hung up"};
        std::size_t n = count;
        // With a limit of 3, a 5-byte write takes 3 and reports 3, so the caller sees a short
        // write without an error.
        if (wire.writeLimit >= 0) n = std::min(n, static_cast<std::size_t>(wire.writeLimit));
        wire.fromHost.insert(wire.fromHost.end(), bytes, bytes + n);
        const std::vector<std::uint8_t> taken(bytes, bytes + n);
        wire.writes.push_back({ClockNow(), taken});
        // Called last, so the callback finds this write already logged and can queue its answer in
        // toHost for the next Read.
        if (wire.onWrite) wire.onWrite(taken);
        return IoResult{n, false, ""};
    }
    IoResult CheckLine() override {
        if (fuzz::Wire().hungUp) return IoResult{0, true, "hung up"};
        return IoResult{};
    }
    void Drain() override {}
    // Nothing to wait on: what the test feeds is all there is.
    std::optional<std::intptr_t> WaitHandle() const override { return std::nullopt; }

private:
    std::uint32_t rate_ = 9600;
};

}  // namespace

std::unique_ptr<SerialDevice> SerialDevice::Open(std::int32_t port, bool, std::string* reason, Message*) {
    if (!fuzz::Wire().openable || port < 1 || port > 31) {
        *reason = "no such device";
        return nullptr;
    }
    return std::make_unique<FakeDevice>();
}

// Uses the same condition as Open, so both agree on which ports exist.
std::string SerialDevice::Identity(std::int32_t port) {
    return fuzz::Wire().openable && port >= 1 && port <= 31 ? "fake" : "";
}

std::string SerialDevice::Describe(std::int32_t port) {
    return "COM" + std::to_string(port) + " (fake)";
}

}  // namespace ombrix
