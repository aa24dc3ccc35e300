#include "app/panel/message_line.h"

#include <gtest/gtest.h>

#include <string>

#include "render/glyph_set.h"
#include "render/text_cells.h"

namespace ombrix {
namespace {

using Rows = std::array<std::string, kMessageRows>;

// The mark of a message cut short: "…" once the glyph set has it.
std::string More() {
    return VekWideGlyphIndex(U'…') >= 0 ? "…" : "...";
}

std::size_t MoreCells() {
    return static_cast<std::size_t>(VekTextCells(More()));
}

TEST(MessageLine, WrapsAtSpacesCutsLongWordsAndMarksWhatDoesNotFit) {
    const std::string permission =
        "COM31 does not open: Permission denied. Add your user to the dialout group (sudo usermod -a -G "
        "dialout $USER), then log in again.";
    const struct {
        std::string text;
        Rows rows;
    } cases[] = {
        {"", {"", "", "", ""}},
        {"COM5 appeared; connecting.", {"COM5 appeared; connecting.", "", "", ""}},
        {permission,
         {"COM31 does not open: Permission", "denied. Add your user to the dialout",
          "group (sudo usermod -a -G dialout", "$USER), then log in again."}},
        // A character without a glyph, one '?' each; control characters as spaces;
        // a path wraps after a separator, never inside a name.
        {"Saved comlog.bin as /home/\xF0\x9F\x98\x80\xF0\x9F\x98\x81/comlog.bin\n",
         {"Saved comlog.bin as /home/?"
          "?/",
          "comlog.bin", "", ""}},
        {"Saved comlog.bin as /home/someone/.local/state/ombrix/comlog.bin",
         {"Saved comlog.bin as /home/someone/", ".local/state/ombrix/comlog.bin", "", ""}},
        {"C:\\Users\\someone\\AppData\\Local\\Ombrix\\comlog.bin saved",
         {"C:\\Users\\someone\\AppData\\Local\\Ombrix\\", "comlog.bin saved", "", ""}},
        {std::string(60, 'x'), {std::string(38, 'x'), std::string(22, 'x'), "", ""}},
        {std::string(200, 'y'),
         {std::string(38, 'y'), std::string(38, 'y'), std::string(38, 'y'),
          std::string(38 - MoreCells(), 'y') + More()}},
        {permission + " " + permission,
         {"COM31 does not open: Permission", "denied. Add your user to the dialout",
          "group (sudo usermod -a -G dialout", "$USER), then log in again. COM31" + More()}},
    };
    for (const auto& c : cases) {
        const Rows rows = MessageLineRows(c.text);
        EXPECT_EQ(rows, c.rows) << c.text;
        for (const std::string& row : rows) EXPECT_LE(VekTextCells(row), int{kMessageColumns}) << c.text;
    }
}

std::string Times(const char* piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(MessageLine, JapaneseTakesTwoCellsAndKeepsItsPunctuationOnTheRow) {
    // い, 「, 。 and 、 have glyphs (the table uses them).
    const struct {
        std::string text;
        Rows rows;
    } cases[] = {
        {Times("い", 19), {Times("い", 19), "", "", ""}},
        {Times("い", 20), {Times("い", 19), "い", "", ""}},
        // A row never starts with 。 or 、: the character before goes along.
        {Times("い", 19) + "。", {Times("い", 18), "い。", "", ""}},
        {Times("い", 19) + "、い", {Times("い", 18), "い、い", "", ""}},
        // Nor ends with 「.
        {Times("い", 18) + "「い」", {Times("い", 18), "「い」", "", ""}},
        // A Latin word inside stays whole; spaces are where it may go.
        {Times("い", 17) + " COM31 を", {Times("い", 17), "COM31 を", "", ""}},
        {Times("い", 80),
         {Times("い", 19), Times("い", 19), Times("い", 19),
          Times("い", static_cast<int>((38 - MoreCells()) / 2)) + More()}},
    };
    for (const auto& c : cases) {
        const Rows rows = MessageLineRows(c.text);
        EXPECT_EQ(rows, c.rows) << c.text;
        for (const std::string& row : rows) EXPECT_LE(VekTextCells(row), int{kMessageColumns}) << c.text;
    }
}

}  // namespace
}  // namespace ombrix
