// What the end-to-end checks compare against, printed in ombrix-irsim's form
// ("press A", "release LEFT_SHIFT"):
//   e2e_helper strokes TEXT    the strokes the character table gives for TEXT
//                              (a line feed stands for the RETURN key)
//   e2e_helper syllable TEXT   the strokes of one romaji syllable
//   e2e_helper comlog FILE     the frames among the sent bytes of a saved log
//   e2e_helper port FILE       the port numbers of the log's port records
//   e2e_helper rect ROW [PORTS]  "x y w h" of the panel row whose creation text
//                              is ROW ("message": the message line's rows
//                              together; "port I": the I-th port box, from 0;
//                              "demo echo", "demo label": the demo's rows),
//                              with PORTS ports (1 unless given)
//   e2e_helper cells TEXT      what each cell of a panel text shows: J a
//                              Japanese glyph's first cell, j its second,
//                              a an ASCII glyph, a space nothing
//   e2e_helper japanese ID [NAME=VALUE]...  the message line's rows of a
//                              message in Japanese, one a line (values as
//                              the panel shows them)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/panel/message_line.h"
#include "app/panel/panel_layout.h"
#include "base/message_table.h"
#include "irdevice/frame_decoder.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/translation.h"
#include "render/glyph_set.h"
#include "render/text_cells.h"

namespace {

using namespace ombrix;

void Print(bool pressed, Fm77avKey key) {
    std::printf("%s %s\n", pressed ? "press" : "release", Fm77avKeyNameOf(key));
}

void PrintStroke(const KeyStroke& s) {
    if (s.key == fmkey::NONE) return;
    if (s.shift) Print(true, fmkey::LEFT_SHIFT);
    if (s.ctrl) Print(true, fmkey::CTRL);
    if (s.graph) Print(true, fmkey::GRAPH);
    Print(true, s.key);
    Print(false, s.key);
    if (s.shift) Print(false, fmkey::LEFT_SHIFT);
    if (s.ctrl) Print(false, fmkey::CTRL);
    if (s.graph) Print(false, fmkey::GRAPH);
}

std::vector<std::uint8_t> ReadFile(const char* path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The host's side of the dialogue, parsed as the device parses it.
int DecodeSent(const std::vector<std::uint8_t>& log) {
    std::vector<std::uint8_t> sent;
    for (std::size_t i = 0; i + 1 < log.size(); i += 2) {
        if (log[i] == 'S') sent.push_back(log[i + 1]);
    }
    int problems = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == 0x05) {
            ++i;  // configuration byte and its 00
        } else if (sent[i] == 0x81 && i + 4 < sent.size()) {
            const irsim::DecodedFrame f = irsim::DecodePackedCode(&sent[i + 1]);
            i += 4;
            if (f.ok)
                Print(f.event.pressed != 0, f.event.key);
            else
                ++problems;
        } else if (sent[i] == 0x03) {
            std::vector<std::uint16_t> values;
            std::size_t j = i + 1;
            for (; j + 1 < sent.size(); j += 2) {
                const std::uint16_t v = static_cast<std::uint16_t>(sent[j] << 8 | sent[j + 1]);
                values.push_back(v);
                if (v == 0xFFFF) break;
            }
            i = j + 1;
            const irsim::DecodedFrame f = irsim::DecodeSampleValues(values);
            if (f.ok)
                Print(f.event.pressed != 0, f.event.key);
            else
                ++problems;
        }
    }
    return problems == 0 ? 0 : 1;
}

// Where the panel's layout table puts a row.
int PrintRect(const std::string& name, std::size_t ports) {
    if (name.rfind("port ", 0) == 0) {
        const int i = std::atoi(name.c_str() + 5);
        std::printf("%d %d %d %d\n", static_cast<int>(kFirstPortBoxX + kPortBoxStep * i),
                    static_cast<int>(kPortRowY), static_cast<int>(kPortBoxWidth),
                    static_cast<int>(kPanelRowHeight));
        return 0;
    }
    const std::int32_t base = PanelRowBase(ports);
    bool found = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const PanelRow& row : PanelRows()) {
        const bool message = row.id == PanelWidget::Message || row.id == PanelWidget::Message2 ||
                             row.id == PanelWidget::Message3 || row.id == PanelWidget::Message4;
        const bool named = name == "demo echo"    ? row.id == PanelWidget::DemoEcho
                           : name == "demo label" ? row.id == PanelWidget::DemoLabel
                           : name == "message"    ? message
                                                  : !message && name == row.text;
        if (!named) continue;
        const std::int32_t y = row.belowPorts ? base + row.y : row.y;
        left = found ? std::min(left, row.x) : row.x;
        top = found ? std::min(top, y) : y;
        right = std::max(right, row.x + row.w);
        bottom = std::max(bottom, y + kPanelRowHeight);
        found = true;
        if (name != "message") break;
    }
    if (!found) {
        std::fprintf(stderr, "e2e_helper: no panel row %s\n", name.c_str());
        return 1;
    }
    std::printf("%d %d %d %d\n", static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(right - left), static_cast<int>(bottom - top));
    return 0;
}

int PrintCells(std::string_view text) {
    std::string cells;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = VekNextCharacter(text, at);
        if (c >= 0x80) {
            cells += VekWideGlyphIndex(c) >= 0 ? "Jj" : "  ";
        } else {
            cells += c > ' ' && c < 0x7F ? 'a' : ' ';
        }
    }
    std::printf("%s\n", cells.c_str());
    return 0;
}

int PrintJapaneseRows(const std::string& name, const std::vector<std::string>& pairs) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(MessageId::Count); ++i) {
        const MessageEntry& entry = MessageEntryOf(static_cast<MessageId>(i));
        if (entry.name != name) continue;
        std::string text(entry.japanese);
        for (const std::string& pair : pairs) {
            const std::size_t equals = pair.find('=');
            std::string key(1, '{');
            key.append(pair, 0, equals);
            key.push_back('}');
            const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
            for (std::size_t at = text.find(key); at != std::string::npos;
                 at = text.find(key, at + value.size()))
                text.replace(at, key.size(), value);
        }
        for (const std::string& row : MessageLineRows(text)) std::printf("%s\n", row.c_str());
        return 0;
    }
    std::fprintf(stderr, "e2e_helper: no message %s\n", name.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "japanese") == 0) {
        return PrintJapaneseRows(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    if (argc >= 3 && std::strcmp(argv[1], "rect") == 0 && argc <= 4) {
        return PrintRect(argv[2], argc == 4 ? static_cast<std::size_t>(std::atoi(argv[3])) : 1);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_helper strokes|syllable|comlog|port ARG, or rect ROW [PORTS]\n");
        return 2;
    }
    const std::string what = argv[1];
    if (what == "cells") return PrintCells(argv[2]);
    if (what == "strokes") {
        for (const char* p = argv[2]; *p; ++p) {
            if (*p == '\n') {
                PrintStroke({fmkey::RETURN});
            } else {
                PrintStroke(CharToKey(static_cast<unsigned char>(*p)));
            }
        }
        return 0;
    }
    if (what == "syllable") {
        const RomajiRow row = RomajiLookup(argv[2]);
        for (const KeyStroke& s : row.strokes) PrintStroke(s);
        return row.strokes[0].key == fmkey::NONE ? 1 : 0;
    }
    bool ok = false;
    const std::vector<std::uint8_t> log = ReadFile(argv[2], &ok);
    if (!ok) {
        std::fprintf(stderr, "e2e_helper: cannot read %s\n", argv[2]);
        return 1;
    }
    if (what == "comlog") return DecodeSent(log);
    if (what == "port") {
        for (std::size_t i = 0; i + 1 < log.size(); i += 2) {
            if (log[i] == 'P') std::printf("%d\n", log[i + 1]);
        }
        return 0;
    }
    std::fprintf(stderr, "e2e_helper: unknown request %s\n", argv[1]);
    return 2;
}
