/*
 * Surveys what typing a text would do, and gives messages a character's printed code and a text
 * whose backslashes stay literal; the three functions share no state.
 */
#include "app/control/control_text_check.h"

#include <cstdio>
#include <utility>

#include "keyboard/text_decoding.h"
#include "keyboard/text_typing.h"

namespace ombrix {

std::optional<TextSurvey> SurveyForControl(std::span<const std::uint8_t> bytes, bool kanaLock,
                                           const TypingPace& pace, std::uint64_t fromLine) {
    DecodedText decoded = DecodeText(bytes);
    decoded.chars.push_back(0);  // as typing holds it
    const std::optional<std::uint64_t> start = LineStart(decoded.chars, fromLine);
    if (!start) return std::nullopt;
    return SurveyText(decoded.chars, *start, kanaLock, pace);
}

std::string CharacterCode(char32_t c) {
    // The longest result is "U+" with eight hex digits, ten characters and the closing zero, so 16
    // bytes hold it.
    char code[16];
    if (IsRawByte(c)) {
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c - kRawByteBase));
    } else {
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    }
    return code;
}

std::string WithoutEscapes(const std::string& text) {
    static const std::string kZeroWidthSpace = "\xE2\x80\x8B";
    std::string plain;
    plain.reserve(text.size());
    std::size_t run = 0;
    for (char c : text) {
        // run counts the backslashes since the last break: four in a row come out as two, the
        // zero-width space, two.
        if (c == '\\' && run == 2) {
            plain += kZeroWidthSpace;
            run = 0;
        }
        run = c == '\\' ? run + 1 : 0;
        plain += c;
    }
    return plain;
}

}  // namespace ombrix
