#pragma once

// Game pads through the platform's pad API (tavn_pad_sdl.cpp, tavn_pad_win32.cpp).
// Pads are read, not announced: a connected pad wants a read every
// TavnPadReadout::pollMs; with none connected the backend looks for new ones
// on reads it is given anyway, so an idle program does not wake for pads.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "window/pad_state.h"

struct TavnPadChange {
    std::size_t slot = 0;
    bool connected = false;
    std::string name;
};

struct TavnPadReadout {
    // By slot; empty where no pad is.
    std::array<std::optional<ombrix::PadState>, ombrix::kMaxPads> pads{};
    // Pads that came or went since the last read, in order.
    std::vector<TavnPadChange> changes;
    // Read again within this many milliseconds; 0 while no pad is connected.
    int pollMs = 0;
};

struct TavnPadInfo {
    std::string name;
    std::string mapping;  // where its button layout comes from
};

struct TavnPadStart {
    bool started = false;
    std::string error;  // why pads cannot be used
    // Mappings read from the user's file: -1 when there is none (or the
    // platform reads none); else the count, or mappingError.
    int userMappings = -1;
    std::string mappingError;
    bool xinputMissing = false;  // Windows: only the joystick API's pads
};

// Starts the pad API. `userMappingFile`: mappings in SDL's format, used where
// the platform reads them (a missing file is no error). Pads are read also
// while the window is not in front.
TavnPadStart TavnPadOpen(const std::string& userMappingFile);
void TavnPadStop();

// The pads now.
void TavnPadRead(TavnPadReadout* out);

// The pads there now, without a window (after TavnPadStart).
std::vector<TavnPadInfo> TavnListPads();
