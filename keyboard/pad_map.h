#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_table.h"
#include "keyboard/fm77av_key.h"
#include "window/pad_state.h"

namespace ombrix {

// What a pad map binds: each button (the D-pad's four directions among them,
// which the stick drives too), then the four diagonals of D-pad and stick.
enum class PadControl : std::uint8_t { UpLeft = kPadButtonCount, UpRight, DownLeft, DownRight, Count };

inline constexpr std::size_t kPadControlCount = static_cast<std::size_t>(PadControl::Count);

constexpr std::size_t PadControlIndex(PadButton b) {
    return static_cast<std::size_t>(b);
}
constexpr std::size_t PadControlIndex(PadControl c) {
    return static_cast<std::size_t>(c);
}

// The fastest turbo: a press and a release each take one 10 ms pace.
inline constexpr std::int32_t kMaxTurboRate = 50;

struct PadBinding {
    Fm77avKey key = fmkey::NONE;
    std::int32_t turbo = 0;  // presses a second while held; 0 holds the key
    bool operator==(const PadBinding&) const = default;
};

enum class PadPreset : std::uint8_t { Numpad, Cursor, None };

// "numpad", "cursor", "none".
const char* PadPresetName(PadPreset preset);
std::optional<PadPreset> PadPresetNamed(std::string_view name);

// Which FM77AV key each pad control stands for. A diagonal bound to a key
// gives that key alone; one bound to none gives the keys of its two directions.
class PadMap {
public:
    PadMap() = default;
    static PadMap ForPreset(PadPreset preset);

    const PadBinding& Binding(std::size_t control) const { return bindings_[control]; }
    void Bind(std::size_t control, PadBinding binding) { bindings_[control] = binding; }
    bool operator==(const PadMap&) const = default;

private:
    std::array<PadBinding, kPadControlCount> bindings_{};
};

// "A", "START", "UP_LEFT", ...; "" outside the controls.
const char* PadControlName(std::size_t control);

struct PadMapRead {
    PadMap map;
    std::size_t overrides = 0;
    std::vector<Message> problems;  // "line 3: unknown button "Z""
};

// The pad.map file over a preset: "BUTTON = FM77AV_KEY" or
// "BUTTON = FM77AV_KEY turbo N" (N from 1 to kMaxTurboRate), NONE for no
// key, "#" comments; names in any case. A damaged line is skipped.
PadMapRead ParsePadMap(std::string_view text, PadPreset preset);

// An FM77AV key by its exact name (SPACE for MID_SPACE, NONE for none), in any case.
std::optional<Fm77avKey> Fm77avKeyNamed(std::string_view name);

}  // namespace ombrix
