#include "app/message_line.h"

#include <vector>

namespace ombrix {
namespace {

constexpr std::string_view kMore = "...";

// One byte per character: ASCII as itself, control characters as spaces,
// every UTF-8 sequence (or stray byte) beyond ASCII as '?'.
std::string PanelCharacters(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out.push_back(byte < 0x20 || byte == 0x7F ? ' ' : static_cast<char>(byte));
        } else if ((byte & 0xC0) != 0x80) {
            out.push_back('?');  // a lead byte; its continuation bytes are skipped
        } else if (i == 0 || static_cast<unsigned char>(utf8[i - 1]) < 0x80) {
            out.push_back('?');  // a continuation byte with no lead
        }
    }
    return out;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && text[start] == ' ') ++start;
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ') ++end;
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

}  // namespace

std::array<std::string, kMessageRows> MessageLineRows(std::string_view utf8) {
    std::array<std::string, kMessageRows> rows;
    const std::string text = PanelCharacters(utf8);
    std::size_t row = 0;
    bool cut = false;
    for (std::string_view word : Words(text)) {
        while (!word.empty()) {
            std::string& line = rows[row];
            const std::size_t room = kMessageColumns - line.size() - (line.empty() ? 0 : 1);
            if (word.size() <= room) {
                if (!line.empty()) line.push_back(' ');
                line.append(word);
                word = {};
            } else if (line.empty()) {
                line.append(word.substr(0, kMessageColumns));  // longer than a row: cut
                word.remove_prefix(kMessageColumns);
            }
            if (!word.empty() && ++row == kMessageRows) {
                cut = true;
                break;
            }
        }
        if (cut) break;
    }
    if (cut) {
        std::string& last = rows[kMessageRows - 1];
        // Whole words go to make room for the mark; a single long word is cut.
        while (last.size() + kMore.size() > kMessageColumns) {
            const std::size_t space = last.rfind(' ');
            last.resize(space == std::string::npos ? kMessageColumns - kMore.size() : space);
        }
        last.append(kMore);
    }
    return rows;
}

}  // namespace ombrix
