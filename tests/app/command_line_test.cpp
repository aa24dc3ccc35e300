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

TEST(CommandLine, RefusedArgumentsSayWhat) {
    const struct {
        Args args;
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
        {{"--lang", "jp"}, "--lang needs en or ja, not \"jp\""},
        {{"--lang=EN"}, "not \"EN\""},
        {{"--lang"}, "--lang needs a value"},
        {{"--lang", "ja", "--lang", "en"}, "--lang given twice"},
        {{"--list-ports", "--bogus"}, "unknown option \"--bogus\""},
        {{"--line-wait", "60001"}, "--line-wait needs milliseconds from 0 to 60000, not \"60001\""},
        {{"--char-wait", "-1"}, "--char-wait needs milliseconds from 0 to 10000"},
        {{"--char-wait", "40", "--char-wait=40"}, "--char-wait given twice"},
        {{"--type", "a", "--from-line", "0"}, "--from-line needs a line number from 1"},
        {{"--from-line", "3"}, "--from-line needs a file to type"},
        {{"--check="}, "--check needs a file name"},
        {{"--scale", "0"}, "--scale needs a whole number from 1 to 8, not \"0\""},
        {{"--scale", "9"}, "not \"9\""},
        {{"--scale", "1.5"}, "not \"1.5\""},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "2", "--scale=2"}, "--scale given twice"},
    };
    for (const auto& row : rows) {
        const std::string error = ParseCommandLine(row.args).error;
        EXPECT_NE(error.find(row.says), std::string::npos) << row.args[0] << ": " << error;
    }
}

TEST(CommandLine, LangChoosesTheLanguage) {
    EXPECT_EQ(ParseCommandLine({"--lang", "ja"}).options.language, Language::Japanese);
    EXPECT_EQ(ParseCommandLine({"--lang=en"}).options.language, Language::English);
    EXPECT_FALSE(ParseCommandLine({}).options.language.has_value());
}

TEST(CommandLine, ScaleIsAWholeFactor) {
    EXPECT_EQ(ParseCommandLine({"--scale", "2"}).options.scale, 2);
    EXPECT_EQ(ParseCommandLine({"--scale=8"}).options.scale, 8);
    EXPECT_FALSE(ParseCommandLine({}).options.scale.has_value());
}

// Each option line of a usage text: the words before the description.
std::vector<std::string> OptionColumn(const std::string& usage) {
    std::vector<std::string> column;
    for (std::size_t at = 0; at < usage.size();) {
        const std::size_t end = usage.find('\n', at);
        const std::string line = usage.substr(at, end - at);
        if (line.rfind("  -", 0) == 0) column.push_back(line.substr(0, line.find("  ", 2)));
        at = end + 1;
    }
    return column;
}

TEST(CommandLine, TypingOptions) {
    const CommandLineResult r =
        ParseCommandLine({"--type", "a.bas", "--from-line", "120", "--line-wait=0", "--char-wait", "40"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.fromLine, 120u);
    EXPECT_EQ(r.options.lineWaitMs, 0u);
    EXPECT_EQ(r.options.charWaitMs, 40u);
    const CommandLineResult check = ParseCommandLine({"--check", "b.bas"});
    EXPECT_EQ(check.options.checkFile, "b.bas");
    EXPECT_FALSE(check.options.lineWaitMs || check.options.charWaitMs || check.options.fromLine);
}

TEST(CommandLine, UsageNamesEveryOptionInBothLanguages) {
    const std::string english = CommandLineUsage(Language::English);
    const std::string japanese = CommandLineUsage(Language::Japanese);
    for (const char* name :
         {"--help", "--version", "--port N", "--type FILE", "--type-basic FILE", "--list-ports",
          "--no-settings", "--demo", "--demo-fallback", "--lang en|ja", "--line-wait MS", "--char-wait MS",
          "--from-line N", "--check FILE", "--scale N"}) {
        EXPECT_NE(english.find(name), std::string::npos) << name;
    }
    // The same options in the same order; the Japanese text is Japanese.
    EXPECT_EQ(OptionColumn(japanese), OptionColumn(english));
    EXPECT_EQ(japanese.rfind("使い方: ombrix", 0), 0u);
    EXPECT_EQ(english.rfind("Usage: ombrix", 0), 0u);
    EXPECT_EQ(english.back(), '\n');
    EXPECT_EQ(japanese.back(), '\n');
}

}  // namespace
}  // namespace ombrix
