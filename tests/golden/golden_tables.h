#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "golden_tables_data.h"

// The tables of FM77AV keys, characters and romaji as written down once from
// their definition, independent of the program's data (tests/golden/*.txt).
namespace ombrix::golden {

// The data lines of a table, comments dropped.
inline std::vector<std::string> Lines(const char* table) {
    std::vector<std::string> lines;
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

inline std::vector<std::string> PressPatterns() {
    return Lines(kGolden_press_patterns);
}
inline std::vector<std::string> CharTableRows() {
    return Lines(kGolden_char_table);
}
inline std::vector<std::string> RomajiRows() {
    return Lines(kGolden_romaji_table);
}
// "FIRST LAST NAME": the runs of format characters (hexadecimal code points).
inline std::vector<std::string> FormatCharacterRuns() {
    return Lines(kGolden_format_characters);
}

}  // namespace ombrix::golden
