/*
 * Talks to the control server over a Unix stream socket. Connect must succeed first, as Send and
 * ReadMore use the descriptor it leaves in Impl. Send blocks until the whole line is handed to the
 * system, while ReadMore waits with poll and appends one chunk to the buffer that ReadLine cuts
 * into lines.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/control/control_connection.h"

namespace ombrix {

struct ControlConnection::Impl {
    ~Impl() {
        if (fd >= 0) close(fd);
    }
    int fd = -1;
};

ControlConnection::ControlConnection() : impl_(std::make_unique<Impl>()) {}
ControlConnection::~ControlConnection() = default;

ControlConnection::Outcome ControlConnection::Connect(const std::string& address, Message* problem) {
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, which leaves a zero byte after the longest one
    // copied.
    if (address.empty() || address.size() >= sizeof name.sun_path) {
        *problem = {MessageId::ControlPathBad, {{"path", address}}};
        return Outcome::Failed;
    }
    std::memcpy(name.sun_path, address.c_str(), address.size());
    impl_->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl_->fd < 0) {
        *problem = {MessageId::ControlNoSocket, {{"reason", std::strerror(errno)}}};
        return Outcome::Failed;
    }
    if (connect(impl_->fd, reinterpret_cast<const sockaddr*>(&name), sizeof name) == 0)
        return Outcome::Connected;
    // Building the message may change errno, so it is kept for the choice below.
    const int error = errno;
    *problem = {MessageId::ConnectFailed, {{"path", address}, {"reason", std::strerror(error)}}};
    return error == ENOENT || error == ECONNREFUSED ? Outcome::NoneRunning : Outcome::Failed;
}

bool ControlConnection::Send(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        // send may take only part: of 100 bytes, 60 sent leaves 40 for the next round.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
        const ssize_t sent = send(impl_->fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool ControlConnection::ReadMore(std::int64_t waitMs) {
    pollfd p{impl_->fd, POLLIN, 0};
    const int ready =
        poll(&p, 1, waitMs < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(waitMs, 1 << 30)));
    // An interrupted wait counts as nothing arrived, so ReadLine works out the time left and calls
    // again.
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char chunk[65536];
    const ssize_t got = recv(impl_->fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace ombrix
