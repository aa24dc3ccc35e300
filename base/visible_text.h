#pragma once

#include <string>
#include <string_view>

// Text for the console and the log as it can be seen: a character that
// prints nothing or drives a terminal (a control such as ESC, BS or CR, DEL,
// the C1 controls, direction overrides and other invisible format
// characters) is written in a visible form: "^[" for ESC, "^M" for CR, "^?"
// for DEL, "<U+202E>" for the others; a byte that is no UTF-8 as "\xB1".
// A line end stays where it ends the text.
namespace ombrix {

std::string VisibleChar(char32_t c);
// A byte of a text that is no encoding.
std::string VisibleByte(unsigned char byte);
std::string VisibleText(std::string_view utf8);

}  // namespace ombrix
