/*
 * Checks how a message is broken into a fixed number of rows of bounded width. A table pairs texts
 * with the rows expected from MessageLineRows, and a separate check holds the rows to
 * kMessageColumns.
 */
#include "app/message_line.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

using Rows = std::array<std::string, kMessageRows>;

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
        // Beyond ASCII, one '?' a character; control characters as spaces.
        {"Saved comlog.bin as /home/\xE7\x94\xB0\xE4\xB8\xAD/comlog.bin\n",
         {"Saved comlog.bin as",
          "/home/?"
          "?/comlog.bin",
          "", ""}},
        {std::string(60, 'x'), {std::string(38, 'x'), std::string(22, 'x'), "", ""}},
        {std::string(200, 'y'),
         {std::string(38, 'y'), std::string(38, 'y'), std::string(38, 'y'), std::string(35, 'y') + "..."}},
        {permission + " " + permission,
         {"COM31 does not open: Permission", "denied. Add your user to the dialout",
          "group (sudo usermod -a -G dialout", "$USER), then log in again. COM31..."}},
    };
    for (const auto& c : cases) {
        const Rows rows = MessageLineRows(c.text);
        EXPECT_EQ(rows, c.rows) << c.text;
        for (const std::string& row : rows) EXPECT_LE(row.size(), kMessageColumns) << c.text;
    }
}

}  // namespace
}  // namespace ombrix
