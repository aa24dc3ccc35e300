/*
 * Builds the text of single JSON log objects, without a trailing newline, passing each free text
 * through JsonQuote so that it cannot break the object's syntax.
 */
#include "tools/irsim/json_lines.h"

#include <cstdio>

#include "irdevice/key_patterns.h"

namespace ombrix::irsim {
namespace {

std::string Seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", t);
    return text;
}

}  // namespace

std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    // Unsigned matters: where char is signed, bytes from 0x80 up would be negative and print as
    // eight hex digits, too long for esc.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Replies may hold any byte; keep the line valid JSON and ASCII.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string EventJson(const SimEvent& e) {
    return "{\"t\":" + Seconds(e.t) + ",\"key\":" + JsonQuote(SimKeyName(e.event.key)) +
           ",\"pressed\":" + (e.event.pressed ? "true" : "false") + ",\"form\":" + JsonQuote(e.form) + "}";
}

std::string StepJson(const SimNote& n) {
    return "{\"t\":" + Seconds(n.t) + ",\"step\":" + JsonQuote(n.text) + "}";
}

std::string ViolationJson(const SimNote& n) {
    return "{\"t\":" + Seconds(n.t) + ",\"violation\":" + JsonQuote(n.text) + "}";
}

}  // namespace ombrix::irsim
