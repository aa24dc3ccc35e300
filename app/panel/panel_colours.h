#pragma once

#include <array>
#include <cstdint>

// Every colour a text of the panel is drawn in, on the panel's white. Each
// reaches a contrast of at least 4.5 : 1 against it (the body-text threshold
// of the web's accessibility guideline); a checked box's label, drawn in the
// complement of the box's colour on that colour, does too.
namespace ombrix {

struct PanelColour {
    std::int32_t r, g, b, a;
};

inline constexpr PanelColour kPanelBackground{255, 255, 255, 255};
inline constexpr PanelColour kColourText{0, 0, 255, 255};       // labels and buttons (the toolkit's own)
inline constexpr PanelColour kColourWorking{120, 120, 0, 255};  // amber: on the way, "Initializing" …
inline constexpr PanelColour kColourReady{0, 128, 0, 255};      // green: "Ready", all is well
inline constexpr PanelColour kColourProgress{0, 100, 0, 255};   // green: the auto-typing line
inline constexpr PanelColour kColourError{200, 0, 0, 255};      // red: "Device I/O Error", a condition
inline constexpr PanelColour kColourMessage{176, 0, 0, 255};    // dark red: something to act on

inline constexpr std::array<PanelColour, 6> kPanelTextColours{
    kColourText, kColourWorking, kColourReady, kColourProgress, kColourError, kColourMessage};

}  // namespace ombrix
