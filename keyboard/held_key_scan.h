#pragma once

#include <array>
#include <functional>

#include "keyboard/fm77av_key.h"
#include "keyboard/host_key_map.h"
#include "keyboard/key_event_queue.h"
#include "window/host_key.h"

namespace ombrix {

// Whether a host key is physically held; the application wires it to the
// window framework's key-state query.
using KeyStateQuery = std::function<bool(HostKey)>;

// The FM77AV keys that held host keys stand for, scan by scan: what the last
// scan saw, the keys pressed for host keys in DIRECT mode, and BREAK held
// while ESC is.
class HeldKeyScan {
public:
    using KeyStates = std::array<bool, kFm77avKeyCount>;

    // The keys the host keys hold now. With the arrow diagonals, the arrow
    // keys hold one numeric-pad direction (NUM_5 excepted) and nothing else
    // of the cursor keys or the pad's directions.
    static KeyStates Read(const HostKeyMap& map, const KeyStateQuery& held, bool arrowDiagonals);

    void Reset();
    // Releases BREAK once ESC is up and each key pressed for a host key that
    // is now up; with `pressNew`, presses each key that went down since the
    // last remembered scan, in key order with the releases.
    void Follow(KeyEventQueue& queue, const KeyStates& current, bool escHeld, bool pressNew);
    void HoldBreak(KeyEventQueue& queue);
    // A numeric-pad direction was held at the last remembered scan and none is now.
    bool DirectionLetGo(const KeyStates& current) const;
    void Remember(const KeyStates& current) { previous_ = current; }
    const KeyStates& Previous() const { return previous_; }
    // A host key holds a key or BREAK (held keys are read by state, not
    // announced by events).
    bool HoldsAny() const;

private:
    KeyStates previous_{};
    // Keys pressed for host keys and not yet released.
    KeyStates pressed_{};
    bool breakHeld_ = false;
};

}  // namespace ombrix
