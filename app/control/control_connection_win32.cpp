/*
 * Talks to the control server over a named pipe with overlapped I/O, which lets ReadMore stop
 * waiting for a read after a time. ReadMore starts a read into Impl's chunk and waits on its
 * event; a read that outlasts the wait is left running and the next call picks it up. Send uses an
 * event of its own and blocks until the whole line is written or a write fails.
 */
#include <windows.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

#include "app/control/control_connection.h"
#include "app/control/wide_name_win32.h"

namespace ombrix {
struct ControlConnection::Impl {
    ~Impl() {
        if (pipe != INVALID_HANDLE_VALUE) {
            // The system may still write into chunk and readOp, which die with this object, so a
            // pending read is cancelled and waited for before the handle goes.
            CancelIoEx(pipe, nullptr);
            DWORD n = 0;
            if (reading) GetOverlappedResult(pipe, &readOp, &n, TRUE);
            CloseHandle(pipe);
        }
        if (event != nullptr) CloseHandle(event);
    }
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED readOp{};
    bool reading = false;
    char chunk[65536];
};

ControlConnection::ControlConnection() : impl_(std::make_unique<Impl>()) {}
ControlConnection::~ControlConnection() = default;

ControlConnection::Outcome ControlConnection::Connect(const std::string& address, Message* problem) {
    const std::string prefix = "\\\\.\\pipe\\";
    const std::string full = address.rfind(prefix, 0) == 0 ? address : prefix + address;
    const std::wstring name = Wide(full);
    // A second try follows only when the pipe was busy and WaitNamedPipeW saw an instance come
    // free. Another client may take it first, and after two such losses the pipe is reported as
    // busy.
    for (int attempt = 0; attempt < 2; ++attempt) {
        impl_->pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
        if (impl_->pipe != INVALID_HANDLE_VALUE) break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            *problem = {MessageId::ConnectNoPipe, {{"path", full}}};
            return Outcome::NoneRunning;
        }
        // Every instance is taken: the next one is made once a client connected.
        if (error != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), 5000)) {
            *problem = {MessageId::ConnectPipeNotOpen, {{"path", full}, {"error", std::to_string(error)}}};
            return Outcome::Failed;
        }
    }
    if (impl_->pipe == INVALID_HANDLE_VALUE) {
        *problem = {MessageId::ConnectPipeBusy, {{"path", full}}};
        return Outcome::Failed;
    }
    impl_->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    impl_->readOp.hEvent = impl_->event;
    return impl_->event != nullptr ? Outcome::Connected : Outcome::Failed;
}

bool ControlConnection::Send(const std::string& line) {
    OVERLAPPED op{};
    // The event in Impl belongs to a read that may still be pending, so the write needs one of its
    // own.
    op.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (op.hEvent == nullptr) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < line.size()) {
        DWORD n = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(line.size() - done, 65536));
        if (!WriteFile(impl_->pipe, line.data() + done, size, nullptr, &op) &&
            GetLastError() != ERROR_IO_PENDING) {
            ok = false;
        } else if (!GetOverlappedResult(impl_->pipe, &op, &n, TRUE) || n == 0) {
            ok = false;
        }
        done += n;
    }
    CloseHandle(op.hEvent);
    return ok;
}

bool ControlConnection::ReadMore(std::int64_t waitMs) {
    if (!impl_->reading) {
        if (!ReadFile(impl_->pipe, impl_->chunk, sizeof impl_->chunk, nullptr, &impl_->readOp) &&
            GetLastError() != ERROR_IO_PENDING) {
            return false;  // the server closed its end
        }
        // Set also when ReadFile finished at once: the event is signalled then, and the result is
        // fetched below in the same way.
        impl_->reading = true;
    }
    // A read that did not end in time stays pending for the next call.
    if (WaitForSingleObject(impl_->event, waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs)) !=
        WAIT_OBJECT_0)
        return true;
    DWORD n = 0;
    impl_->reading = false;
    if (!GetOverlappedResult(impl_->pipe, &impl_->readOp, &n, FALSE)) return false;
    buffer_.append(impl_->chunk, n);
    return true;
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

}  // namespace ombrix
