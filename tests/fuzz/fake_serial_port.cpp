// SerialPort for the fuzz builds: the same interface, backed by FakeWire.
#include "tests/fuzz/fake_serial_port.h"

#include <algorithm>

#include "irlink/serial_port.h"

namespace ombrix {

namespace fuzz {
FakeWire& Wire() {
    // One static object keeps its contents from one fuzz input to the next, so a target assigns a
    // fresh FakeWire before it starts.
    static FakeWire wire;
    return wire;
}
}  // namespace fuzz

// Empty on purpose: whether a Handle exists is the whole open state.
struct SerialPort::Handle {};

SerialPort::SerialPort() = default;
SerialPort::~SerialPort() = default;

std::vector<std::int32_t> SerialPort::EnumeratePorts() {
    return FindOpenablePorts(true);
}

std::vector<std::int32_t> SerialPort::FindOpenablePorts(bool) {
    if (!fuzz::Wire().openable) return {};
    return {3};
}

bool SerialPort::Open(std::int32_t port) {
    // Closing comes before the checks, so a refused Open also ends the earlier connection and
    // leaves the number at -1.
    Close();
    if (!fuzz::Wire().openable || port < 1 || port > 31) return false;
    handle_ = std::make_unique<Handle>();
    portNumber_ = port;
    ++fuzz::Wire().opens;
    return true;
}

void SerialPort::Close() {
    handle_.reset();
    portNumber_ = -1;
}

bool SerialPort::IsOpen() const {
    return handle_ != nullptr;
}

std::vector<std::uint8_t> SerialPort::Read() {
    std::vector<std::uint8_t> out;
    if (!handle_) return out;
    auto& in = fuzz::Wire().toHost;
    out.assign(in.begin(), in.end());
    in.clear();
    return out;
}

std::int32_t SerialPort::Write(std::int32_t count, const std::uint8_t* bytes) {
    if (!handle_ || count <= 0) return 0;
    fuzz::FakeWire& wire = fuzz::Wire();
    // With a limit of 4, a write of 10 bytes stores and reports 4; a limit of 0 takes nothing.
    const std::int32_t n = wire.writeLimit < 0 ? count : std::min(count, wire.writeLimit);
    wire.fromHost.insert(wire.fromHost.end(), bytes, bytes + n);
    return n;
}

void SerialPort::Flush() {}

}  // namespace ombrix
