#include "keyboard/pad_keys.h"

#include <algorithm>
#include <cstdlib>

namespace ombrix {
namespace {

constexpr ClockTicks kTicksPerSecond = 1000 * kTicksPerMillisecond;

struct Directions {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

// The stick outside the dead zone points at one of eight sectors of 45
// degrees: an axis counts when the angle to it is under 67.5 degrees
// (tan 22.5 = 0.4142).
Directions StickDirections(const PadState& s) {
    const std::int64_t x = s.stickX;
    const std::int64_t y = s.stickY;
    Directions d;
    if (x * x + y * y <= std::int64_t{PadKeys::kDeadZone} * PadKeys::kDeadZone) return d;
    const bool horizontal = std::llabs(x) * 10000 > std::llabs(y) * 4142;
    const bool vertical = std::llabs(y) * 10000 > std::llabs(x) * 4142;
    d.left = horizontal && x < 0;
    d.right = horizontal && x > 0;
    d.up = vertical && y < 0;
    d.down = vertical && y > 0;
    return d;
}

struct DiagonalRow {
    PadControl diagonal;
    PadButton vertical;
    PadButton horizontal;
};

constexpr DiagonalRow kDiagonals[] = {
    {PadControl::UpLeft, PadButton::Up, PadButton::Left},
    {PadControl::UpRight, PadButton::Up, PadButton::Right},
    {PadControl::DownLeft, PadButton::Down, PadButton::Left},
    {PadControl::DownRight, PadButton::Down, PadButton::Right},
};

// The controls a reading makes active under `map`.
std::array<bool, kPadControlCount> ActiveControls(const PadState& s, const PadMap& map) {
    std::array<bool, kPadControlCount> active{};
    for (std::size_t b = 0; b < kPadButtonCount; ++b) active[b] = s.buttons[b];
    const Directions stick = StickDirections(s);
    active[PadControlIndex(PadButton::Up)] = active[PadControlIndex(PadButton::Up)] || stick.up;
    active[PadControlIndex(PadButton::Down)] = active[PadControlIndex(PadButton::Down)] || stick.down;
    active[PadControlIndex(PadButton::Left)] = active[PadControlIndex(PadButton::Left)] || stick.left;
    active[PadControlIndex(PadButton::Right)] = active[PadControlIndex(PadButton::Right)] || stick.right;
    for (const DiagonalRow& row : kDiagonals) {
        const std::size_t v = PadControlIndex(row.vertical);
        const std::size_t h = PadControlIndex(row.horizontal);
        const std::size_t d = PadControlIndex(row.diagonal);
        if (!active[v] || !active[h] || map.Binding(d).key == fmkey::NONE) continue;
        // The diagonal's own key stands for both directions.
        active[d] = true;
        active[v] = false;
        active[h] = false;
    }
    return active;
}

ClockTicks TurboPeriod(std::int32_t rate) {
    return kTicksPerSecond / rate;
}

// A turbo key is down for the first half of each period from its press.
bool TurboDown(std::int32_t rate, ClockTicks since, ClockTicks now) {
    const ClockTicks period = TurboPeriod(rate);
    return (now - since) % period < period / 2;
}

}  // namespace

void PadKeys::Update(std::size_t slot, const std::optional<PadState>& state, ClockTicks now) {
    if (slot >= kMaxPads) return;
    Slot& s = slots_[slot];
    s.connected = state.has_value();
    if (!state) {
        s.since.fill(std::nullopt);
        return;
    }
    const std::array<bool, kPadControlCount> active = ActiveControls(*state, map_);
    for (std::size_t c = 0; c < kPadControlCount; ++c) {
        if (!active[c]) {
            s.since[c].reset();
        } else if (!s.since[c]) {
            s.since[c] = now;
        }
    }
}

PadKeys::KeyStates PadKeys::Held(ClockTicks now) const {
    KeyStates held{};
    for (const Slot& s : slots_) {
        for (std::size_t c = 0; c < kPadControlCount; ++c) {
            const PadBinding& b = map_.Binding(c);
            if (!s.since[c] || b.key <= fmkey::NONE || b.key >= kFm77avKeyCount) continue;
            if (b.turbo > 0 && !TurboDown(b.turbo, *s.since[c], now)) continue;
            held[b.key] = true;
        }
    }
    return held;
}

ClockTicks PadKeys::NextChange(ClockTicks now) const {
    ClockTicks next = kNever;
    for (const Slot& s : slots_) {
        for (std::size_t c = 0; c < kPadControlCount; ++c) {
            const PadBinding& b = map_.Binding(c);
            if (!s.since[c] || b.turbo <= 0 || b.key == fmkey::NONE) continue;
            const ClockTicks period = TurboPeriod(b.turbo);
            const ClockTicks into = (now - *s.since[c]) % period;
            const ClockTicks half = period / 2;
            next = std::min(next, now + (into < half ? half - into : period - into));
        }
    }
    return next;
}

bool PadKeys::AnyConnected() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.connected; });
}

}  // namespace ombrix
