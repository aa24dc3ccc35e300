#include "app/status_display.h"

#include <array>

namespace ombrix {
namespace {

struct Colour {
    std::int32_t r, g, b, a;
};

constexpr Colour kAmber{200, 200, 0, 255};
constexpr Colour kGreen{0, 128, 0, 255};
constexpr Colour kBrightGreen{0, 255, 0, 255};
constexpr Colour kRed{255, 0, 0, 255};

struct StateLine {
    std::int32_t state;
    const char* text;
    Colour colour;
};

constexpr std::array<StateLine, 11> kStateLines{{
    {0, "Disconnected", kAmber},
    {1, "Initializing", kAmber},
    {2, "Handshake", kAmber},
    {3, "Running Self Test", kAmber},
    {4, "Entering the Sampler Mode", kAmber},
    {5, "Final Configuration", kAmber},
    {6, "Ready", kGreen},
    {8, "Ready", kGreen},
    {10, "Closing Connection", kAmber},
    {11, "Closed", kAmber},
    {12, "Device I/O Error", kRed},
}};

struct ConditionLine {
    std::int32_t condition;
    const char* text;
    Colour colour;
};

constexpr std::array<ConditionLine, 4> kConditionLines{{
    {0, "", kGreen},
    {1, "CONDITION:INITIALIZATION TIME OUT", kRed},
    {2, "CONDITION:PACKET_SEND_FAILURE", kRed},
    {3, "CONDITION:IR-DEVICE NOT FOUND", kRed},
}};

constexpr const char* kAutoTypingText = "AUTO TYPING...";

bool IsReadyState(std::int32_t state) {
    return state == 6 || state == 8;
}

void Write(ZizidODO::Text& label, const char* text, const Colour& colour) {
    label.SetText(text);
    label.SetColor(colour.r, colour.g, colour.b, colour.a);
}

}  // namespace

void ShowLinkState(ZizidODO::Text& label, std::int32_t state, std::int32_t lastState) {
    if (state == lastState) return;
    if (IsReadyState(state) && IsReadyState(lastState)) return;
    for (const StateLine& line : kStateLines) {
        if (line.state == state) {
            Write(label, line.text, line.colour);
            return;
        }
    }
}

void ShowCondition(ZizidODO::Text& label, std::int32_t condition, std::int32_t lastCondition, bool autoTyping,
                   bool lastAutoTyping) {
    if (condition == lastCondition && autoTyping == lastAutoTyping) return;
    if (autoTyping) {
        Write(label, kAutoTypingText, kBrightGreen);
        return;
    }
    for (const ConditionLine& line : kConditionLines) {
        if (line.condition == condition) {
            Write(label, line.text, line.colour);
            return;
        }
    }
}

}  // namespace ombrix
