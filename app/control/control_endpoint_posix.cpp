// The control endpoint on Linux: a Unix stream socket in a folder of this
// user's alone, served through one epoll descriptor the main loop waits on.
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "app/control/control_endpoint.h"
#include "base/message_table.h"

namespace ombrix {
namespace {

// Owns one descriptor, with -1 for none. A move leaves -1 in the source, so a descriptor is closed
// once, by its last owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

constexpr std::size_t kReadChunk = 65536;
// Reads a client gets each turn, so one that floods cannot hold the loop.
constexpr int kReadsPerTurn = 16;

std::string Reason(int error) {
    return std::strerror(error);
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // A path that would fill sun_path whole is refused, so the zeroed array keeps a terminating
    // zero after it.
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
}

// The folder, made for this user alone when it is not there; refused when it
// is not a real folder of this user's that only this user can enter.
bool PrivateFolder(const std::string& folder, Message* problem) {
    // Only the last folder is made; a missing parent fails here. An existing folder goes on to the
    // checks below, since mkdir leaves its owner and mode alone.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *problem = {MessageId::ControlFolderNotMade, {{"folder", folder}, {"reason", Reason(errno)}}};
        return false;
    }
    struct stat st {};
    // lstat does not follow a link, so a symbolic link in the folder's place fails the folder
    // check even when it points to a good one.
    if (lstat(folder.c_str(), &st) != 0) {
        *problem = {MessageId::ControlFolderNotSeen, {{"folder", folder}, {"reason", Reason(errno)}}};
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *problem = {MessageId::ControlFolderNotAFolder, {{"folder", folder}}};
        return false;
    }
    if (st.st_uid != geteuid()) {
        *problem = {MessageId::ControlFolderOfAnother, {{"folder", folder}}};
        return false;
    }
    // Any right for group or others refuses it: 0750 & 077 leaves 050, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        *problem = {MessageId::ControlFolderOpen, {{"folder", folder}}};
        return false;
    }
    return true;
}

// Whether an Ombrix answers on the socket at path.
bool Answers(const std::string& path) {
    sockaddr_un address{};
    if (!FillAddress(path, &address)) return false;
    UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (probe.Get() < 0) return false;
    return connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

// Two maps lead to a client: epoll reports a descriptor, byFd turns it into the service's number,
// and clients holds the socket under that number. Accept fills both and Drop empties both. The
// system reuses descriptor numbers, so a stale byFd entry would lead to the wrong client.
struct ControlEndpoint::Impl {
    struct Client {
        UniqueFd fd;
        bool inputEnded = false;  // the client shut its sending side
        // The events epoll was last asked for, so Write calls epoll_ctl only when they change.
        std::uint32_t watched = 0;
    };

    explicit Impl(ControlService& s) : service(s) {}
    ~Impl() {
        clients.clear();
        listener.Reset();
        // Only the socket this run made: another may have taken the name since.
        struct stat st {};
        if (!path.empty() && lstat(path.c_str(), &st) == 0 && st.st_ino == inode && st.st_dev == device) {
            unlink(path.c_str());
        }
    }

    void Watch(int fd, std::uint32_t events, bool add) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(epoll.Get(), add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
    }
    void Accept();
    void Drop(int client);
    void ReadFrom(int client, Client& c);

    ControlService& service;
    UniqueFd epoll;
    UniqueFd listener;
    std::string path;
    ino_t inode = 0;
    dev_t device = 0;
    std::map<int, Client> clients;  // by the service's client number
    std::map<int, int> byFd;
};

ControlEndpoint::ControlEndpoint(ControlService& service) : impl_(std::make_unique<Impl>(service)) {}
ControlEndpoint::~ControlEndpoint() = default;

std::string ControlEndpoint::DefaultAddress(Message* problem) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path in either variable is passed over. Without a runtime folder,
    // TMPDIR=/var/tmp/ and user 1000 give /var/tmp/ombrix-1000/control.
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/ombrix/control";
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    (void)problem;
    return folder + "/ombrix-" + std::to_string(geteuid()) + "/control";
}

// Works on local descriptors and moves them into Impl only once they are ready, so after a failure
// here nothing is listening and WaitHandle gives -1. Once the socket file is bound, a later
// failure must unlink it here, since the destructor removes only a path that was recorded.
ControlListen ControlEndpoint::Listen(const std::string& address, bool isDefault) {
    ControlListen result;
    result.address = address;
    Impl& m = *impl_;
    sockaddr_un name{};
    if (!FillAddress(address, &name)) {
        result.problem = {MessageId::ControlPathBad, {{"path", address}}};
        return result;
    }
    if (isDefault) {
        const std::string folder = address.substr(0, address.rfind('/'));
        if (!PrivateFolder(folder, &result.problem)) return result;
    }
    struct stat st {};
    if (lstat(address.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            result.problem = {MessageId::ControlPathNotASocket, {{"path", address}}};
            return result;
        }
        // The socket file is removed only when no one answers; unlinking a live one would leave
        // its Ombrix running but out of reach for new clients.
        if (Answers(address)) {
            result.otherRunning = true;
            return result;
        }
        unlink(address.c_str());  // left by a run that ended without removing it
    }
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (listener.Get() < 0) {
        result.problem = {MessageId::ControlNoSocket, {{"reason", Reason(errno)}}};
        return result;
    }
    // Made 0600 from the start: no moment in which another user could connect.
    const mode_t before = umask(0177);
    const int bound = bind(listener.Get(), reinterpret_cast<const sockaddr*>(&name), sizeof name);
    const int bindError = errno;
    // The mask belongs to the whole process, so it goes back at once, whether or not bind worked.
    umask(before);
    if (bound != 0) {
        // Two started at once: the other one bound first.
        if (bindError == EADDRINUSE && Answers(address)) {
            result.otherRunning = true;
        } else {
            result.problem = {MessageId::ControlSocketNotMade,
                              {{"path", address}, {"reason", Reason(bindError)}}};
        }
        return result;
    }
    // The lstat comes after bind, so st now describes the new socket and not the stale one looked
    // at above. The destructor compares against it.
    if (chmod(address.c_str(), 0600) != 0 || listen(listener.Get(), 16) != 0 ||
        lstat(address.c_str(), &st) != 0) {
        result.problem = {MessageId::ControlNotListening, {{"path", address}, {"reason", Reason(errno)}}};
        unlink(address.c_str());
        return result;
    }
    UniqueFd epoll(epoll_create1(EPOLL_CLOEXEC));
    if (epoll.Get() < 0) {
        result.problem = {MessageId::ControlNotWatched, {{"reason", Reason(errno)}}};
        unlink(address.c_str());
        return result;
    }
    m.epoll = std::move(epoll);
    m.listener = std::move(listener);
    m.path = address;
    m.inode = st.st_ino;
    m.device = st.st_dev;
    m.Watch(m.listener.Get(), EPOLLIN, true);
    result.listening = true;
    return result;
}

bool ControlEndpoint::IsListening() const {
    return impl_->listener.Get() >= 0;
}

std::intptr_t ControlEndpoint::WaitHandle() const {
    return impl_->epoll.Get();
}

void ControlEndpoint::Impl::Accept() {
    for (;;) {
        UniqueFd fd(accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.Get() < 0) return;  // EAGAIN: no one else waits
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
            continue;  // another user's: closed at once
        }
        const std::optional<int> client = service.Open();
        if (!client) {
            // Sent once without waiting and with the result ignored: the socket closes as fd
            // leaves scope at the continue.
            const std::string refusal = ControlService::RefusalLine();
            (void)!send(fd.Get(), refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            continue;
        }
        // Taken before the move below, which leaves -1 in fd.
        const int raw = fd.Get();
        Client& c = clients[*client];
        c.fd = std::move(fd);
        c.watched = EPOLLIN;
        byFd[raw] = *client;
        Watch(raw, EPOLLIN, true);
    }
}

// Takes the client out of epoll and both maps, then tells the service. The descriptor is needed
// twice before clients.erase closes it. A number no longer known is passed over, which lets Write
// list a client twice.
void ControlEndpoint::Impl::Drop(int client) {
    const auto it = clients.find(client);
    if (it == clients.end()) return;
    epoll_ctl(epoll.Get(), EPOLL_CTL_DEL, it->second.fd.Get(), nullptr);
    byFd.erase(it->second.fd.Get());
    clients.erase(it);
    service.Close(client);
}

void ControlEndpoint::Impl::ReadFrom(int client, Client& c) {
    char buffer[kReadChunk];
    // TakesInput is asked before each read. Once the service stops taking input, the rest stays in
    // the socket, and the client's own sends are held back when that is full.
    for (int i = 0; i < kReadsPerTurn && !c.inputEnded && service.TakesInput(client); ++i) {
        const ssize_t got = recv(c.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            service.Receive(client, std::string_view(buffer, static_cast<std::size_t>(got)));
        } else if (got == 0) {
            // The client is not dropped for this: Write still sends what waits for it.
            c.inputEnded = true;
        } else {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c.inputEnded = true;
            return;
        }
    }
}

void ControlEndpoint::Read() {
    Impl& m = *impl_;
    if (m.listener.Get() < 0) return;
    epoll_event events[32];
    // A time of 0 only looks and does not block. Descriptors beyond the 32 events are reported on
    // a later turn, since epoll repeats an event here as long as its cause lasts.
    const int ready = epoll_wait(m.epoll.Get(), events, 32, 0);
    for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == m.listener.Get()) {
            m.Accept();
            continue;
        }
        const auto found = m.byFd.find(fd);
        if (found == m.byFd.end()) continue;
        const int client = found->second;
        if (events[i].events & EPOLLIN) m.ReadFrom(client, m.clients[client]);
        // Gone both ways (a hang-up is reported even unwatched): its jobs go on.
        if (events[i].events & (EPOLLHUP | EPOLLERR)) m.Drop(client);
    }
}

void ControlEndpoint::Write() {
    Impl& m = *impl_;
    std::vector<int> gone;
    for (auto& [client, c] : m.clients) {
        std::string* out = m.service.Output(client);
        while (out != nullptr && !out->empty()) {
            const ssize_t sent = send(c.fd.Get(), out->data(), out->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                // Of 100 bytes waiting, 60 taken leaves 40 at the front for the next round.
                out->erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            // The socket takes no more for now: the rest stays in the output, and EPOLLOUT is
            // watched for it below.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
            gone.push_back(client);  // the client is gone
            break;
        }
        const bool pending = out != nullptr && !out->empty();
        // A client that shut its sending side goes once its output is written and the service
        // would take input from it again.
        if (m.service.OverLimit(client) || (c.inputEnded && !pending && m.service.TakesInput(client))) {
            gone.push_back(client);
            continue;
        }
        // Watched for what can happen next; a hang-up is always reported.
        const std::uint32_t want =
            (!c.inputEnded && m.service.TakesInput(client) ? EPOLLIN : 0u) | (pending ? EPOLLOUT : 0u);
        // EPOLLOUT is asked for only while output waits, and EPOLLIN no longer after the input
        // ended. Either would otherwise be reported on each wait and keep the main loop spinning.
        if (want != c.watched) {
            c.watched = want;
            m.Watch(c.fd.Get(), want, false);
        }
    }
    // Drop erases from clients, so it runs only after the loop over that map.
    for (int client : gone) m.Drop(client);
}

}  // namespace ombrix
