/*
 * Turns characters into FM77AV strokes by position in one fixed table, and key names into codes by
 * a linear search of kFm77avKeyNames. CharToKey also reports to the console: it hands the
 * character to PrintTranslated, then asks FindCharStroke for the stroke. The pointer forms of
 * KeyNameToCode check for null and pass on to the string_view form, which does the matching. No
 * state is kept between calls, and a failed lookup gives key 0.
 */
#include "keyboard/translation.h"

#include <cstdio>
#include <cstring>

#include "base/visible_text.h"
#include "keyboard/text_decoding.h"

namespace ombrix {

namespace {

// Digits and * + , - . / = come from the numeric pad.
constexpr CharRow kCharTable[] = {
    {'\t', {fmkey::TAB}},
    {' ', {fmkey::MID_SPACE}},
    {'!', {fmkey::K1, true}},
    {'"', {fmkey::DOUBLE_QUOTE}},
    {'#', {fmkey::K3, true}},
    {'$', {fmkey::K4, true}},
    {'%', {fmkey::K5, true}},
    {'&', {fmkey::K6, true}},
    {'\'', {fmkey::K7, true}},
    {'(', {fmkey::K8, true}},
    {')', {fmkey::K9, true}},
    {'*', {fmkey::NUM_STAR}},
    {'+', {fmkey::NUM_PLUS}},
    {',', {fmkey::NUM_COMMA}},
    {'-', {fmkey::NUM_MINUS}},
    {'.', {fmkey::NUM_DOT}},
    {'/', {fmkey::NUM_SLASH}},
    {'0', {fmkey::NUM_0}},
    {'1', {fmkey::NUM_1}},
    {'2', {fmkey::NUM_2}},
    {'3', {fmkey::NUM_3}},
    {'4', {fmkey::NUM_4}},
    {'5', {fmkey::NUM_5}},
    {'6', {fmkey::NUM_6}},
    {'7', {fmkey::NUM_7}},
    {'8', {fmkey::NUM_8}},
    {'9', {fmkey::NUM_9}},
    {':', {fmkey::COLON}},
    {';', {fmkey::SEMICOLON}},
    {'<', {fmkey::COMMA, true}},
    {'=', {fmkey::NUM_EQUAL}},
    {'>', {fmkey::DOT, true}},
    {'?', {fmkey::SLASH, true}},
    {'@', {fmkey::AT}},
    {'A', {fmkey::A, true}},
    {'B', {fmkey::B, true}},
    {'C', {fmkey::C, true}},
    {'D', {fmkey::D, true}},
    {'E', {fmkey::E, true}},
    {'F', {fmkey::F, true}},
    {'G', {fmkey::G, true}},
    {'H', {fmkey::H, true}},
    {'I', {fmkey::I, true}},
    {'J', {fmkey::J, true}},
    {'K', {fmkey::K, true}},
    {'L', {fmkey::L, true}},
    {'M', {fmkey::M, true}},
    {'N', {fmkey::N, true}},
    {'O', {fmkey::O, true}},
    {'P', {fmkey::P, true}},
    {'Q', {fmkey::Q, true}},
    {'R', {fmkey::R, true}},
    {'S', {fmkey::S, true}},
    {'T', {fmkey::T, true}},
    {'U', {fmkey::U, true}},
    {'V', {fmkey::V, true}},
    {'W', {fmkey::W, true}},
    {'X', {fmkey::X, true}},
    {'Y', {fmkey::Y, true}},
    {'Z', {fmkey::Z, true}},
    {'[', {fmkey::LEFT_SQUARE_BRACKET}},
    {'\\', {fmkey::YEN}},
    {']', {fmkey::RIGHT_SQUARE_BRACKET}},
    {'^', {fmkey::HAT}},
    {'_', {fmkey::DOUBLE_QUOTE, true}},
    {'`', {fmkey::AT, true}},
    {'a', {fmkey::A}},
    {'b', {fmkey::B}},
    {'c', {fmkey::C}},
    {'d', {fmkey::D}},
    {'e', {fmkey::E}},
    {'f', {fmkey::F}},
    {'g', {fmkey::G}},
    {'h', {fmkey::H}},
    {'i', {fmkey::I}},
    {'j', {fmkey::J}},
    {'k', {fmkey::K}},
    {'l', {fmkey::L}},
    {'m', {fmkey::M}},
    {'n', {fmkey::N}},
    {'o', {fmkey::O}},
    {'p', {fmkey::P}},
    {'q', {fmkey::Q}},
    {'r', {fmkey::R}},
    {'s', {fmkey::S}},
    {'t', {fmkey::T}},
    {'u', {fmkey::U}},
    {'v', {fmkey::V}},
    {'w', {fmkey::W}},
    {'x', {fmkey::X}},
    {'y', {fmkey::Y}},
    {'z', {fmkey::Z}},
    {'{', {fmkey::LEFT_SQUARE_BRACKET, true}},
    {'|', {fmkey::YEN, true}},
    {'}', {fmkey::RIGHT_SQUARE_BRACKET, true}},
    {'~', {fmkey::HAT, true}},
};

// Tab plus the 95 characters from space to tilde. FindCharStroke indexes the table without
// comparing ch, so a missing row would shift later characters to the wrong key; the count does not
// notice two rows in the wrong order.
static_assert(sizeof(kCharTable) / sizeof(kCharTable[0]) == 96);

// The NUL case also serves the length form, whose buffer may hold a NUL before its end.
bool EndsKeyName(char c) {
    return c == '\0' || c == '\n' || c == '\r' || c == '\\';
}

}  // namespace

std::span<const CharRow> CharTable() {
    return kCharTable;
}

KeyStroke CharToKey(unsigned char ch) {
    // Bytes from 0x80 up are offset by kRawByteBase so that they print as raw bytes, not as the
    // Unicode characters of the same number. The line is printed even when no key is found.
    PrintTranslated(ch < 0x80 ? char32_t{ch} : kRawByteBase + ch);
    return FindCharStroke(ch);
}

void PrintTranslated(char32_t c) {
    if (c == 0) return;
    // A typed or pasted control character must not drive the terminal.
    const std::string shown =
        IsRawByte(c) ? VisibleByte(static_cast<unsigned char>(c - kRawByteBase)) : VisibleChar(c);
    std::printf("Translateing: %s\n", shown.c_str());
}

KeyStroke FindCharStroke(unsigned char ch) {
    // The rows are tab, then space to tilde in order: the index follows from ch.
    if (ch == '\t') return kCharTable[0].stroke;
    // 'A' is 65, so it reads row 65 - 32 + 1 = 34; the 1 skips the tab row. '~' reads row 95, the
    // last.
    if (ch >= ' ' && ch <= '~') return kCharTable[ch - ' ' + 1].stroke;
    // Other control characters, DEL and bytes from 0x80 up have no row.
    return {};
}

Fm77avKey KeyNameToCode(const char* text) {
    if (text == nullptr) return fmkey::NONE;
    return KeyNameToCode(std::string_view(text));
}

Fm77avKey KeyNameToCode(const char* text, std::size_t length) {
    if (text == nullptr) return fmkey::NONE;
    return KeyNameToCode(std::string_view(text, length));
}

Fm77avKey KeyNameToCode(std::string_view text) {
    for (const Fm77avKeyName& row : kFm77avKeyNames) {
        // A null name ends the search before strlen would read it.
        if (row.name == nullptr) break;
        const std::size_t n = std::strlen(row.name);
        if (n > text.size() || text.compare(0, n, row.name) != 0) continue;
        // A matching prefix is not enough: if the word goes on, the search continues with later
        // rows. Testing the size first keeps text[n] inside the view.
        if (n == text.size() || EndsKeyName(text[n])) return row.code;
    }
    return fmkey::NONE;
}

}  // namespace ombrix
