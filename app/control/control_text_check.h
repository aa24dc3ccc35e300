#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keyboard/text_check.h"

namespace ombrix {

// What typing the text would do from line fromLine (1: all of it) from the
// kana lock given, decoded and surveyed as typing does it; nothing when the
// text has no such line. Nothing is sent.
std::optional<TextSurvey> SurveyForControl(std::span<const std::uint8_t> bytes, bool kanaLock,
                                           const TypingPace& pace, std::uint64_t fromLine = 1);

// "U+2588"; a raw byte of an undecodable text as "0xE9".
std::string CharacterCode(char32_t c);

// A text with its escapes made plain: each backslash run of three is broken
// by a character typing drops, so every backslash is typed as itself.
std::string WithoutEscapes(const std::string& text);

}  // namespace ombrix
