#include "app/desktop/console_split.h"

#include <gtest/gtest.h>

#include <string>

#include "base/user_message.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

struct Split {
    std::string console, log;
};

// The bytes fed in pieces of `piece` bytes.
Split Feed(const std::string& bytes, std::size_t piece) {
    ConsoleSplit split;
    Split out;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        split.Feed(std::string_view(bytes).substr(at, piece), out.console, out.log);
    }
    return out;
}

TEST(ConsoleSplit, FramedLinesPartAndOthersGoToBothInAnyPieces) {
    const struct {
        const char* what;
        std::string bytes;
        std::string console, log;
    } cases[] = {
        {"plain", "Speed set to 380000\n", "Speed set to 380000\n", "Speed set to 380000\n"},
        {"framed",
         "\x1e[PortAppeared] COM5 appeared\x1f"
         "COM5 が見つかりました\nnext\n",
         "COM5 が見つかりました\nnext\n", "[PortAppeared] COM5 appeared\nnext\n"},
        // Only a line's first byte starts a frame.
        {"mid-line",
         "a\x1e"
         "b\x1f"
         "c\n",
         "a\x1e"
         "b\x1f"
         "c\n",
         "a\x1e"
         "b\x1f"
         "c\n"},
        // A frame that ends early loses nothing of its log part and ends the line for both.
        {"cut short", "\x1e[X] only the log\nafter\n", "\nafter\n", "[X] only the log\nafter\n"},
        {"two frames",
         "\x1eL1\x1f"
         "C1\n\x1eL2\x1f"
         "C2\n",
         "C1\nC2\n", "L1\nL2\n"},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, c.bytes.size()}) {
            const Split out = Feed(c.bytes, piece);
            EXPECT_EQ(out.console, c.console) << c.what << " in pieces of " << piece;
            EXPECT_EQ(out.log, c.log) << c.what << " in pieces of " << piece;
        }
    }
}

TEST(ConsoleSplit, AFramedReportGivesTheLogEnglishWithItsIdentifier) {
    SetDisplayLanguage(Language::Japanese);
    FrameReportsForTheLog(true);
    CapturedStdout captured;
    Report(MessageId::PortAppeared, {{"port", "5"}});
    const std::string printed = captured.Take();
    FrameReportsForTheLog(false);
    SetDisplayLanguage(Language::English);
    const Split out = Feed(printed, printed.size());
    EXPECT_EQ(out.console, "COM5 が見つかりました。接続します。\n");
    EXPECT_EQ(out.log, "[PortAppeared] COM5 appeared; connecting.\n");
    // Unframed when the tee is off: the console line alone.
    CapturedStdout plain;
    Report(MessageId::PortAppeared, {{"port", "5"}});
    EXPECT_EQ(plain.Take(), "COM5 appeared; connecting.\n");
}

// Every entry: a Japanese user's console gets the Japanese, the log the
// English with the identifier (an entry that cannot be framed, a line break
// in it, would give the log the Japanese line instead).
TEST(ConsoleSplit, EveryEntrySpeaksJapaneseOnTheConsoleAndEnglishInTheLog) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(MessageId::Count); ++i) {
        const MessageId id = static_cast<MessageId>(i);
        const MessageEntry& entry = MessageEntryOf(id);
        SetDisplayLanguage(Language::Japanese);
        FrameReportsForTheLog(true);
        CapturedStdout captured;
        ReportOnConsole(id);  // without arguments each "{name}" stays as written
        const std::string printed = captured.Take();
        FrameReportsForTheLog(false);
        SetDisplayLanguage(Language::English);
        const Split out = Feed(printed, printed.size());
        EXPECT_EQ(out.console, std::string(entry.japanese) + "\n") << entry.name;
        std::string log = "[";
        log.append(entry.name).append("] ").append(entry.english).append("\n");
        EXPECT_EQ(out.log, log) << entry.name;
    }
}

}  // namespace
}  // namespace ombrix
