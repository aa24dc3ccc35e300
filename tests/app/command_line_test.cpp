/*
 * Runs ParseCommandLine over tables of argument lists and checks the options it fills in or the
 * error it returns. Accepted lines must leave the error empty; refused ones must name the problem.
 * The usage text is checked separately for the option names.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using Args = std::vector<std::string>;

// Values may follow as the next argument or after an equals sign, and only the first equals sign
// splits: "--type-basic=x=y.txt" gives the file x=y.txt. Port "07" is read as decimal 7. Typing a
// BASIC listing brings a line wait of 500 ms, while --type leaves it at 0.
TEST(CommandLine, UnderstoodOptions) {
    const struct {
        Args args;
        bool help, version, listPorts;
        int port;  // 0: none
        std::string typeFile;
        std::uint64_t lineWaitMs;
    } rows[] = {
        {{}, false, false, false, 0, "", 0},
        {{"--help"}, true, false, false, 0, "", 0},
        {{"-h"}, true, false, false, 0, "", 0},
        {{"--version"}, false, true, false, 0, "", 0},
        {{"--list-ports"}, false, false, true, 0, "", 0},
        {{"--port", "1"}, false, false, false, 1, "", 0},
        {{"--port=31"}, false, false, false, 31, "", 0},
        {{"--type", "a.txt"}, false, false, false, 0, "a.txt", 0},
        {{"--type-basic", "b c.bas"}, false, false, false, 0, "b c.bas", 500},
        {{"--type-basic=x=y.txt", "--port", "07"}, false, false, false, 7, "x=y.txt", 500},
        // A file name that looks like an option is still the value.
        {{"--type", "--help"}, false, false, false, 0, "--help", 0},
        // A plain argument, as a desktop's "Open with" passes it: typed as --type-basic.
        {{"listing.bas"}, false, false, false, 0, "listing.bas", 500},
        {{"--port", "3", "/home/u/10 PRINT.txt"}, false, false, false, 3, "/home/u/10 PRINT.txt", 500},
    };
    for (const auto& row : rows) {
        const CommandLineResult r = ParseCommandLine(row.args);
        // The first row has no arguments, so args[0] must not be touched there.
        const std::string where = row.args.empty() ? "(none)" : row.args[0];
        EXPECT_EQ(r.error, "") << where;
        EXPECT_EQ(r.options.help, row.help) << where;
        EXPECT_EQ(r.options.version, row.version) << where;
        EXPECT_EQ(r.options.listPorts, row.listPorts) << where;
        // 0 can stand for no port, because the parser refuses 0 as a port number.
        EXPECT_EQ(r.options.port.value_or(0), row.port) << where;
        EXPECT_EQ(r.options.typeFile, row.typeFile) << where;
        EXPECT_EQ(r.options.typeLineWaitMs, row.lineWaitMs) << where;
    }
}

TEST(CommandLine, DemoOptions) {
    const CommandLineResult demo = ParseCommandLine({"--demo"});
    // The two demo options are separate flags: either one must leave the other unset.
    EXPECT_TRUE(demo.options.demo && !demo.options.demoFallback) << demo.error;
    const CommandLineResult fallback = ParseCommandLine({"--demo-fallback"});
    EXPECT_TRUE(fallback.options.demoFallback && !fallback.options.demo) << fallback.error;
    EXPECT_EQ(ParseCommandLine({"--demo=yes"}).error, "--demo takes no value");
    EXPECT_TRUE(ParseCommandLine({"--no-settings"}).options.noSettings);
    EXPECT_FALSE(ParseCommandLine({}).options.noSettings);
}

// Ports are whole decimal numbers from 1 to 31, so 0, 32, "3x" and a number too large for an int
// are all refused. One file at most may be given, whichever mix of --type, --type-basic and plain
// argument names it.
TEST(CommandLine, RefusedArgumentsSayWhat) {
    const struct {
        Args args;
        // A part of the message is enough, so the wording around it can change without breaking
        // the row.
        std::string says;
    } rows[] = {
        {{"--verbose"}, "unknown option \"--verbose\""},
        {{"a.txt", "b.txt"}, "only one file"},
        {{"--type", "a", "b"}, "only one file"},
        {{"-p"}, "unknown option"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "0"}, "from 1 to 31, not \"0\""},
        {{"--port", "32"}, "not \"32\""},
        {{"--port", "-3"}, "not \"-3\""},
        {{"--port", "3x"}, "not \"3x\""},
        {{"--port", ""}, "not \"\""},
        {{"--port", "999999999999"}, "from 1 to 31"},
        {{"--port", "3", "--port", "4"}, "--port given twice"},
        {{"--type"}, "--type needs a value"},
        {{"--type="}, "--type needs a file name"},
        {{"--type", "a", "--type-basic", "b"}, "only one file"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--list-ports", "--bogus"}, "unknown option \"--bogus\""},
    };
    for (const auto& row : rows) {
        const std::string error = ParseCommandLine(row.args).error;
        // args[0] is usable in the failure text because every row here has at least one argument.
        EXPECT_NE(error.find(row.says), std::string::npos) << row.args[0] << ": " << error;
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = CommandLineUsage();
    // "--port N" and the FILE forms also pin the placeholder shown after the option.
    for (const char* name : {"--help", "--version", "--port N", "--type FILE", "--type-basic FILE",
                             "--list-ports", "--no-settings"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace ombrix
