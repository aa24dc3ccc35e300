#pragma once

// Which keys the window keeps for itself while Alt is held; both backends
// apply the same rules.

// True for the virtual keys queued from a system key-down with Alt held.
bool TavnQueuedWhileAltHeld(int virtualKey);

// True for the keyboard-menu characters that are swallowed, so Alt+letter
// neither opens a menu nor beeps: '0'..'8', 'A'..'Z', 'a'..'z'.
bool TavnSwallowsKeyMenuChar(int character);

// Windows keys other than letters and digits count by their place, as the
// Linux build takes them: the virtual key a US layout gives the key of that
// set 1 scan code (the Japanese keyboard's ろ, ¥ and かな keys among them), which
// puts the FM77AV's keys where a Japanese keyboard has them on any layout. A
// layout's letters and digits, and its keys past the OEM punctuation (a
// Japanese layout's Hankaku/Zenkaku, an input method's VK_PROCESSKEY), keep
// the layout's virtual key; the kana key is VK_KANA.
int TavnPlaceVirtualKey(int layoutVirtualKey, int scanCode);

// The scan codes whose place gives that virtual key (at most
// kTavnMaxScanCodesOfPlace); 0 for a key not taken by place.
inline constexpr int kTavnMaxScanCodesOfPlace = 2;
int TavnScanCodesOfPlace(int placeVirtualKey, int* scanCodes);
