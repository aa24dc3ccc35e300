#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/desktop/console_split.h"
#include "app/desktop/console_tee.h"

namespace ombrix {
namespace {

struct Stream {
    int fd;
    std::FILE* file;
    int original = -1;  // the console's own descriptor
    int pipeRead = -1;
    ConsoleSplit split{};
};

struct Tee {
    Stream streams[2] = {{STDOUT_FILENO, stdout}, {STDERR_FILENO, stderr}};
    int wake[2] = {-1, -1};  // written when the copy is to end
    LogFile* log = nullptr;
    std::thread thread;
    bool running = false;
};

Tee g;

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the console went: the log still gets the lines
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Copies what one pipe holds now; false at its end.
bool Drain(Stream& stream) {
    char chunk[8192];
    for (;;) {
        const ssize_t n = read(stream.pipeRead, chunk, sizeof chunk);
        if (n > 0) {
            std::string console, log;
            stream.split.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), console, log);
            WriteAll(stream.original, console.data(), console.size());
            g.log->Append(log);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void Copy() {
    bool open[2] = {true, true};
    for (;;) {
        pollfd fds[3] = {
            {g.streams[0].pipeRead, POLLIN, 0}, {g.streams[1].pipeRead, POLLIN, 0}, {g.wake[0], POLLIN, 0}};
        for (int i = 0; i < 2; ++i) fds[i].fd = open[i] ? g.streams[i].pipeRead : -1;
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (open[i] && fds[i].revents != 0) open[i] = Drain(g.streams[i]);
        }
        if (fds[2].revents != 0) {
            for (int i = 0; i < 2; ++i) {
                if (open[i]) Drain(g.streams[i]);
            }
            return;
        }
    }
}

void CloseQuietly(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

void KeepStandardStreamsOpen() {
    // open() takes the lowest free descriptor: the closed one, in turn.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

bool StartConsoleTee(LogFile& log, std::string* reason) {
    if (g.running) return true;
    KeepStandardStreamsOpen();
    if (pipe(g.wake) != 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    for (int end : g.wake) fcntl(end, F_SETFD, FD_CLOEXEC);
    std::fflush(stdout);
    std::fflush(stderr);
    for (Stream& s : g.streams) {
        int ends[2];
        s.original = dup(s.fd);
        if (s.original < 0 || pipe(ends) != 0) {
            if (reason) *reason = std::strerror(errno);
            StopConsoleTee();
            CloseQuietly(g.wake[0]);
            CloseQuietly(g.wake[1]);
            return false;
        }
        fcntl(s.original, F_SETFD, FD_CLOEXEC);
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        dup2(ends[1], s.fd);
        close(ends[1]);
        s.pipeRead = ends[0];
    }
    // Into a pipe standard output would wait for a full buffer: each line goes
    // to the console and the log as it is printed, whatever the console is.
    // (Unbuffered: a line buffer set on a stream already used may not take.)
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    g.log = &log;
    g.running = true;
    g.thread = std::thread(Copy);
    // An exit() that skips main's end (a fatal error box) still ends the copy.
    static const bool once = std::atexit([] { StopConsoleTee(); }) == 0;
    (void)once;
    FrameReportsForTheLog(true);
    return true;
}

void StopConsoleTee() {
    FrameReportsForTheLog(false);
    std::fflush(stdout);
    std::fflush(stderr);
    if (g.running) {
        const char byte = 1;
        WriteAll(g.wake[1], &byte, 1);
        g.thread.join();
        g.running = false;
    }
    for (Stream& s : g.streams) {
        if (s.original >= 0) dup2(s.original, s.fd);
        CloseQuietly(s.original);
        CloseQuietly(s.pipeRead);
    }
    CloseQuietly(g.wake[0]);
    CloseQuietly(g.wake[1]);
    if (g.log) g.log->Finish();
    g.log = nullptr;
}

}  // namespace ombrix
