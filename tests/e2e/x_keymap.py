"""The X server's keyboard layout, read through Xlib: which physical keys
(keycodes) and modifiers type a character, so tests can press keys the way a
user of that layout does instead of letting xdotool remap spare keycodes."""
import ctypes
import ctypes.util

SHIFT_L = 50  # keycodes of the evdev numbering, the X servers' default
SPACE = 65
# The typing keys: the rows from 1 to /, space, the key beside the left
# Shift, and the Japanese ro and yen keys (not the keypad's).
MAIN_KEYS = list(range(10, 62)) + [SPACE, 94, 97, 132]

# Dead keys and the character each makes before a space.
DEAD_KEYS = {0xFE50: "`", 0xFE51: "'", 0xFE52: "^", 0xFE53: "~", 0xFE57: '"'}
ISO_LEVEL3_SHIFT = 0xFE03


class Keymap:
    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        x.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = x.XOpenDisplay(display.encode())
        if not dpy:
            raise RuntimeError("cannot open display " + display)
        # keysyms[keycode][level] of the first group
        self.keysyms = {kc: [x.XkbKeycodeToKeysym(dpy, kc, 0, level) for level in range(4)] for kc in range(8, 256)}
        x.XCloseDisplay(dpy)
        self.altgr = next((kc for kc in (108, 92) if self.keysyms[kc][0] == ISO_LEVEL3_SHIFT), None)

    def find(self, keysym):
        """(keycode, level) of the lowest level, then keycode, of the main
        block that gives keysym."""
        for level in range(4):
            if level >= 2 and self.altgr is None:
                break
            for kc in MAIN_KEYS:
                if self.keysyms[kc][level] == keysym:
                    return kc, level
        return None

    def press(self, kc, level):
        """xdotool arguments that press a key at a level: Shift for 1 and 3, AltGr for 2 and 3."""
        mods = ([SHIFT_L] if level in (1, 3) else []) + ([self.altgr] if level >= 2 else [])
        args = []
        for m in mods:
            args += ["keydown", str(m)]
        args += ["key", str(kc)]
        for m in reversed(mods):
            args += ["keyup", str(m)]
        return args

    def type_args(self, ch):
        """xdotool arguments that type an ASCII character on this layout, a
        dead key and a space where the layout has it only as a dead key;
        None when the layout cannot type it."""
        at = self.find(ord(ch))
        if at:
            return self.press(*at)
        for dead, made in DEAD_KEYS.items():
            at = self.find(dead) if made == ch else None
            if at:
                return self.press(*at) + self.press(SPACE, 0)
        return None

    def keycode_of(self, ch):
        at = self.find(ord(ch))
        return at[0] if at and at[1] == 0 else None
