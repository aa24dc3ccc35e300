#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/control/control_service.h"
#include "base/message_table.h"

namespace ombrix {

// What became of opening the control endpoint.
struct ControlListen {
    bool listening = false;
    // Another Ombrix of this user answers there: this one runs without.
    bool otherRunning = false;
    std::string address;  // the socket's path or the pipe's name
    Message problem;      // why not, when neither
};

// The local end the control clients connect to: a Unix socket for this user
// alone (Linux) or a named pipe that admits only this user (Windows). It
// never blocks: each turn takes what has come and writes what can go.
class ControlEndpoint {
public:
    explicit ControlEndpoint(ControlService& service);
    ~ControlEndpoint();
    ControlEndpoint(const ControlEndpoint&) = delete;
    ControlEndpoint& operator=(const ControlEndpoint&) = delete;

    // $XDG_RUNTIME_DIR/ombrix/control, else ombrix-UID/control in the
    // temporary folder; \\.\pipe\ombrix-USERNAME. Empty, with the problem,
    // when there is none.
    static std::string DefaultAddress(Message* problem);

    // An address given (--control) is used as it is; the default one's folder
    // is made for this user alone, and refused when someone else could use it.
    ControlListen Listen(const std::string& address, bool isDefault);
    bool IsListening() const;

    // Readable (POSIX) or signalled (Win32) when a client connects, sends, or
    // can take what waits for it; kTavnNoHandle-like -1 when not listening.
    std::intptr_t WaitHandle() const;

    // A turn's share: new clients, what they sent (answered through the
    // service), then what waits for them, as much as they take. A client
    // past the output limit, or gone, is dropped.
    void Read();
    void Write();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix
