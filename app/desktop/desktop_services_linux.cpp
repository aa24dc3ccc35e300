#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/desktop/clipboard_bytes.h"
#include "app/desktop/desktop_services.h"
#include "base/user_message.h"
#include "window/tavn.h"

extern char** environ;

namespace ombrix {

namespace {

void (*g_dialogPump)() = &TavnPumpEvents;
void (*g_dialogRepaint)() = nullptr;

// A chooser's answer is one path; anything longer is not a path we can use.
constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr int kPumpIntervalMs = 10;

struct ChooserRun {
    bool started = false;
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output;
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// Runs argv[0] (searched on PATH) without a shell, stdout captured, stdin from
// /dev/null, pumping the window's events until it has exited.
ChooserRun RunChooser(const std::vector<std::string>& args) {
    ChooserRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ReportOnConsole(MessageId::FileChooserDoesNotRun, {{"reason", std::strerror(errno)}});
        return run;
    }
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    pid_t pid = -1;
    const int spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Reset();
    if (spawnError != 0) {
        return run;
    }

    // Reads what is there; false at the end of the output.
    auto readSome = [&](int timeoutMs) {
        pollfd pfd{readEnd.get(), POLLIN, 0};
        const int ready = poll(&pfd, 1, timeoutMs);
        if (ready <= 0) {
            return ready == 0 || errno == EINTR;
        }
        char buffer[4096];
        const ssize_t n = read(readEnd.get(), buffer, sizeof buffer);
        if (n > 0 && run.output.size() < kMaxOutput) {
            run.output.append(buffer, static_cast<std::size_t>(n));
        }
        return n > 0 || (n < 0 && errno == EINTR);
    };
    bool pipeOpen = true;
    bool reaped = false;
    int status = 0;
    for (;;) {
        if (g_dialogPump != nullptr) {
            g_dialogPump();
        }
        if (g_dialogRepaint != nullptr) {
            g_dialogRepaint();
        }
        if (pipeOpen) {
            pipeOpen = readSome(kPumpIntervalMs);
        } else {
            poll(nullptr, 0, kPumpIntervalMs);
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            reaped = done == pid;
            break;
        }
    }
    // Whatever the chooser wrote before it exited; a descendant that keeps the
    // pipe open does not hold us up.
    while (pipeOpen) {
        pollfd pfd{readEnd.get(), POLLIN, 0};
        if (poll(&pfd, 1, 0) <= 0) {
            break;
        }
        pipeOpen = readSome(0);
    }
    // An exec that failed after the spawn returned shows as status 127.
    run.exitCode = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.started = run.exitCode != 127;
    return run;
}

std::string WorkingDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// The chooser's filters: BASIC and text files first, then every file.
constexpr const char* kListingPatterns = "*.bas *.BAS *.Bas *.txt *.TXT *.Txt";
constexpr const char* kListingFilterName = "BASIC and text files";
constexpr const char* kAllFilterName = "All files";

// The same dialog in each chooser's words: title "Select File", the
// filters, starting in startDir, only an existing file can be chosen.
std::vector<std::vector<std::string>> ChooserCommands(const std::string& startDir) {
    const std::string start = startDir.empty() ? std::string() : startDir + "/";
    const std::string listings = std::string(kListingFilterName) + " | " + kListingPatterns;
    const std::string all = std::string(kAllFilterName) + " | *";
    std::vector<std::vector<std::string>> commands = {
        {"zenity", "--file-selection", "--title=Select File", "--file-filter=" + listings,
         "--file-filter=" + all},
        {"kdialog", "--title", "Select File", "--getopenfilename", start.empty() ? "." : start,
         std::string(kListingPatterns) + "|" + kListingFilterName + "\n*|" + kAllFilterName},
        {"yad", "--file", "--title=Select File", "--file-filter=" + listings, "--file-filter=" + all},
    };
    if (!start.empty()) {
        commands[0].push_back("--filename=" + start);
        commands[2].push_back("--filename=" + start);
    }
    return commands;
}

// The folder to start in: the one asked for while it is there, else home.
std::string StartFolder(const std::string& asked) {
    struct stat st;
    if (!asked.empty() && stat(asked.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return asked;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) : WorkingDirectory();
}

// Options that keep a chooser above its owner, where the installed version
// knows them: its help text is asked once per program and run.
struct KeepAboveOption {
    const char* program;
    const char* option;     // as the help text lists it
    bool separateWindowId;  // the option takes the owner's X window id as the next argument
    bool joinedWindowId;    // --option=id
};

constexpr KeepAboveOption kKeepAboveOptions[] = {
    {"zenity", "--modal", false, false},  {"zenity", "--attach", false, true},
    {"kdialog", "--attach", true, false}, {"yad", "--on-top", false, false},
    {"yad", "--modal", false, false},
};

const char* HelpArgument(const std::string& program) {
    return program == "zenity" ? "--help-general" : "--help-all";
}

// The X window id of the chooser's owner, or 0 (no window, or not on X11).
unsigned long OwnerXWindow() {
    auto* window = static_cast<SDL_Window*>(FindOwnerWindow());
    if (window == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// The help text of a chooser program found on PATH, asked once per path.
const std::string& HelpText(const std::string& program) {
    static std::map<std::string, std::string> helpByPath;
    std::string path;
    const char* searchPath = std::getenv("PATH");
    std::string dirs = searchPath ? searchPath : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            break;
        }
        start = end + 1;
    }
    auto found = helpByPath.find(path);
    if (found != helpByPath.end()) return found->second;
    std::string help;
    if (!path.empty()) {
        const ChooserRun run = RunChooser({path, HelpArgument(program)});
        if (run.started) help = run.output;
    }
    return helpByPath.emplace(path, help).first->second;
}

// Adds the keep-above options the chooser's help text names; none otherwise.
void AddKeepAboveOptions(std::vector<std::string>& command) {
    const std::string& program = command[0];
    const unsigned long owner = OwnerXWindow();
    const std::string& help = HelpText(program);
    for (const KeepAboveOption& row : kKeepAboveOptions) {
        if (program != row.program) continue;
        const std::string option = row.option;
        // Listed as an option of its own, not as the start of a longer one.
        bool listed = false;
        for (std::size_t at = help.find(option); at != std::string::npos; at = help.find(option, at + 1)) {
            const std::size_t after = at + option.size();
            if (after >= help.size() || help[after] == ' ' || help[after] == '=' || help[after] == '\n') {
                listed = true;
                break;
            }
        }
        if (!listed) continue;
        if (row.separateWindowId || row.joinedWindowId) {
            if (owner == 0) continue;
            if (row.joinedWindowId) {
                command.push_back(option + "=" + std::to_string(owner));
            } else {
                command.push_back(option);
                command.push_back(std::to_string(owner));
            }
        } else {
            command.push_back(option);
        }
    }
}

}  // namespace

WindowHandle FindOwnerWindow() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window == nullptr ||
        (SDL_GetWindowFlags(window) & (SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN)) != SDL_WINDOW_SHOWN) {
        return nullptr;
    }
    return window;
}

std::string SelectFile(const std::string& startFolder) {
    std::string result;
    const std::string savedDir = WorkingDirectory();
    bool anyStarted = false;
    for (auto& command : ChooserCommands(StartFolder(startFolder))) {
        AddKeepAboveOptions(command);
        ChooserRun run = RunChooser(command);
        if (!run.started) {
            continue;
        }
        anyStarted = true;
        if (run.exitCode == 0) {
            if (!run.output.empty() && run.output.back() == '\n') {
                run.output.pop_back();
            }
            result = run.output;
        } else if (run.exitCode != 1) {  // 1 is a cancelled dialog
            ReportOnConsole(MessageId::FileChooserFailed,
                            {{"chooser", command[0]}, {"status", std::to_string(run.exitCode)}});
        }
        break;
    }
    if (!anyStarted) {
        ReportOnConsole(MessageId::NoFileChooser);
    }
    if (!savedDir.empty() && chdir(savedDir.c_str()) != 0) {
        ReportOnConsole(MessageId::FolderNotReturned,
                        {{"folder", savedDir}, {"reason", std::strerror(errno)}});
    }
    return result;
}

std::vector<std::uint8_t> GetClipboardText() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {0};
    }
    // Lines typed as on Windows, whose clipboard carries CR LF.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ClipboardBytesFromUtf8(LoneLineFeedsToCrLf(text));
    } catch (const std::bad_alloc&) {
        ReportOnConsole(MessageId::PasteWithoutMemory);
        bytes = {0};
    }
    SDL_free(text);
    return bytes;
}

void SetDialogEventPump(void (*pump)()) {
    g_dialogPump = pump;
}

void SetDialogRepaint(void (*repaint)()) {
    g_dialogRepaint = repaint;
}

}  // namespace ombrix
