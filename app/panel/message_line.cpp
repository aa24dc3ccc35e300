#include "app/panel/message_line.h"

#include <vector>

#include "render/glyph_set.h"
#include "render/text_cells.h"

namespace ombrix {
namespace {

// The mark of a message cut short: "…" where the font has it.
std::string_view More() {
    return VekWideGlyphIndex(U'…') >= 0 ? std::string_view("…") : std::string_view("...");
}

bool IsSeparator(char32_t c) {
    return c == '/' || c == '\\';
}

// A piece of the message that no row starts inside of: a Latin word (with
// whatever is not a space around it), or one Japanese character.
struct Unit {
    std::string text;
    std::size_t cells = 0;
    bool spaceBefore = false;
};

// Japanese punctuation that a row never starts with, and brackets it never ends with.
bool Closing(char32_t c) {
    return c == U'、' || c == U'。' || c == U'，' || c == U'．' || c == U'」' || c == U'』' || c == U'）' ||
           c == U'！' || c == U'？' || c == U'：' || c == U'ー' || c == U'…';
}

bool Opening(char32_t c) {
    return c == U'「' || c == U'『' || c == U'（';
}

// The units of a message: control characters count as spaces, a character
// the font has no glyph for is '?'; between two Japanese characters a row
// may end (not before closing punctuation, not after an opening bracket),
// and after a path separator.
std::vector<Unit> Units(std::string_view utf8) {
    std::vector<Unit> units;
    bool space = false;
    char32_t last = 0;  // the character before, in the unit being built; 0 at a unit's start
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = VekNextCharacter(utf8, at);
        if (c <= 0x20 || c == 0x7F) {
            space = true;
            last = 0;
            continue;
        }
        const bool wide = c >= 0x80 && VekWideGlyphIndex(c) >= 0;
        const bool lastWide = last >= 0x80 && VekWideGlyphIndex(last) >= 0;
        if (space || last == 0 || (wide && lastWide && !Closing(c) && !Opening(last)) || IsSeparator(last)) {
            units.push_back({{}, 0, space});
        }
        Unit& unit = units.back();
        if (c < 0x80 || wide) {
            unit.text.append(utf8.substr(start, at - start));
        } else {
            unit.text.push_back('?');
        }
        unit.cells += wide ? 2 : 1;
        space = false;
        last = c;
    }
    return units;
}

struct Row {
    std::string text;
    std::size_t cells = 0;
    std::vector<std::size_t> unitEnds;  // byte ends of the whole units in it
};

// The first characters of a unit that fit in `cells` cells, taken off it.
std::string TakeCells(Unit& unit, std::size_t cells) {
    std::size_t at = 0, used = 0;
    while (at < unit.text.size()) {
        std::size_t next = at;
        const std::size_t width =
            static_cast<std::size_t>(VekCharacterCells(VekNextCharacter(unit.text, next)));
        if (used + width > cells) break;
        used += width;
        at = next;
    }
    std::string head = unit.text.substr(0, at);
    unit.text.erase(0, at);
    unit.cells -= used;
    return head;
}

}  // namespace

std::array<std::string, kMessageRows> MessageLineRows(std::string_view utf8) {
    std::array<Row, kMessageRows> rows;
    std::size_t row = 0;
    bool cut = false;
    for (Unit unit : Units(utf8)) {
        while (unit.cells > 0) {
            Row& line = rows[row];
            const std::size_t gap = line.cells > 0 && unit.spaceBefore ? 1 : 0;
            if (line.cells + gap + unit.cells <= kMessageColumns) {
                if (gap) line.text.push_back(' ');
                line.text += unit.text;
                line.cells += gap + unit.cells;
                line.unitEnds.push_back(line.text.size());
                unit.cells = 0;
            } else if (line.cells == 0) {
                line.text = TakeCells(unit, kMessageColumns);  // longer than a row: cut
                line.cells = VekTextCells(line.text);
                unit.spaceBefore = false;
            }
            if (unit.cells > 0 && ++row == kMessageRows) {
                cut = true;
                break;
            }
        }
        if (cut) break;
    }
    if (cut) {
        const std::string_view kMore = More();
        const std::size_t moreCells = static_cast<std::size_t>(VekTextCells(kMore));
        Row& last = rows[kMessageRows - 1];
        // Whole units go to make room for the mark; a single long one is cut.
        while (last.cells + moreCells > kMessageColumns) {
            if (last.unitEnds.size() > 1) {
                last.unitEnds.pop_back();
                last.text.resize(last.unitEnds.back());
                while (!last.text.empty() && last.text.back() == ' ') last.text.pop_back();
            } else {
                Unit whole{last.text, last.cells, false};
                last.text = TakeCells(whole, kMessageColumns - moreCells);
                last.unitEnds.assign(1, last.text.size());
            }
            last.cells = VekTextCells(last.text);
        }
        last.text.append(kMore);
    }
    std::array<std::string, kMessageRows> out;
    for (std::size_t i = 0; i < kMessageRows; ++i) out[i] = rows[i].text;
    return out;
}

}  // namespace ombrix
