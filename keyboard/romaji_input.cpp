/*
 * Looks up the whole buffer of pending letters after each new one, and empties it once a syllable
 * completes or three letters fail.
 */
#include "keyboard/romaji_input.h"

namespace ombrix {

RomajiRow RomajiInput::Type(char letter) {
    if (length_ < 3) {
        buffer_[length_++] = letter;
        buffer_[length_] = '\0';
    }
    RomajiRow syllable = RomajiLookup(buffer_);
    if (syllable.strokes[0].key == fmkey::NONE) {
        syllable = RomajiRow{"", false, {}};
    } else {
        // The last letter stays pending to open the next syllable.
        if (syllable.keepLast) {
            buffer_[0] = buffer_[length_ - 1];
            length_ = 1;
        } else {
            length_ = 0;
        }
        buffer_[length_] = '\0';
    }
    // A completed syllable leaves 0 or 1, so 3 means the lookup failed.
    if (length_ == 3) Clear();
    return syllable;
}

bool RomajiInput::TakeBack() {
    if (length_ == 0) return false;
    buffer_[--length_] = '\0';
    return true;
}

void RomajiInput::Clear() {
    length_ = 0;
    buffer_[0] = '\0';
}

}  // namespace ombrix
