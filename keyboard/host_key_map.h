#pragma once

#include <array>
#include <span>

#include "keyboard/fm77av_key.h"
#include "window/host_key.h"

namespace ombrix {

// Which FM77AV key each held host key stands for; 0 for none.
class HostKeyMap {
public:
    HostKeyMap() { SetUserEntries({}); }

    // The default map with the user's entries over it.
    void SetDefault();

    struct Entry {
        HostKey host;
        Fm77avKey target;  // NONE unmaps
    };
    // The user's entries (keys.map): they replace the default's from now on,
    // also where the options give a key back (SetZxcSpaces(false),
    // SetArrowsToCursor). The whole map is set again.
    void SetUserEntries(std::span<const Entry> entries);

    // 0 for a host key outside 0..111.
    Fm77avKey TargetFor(HostKey key) const;

    // Z, X and C as the left, middle and right parts of the space bar, or as
    // the letter keys again.
    void SetZxcSpaces(bool on);

    // The four arrow keys as the cursor keys, as numeric-pad 8/2/4/6, or unmapped.
    void SetArrowsToCursor();
    void SetArrowsToNumpad();
    void ClearArrows();

private:
    void SetArrows(Fm77avKey up, Fm77avKey down, Fm77avKey left, Fm77avKey right);

    std::array<Fm77avKey, kHostKeyCount> targets_{};
    std::array<Fm77avKey, kHostKeyCount> base_{};  // the default and the user's entries
};

}  // namespace ombrix
