#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "keyboard/fm77av_key.h"
#include "window/pad_state.h"

namespace ombrix {

// Learn mode's state: whether keys and pad buttons are being named instead
// of sent, the FM77AV key the next one is to be mapped to, and the pads'
// buttons as last read, so that a press is named once.
class KeyLearning {
public:
    bool IsOn() const { return on_; }
    // Off forgets the key waiting to be mapped and the pads' buttons.
    void SetOn(bool on);

    // The next key or pad button pressed is mapped to `key` (NONE: unmapped).
    void MapNextTo(Fm77avKey key) { mapNextTo_ = key; }
    std::optional<Fm77avKey> MappingWanted() const { return mapNextTo_; }
    void MappingDone() { mapNextTo_.reset(); }

    // The buttons (the D-pad's among them) that went down since the pad's
    // last reading; none for a pad that just came (its held buttons count
    // from the next reading on) or went.
    std::vector<PadButton> NewlyPressed(std::size_t slot, const std::optional<PadState>& state);

private:
    bool on_ = false;
    std::optional<Fm77avKey> mapNextTo_;
    std::array<std::optional<PadState>, kMaxPads> lastPads_{};
};

}  // namespace ombrix
