#!/usr/bin/env python3
"""Typing into the real program on real keyboard layouts, against ombrix-irsim.

Usage: layout_e2e.py LAYOUT[,LAYOUT...] --program PATH --irsim PATH --helper PATH [--wine]

For each layout (us, jp, de, fr) on the X server of DISPLAY, which the test
owns: set the layout and check that it took, start the program once, then
- TRANSLATION: every printable ASCII character, typed with the keys and
  modifiers (Shift, AltGr, dead key and space) the layout has for it, reaches
  the device as the strokes of the character table;
- the fast-modifier race: a letter and then Alt or Ctrl at once, 20 times
  each, loses no letter;
- DIRECT: the layout's punctuation and Japanese keys give the expected
  FM77AV keys;
- Shift+ESC ends the program.
"""
import argparse
import os
import re
import subprocess
import sys
import time

import ombrix_e2e as e2e
import x_keymap

HERE = os.path.dirname(os.path.abspath(__file__))

# setxkbmap arguments, and keys (keycode, character) that show the layout took.
LAYOUTS = {
    "us": (["us"], [(34, "["), (24, "q")]),
    "jp": (["-model", "jp106", "jp"], [(34, "@"), (21, "^"), (48, ":")]),
    "de": (["de"], [(29, "z"), (52, "y")]),
    "fr": (["fr"], [(24, "a"), (58, ",")]),
}

# Keycodes; xdotool takes numbers of two digits or more as keycodes.
ALT_L, CONTROL_L, SHIFT_L = 64, 37, 50

# DIRECT: keycode -> the FM77AV key it holds (None: none). Letters and digits
# follow the layout's symbols; a punctuation symbol on a letter key gives its
# own key; other keys count by position, as on a US keyboard, which puts the
# FM77AV's keys where a Japanese keyboard has them.
POSITION = {20: "MINUS", 21: "HAT", 34: "AT", 35: "LEFT_SQUARE_BRACKET", 51: "YEN", 47: "SEMICOLON", 48: "COLON",
            49: "ESC", 59: "COMMA", 60: "DOT", 61: "SLASH"}
DIRECT = {
    "us": POSITION,
    "jp": {**POSITION, 132: "YEN", 97: "DOUBLE_QUOTE", 49: None, 100: "LEFT_SPACE", 102: "RIGHT_SPACE", 101: None},
    "de": {**POSITION, 94: "DOUBLE_QUOTE", 29: "Z", 52: "Y"},
    "fr": {**POSITION, 94: "DOUBLE_QUOTE", 58: "COMMA", 47: "M", 24: "A", 38: "Q", 10: "1"},
}
# What the Windows build gives under Wine, where it differs. Punctuation keys
# count by their place (the scan code) on both builds; on de and fr Wine's own
# tables give some keys the scan code or virtual key of another.
DIRECT_WINE = {
    "us": {},
    "jp": {},
    "de": {20: "SEMICOLON", 21: None, 34: None, 47: "AT", 49: None, 59: None},
    "fr": {34: None, 35: None, 48: "MINUS"},
}


def xkb_symbols():
    r = subprocess.run(["xkbcomp", os.environ["DISPLAY"], "-"], capture_output=True, text=True)
    m = re.search(r'xkb_symbols\s+"([^"]*)"', r.stdout)
    return m.group(1) if m else ""


def set_layout(layout):
    args, probes = LAYOUTS[layout]
    subprocess.run(["setxkbmap"] + args, check=True)
    symbols = xkb_symbols()
    keymap = x_keymap.Keymap(os.environ["DISPLAY"])
    seen = [chr(keymap.keysyms[kc][0]) if keymap.keysyms[kc][0] < 0x100 else "?" for kc, _ in probes]
    took = re.search(r"\b%s\b" % layout, symbols) is not None and seen == [c for _, c in probes]
    e2e.check(took, "layout %s took (xkb_symbols %s)" % (layout, symbols),
              "keys %s give %s" % ([kc for kc, _ in probes], seen))
    return keymap if took else None


def sim_since(s, mark):
    return s.sim_lines(31)[mark:]


def wait_quiet(s, count, seconds=e2e.PATIENCE):
    """Waits for count lines, then until no more come for half a second."""
    s.wait_sim(31, count, seconds)
    e2e.settle(lambda: len(s.sim_lines(31)), quiet=0.5, seconds=seconds)


def first_difference(got, want_per_char, text):
    pos = 0
    for ch, want in zip(text, want_per_char):
        if got[pos:pos + len(want)] != want:
            return "at %r: expected %s, got %s" % (ch, want, got[pos:pos + len(want) + 2])
        pos += len(want)
    return "%d lines more than expected" % (len(got) - pos)


def translation(s, helper, layout, keymap):
    text = "".join(chr(c) for c in range(0x20, 0x7F))
    per_char = [e2e.strokes(helper, ch) for ch in text]
    want = [l for p in per_char for l in p]
    mark = len(s.sim_lines(31))
    for i in range(0, len(text), 8):
        args = []
        for ch in text[i:i + 8]:
            args += keymap.type_args(ch)
        s.xdo(*args)
    wait_quiet(s, mark + len(want))
    got = sim_since(s, mark)
    e2e.check(got == want, "%s: TRANSLATION types all %d printable characters" % (layout, len(text)),
              first_difference(got, per_char, text))


def race(s, helper, layout, keymap):
    a = str(keymap.keycode_of("a"))
    for modifier, name in ((ALT_L, "Alt"), (CONTROL_L, "Ctrl")):
        mark = len(s.sim_lines(31))
        args = []
        # The letter and the modifier go down at once; the rounds are 20 ms
        # apart, since a key released and pressed again within the same
        # millisecond is taken for auto-repeat and its release dropped.
        for _ in range(20):
            args += ["keydown", "--delay", "0", a, str(modifier), "keyup", "--delay", "0", a, str(modifier),
                     "sleep", "0.02"]
        s.xdo(*args)
        want = e2e.strokes(helper, "a" * 20)
        wait_quiet(s, mark + len(want))
        got = sim_since(s, mark)
        typed = got.count("press A")
        e2e.check(got == want, "%s: 20 letters each followed at once by %s: %d typed" % (layout, name, typed),
                  str(got[:12]))


def direct(s, layout, wine, expected=None):
    s.click_row("DIRECT")
    expected = expected or {**DIRECT[layout], **(DIRECT_WINE[layout] if wine else {})}
    got = {}
    for kc, want in expected.items():
        mark = len(s.sim_lines(31))
        s.xdo("keydown", str(kc))
        time.sleep(0.12)
        s.xdo("keyup", str(kc))
        # A key's frames end with its release; under load they come late. A
        # key expected to send nothing is given the same time to show one.
        e2e.wait_for(lambda: any(l.startswith("release ") for l in sim_since(s, mark)), 2 if want is None else 10,
                     0.02)
        keys = [l.split()[1] for l in e2e.collapse(e2e.settle(lambda: sim_since(s, mark)))]
        got[kc] = keys[0] if len(keys) == 2 and keys[0] == keys[1] else (" ".join(keys) or None)
    wrong = ["%d: %s, not %s" % (kc, got[kc], key) for kc, key in expected.items() if got[kc] != key]
    e2e.check(not wrong, "%s: DIRECT keys %s" % (layout, " ".join("%d=%s" % kv for kv in expected.items())),
              "; ".join(wrong))
    s.click_row("TRANSLATION")  # back


# The Japanese keys learn mode is asked about: ろ, ¥, 変換, 無変換, かな,
# 半角/全角, the colon key and the ] key.
JAPANESE_KEYS = [97, 132, 100, 102, 101, 49, 48, 51]


def settings_folder(s):
    return s.bin if s.wine else os.path.join(s.env["XDG_CONFIG_HOME"], "ombrix")


def own_keys(s, layout, wine):
    """keys.map, written while the program runs, moves keys in DIRECT mode."""
    mark = len(s.console())
    with open(os.path.join(settings_folder(s), "keys.map"), "w") as f:
        f.write("HENKAN = Q\nMUHENKAN = KANA\n")
    e2e.check(e2e.wait_for(lambda: "keys.map: 2 key entries read" in s.console()[mark:], 10),
              "%s: keys.map read while the program runs" % layout, s.console()[mark:][-1000:])
    direct(s, layout, wine, {100: "Q", 102: "KANA"})


def learn_lines(s, mark):
    return [l for l in s.console()[mark:].splitlines() if "(virtual key 0x" in l]


def learn_keys(s, layout):
    """--learn-keys names each key pressed, with its codes and what it gives,
    and sends nothing; on Linux the socket's learn request maps the next key
    with a name into keys.map."""
    s.start_program("--learn-keys")
    if not e2e.check(s.wait_status(e2e.GREEN) is not None, "%s: Ready in learn mode" % layout, s.console()[-2000:]):
        return
    sent = len(s.sim_lines(31))
    mark = len(s.console())
    for kc in JAPANESE_KEYS:
        s.xdo("keydown", str(kc))
        time.sleep(0.05)
        s.xdo("keyup", str(kc))
        e2e.wait_for(lambda: len(learn_lines(s, mark)) > JAPANESE_KEYS.index(kc), 10, 0.05)
    lines = learn_lines(s, mark)
    e2e.check(len(lines) == len(JAPANESE_KEYS), "%s: learn mode names each of %d keys" % (layout, len(JAPANESE_KEYS)),
              "\n".join(lines))
    print("\n".join("  key %d: %s" % (kc, l) for kc, l in zip(JAPANESE_KEYS, lines)))
    e2e.check(any(l.startswith("HENKAN (virtual key 0x1C") and l.endswith("DIRECT mode gives Q.") for l in lines),
              "%s: 変換 named HENKAN, VK_CONVERT, giving the key keys.map gave it" % layout)
    time.sleep(0.5)
    e2e.check(len(s.sim_lines(31)) == sent, "%s: nothing is sent while keys are learnt" % layout,
              str(s.sim_lines(31)[sent:][:8]))
    if s.wine:
        return  # the pipe is reached by Windows programs only; the Linux run asks the socket
    import json
    import socket
    c = socket.socket(socket.AF_UNIX)
    c.connect(os.path.join(s.env["XDG_RUNTIME_DIR"], "ombrix", "control"))
    c.sendall(b'{"cmd":"learn","key":"KANA"}\n')
    reply = json.loads(c.makefile().readline())
    c.close()
    e2e.check(reply.get("ok") is True, "%s: the learn request maps the next key" % layout, str(reply))
    for kc in (49, 101):  # 半角/全角 has no host key name: the かな key is the one mapped
        s.xdo("keydown", str(kc))
        time.sleep(0.05)
        s.xdo("keyup", str(kc))
    path = os.path.join(settings_folder(s), "keys.map")
    written = e2e.wait_for(lambda: "KANA = KANA" in open(path).read(), 10)
    e2e.check(written and open(path).read() == "HENKAN = Q\nMUHENKAN = KANA\nKANA = KANA\n",
              "%s: keys.map gets KANA = KANA, its lines kept" % layout, open(path).read())


def exit_chord(s, layout, wine):
    """Shift+ESC, pressed and released at once: the ESC event's own Shift
    decides, so the program takes the device out of its working mode and
    leaves, although Shift is up again when the key is taken from the queue."""
    s.xdo("key", "--delay", "0", "Shift_L+Escape")
    code = s.exit_code()
    e2e.check(code == 0 and "leave working mode" in s.sim_notes(31),
              "%s: a quick Shift+ESC ends the program" % layout, "exit code %s" % code)


def run_layout(args, layout):
    keymap = set_layout(layout)
    if not keymap:
        return
    s = e2e.Session(args)
    try:
        s.start_sim(31)
        s.start_program()
        if not e2e.check(s.wait_status(e2e.GREEN) is not None, "%s: Ready" % layout, s.console()[-2000:]):
            return
        translation(s, args.helper, layout, keymap)
        race(s, args.helper, layout, keymap)
        direct(s, layout, args.wine)
        if layout == "jp":
            own_keys(s, layout, args.wine)
        exit_chord(s, layout, args.wine)
        if layout == "jp":
            learn_keys(s, layout)
            exit_chord(s, layout, args.wine)
        s.judge_sims()
        e2e.check(re.search(r"\b%s\b" % layout, xkb_symbols()) is not None, "%s: the layout still holds" % layout)
    finally:
        if e2e.failures:
            print("--- program console (without typing and byte counts):")
            print("\n".join(l for l in e2e.console_tail(s, 400).splitlines() if not l.startswith("Translateing"))
                  if s.out else "")
            if 31 in s.sims:
                print("--- ombrix-irsim:")
                print(s.sim_notes(31)[-3000:])
        s.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("layouts")
    e2e.add_program_arguments(p)
    p.set_defaults(in_place=False)  # the session runs a copy of the program
    args = p.parse_args()
    skipped = e2e.skip_reason(args)
    if skipped:
        print(skipped)
        return 77
    for layout in args.layouts.split(","):
        run_layout(args, layout)
    if e2e.failures:
        print("%d check(s) failed" % len(e2e.failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
