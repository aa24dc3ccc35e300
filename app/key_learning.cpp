/*
 * Finds button presses by comparing a pad's reading with the one stored for its slot.
 */
#include "app/key_learning.h"

namespace ombrix {

void KeyLearning::SetOn(bool on) {
    on_ = on;
    if (on) return;
    mapNextTo_.reset();
    lastPads_.fill(std::nullopt);
}

std::vector<PadButton> KeyLearning::NewlyPressed(std::size_t slot, const std::optional<PadState>& state) {
    std::vector<PadButton> pressed;
    if (slot >= lastPads_.size()) return pressed;
    const std::optional<PadState> last = lastPads_[slot];
    // Stored before the early return, so a pad's first reading, or its absence, is what the next
    // call compares with.
    lastPads_[slot] = state;
    if (!last || !state) return pressed;
    for (std::size_t b = 0; b < kPadButtonCount; ++b) {
        const auto button = static_cast<PadButton>(b);
        if (state->Held(button) && !last->Held(button)) pressed.push_back(button);
    }
    return pressed;
}

}  // namespace ombrix
