#!/usr/bin/env python3
"""The panel on a 192 dpi desktop, in the real program on the demo transmitter.

Usage: scale_e2e.py --program PATH --irsim PATH --helper PATH [--wine]

The desktop says 192 dpi (Linux: Xft.dpi in the X server's resources; Wine:
LogPixels in the prefix), so
- the window opens at twice the panel, 1280 x 1316, Ready in green where the
  status line is at twice its place;
- every panel pixel is a block of 2 x 2 window pixels of one colour (no blur,
  no half pixels), over all of the window the screen shows;
- a click at twice a button's place hits that button (DIRECT);
- on Linux the window asks the window manager for a minimum of 1280 x 1316;
- --scale 1 overrides the desktop: 640 x 658;
- in Japanese, the window at --scale 2 is the --scale 1 panel with every
  pixel doubled, kana and kanji included (above the message line, whose
  notices fade).
"""
import argparse
import re
import subprocess
import sys

import ombrix_e2e as e2e

FACTOR = 2
PANEL = (640, 658)


def twice(rect):
    return tuple(FACTOR * v for v in rect)


def window_geometry(win):
    out = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True, timeout=20).stdout
    found = dict(re.findall(r"^\s*(Width|Height|Absolute upper-left X|Absolute upper-left Y):\s*(-?\d+)", out, re.M))
    return (int(found.get("Absolute upper-left X", 0)), int(found.get("Absolute upper-left Y", 0)),
            int(found.get("Width", 0)), int(found.get("Height", 0)))


def screen_shot():
    """The whole screen (a window larger than the screen cannot be read alone)."""
    r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, timeout=30)
    return e2e.Image(r.stdout) if r.returncode == 0 and r.stdout else None


def blocks_not_whole(img, x0, y0, w, h):
    """The 2 x 2 blocks of the rect (window pixels, from an even corner) whose
    pixels differ, and the first of them."""
    wrong, first = 0, None
    for y in range(y0, y0 + h - 1, FACTOR):
        for x in range(x0, x0 + w - 1, FACTOR):
            c = img.at(x, y)
            if img.at(x + 1, y) != c or img.at(x, y + 1) != c or img.at(x + 1, y + 1) != c:
                wrong += 1
                first = first or (x - x0, y - y0)
    return wrong, first


def set_desktop_dpi(s, dpi):
    """192 dpi on the desktop, or back to none (dpi None)."""
    if s.wine:
        key = r"HKCU\Control Panel\Desktop"
        cmd = (["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"] if dpi else
               ["wine", "reg", "delete", key, "/v", "LogPixels", "/f"])
        subprocess.run(cmd, env=s.env, capture_output=True, timeout=120)
    else:
        value = "Xft.dpi:\t%d\n" % dpi if dpi else ""
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", value],
                       check=True, timeout=20)


def run(s):
    s.start_program("--demo", "--no-settings")
    status = twice(e2e.STATUS_RECT)
    ready = e2e.wait_for(lambda: (s.pixels(status, e2e.GREEN) or 0) >= 4 * 20, 60, 0.1)
    if not e2e.check(ready, "Ready in green at twice the status line's place", s.console()[-2000:]):
        return
    x, y, w, h = window_geometry(s.win)
    e2e.check((w, h) == twice(PANEL), "the window opens at twice the panel, 1280 x 1316", "%dx%d" % (w, h))

    img = screen_shot()
    if e2e.check(img is not None, "a screenshot of the screen"):
        seen_w, seen_h = min(w, img.width - x) & ~1, min(h, img.height - y) & ~1
        wrong, first = blocks_not_whole(img, x, y, seen_w, seen_h)
        e2e.check(seen_w > 600 and seen_h > 600 and wrong == 0,
                  "every panel pixel is 2 x 2 window pixels of one colour (%d x %d seen)" % (seen_w, seen_h),
                  "%d blocks differ, the first at %s" % (wrong, first))
        title = twice(s.row("Ombrix"))
        e2e.check(img.count((x + title[0], y + title[1], title[2], title[3]), e2e.BLUE) > 4 * 30,
                  "the title drawn in blue at twice its place")

    direct = twice(e2e.inset(s.row("DIRECT"), 2))
    s.click(direct[0] + direct[2] // 2, direct[1] + direct[3] // 2)
    filled = e2e.wait_for(lambda: (s.pixels(direct, e2e.BLUE) or 0) > 0.6 * direct[2] * direct[3], 10, 0.05)
    e2e.check(filled, "a click at twice DIRECT's place checks DIRECT")

    if not s.wine:
        hints = subprocess.run(["xprop", "-id", s.win, "WM_NORMAL_HINTS"], capture_output=True, text=True,
                               timeout=20).stdout
        e2e.check("minimum size: 1280 by 1316" in hints, "the window cannot be made smaller than the panel",
                  hints.strip())

    s.xdo("key", "shift+Escape")
    e2e.check(s.exit_code() == 0, "Shift+ESC ends the scaled program")

    s.start_program("--demo", "--no-settings", "--scale", "1")
    e2e.wait_for(lambda: (s.pixels(e2e.STATUS_RECT, e2e.GREEN) or 0) >= 20, 60, 0.1)
    _, _, w, h = window_geometry(s.win)
    e2e.check((w, h) == PANEL, "--scale 1 overrides the desktop: 640 x 658", "%dx%d" % (w, h))
    s.xdo("key", "shift+Escape")
    s.exit_code()


def run_japanese(s):
    e2e.speak_japanese(s)
    shots = {}
    for factor in (1, 2):
        s.start_program("--demo", "--no-settings", "--scale", str(factor))
        status = tuple(factor * v for v in e2e.STATUS_RECT)
        ready = e2e.wait_for(lambda: (s.pixels(status, e2e.GREEN) or 0) >= factor * factor * 20, 60, 0.1)
        if ready:
            x, y, _, _ = window_geometry(s.win)
            shots[factor] = (screen_shot(), x, y)
        e2e.check(ready and shots[factor][0] is not None, "Japanese at --scale %d: Ready and a screenshot" % factor,
                  s.console()[-2000:])
        s.xdo("key", "shift+Escape")
        s.exit_code()
    if len(shots) < 2 or None in (shots[1][0], shots[2][0]):
        return
    (one, x1, y1), (two, x2, y2) = shots[1], shots[2]
    status = e2e.STATUS_RECT
    cells = e2e.japanese_cells(s.helper, "準備完了")
    empty = e2e.text_glyphs_drawn(one, (x1 + status[0], y1 + status[1], status[2], status[3]), cells, e2e.GREEN)
    e2e.check("J" in cells and not empty, "Japanese at --scale 1: 準備完了 drawn", "empty cells %s" % empty)
    rows = e2e.MESSAGE_RECT[1] - 8
    differ, first = 0, None
    for py in range(rows):
        for px in range(PANEL[0]):
            c = one.at(x1 + px, y1 + py)
            block = {two.at(x2 + 2 * px + dx, y2 + 2 * py + dy) for dx in (0, 1) for dy in (0, 1)}
            if block != {c}:
                differ += 1
                first = first or (px, py)
    e2e.check(differ == 0, "Japanese at --scale 2: each of the panel's %d x %d pixels above the message line is "
              "a 2 x 2 block of its colour at --scale 1" % (PANEL[0], rows), "%d differ, the first at %s" % (differ, first))


def main():
    p = argparse.ArgumentParser()
    e2e.add_program_arguments(p)
    p.set_defaults(in_place=False)  # the session runs a copy of the program
    args = p.parse_args()
    skipped = e2e.skip_reason(args)
    if skipped:
        print(skipped)
        return 77
    s = e2e.Session(args)
    try:
        set_desktop_dpi(s, 192)
        run(s)
        run_japanese(s)
    finally:
        set_desktop_dpi(s, None)
        if e2e.failures:
            print("--- program console (end):")
            print(s.console()[-3000:] if s.out else "")
        s.close()
    if e2e.failures:
        print("%d check(s) failed" % len(e2e.failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
