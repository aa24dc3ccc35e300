// The ombrix-irsim command as a process of its own, driven through its ports
// folder entry by the real link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/fm77av_key.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_ports_folder_posix.h"

// POSIX leaves this declaration to the program. Spawn hands it on, so the child runs with the
// test's own environment.
extern char** environ;

namespace ombrix {
namespace {

// A running simulator and the read ends of its two output pipes. There is no destructor: ReadAll
// closes a pipe and Wait collects the process, so a test has to call them itself.
struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Starts the simulator with its stdout and stderr on pipes. On failure pid stays or becomes -1,
// which the callers' ASSERT_GT turns into a test failure.
Child Spawn(const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    Child c;
    if (pipe(out) != 0 || pipe(err) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child needs just the write ends, which adddup2 has already put on descriptors 1 and 2.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    // By convention argv[0] is the program name. The casts are there because posix_spawn takes
    // non-const pointers; the strings in args outlive the call.
    argv.push_back(const_cast<char*>(OMBRIX_IRSIM_COMMAND));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&c.pid, OMBRIX_IRSIM_COMMAND, &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the write ends must go, or ReadAll would wait forever for an end of
    // file after the child has exited.
    close(out[1]);
    close(err[1]);
    c.out = out[0];
    c.err = err[0];
    return c;
}

// Blocks until the last write end is closed, which normally means that the child has exited, then
// closes fd. Call it once per pipe, and for a simulator that runs until stopped, after the signal.
std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Collects the child and gives its exit code, or -1 if a signal ended it. An expected 0 after
// SIGTERM therefore proves that the simulator handled the signal and left in order.
int Wait(const Child& c) {
    int status = 0;
    waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// lstat looks at the entry itself, so a symlink whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST(IrsimCommand, HelpAndBadSwitches) {
    Child help = Spawn({"--help"});
    ASSERT_GT(help.pid, 0);
    const std::string usage = ReadAll(help.out);
    ReadAll(help.err);
    EXPECT_EQ(Wait(help), 0);
    EXPECT_NE(usage.find("--silent-from"), std::string::npos);

    // The version line and nothing else: no device is opened.
    Child version = Spawn({"--version"});
    const std::string line = ReadAll(version.out);
    EXPECT_EQ(ReadAll(version.err), "");
    EXPECT_EQ(Wait(version), 0);
    // rfind with position 0 is a prefix test; the next check then allows one newline, at the very
    // end.
    EXPECT_EQ(line.rfind("ombrix-irsim " OMBRIX_PROJECT_VERSION, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;

    // Port numbers go up to 31, so 32 is the first one too high. Usage errors end in status 2 and
    // name the switch on stderr.
    Child bad = Spawn({"--port", "32"});
    ReadAll(bad.out);
    const std::string why = ReadAll(bad.err);
    EXPECT_EQ(Wait(bad), 2);
    EXPECT_NE(why.find("--port"), std::string::npos) << why;
}

TEST(IrsimCommand, ServesTheLinkThroughItsPortEntryAndCleansUp) {
    TempPortsFolder folder;
    const std::string log = folder.Root() + "/irsim.jsonl";
    const std::string extra = folder.Root() + "/extra-link";
    Child sim = Spawn({"--port", "5", "--link", extra, "--log", log});
    ASSERT_GT(sim.pid, 0);
    // Start-up takes an unknown time, so poll for up to 5 seconds; the entry shows that the device
    // can be opened.
    for (int i = 0; i < 500 && !Exists(folder.Entry(5)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Exists(folder.Entry(5)));
    EXPECT_TRUE(Exists(extra));

    {
        // The device keeps real time, so the host does too.
        InfraredLink link;
        CapturedStdout captured;
        // Steps the link about once a millisecond until it reaches the wanted state, and gives up
        // after 10000 rounds so that a stuck dialogue fails instead of hanging the test.
        auto runUntil = [&](LinkState state) {
            for (int i = 0; i < 10000 && link.GetState() != state; ++i) {
                link.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return link.GetState() == state;
        };
        ASSERT_TRUE(link.Connect(5));
        const bool ready = runUntil(Ready);
        link.LoadPackedCode(PressPattern(fmkey::BREAK));
        link.SendPackedCode();
        const bool completed = runUntil(Ready);
        link.BeginClose();
        const bool closed = runUntil(Closed);
        // Taken before the expectations, so that their failure messages can show what the link
        // printed.
        const std::string console = captured.Take();
        EXPECT_TRUE(ready && completed && closed) << console;
        EXPECT_TRUE(link.IsPackedCodeDevice());
    }

    // The signal goes first, because the reads below end when the simulator has closed its pipes.
    // The log is opened after Wait, when the process can no longer write to it.
    kill(sim.pid, SIGTERM);
    const std::string out = ReadAll(sim.out);
    const std::string err = ReadAll(sim.err);
    EXPECT_EQ(Wait(sim), 0) << err;
    // Stdout carries nothing but the key lines; the device description and the summary go to
    // stderr.
    EXPECT_EQ(out, "press BREAK\n");
    EXPECT_NE(err.find("packed-code device (model A277, version S77) on /dev/pts/"), std::string::npos)
        << err;
    EXPECT_NE(err.find("stopped after 1 frames; 0 protocol violations"), std::string::npos) << err;
    EXPECT_FALSE(Exists(folder.Entry(5)));
    EXPECT_FALSE(Exists(extra));

    std::ifstream in(log);
    std::stringstream lines;
    lines << in.rdbuf();
    const std::string json = lines.str();
    // Just the end of each record is matched, since the time at its start depends on the run.
    EXPECT_NE(json.find("\"step\":\"handshake\"}\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"key\":\"BREAK\",\"pressed\":true,\"form\":\"packed\"}\n"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"step\":\"leave working mode\"}\n"), std::string::npos) << json;
    EXPECT_EQ(json.find("violation"), std::string::npos) << json;
}

// A host that hurries through the dialogue: each violation is logged at once,
// counted in the summary, and the exit status says so.
TEST(IrsimCommand, ViolationsAreCountedAndEndInStatus3) {
    TempPortsFolder folder;
    const std::string device = folder.Root() + "/device";
    // Without --port the device is reachable through the --link path alone.
    Child sim = Spawn({"--link", device});
    ASSERT_GT(sim.pid, 0);
    for (int i = 0; i < 500 && !Exists(device); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // Neither step is allowed on a sleeping device: V comes before the wake-up, and % before any
    // configuration. That makes the 2 violations of the summary.
    ASSERT_EQ(write(fd, "V%", 2), 2);
    // Gives the simulator time to read both bytes before the port is closed and the process
    // stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(fd);
    kill(sim.pid, SIGTERM);
    ReadAll(sim.out);
    const std::string err = ReadAll(sim.err);
    EXPECT_EQ(Wait(sim), 3) << err;
    EXPECT_NE(err.find("violation: model query V before the wake-up: ignored\n"), std::string::npos) << err;
    EXPECT_NE(err.find("stopped after 0 frames; 2 protocol violations"), std::string::npos) << err;
}

// Where a symlink points, or an empty string if there is none. readlink writes no terminating
// zero, so the text is built from the returned length.
std::string Target(const std::string& path) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Polls for up to 5 seconds and asks once more at the end, so a condition that comes true during
// the last sleep still counts.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// What is already there belongs to someone else: refused with status 2, or
// with --replace (symlinks only) taken for the run and put back afterwards.
TEST(IrsimCommand, ExistingEntriesAreRefusedOrReplacedAndRestored) {
    enum Kind { kSymlink, kFile };
    const struct {
        const char* what;
        Kind kind;
        bool viaLink;  // --link PATH instead of --port 6
        bool replace;
        int status;  // -1: runs until stopped
        const char* says;
    } cases[] = {
        {"a user's port entry", kSymlink, false, false, 2, "exists (-> /dev/null); not touching it"},
        {"a user's link", kSymlink, true, false, 2, "exists (-> /dev/null); not touching it"},
        {"a file, even with --replace", kFile, false, true, 2, "not a symlink"},
        {"a port entry replaced for the run", kSymlink, false, true, -1, ""},
        {"a link replaced for the run", kSymlink, true, true, -1, ""},
    };
    for (const auto& c : cases) {
        TempPortsFolder folder;
        // A fresh folder per case keeps a leftover entry from one case out of the next.
        const std::string entry = c.viaLink ? folder.Root() + "/dosdevice" : folder.Entry(6);
        if (c.kind == kSymlink) {
            ASSERT_EQ(symlink("/dev/null", entry.c_str()), 0);
        } else {
            std::ofstream(entry) << "someone's file";
        }
        std::vector<std::string> args =
            c.viaLink ? std::vector<std::string>{"--link", entry} : std::vector<std::string>{"--port", "6"};
        if (c.replace) args.push_back("--replace");
        Child sim = Spawn(args);
        ASSERT_GT(sim.pid, 0);
        // A refused simulator exits by itself. One that took the entry runs on, so wait until the
        // entry leads to its pty and then stop it; otherwise ReadAll would not return.
        if (c.status < 0) {
            EXPECT_TRUE(WaitFor([&] { return Target(entry).rfind("/dev/pts/", 0) == 0; })) << c.what;
            kill(sim.pid, SIGTERM);
        }
        ReadAll(sim.out);
        const std::string err = ReadAll(sim.err);
        EXPECT_EQ(Wait(sim), c.status < 0 ? 0 : c.status) << c.what << "\n" << err;
        // The empty text of the replaced cases is found in any output, so this checks the refusals
        // alone.
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << "\n" << err;
        if (c.kind == kSymlink) {
            // Holds for both outcomes: a refusal has not touched the symlink, and a replacement
            // has put it back.
            EXPECT_EQ(Target(entry), "/dev/null") << c.what << ": the user's entry is back";
        } else {
            std::ifstream in(entry);
            std::string content;
            std::getline(in, content);
            EXPECT_EQ(content, "someone's file") << c.what;
        }
    }
}

// An entry someone else put in the simulator's place meanwhile stays.
TEST(IrsimCommand, LeavesAnEntryThatWasTakenOverMeanwhile) {
    TempPortsFolder folder;
    Child sim = Spawn({"--port", "7"});
    ASSERT_GT(sim.pid, 0);
    ASSERT_TRUE(WaitFor([&] { return Exists(folder.Entry(7)); }));
    // Swaps the simulator's symlink for one with another target while it runs. The target need not
    // exist, because Target reads the link without following it.
    ASSERT_EQ(unlink(folder.Entry(7).c_str()), 0);
    ASSERT_EQ(symlink("/dev/ttyUSB0", folder.Entry(7).c_str()), 0);
    kill(sim.pid, SIGTERM);
    ReadAll(sim.out);
    ReadAll(sim.err);
    EXPECT_EQ(Wait(sim), 0);
    // On exit the simulator must tell its own entry from one that merely has the same path, and
    // leave the latter.
    EXPECT_EQ(Target(folder.Entry(7)), "/dev/ttyUSB0");
}

}  // namespace
}  // namespace ombrix
