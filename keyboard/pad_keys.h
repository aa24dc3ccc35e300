#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "base/clock.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/pad_map.h"
#include "window/pad_state.h"

namespace ombrix {

// The FM77AV keys that the connected pads hold: buttons and D-pad through the
// pad map, the left stick outside its dead zone as the D-pad's eight
// directions, and turbo bindings switching on and off at their rate.
class PadKeys {
public:
    using KeyStates = std::array<bool, kFm77avKeyCount>;

    // The stick's dead zone, from the centre: a quarter of its travel.
    static constexpr std::int32_t kDeadZone = 32767 / 4;

    void SetMap(const PadMap& map) { map_ = map; }
    const PadMap& Map() const { return map_; }

    // The pad in `slot` reads `state` at `now`; no state: it is gone, and
    // every key it held is let go at once.
    void Update(std::size_t slot, const std::optional<PadState>& state, ClockTicks now);
    // The keys all pads hold at `now`.
    KeyStates Held(ClockTicks now) const;
    // When a turbo key next goes down or up; kNever without one held.
    ClockTicks NextChange(ClockTicks now) const;
    bool AnyConnected() const;

private:
    struct Slot {
        bool connected = false;
        // When each control became active; nullopt while it is not.
        std::array<std::optional<ClockTicks>, kPadControlCount> since{};
    };
    std::array<Slot, kMaxPads> slots_{};
    PadMap map_ = PadMap::ForPreset(PadPreset::Numpad);
};

}  // namespace ombrix
