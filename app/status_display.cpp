/*
 * Puts link states, link conditions and the progress of auto typing into words and colours on a
 * label. States and conditions are looked up in tables, and one without a row leaves the label
 * untouched. Nothing is remembered here: the caller passes the state shown before, and gives
 * ShowAutoTypingText a text built by one of the two functions above it.
 */
#include "app/status_display.h"

#include <array>
#include <cstdio>

#include "irlink/infrared_link.h"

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
    LinkState state;
    const char* text;
    Colour colour;
};

// States without a row keep the line as it is.
constexpr std::array<StateLine, 11> kStateLines{{
    {Disconnected, "Disconnected", kAmber},
    {Initializing, "Initializing", kAmber},
    {Handshake, "Handshake", kAmber},
    {SelfTest, "Running Self Test", kAmber},
    {EnteringSampler, "Entering the Sampler Mode", kAmber},
    {FinalConfiguration, "Final Configuration", kAmber},
    {Ready, "Ready", kGreen},
    {Transmitting, "Ready", kGreen},
    {ClosingConnection, "Closing Connection", kAmber},
    {Closed, "Closed", kAmber},
    {DeviceIoError, "Device I/O Error", kRed},
}};

struct ConditionLine {
    LinkCondition condition;
    const char* text;
    Colour colour;
};

// Ok has an empty text, so it clears the line, while a condition without a row leaves the old text
// standing. The array size must match the rows: a larger one would add zeroed rows with a null
// text.
constexpr std::array<ConditionLine, 4> kConditionLines{{
    {Ok, "", kGreen},
    {InitializationTimeOut, "CONDITION:INITIALIZATION TIME OUT", kRed},
    {PacketSendFailure, "CONDITION:PACKET_SEND_FAILURE", kRed},
    {DeviceNotFound, "CONDITION:IR-DEVICE NOT FOUND", kRed},
}};

constexpr const char* kAutoTypingText = "AUTO TYPING...";
constexpr const char* kTooLargeText = "CONDITION:TEXT OVER 16 MiB";

bool IsReadyState(std::int32_t state) {
    return state == Ready || state == Transmitting;
}

void Write(ZizidODO::Text& label, const char* text, const Colour& colour) {
    label.SetText(text);
    label.SetColor(colour.r, colour.g, colour.b, colour.a);
}

}  // namespace

void ShowLinkState(ZizidODO::Text& label, std::int32_t state, std::optional<std::int32_t> lastState) {
    // An empty lastState equals no state, so the first call gets past both tests and writes.
    if (lastState == state) return;
    if (IsReadyState(state) && lastState && IsReadyState(*lastState)) return;
    for (const StateLine& line : kStateLines) {
        if (line.state == state) {
            Write(label, line.text, line.colour);
            return;
        }
    }
}

void ShowConditionText(ZizidODO::Text& label, std::int32_t condition) {
    for (const ConditionLine& line : kConditionLines) {
        if (line.condition == condition) {
            Write(label, line.text, line.colour);
            return;
        }
    }
}

std::string AutoTypingText(std::int32_t percent, std::int64_t msLeft) {
    // Rounds up, so the display reads 0:00 only when no time is left: 160001 ms give 161000 / 1000
    // = 161 s, shown as 2:41. A negative rest counts as zero.
    const std::int64_t seconds = msLeft > 0 ? (msLeft + 999) / 1000 : 0;
    char text[64];
    // Tested on the rounded seconds: 3599001 ms become 3600 s and read 1:00:00, not 60:00. 7325 s
    // split into 7325 / 3600 = 2, 122 % 60 = 2 and 7325 % 60 = 5, shown as 2:02:05.
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%s %d%% %lld:%02lld:%02lld left", kAutoTypingText,
                      static_cast<int>(percent), static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%s %d%% %lld:%02lld left", kAutoTypingText,
                      static_cast<int>(percent), static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

std::string AutoTypingWaitsText(std::int32_t percent) {
    return std::string(kAutoTypingText) + " " + std::to_string(percent) + "% waiting";
}

void ShowAutoTypingText(ZizidODO::Text& label, const std::string& text) {
    Write(label, text.c_str(), kBrightGreen);
}

void ShowTooLargeText(ZizidODO::Text& label) {
    Write(label, kTooLargeText, kRed);
}

}  // namespace ombrix
