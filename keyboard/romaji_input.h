#pragma once

#include <string>

#include "keyboard/translation.h"

namespace ombrix {

// The letters typed in RKANA mode that make no syllable yet, at most three.
class RomajiInput {
public:
    // A lower-case letter. Returns the row of the syllable it completes, or
    // an empty row (all keys 0) while the letters make none; three letters
    // that make none are dropped.
    RomajiRow Type(char letter);
    // Takes back the last pending letter; false when none is pending.
    bool TakeBack();
    void Clear();
    std::string Pending() const { return std::string(buffer_, static_cast<std::size_t>(length_)); }

private:
    int length_ = 0;
    char buffer_[4] = {};
};

}  // namespace ombrix
