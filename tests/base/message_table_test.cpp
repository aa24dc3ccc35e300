// The message table and its sink: one entry per sentence, arguments by name.
#include "base/message_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/user_message.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

// Walks the ids by number, so MessageId must run from 0 without gaps and Count must stay its last
// value.
TEST(MessageTable, EachEntryHasItsOwnNameAndSentence) {
    std::set<std::string_view> names, texts;
    for (std::size_t i = 0; i < static_cast<std::size_t>(MessageId::Count); ++i) {
        const MessageEntry& entry = MessageEntryOf(static_cast<MessageId>(i));
        EXPECT_FALSE(entry.name.empty()) << i;
        EXPECT_FALSE(entry.english.empty()) << entry.name;
        // insert reports false in second when an equal name is already in the set, which catches a
        // duplicate without comparing every pair.
        EXPECT_TRUE(names.insert(entry.name).second) << "named twice: " << entry.name;
        EXPECT_TRUE(texts.insert(entry.english).second) << "said twice: " << entry.english;
    }
}

// The "{name}"s of a text, in order of their names.
std::multiset<std::string_view> ArgumentNames(std::string_view text) {
    // A multiset compares equal whatever the order, since a translation may move its arguments,
    // but still counts repeats: "{a}{a}" gives a twice. The views point into the text, which must
    // outlive them.
    std::multiset<std::string_view> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        names.insert(text.substr(open + 1, close - open - 1));
    }
    return names;
}

TEST(MessageTable, EveryEntryHasJapaneseWithTheSameArguments) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(MessageId::Count); ++i) {
        const MessageEntry& entry = MessageEntryOf(static_cast<MessageId>(i));
        // Ends the whole test at the first entry without Japanese, whereas the EXPECTs below go on
        // to the next entry.
        ASSERT_FALSE(entry.japanese.empty()) << entry.name << " has no Japanese text";
        EXPECT_EQ(ArgumentNames(entry.japanese), ArgumentNames(entry.english)) << entry.name;
        // Japanese, unless the English is nothing but its arguments.
        const bool onlyArguments =
            entry.english.find_first_not_of("{}abcdefghijklmnopqrstuvwxyz :()") == std::string_view::npos;
        // These are the UTF-8 lead bytes of U+3000 to U+9FFF and U+F000 to U+FFFF, which take in
        // kana, kanji and full-width forms. Continuation bytes lie between 80 and BF, so a match
        // is a lead byte and not the middle of another character.
        const bool hasJapanese =
            entry.japanese.find_first_of("\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEF") != std::string_view::npos;
        EXPECT_TRUE(onlyArguments || hasJapanese) << entry.name << ": " << entry.japanese;
        EXPECT_EQ(entry.Text(Language::Japanese), entry.japanese);
        EXPECT_EQ(entry.Text(Language::English), entry.english);
    }
}

TEST(MessageTable, ArgumentsGoInByNameWhateverTheirOrder) {
    const struct {
        const char* text;
        const char* panelText;
        const char* console;
        const char* panel;
    } cases[] = {
        {"{a} then {b}.", nullptr, "1 then 2.", "1 then 2."},
        {"{b}, before {a}", nullptr, "2, before 1", "2, before 1"},
        {"{a}{a}", nullptr, "11", "11"},
        // A name no argument has stays; so do braces that open nothing.
        {"{nobody} {a", nullptr, "{nobody} {a", "{nobody} {a"},
        {"first: {c}", nullptr, "first: \xE6\xBC\xA2", "first: U+6F22"},
        // A value is not read as a text again.
        {"{d}!", nullptr, "{a}!", "{a}!"},
    };
    for (const auto& c : cases) {
        // The optional third string is the panel's form of a value: c gives the kanji itself on
        // the console and U+6F22 when the last parameter is true. The others have none and read
        // the same in both. The value of d looks like a placeholder, to show that inserted text is
        // not searched again.
        const MessageArgs args = {{"b", "2"}, {"a", "1"}, {"c", "\xE6\xBC\xA2", "U+6F22"}, {"d", "{a}"}};
        EXPECT_EQ(FormatMessage(c.text, args), c.console) << c.text;
        EXPECT_EQ(FormatMessage(c.text, args, true), c.panel) << c.text;
    }
}

TEST(MessageTable, ReportSaysItOnceOnTheConsoleAndOnTheMessageLine) {
    // Starts from a cleared message, since the serials below are counted from here.
    ClearUserMessage();
    CapturedStdout console;
    Report(MessageId::CharacterHasNoKey,
           {{"first", "\xE6\xBC\xA2", "U+6F22"}, {"line", "3"}, {"column", "7"}});
    EXPECT_EQ(console.Take(),
              "1 character has no FM77AV key and becomes a space; the first is \xE6\xBC\xA2 at line 3, "
              "column 7.\n");
    EXPECT_EQ(LatestUserMessage().text,
              "1 character has no FM77AV key and becomes a space; the first is U+6F22 at line 3, column 7.");
    EXPECT_EQ(LatestUserMessage().serial, 1u);

    // Take ended the first capture, so a new one has to begin before the next report.
    console.Begin();
    ReportOnPanel(MessageId::PortAppeared, {{"port", "5"}});
    EXPECT_EQ(console.Take(), "") << "the console said it in its own words already";
    EXPECT_EQ(LatestUserMessage().text, "COM5 appeared; connecting.");

    EmptyMessageLine();
    EXPECT_EQ(LatestUserMessage().text, "");
    // The report was 1, the panel-only one 2, and emptying the line counts as 3.
    EXPECT_EQ(LatestUserMessage().serial, 3u) << "an emptied line is a change the panel shows";
}

TEST(MessageTable, ReportSpeaksTheDisplayLanguage) {
    ClearUserMessage();
    SetDisplayLanguage(Language::Japanese);
    CapturedStdout console;
    Report(MessageId::PortAppeared, {{"port", "5"}});
    // Set back before the checks, because the setting outlives this test and others expect English
    // sentences. The message line still has to hold the Japanese text formed at the time of the
    // report.
    SetDisplayLanguage(Language::English);
    EXPECT_EQ(console.Take(), "COM5 が見つかりました。接続します。\n");
    EXPECT_EQ(LatestUserMessage().text, "COM5 が見つかりました。接続します。");
}

}  // namespace
}  // namespace ombrix
