#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/desktop/console_split.h"
#include "app/desktop/console_tee.h"

namespace ombrix {
namespace {

constexpr unsigned kPipeBytes = 65536;

struct Stream {
    int fd;
    std::FILE* file;
    int original = -1;  // the console's own descriptor
    int pipeRead = -1;
    std::thread thread{};
    ConsoleSplit split{};
};

struct Tee {
    Stream streams[2] = {{1, stdout}, {2, stderr}};
    LogFile* log = nullptr;
    bool running = false;
};

Tee g;

// Until the pipe's end: the program gives the console its stream back, which
// closes the last writing end (the program starts no child that holds it).
void Copy(Stream* s) {
    char chunk[8192];
    for (;;) {
        const int n = _read(s->pipeRead, chunk, sizeof chunk);
        if (n <= 0) return;
        std::string console, log;
        s->split.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), console, log);
        for (std::size_t done = 0; done < console.size();) {
            const int w =
                _write(s->original, console.data() + done, static_cast<unsigned>(console.size() - done));
            if (w <= 0) break;  // the console went: the log still gets the lines
            done += static_cast<std::size_t>(w);
        }
        g.log->Append(log);
    }
}

}  // namespace

void KeepStandardStreamsOpen() {
    // A descriptor that is not open becomes NUL, so no file opened later takes it.
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        const int nul = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (nul >= 0 && nul != fd) {
            _dup2(nul, fd);
            _close(nul);
        }
    }
}

bool StartConsoleTee(LogFile& log, std::string* reason) {
    if (g.running) return true;
    KeepStandardStreamsOpen();
    std::fflush(stdout);
    std::fflush(stderr);
    g.log = &log;
    for (Stream& s : g.streams) {
        int ends[2];
        s.original = _dup(s.fd);
        if (s.original < 0 || _pipe(ends, kPipeBytes, _O_BINARY | _O_NOINHERIT) != 0) {
            if (reason) *reason = std::strerror(errno);
            g.running = true;
            StopConsoleTee();
            return false;
        }
        _dup2(ends[1], s.fd);
        _close(ends[1]);
        s.pipeRead = ends[0];
        s.thread = std::thread(Copy, &s);
    }
    // Into a pipe the runtime would hold standard output back until its buffer
    // is full (it has no line buffering): each line goes to the console and
    // the log as it is printed, whatever the console is.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    g.running = true;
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
    for (Stream& s : g.streams) {
        if (s.original >= 0) _dup2(s.original, s.fd);
        if (s.thread.joinable()) s.thread.join();
        if (s.original >= 0) _close(s.original);
        if (s.pipeRead >= 0) _close(s.pipeRead);
        s.original = -1;
        s.pipeRead = -1;
    }
    if (g.running && g.log) g.log->Finish();
    g.log = nullptr;
    g.running = false;
}

}  // namespace ombrix
