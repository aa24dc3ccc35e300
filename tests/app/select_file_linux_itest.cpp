// SelectFile against fake choosers placed alone on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/desktop_services.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// A global, since the pump is handed over as a plain function without any context.
int g_pumps = 0;
void CountPump() {
    ++g_pumps;
}

std::string Cwd() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Each test gets its own temporary folder with an empty bin as the whole PATH and a working
// directory with a space in its name. PATH, the working directory and the event pump belong to the
// whole process, so TearDown puts them back for the next test.
class SelectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/ombrix-select.XXXXXX";
        root_ = mkdtemp(tmpl);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "work dir");
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        savedCwd_ = Cwd();
        // With nothing else on PATH, an installed chooser cannot answer in place of a fake. The
        // scripts must therefore keep to shell builtins or name other programs by full path.
        setenv("PATH", (root_ / "bin").c_str(), 1);
        setenv("OMBRIX_FAKE_ARGS", (root_ / "args").c_str(), 1);
        ASSERT_EQ(chdir((root_ / "work dir").c_str()), 0);
        g_pumps = 0;
        SetDialogEventPump(&CountPump);
    }
    void TearDown() override {
        SetDialogEventPump(nullptr);
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("OMBRIX_FAKE_ARGS");
        // Leaves the temporary folder before it is deleted, so the process is not left in a
        // directory that no longer exists.
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        fs::remove_all(root_);
    }
    // A chooser that records its arguments, one a line, then runs body.
    void FakeChooser(const std::string& name, const std::string& body) {
        const fs::path script = root_ / "bin" / name;
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is run. Each run overwrites the arguments file, which
        // thus holds the last call's arguments alone.
        std::ofstream(script)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OMBRIX_FAKE_ARGS\"\n"
            << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    std::vector<std::string> RecordedArgs() const {
        // When no chooser ran there is no file, and the result is an empty list.
        std::ifstream in(root_ / "args");
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) {
            args.push_back(line);
        }
        return args;
    }
    std::string SelectCapturingConsole(std::string& console) {
        CapturedStdout captured;
        std::string name = SelectFile("");
        // Text still in stdio's buffer would be missing from the capture, so it is flushed before
        // Take.
        std::fflush(stdout);
        console = captured.Take();
        return name;
    }

    fs::path root_;
    std::string savedPath_;
    std::string savedCwd_;
};

TEST_F(SelectFileTest, ZenityAnswerIsThePathAndTheWorkingDirectoryStays) {
    const std::string workDir = Cwd();
    // The fake changes its own directory to show that the caller's stays put. The kdialog beside
    // it gives a wrong answer, which would surface if zenity were not preferred.
    FakeChooser("zenity", "cd /; echo '/some where/my file.txt'");
    FakeChooser("kdialog", "echo /wrong; exit 0");
    EXPECT_EQ(SelectFile(workDir), "/some where/my file.txt");
    EXPECT_EQ(Cwd(), workDir);
    const std::vector<std::string> args = RecordedArgs();
    auto has = [&](const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
    EXPECT_TRUE(has("--file-selection"));
    EXPECT_TRUE(has("--title=Select File"));
    EXPECT_TRUE(has("--filename=" + workDir + "/"));  // one argument, spaces and all
    // BASIC and text files first, either case, then everything.
    EXPECT_TRUE(has("--file-filter=BASIC and text files | *.bas *.BAS *.Bas *.txt *.TXT *.Txt"));
    EXPECT_TRUE(has("--file-filter=All files | *"));
}

// The folder of the last text typed while it is there, else home.
TEST_F(SelectFileTest, StartsInTheFolderAskedForElseHome) {
    FakeChooser("zenity", "echo /chosen");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The three cases are a folder that exists, one that was never created, and no folder asked
    // for; the last two both start at home.
    const struct {
        std::string asked;
        std::string start;
    } rows[] = {{(root_ / "work dir").string(), (root_ / "work dir").string()},
                {(root_ / "gone").string(), home},
                {"", home}};
    for (const auto& row : rows) {
        EXPECT_EQ(SelectFile(row.asked), "/chosen");
        const std::vector<std::string> args = RecordedArgs();
        EXPECT_EQ(std::count(args.begin(), args.end(), "--filename=" + row.start + "/"), 1) << row.asked;
    }
}

TEST_F(SelectFileTest, KeepAboveOptionsOnlyWhereTheChooserKnowsThem) {
    // The second help text has an option that merely begins with --modal, so a plain search for
    // that piece of text would wrongly count it as support.
    const struct {
        const char* help;
        bool modal;
    } rows[] = {
        {"  --modal                 Set the modal hint\n  --attach=WINDOW  Set the parent window", true},
        {"  --modality-free   not this one\n", false},
        {"", false},
    };
    for (const auto& row : rows) {
        // A new folder each time: what a chooser knows is asked once per program.
        const fs::path bin = root_ / ("bin" + std::to_string(&row - rows));
        fs::create_directories(bin);
        setenv("PATH", bin.c_str(), 1);
        const fs::path script = bin / "zenity";
        // FakeChooser does not serve here, since this script has to answer --help-general without
        // recording it as a call. The help text becomes printf's format inside single quotes, so a
        // row must contain neither a percent sign nor a single quote.
        std::ofstream(script) << "#!/bin/sh\nif [ \"$1\" = --help-general ]; then printf '" << row.help
                              << "'; exit 0; fi\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                 "\"$OMBRIX_FAKE_ARGS\"\necho /chosen\n";
        fs::permissions(script, fs::perms::owner_all);
        EXPECT_EQ(SelectFile(""), "/chosen") << row.help;
        const std::vector<std::string> args = RecordedArgs();
        // The exact argument is counted: once where the help names the option, otherwise not at
        // all.
        EXPECT_EQ(std::count(args.begin(), args.end(), "--modal"), row.modal ? 1 : 0) << row.help;
        // No window here, so nothing to attach to.
        EXPECT_TRUE(std::none_of(args.begin(), args.end(),
                                 [](const std::string& a) { return a.rfind("--attach", 0) == 0; }));
        EXPECT_EQ(SelectFile(""), "/chosen");  // and again, with what was learnt the first time
    }
}

TEST_F(SelectFileTest, CancelGivesAnEmptyName) {
    // Exit status 1 means the user cancelled. It is a final answer: kdialog is not tried next and
    // nothing is printed.
    FakeChooser("zenity", "exit 1");
    FakeChooser("kdialog", "echo /wrong; exit 0");
    std::string console;
    EXPECT_EQ(SelectCapturingConsole(console), "");
    EXPECT_EQ(console, "");
}

TEST_F(SelectFileTest, FailingChooserGivesAnEmptyNameAndSaysSo) {
    // The path printed before the failure must not be returned, as the exit status decides whether
    // the output counts.
    FakeChooser("zenity", "echo /half/written; exit 5");
    std::string console;
    EXPECT_EQ(SelectCapturingConsole(console), "");
    EXPECT_EQ(console, "File chooser zenity failed (exit status 5).\n");
}

TEST_F(SelectFileTest, FallsBackToKdialogThenYad) {
    // yad is alone at first and gets used; once kdialog is added below, both are present and
    // kdialog wins.
    FakeChooser("yad", "echo /from/yad");
    EXPECT_EQ(SelectFile(""), "/from/yad");
    EXPECT_EQ(RecordedArgs().at(0), "--file");

    FakeChooser("kdialog", "echo /from/kdialog");
    EXPECT_EQ(SelectFile(""), "/from/kdialog");
    const std::vector<std::string> args = RecordedArgs();
    // Five arguments give six lines, because the filter is a single argument with a newline in it.
    // The first two are left unchecked.
    ASSERT_EQ(args.size(), 6u);  // the filter's two lines recorded as two
    EXPECT_EQ(args[2], "--getopenfilename");
    EXPECT_EQ(args[3], std::string(std::getenv("HOME")) + "/");
    EXPECT_EQ(args[4], "*.bas *.BAS *.Bas *.txt *.TXT *.Txt|BASIC and text files");
    EXPECT_EQ(args[5], "*|All files");
}

TEST_F(SelectFileTest, NoChooserInstalledSaysWhy) {
    std::string console;
    EXPECT_EQ(SelectCapturingConsole(console), "");
    EXPECT_EQ(console, "No file chooser found: install zenity, kdialog or yad.\n");
}

TEST_F(SelectFileTest, WindowEventsArePumpedWhileTheChooserRuns) {
    // sleep is named by its full path because PATH holds the fakes alone. Five pumps within 0.3 s
    // allow roughly 60 ms between them.
    FakeChooser("zenity", "/bin/sleep 0.3; echo /late");
    EXPECT_EQ(SelectFile(""), "/late");
    EXPECT_GE(g_pumps, 5);
}

TEST_F(SelectFileTest, FloodOfOutputNeitherHangsNorGrowsWithoutBound) {
    // Five million characters are far more than a pipe holds, so the chooser would block for good
    // if SelectFile stopped reading before the end.
    FakeChooser("zenity", "/usr/bin/head -c 5000000 /dev/zero | /usr/bin/tr '\\0' x; echo");
    const std::string name = SelectFile("");
    EXPECT_LE(name.size(), 70000u);
    // The overlong answer is cut and still returned, not turned into an empty name.
    EXPECT_GT(name.size(), 0u);
}

}  // namespace
}  // namespace ombrix
