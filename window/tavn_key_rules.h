#pragma once

// Which keys the window keeps for itself while Alt is held; both backends
// apply the same rules.

// True for the virtual keys queued from a system key-down with Alt held.
bool TavnQueuedWhileAltHeld(int virtualKey);

// True for the keyboard-menu characters that are swallowed, so Alt+letter
// neither opens a menu nor beeps: '0'..'8', 'A'..'Z', 'a'..'z'.
bool TavnSwallowsKeyMenuChar(int character);
