#!/usr/bin/env python3
"""End-to-end checks of the real program under an X server, typed at and
clicked with xdotool, against ombrix-irsim on ptys.

Usage: ombrix_e2e.py CASE --program PATH --irsim PATH --helper PATH [--wine] [--in-place]

Cases: panel (start-up, screenshot, TRANSLATION, DIRECT, RKANA, comlog.bin),
desktop (PASTE and AUTO-TYPE(BASIC) with the real file dialog), kana
(kana pasted and auto-typed from Shift-JIS and UTF-8 files), exit
(Shift+ESC closing exchange; the close box in Device I/O Error; no port),
walkdown (ports 3, 5, 7 silent on 7 and 5), around (a dropped file, STOP
in the middle of a paste, input dropped while the chooser runs, the panel
redrawn after being covered; on Linux a paste with LF line ends), unplug and
unplug-sampler (the device vanishes while typing and returns: red, Ready
again, the held key released first, then every key typed, once and in order), slow-completion (an exit while a late
"C" is awaited), no-completion (a device that stops sending "C"), power-cycle and
power-cycle-quick (a device that stops sending "C" is switched off and on,
for 1.5 s or for 0.2 s, between two looks at the ports), replug-cycles and
replug-cycles-sampler (four unplug/replug cycles while typing: every key
typed arrives once, in order), paste-replug, paste-replug-sampler and
paste-hang (a paste across a replug or a hang arrives whole), late-exit (an
exit while "C" is 1.5 s late), port-click (a PORT click while a release waits
for a late "C"), demo (--demo: the
demo transmitter inside the program, keys shown on the console),
demo-button (the panel's DEMO button once no port is found), run-sh
(Linux: run.sh with a port that opens but that nobody serves reaches Ready
on the demo transmitter), installed (a --type file named relative to the start folder,
Ready, one key, an orderly exit: for the program as installed or unpacked, run
where it is with --in-place).
"""
import argparse
import array
import ctypes
import ctypes.util
import difflib
import functools
import grp
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CLOSE_REQUEST = os.path.join(ROOT, "tests", "window", "x_close_request.py")
DROP_FILE = os.path.join(HERE, "x_drop_file.py")
COVER = os.path.join(HERE, "x_cover.py")

BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
GREEN = (0, 128, 0)
RED = (200, 0, 0)  # app/panel/panel_colours.h
BRIGHT_GREEN = (0, 100, 0)  # the auto-typing line
BLACK = (0, 0, 0)

failures = []


def ok(what):
    print("ok:", what, flush=True)


def fail(what):
    print("FAIL:", what, flush=True)
    failures.append(what)


def check(cond, what, detail=""):
    if cond:
        ok(what)
    else:
        fail(what + (": " + detail if detail else ""))
    return cond


def visible_window(name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True, text=True)
    ids = r.stdout.split()
    return ids[0] if ids else None


# The most a step that the program finishes by itself (a start, a reply, an
# exit) may take on a slow machine: two cores at a load of 8, the Windows build
# under Wine. Only a hang reaches it; checks of the program's own timing read
# its reports and the receiver's log instead of this script's clock.
PATIENCE = 180


def wait_for(cond, seconds, step=0.1):
    end = time.monotonic() + seconds
    while True:
        value = cond()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


class Image:
    def __init__(self, data):
        # Binary PPM (P6), maxval 255.
        parts = []
        pos = 0
        while len(parts) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            parts.append(data[pos:end])
            pos = end
        self.width, self.height = int(parts[1]), int(parts[2])
        if parts[3] != b"255":
            raise ValueError("not an 8-bit PPM")
        self.pixels = data[pos + 1:]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def count(self, rect, colour):
        x, y, w, h = rect
        n = 0
        for yy in range(max(y, 0), min(y + h, self.height)):
            for xx in range(max(x, 0), min(x + w, self.width)):
                if self.at(xx, yy) == colour:
                    n += 1
        return n

    def count_not(self, rect, colour):
        x, y, w, h = rect
        area = (min(x + w, self.width) - max(x, 0)) * (min(y + h, self.height) - max(y, 0))
        return area - self.count(rect, colour)


class StatusProbe:
    """Reads a few pixels of a window straight from the X server (XGetImage),
    a round trip instead of a screenshot process: a colour change is timed to
    within the polling step."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]

    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.POINTER(StatusProbe.XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XSetErrorHandler.argtypes = [StatusProbe.ERROR_HANDLER]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        self.x = x
        # A window that is gone or unmapped is an error reply, not the end of the script.
        self.on_error = StatusProbe.ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self.on_error)
        self.display = x.XOpenDisplay(None)

    def count(self, win, rect, colour):
        """Pixels of rect (window coordinates) in colour; None when unreadable."""
        if not self.display:
            return None
        x, y, w, h = rect
        image = self.x.XGetImage(self.display, int(win, 0), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                return None
            masks = (im.red_mask, im.green_mask, im.blue_mask)
            shifts = [(m & -m).bit_length() - 1 for m in masks]
            # The colour as a pixel value; bits outside the masks are padding.
            mask = masks[0] | masks[1] | masks[2]
            want = sum(c << sh for c, sh in zip(colour, shifts))
            pixels = array.array("I", ctypes.string_at(im.data, im.bytes_per_line * im.height))
            if (im.byte_order == 0) != (sys.byteorder == "little"):
                pixels.byteswap()
            stride = im.bytes_per_line // 4
            return sum(1 for row in range(im.height) for v in pixels[row * stride:row * stride + im.width]
                       if v & mask == want)
        finally:
            self.x.XFree(im.data)
            self.x.XFree(image)


class Session:
    def __init__(self, args):
        self.args = args
        self.wine = args.wine
        self.work = tempfile.mkdtemp(prefix="ombrix-e2e.")
        self.bin = os.path.join(self.work, "bin")
        os.makedirs(self.bin)
        # The program's folder is its working directory: comlog.bin lands here.
        if args.in_place:
            self.program = os.path.abspath(args.program)
            self.bin = os.path.dirname(self.program)
        else:
            self.program = os.path.join(self.bin, os.path.basename(args.program))
            shutil.copy2(args.program, self.program)
        self.env = dict(os.environ)
        # The program speaks the user's language: English here, whatever the machine's.
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            self.env.pop(name, None)
        self.env["LANG"] = "C.UTF-8"
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        self.env["XDG_STATE_HOME"] = os.path.join(self.work, "state")
        # The control socket's folder (Linux) and pipe name (Wine) of this session alone.
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.work, "run")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.pipe = "ombrix-e2e-" + os.path.basename(self.work)
        self.ports = os.path.join(self.env["XDG_CONFIG_HOME"], "ombrix", "ports")
        os.makedirs(self.ports)
        self.sims = {}
        self.extra_ports = []  # Wine: N=PATH mappings beside the simulators'
        self.keep = None
        self.proc = None
        self.out = None
        self.win = None
        self.helpers = []
        self.probe = None
        self.helper = args.helper
        global STATUS_RECT, CONDITION_RECT, MESSAGE_RECT
        STATUS_RECT, CONDITION_RECT, MESSAGE_RECT = (self.row(t) for t in ("STATUS", "CONDITION:OK", "message"))

    # The panel -----------------------------------------------------------
    def row(self, text, ports=1):
        """(x, y, w, h) of the panel row created with text, from the layout table."""
        return panel_row(self.helper, text, ports)

    def click_row(self, text):
        x, y, w, h = self.row(text)
        self.click(x + w // 2, y + h // 2)

    def centre(self, text):
        x, y, w, h = self.row(text)
        return x + w // 2, y + h // 2

    # Simulators ----------------------------------------------------------
    def start_sim(self, port, *switches):
        out = os.path.join(self.work, "sim%d.out" % port)
        err = os.path.join(self.work, "sim%d.err" % port)
        device = os.path.join(self.work, "dev%d" % port)
        log = os.path.join(self.work, "sim%d.jsonl" % port)
        where = ["--link", device] if self.wine else ["--port", str(port)]
        started = time.monotonic()
        proc = subprocess.Popen([self.args.irsim] + where + ["--log", log] + list(switches), env=self.env,
                                stdout=open(out, "w"), stderr=open(err, "w"))
        entry = device if self.wine else os.path.join(self.ports, "com%d" % port)
        if not wait_for(lambda: os.path.lexists(entry), 10):
            fail("ombrix-irsim on COM%d did not start" % port)
        self.sims[port] = (proc, out, err, device, log, started)

    def map_ports(self):
        """Under Wine the prefix names the simulators' links as COM ports."""
        if not self.wine:
            return
        mappings = ["%d=%s" % (p, s[3]) for p, s in sorted(self.sims.items())] + self.extra_ports
        subprocess.run([os.path.join(ROOT, "scripts", "wine-ports.sh")] + mappings, check=True)

    def sim_lines(self, port):
        with open(self.sims[port][1]) as f:
            return [l.strip() for l in f if l.startswith(("press ", "release "))]

    def sim_notes(self, port):
        with open(self.sims[port][2]) as f:
            return f.read()

    def judge_sims(self):
        """Every simulator judged the dialogue it saw: no violation, exit status 0."""
        for port, (proc, *_rest) in sorted(self.sims.items()):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            seen = [l for l in self.sim_notes(port).splitlines() if "violation:" in l]
            check(proc.returncode == 0 and not seen, "ombrix-irsim on COM%d saw no protocol violation" % port,
                  "exit status %s; %s" % (proc.returncode, "; ".join(seen[:5])))

    # The program ---------------------------------------------------------
    def start_program(self, *args, run_as=(), command=None):
        """run_as: a command that runs the program as another user (setpriv ...);
        command: what to run in place of the program (a script that starts it)."""
        self.map_ports()
        self.out = os.path.join(self.work, "ombrix.out")
        if self.wine and "--control" not in args and "--no-control" not in args:
            args += ("--control", self.pipe)
        cmd = command or list(run_as) + (["wine"] if self.wine else []) + [self.program] + list(args)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(cmd, env=self.env, cwd=self.work, stdout=open(self.out, "w"),
                                     stderr=subprocess.STDOUT)
        self.win = self.window_of_program("^Ombrix")
        self.window_seen = time.monotonic()
        if not self.win:
            fail("no window titled Ombrix: the program ended with status %s first" % self.proc.returncode)
            print(self.console()[-3000:])
            raise SystemExit(1)
        self.focus(self.win)

    def find_window(self, name, seconds):
        return wait_for(lambda: visible_window(name), seconds, 0.2)

    def window_of_program(self, name):
        """The program's window once it shows; None when the program ends first.
        As long as the program runs it is waited for: a loaded machine takes
        what it takes, and the test's own time-out ends a program that hangs."""
        while True:
            win = visible_window(name)
            if win or self.proc.poll() is not None:
                return win or visible_window(name)
            time.sleep(0.2)

    def focus(self, win):
        subprocess.run(["xdotool", "windowfocus", "--sync", win], capture_output=True, timeout=10)
        time.sleep(0.3)

    def console(self):
        with open(self.out, encoding="utf-8", errors="replace") as f:
            return f.read()

    def exit_code(self, seconds=PATIENCE):
        """The exit status once the program has ended; None (said) while it still
        runs after `seconds`."""
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            print("gave up after %d s waiting for the program to end" % seconds, flush=True)
            return None

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def until(self, cond, what, seconds=PATIENCE, step=0.1, progress=None):
        """cond()'s value once true, waiting as long as the program runs (at most
        `seconds`, or with progress, `seconds` after progress() last changed);
        a program that ended or a wait that ran out is said."""
        end = time.monotonic() + seconds
        last = progress() if progress else None
        while True:
            value = cond()
            if value:
                return value
            if progress:
                now = progress()
                if now != last:
                    last, end = now, time.monotonic() + seconds
            if not self.running():
                value = cond()
                if not value:
                    print("%s: not seen, and the program ended with status %s" % (what, self.proc.returncode),
                          flush=True)
                return value
            if time.monotonic() > end:
                print("%s: not seen within %d s while the program ran" % (what, seconds), flush=True)
                return value
            time.sleep(step)

    # Input and screen ----------------------------------------------------
    def shot(self):
        r = subprocess.run(["import", "-window", self.win, "-depth", "8", "ppm:-"], capture_output=True, timeout=20)
        return Image(r.stdout) if r.returncode == 0 and r.stdout else None

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.win, str(x), str(y)], check=True)
        time.sleep(0.1)
        subprocess.run(["xdotool", "click", "1"], check=True)
        time.sleep(0.3)

    def xdo(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True)

    def wait_status(self, colour, seconds=PATIENCE):
        """A screenshot once the status line shows colour, waiting as long as the
        program runs; None when it ended or `seconds` ran out first."""
        def seen():
            img = self.shot()
            return img if img and img.count(STATUS_RECT, colour) >= 20 else None
        return self.until(seen, "the status line in %s" % (colour,), seconds, 0.2)

    def pixels(self, rect, colour):
        """Pixels of rect in colour, read straight from the X server (None: unreadable)."""
        self.probe = self.probe or StatusProbe()
        return self.probe.count(self.win, rect, colour)

    def wait_for_pixels(self, rect, colour, seconds, least=20):
        """When at least `least` pixels of rect were first read in colour, or None."""
        def seen():
            n = self.pixels(rect, colour)
            return time.monotonic() if n is not None and n >= least else None
        return wait_for(seen, seconds, 0.02)

    def status_seen_at(self, colour, seconds):
        """When the status line was first read in colour (this script's clock), or None."""
        def seen():
            n = self.pixels(STATUS_RECT, colour)
            return time.monotonic() if n is not None and n >= 20 else None
        return wait_for(seen, seconds, 0.02)

    def tick(self, rect, seconds=10):
        """Clicks a check box and waits until it is drawn checked (filled blue):
        keys read by state are not to race the click."""
        self.click(rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)
        filled = lambda: (self.pixels(rect, BLUE) or 0) > 0.6 * rect[2] * rect[3]
        return check(wait_for(filled, seconds, 0.02), "box at %s checked after the click" % (rect,))

    def wait_sim(self, port, count, seconds=PATIENCE):
        return self.until(lambda: len(self.sim_lines(port)) >= count,
                          "%d key lines at the receiver on COM%d" % (count, port), seconds)

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for proc, *_ in self.sims.values():
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        for p in self.helpers:
            if p.poll() is None:
                p.kill()
                p.wait()
        if self.wine:
            subprocess.run([os.path.join(ROOT, "scripts", "wine-ports.sh")], capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)


# The status, condition and message lines (the message line's three rows
# together), with one port; set by the session from the layout table.
STATUS_RECT = CONDITION_RECT = MESSAGE_RECT = None


def inset(rect, by):
    return (rect[0] + by, rect[1] + by, rect[2] - 2 * by, rect[3] - 2 * by)


@functools.lru_cache(maxsize=None)
def panel_row(helper, text, ports=1):
    r = subprocess.run([helper, "rect", text, str(ports)], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in r.stdout.split())

MESSAGE_RED = (176, 0, 0)


def strokes(helper, text):
    r = subprocess.run([helper, "strokes", text], capture_output=True, text=True, check=True)
    return [l for l in r.stdout.splitlines() if l.startswith(("press ", "release "))]


def syllable(helper, text):
    r = subprocess.run([helper, "syllable", text], capture_output=True, text=True)
    return [l for l in r.stdout.splitlines() if l.startswith(("press ", "release "))]


def collapse(lines):
    """Runs of the same line (a held key's repeated press) as one."""
    out = []
    for l in lines:
        if not out or out[-1] != l:
            out.append(l)
    return out


def frame_ok(img, rect):
    """A blue outline: blue pixels along each edge (one pixel of slack)."""
    x, y, w, h = rect
    edges = [(x + 4, y - 1, w - 8, 3), (x + 4, y + h - 1, w - 8, 3), (x - 1, y + 4, 3, h - 8),
             (x + w - 1, y + 4, 3, h - 8)]
    for e in edges:
        length = max(e[2], e[3])
        if img.count(e, BLUE) < length * 0.9:
            return False
    return True


def settle(read, quiet=0.3, seconds=10):
    """read() once it has stopped changing for quiet seconds."""
    end = time.monotonic() + seconds
    last, since = read(), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.05)
        now = read()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            break
    return last


def type_and_expect(s, port, text, expected, what):
    mark = len(s.sim_lines(port))
    s.xdo("type", "--delay", "40", text)
    s.wait_sim(port, mark + len(expected))
    time.sleep(0.3)
    got = s.sim_lines(port)[mark:]
    check(got == expected, what, "expected %s, got %s" % (expected, got))


# Cases ---------------------------------------------------------------------

def case_panel(s, helper):
    s.start_sim(31)
    s.start_program()
    img = s.wait_status(GREEN)
    if not check(img is not None, "start-up reaches Ready (green status line)", s.console()[-2000:]):
        return
    ok("launch to Ready in %.2f s" % (time.monotonic() - s.started))
    check((img.width, img.height) == (640, 658), "the first client area, 640 x 658, holds every row",
          "%dx%d" % (img.width, img.height))
    # Blue frames where the layout table puts the buttons and boxes.
    for name in ["EXIT(Shift+ESC)", "77AV SECRET MSG", "CAPS", "KANA", "PAUSE", "AUTO-STOP", "AUTO-FIRE",
                 "AUTO-TYPE", "AUTO-TYPE(BASIC)", "PASTE", "DIRECT", "RKANA"]:
        check(frame_ok(img, s.row(name)), "blue frame of %s at %s" % (name, s.row(name)))
    inner = inset(s.row("TRANSLATION"), 2)
    blue, yellow = img.count(inner, BLUE), img.count(inner, YELLOW)
    check(blue > 0.6 * inner[2] * inner[3] and yellow > 30, "TRANSLATION box filled blue with yellow text",
          "%d blue, %d yellow" % (blue, yellow))
    direct = inset(s.row("DIRECT"), 2)
    check(img.count(direct, BLUE) > 30 and img.count(direct, WHITE) > 3000,
          "DIRECT box unchecked: white with blue text")
    check(img.count(STATUS_RECT, GREEN) > 30, "status line green")
    check(img.count_not(CONDITION_RECT, WHITE) == 0, "condition line blank while OK")
    check(img.count(s.row("Ombrix"), BLUE) > 30, "title in blue")
    zxc, arrows = s.row("ZXC:"), s.row("ARROW:")
    check(img.count_not((0, zxc[1] + 1, 640, arrows[1] + arrows[3] - zxc[1] - 2), WHITE) == 0,
          "DIRECT-only rows hidden in TRANSLATION")
    save = s.row("Save COM Log for Debugging")
    check(img.count((save[0] + 8, save[1], save[2] - 20, 2), BLUE) > 300, "top edge of the Save button")
    check(img.count((save[0] + 8, save[1] + save[3] - 2, save[2] - 20, 3), BLUE) > 300,
          "bottom edge of the Save button in the first window")
    check(img.count(MESSAGE_RECT, MESSAGE_RED) == 0, "the message line is empty once Ready")

    # TRANSLATION: upper case, digits and punctuation.
    text = "Hello, World 42!?"
    type_and_expect(s, 31, text, strokes(helper, text), "TRANSLATION typing matches the character table")
    mark = len(s.sim_lines(31))
    s.xdo("key", "Return")
    s.wait_sim(31, mark + 2)
    check(s.sim_lines(31)[mark:] == ["press RETURN", "release RETURN"], "Enter sends RETURN once")

    # DIRECT by a click: holding and releasing a key.
    s.click_row("DIRECT")
    img = wait_for(lambda: (lambda i: i if i and i.count(direct, BLUE) > 2000 else None)(s.shot()), 10)
    check(img is not None, "DIRECT box checked after the click")
    img = img or s.shot()
    check(frame_ok(img, s.row("L-M-R SPACE")), "L-M-R SPACE shown in DIRECT")

    def hold(steps, seconds=0.3):
        """Each step (keydown or keyup, key, the frame that shows it was taken)
        waits for its frame, then keeps the keys as they are for a while: a
        turn that comes late (under load) is not taken for a lost key."""
        mark = len(s.sim_lines(31))
        seen = mark
        for action, key, shows in steps:
            s.xdo(action, key)
            at = wait_for(lambda: next((i for i, l in enumerate(s.sim_lines(31)) if i >= seen and l == shows),
                                       None), 10, 0.02)
            seen = at + 1 if at is not None else seen
            time.sleep(seconds)
        return settle(lambda: s.sim_lines(31)[mark:])

    got = hold([("keydown", "a", "press A"), ("keyup", "a", "release A")])
    check(len(got) >= 3 and got[-1] == "release A" and all(l == "press A" for l in got[:-1]),
          "DIRECT: held A repeats its press, then one release", str(got))
    # Ten taps, each down and up at once: each is a press and a release,
    # even when both come within one turn.
    mark = len(s.sim_lines(31))
    s.xdo(*(["key", "--delay", "0", "s", "sleep", "0.05"] * 10))
    wait_for(lambda: s.sim_lines(31)[mark:].count("release S") >= 10, 10, 0.05)
    got = settle(lambda: s.sim_lines(31)[mark:])
    check(got == ["press S", "release S"] * 10, "DIRECT: ten quick taps are ten presses and releases",
          "%d presses, %d releases" % (got.count("press S"), got.count("release S")))
    s.tick(s.row("L-M-R SPACE"))
    got = hold([("keydown", "z", "press LEFT_SPACE"), ("keyup", "z", "release LEFT_SPACE")])
    check(got and got[0] == "press LEFT_SPACE" and got[-1] == "release LEFT_SPACE", "ZXC: Z is the left space",
          str(got[:3]) + "..." + str(got[-2:]))
    s.tick(s.row("2468"))
    got = hold([("keydown", "Up", "press NUM_8"), ("keyup", "Up", "release NUM_8")])
    check(got and got[0] == "press NUM_8" and got[-1] == "release NUM_8", "ARROW 2468: Up is NUM_8", str(got[-3:]))
    s.tick(s.row("12346789"))
    got = hold([("keydown", "Left", "press NUM_4"), ("keydown", "Up", "press NUM_7"), ("keyup", "Up", "press NUM_4"),
                ("keyup", "Left", "release NUM_4")])
    # The scan runs in ascending key order: NUM_4 (95) before NUM_7 (98).
    want = ["press NUM_4", "release NUM_4", "press NUM_7", "press NUM_4", "release NUM_7", "press NUM_4",
            "release NUM_4"]
    check(collapse(got) == want, "diagonals: Left, Left+Up is NUM_7, back to NUM_4", str(collapse(got)))
    s.tick(s.row("ARROW"))

    # RKANA: a few syllables.
    s.click_row("RKANA")
    expected = syllable(helper, "ka") + syllable(helper, "kk") + syllable(helper, "ka") + syllable(helper, "ni")
    check(len(expected) > 4, "romaji table gives strokes for ka, kk, ni")
    type_and_expect(s, 31, "kakkani", expected, "RKANA: ka, kka, ni")

    # comlog.bin: the frames it holds are the ones the simulator decoded.
    s.click_row("Save COM Log for Debugging")
    log = os.path.join(s.bin, "comlog.bin")
    if check(wait_for(lambda: os.path.exists(log), 5), "comlog.bin saved in the program's folder"):
        time.sleep(0.3)
        r = subprocess.run([helper, "comlog", log], capture_output=True, text=True)
        decoded = [l for l in r.stdout.splitlines() if l.startswith(("press ", "release "))]
        seen = s.sim_lines(31)
        check(r.returncode == 0 and decoded == seen, "comlog.bin frames equal what the simulator saw",
              "%d decoded, %d seen" % (len(decoded), len(seen)))
        ports = subprocess.run([helper, "port", log], capture_output=True, text=True).stdout.split()
        check(ports == ["31"], "comlog.bin names COM31", str(ports))


def case_desktop(s, helper):
    s.start_sim(31)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready"):
        return
    # PASTE with the clipboard set.
    # Wine takes the X clipboard over as its own.
    expected = strokes(helper, "Paste 7\n")
    offer_clipboard(s, b"Paste 7\r\n")
    mark = len(s.sim_lines(31))
    s.click_row("PASTE")
    s.wait_sim(31, mark + len(expected))
    time.sleep(0.5)
    got = s.sim_lines(31)[mark:]
    check(got == expected, "PASTE types the clipboard text", "expected %s, got %s" % (expected, got))

    # AUTO-TYPE(BASIC) with a file chosen in the dialog: a Unix listing, LF alone, is typed by lines.
    listing = os.path.join(s.work, "listing.txt")
    with open(listing, "wb") as f:
        f.write(b"10 PRINT 1\n20 END\n")
    expected = strokes(helper, "10 PRINT 1\n20 END\n")
    mark = len(s.sim_lines(31))
    if not choose_file(s, "AUTO-TYPE(BASIC)", listing, "the file dialog opens, titled Select File"):
        return
    s.wait_sim(31, mark + len(expected))
    time.sleep(0.5)
    got = s.sim_lines(31)[mark:]
    check(got == expected, "AUTO-TYPE(BASIC) types the chosen LF-only listing by lines", "expected %s, got %s" % (expected, got))
    check(s.proc.poll() is None, "the program still runs")


def tap(key, shift=False):
    inner = ["press " + key, "release " + key]
    return ["press LEFT_SHIFT"] + inner + ["release LEFT_SHIFT"] if shift else inner


KANA_TAP = tap("KANA")


def kana_taps(lines):
    return sum(1 for l in lines if l == "press KANA")


def chooser_arguments():
    """The running Linux chooser's command line (zenity, kdialog or yad), or []."""
    for name in ("zenity", "kdialog", "yad"):
        r = subprocess.run(["pgrep", "-n", "-x", name], capture_output=True, text=True)
        if r.returncode == 0 and r.stdout.strip():
            with open("/proc/%s/cmdline" % r.stdout.split()[0], "rb") as f:
                return f.read().decode("utf-8", "replace").split("\0")
    return []


def choose_file(s, button, path, opened=None, starts_in=None):
    """Clicks an auto-type button (its label) and picks path in the real file
    dialog; opened names the check that the dialog came, starts_in the folder
    the Linux chooser must open in."""
    s.click_row(button)
    dialog = s.until(lambda: visible_window("^Select File$"), "the file dialog", step=0.2)
    if not check(dialog is not None, opened or "the file dialog opens for %s" % os.path.basename(path)):
        return False
    if starts_in and not s.wine:
        args = chooser_arguments()
        check(any(a in ("--filename=" + starts_in + "/", starts_in + "/") for a in args),
              "the chooser opens in %s" % starts_in, " ".join(args))
    s.focus(dialog)
    time.sleep(1.0)
    name = ("Z:" + path.replace("/", "\\")) if s.wine else path
    if not s.wine:
        s.xdo("key", "ctrl+l")
        time.sleep(0.3)
    s.xdo("type", "--delay", "20", name)
    time.sleep(0.3)
    s.xdo("key", "Return")
    closed = s.until(lambda: s.find_window("^Select File$", 0.1) is None, "the dialog closing")
    s.focus(s.win)
    return check(closed, "the dialog closes")


def expect_typed(s, start, expected, what):
    s.wait_sim(31, start + len(expected))
    time.sleep(0.8)  # anything typed beyond the expectation shows up too
    got = s.sim_lines(31)[start:]
    check(got == expected, what, "expected %s, got %s" % (expected, got))
    check(kana_taps(got) % 2 == 0, what + ": the kana lock is off again", "%d KANA taps" % kana_taps(got))


def case_kana(s, helper):
    s.start_sim(31)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready"):
        return
    # 10 PRINT "ｹﾞｰﾑ ｵｰﾊﾞｰ": KANA on before the first kana, off again before the quote.
    game_over = (strokes(helper, '10 PRINT "') + KANA_TAP + tap("COLON") + tap("AT") + tap("YEN") +
                 tap("RIGHT_SQUARE_BRACKET") + tap("MID_SPACE") + tap("6") + tap("YEN") + tap("F") + tap("AT") +
                 tap("YEN") + KANA_TAP + strokes(helper, '"'))

    lamp = inset(s.row("KANA LOCK"), 2)

    # The lamp's mark: a square of half the row's height, 8 pixels in.
    mark = (lamp[0] + 8, lamp[1] + lamp[3] // 4, lamp[3] // 2, lamp[3] // 2)

    def lamp_lit():
        return (s.pixels(mark, BLUE) or 0) > 0.8 * mark[2] * mark[3]

    def paste(text, expected, what, watch_lamp=False):
        xclip = offer_clipboard(s, text.encode("utf-8"))
        start = len(s.sim_lines(31))
        s.click_row("PASTE")
        if watch_lamp:
            check(wait_for(lamp_lit, 10, 0.02), "the KANA LOCK lamp lights while the kana are typed")
        expect_typed(s, start, expected, what)
        if watch_lamp:
            check(wait_for(lambda: not lamp_lit(), 5, 0.02), "the KANA LOCK lamp is off again at the end")
        xclip.kill()
        xclip.wait()

    # Live TRANSLATION typing: kana characters from the window. The e acute in
    # front has no FM77AV key and types nothing; under Wine the first key that
    # xdotool remaps for a kana can go missing, so it goes first.
    start = len(s.sim_lines(31))
    s.xdo("type", "--delay", "80", "\u00e9\uff76\uff9e\u304ca")
    expect_typed(s, start, KANA_TAP + tap("T") + tap("AT") + tap("T") + tap("AT") + KANA_TAP + tap("A"),
                 "TRANSLATION: typed half-width kana and hiragana")

    check(not lamp_lit(), "the KANA LOCK lamp is off at start")
    paste('10 PRINT "\uff79\uff9e\uff70\uff91 \uff75\uff70\uff8a\uff9e\uff70"', game_over,
          "PASTE of a half-width kana line", watch_lamp=True)
    # Full-width katakana, an ideographic space and hiragana come out as the same keys.
    paste("ゲーム\u3000おーばー",
          KANA_TAP + tap("COLON") + tap("AT") + tap("YEN") + tap("RIGHT_SQUARE_BRACKET") + tap("MID_SPACE") +
          tap("6") + tap("YEN") + tap("F") + tap("AT") + tap("YEN") + KANA_TAP,
          "PASTE of full-width katakana and hiragana")

    sjis = os.path.join(s.work, "gameover.bas")
    with open(sjis, "wb") as f:
        f.write('10 PRINT "ｹﾞｰﾑ ｵｰﾊﾞｰ"\r\n'.encode("cp932"))
    start = len(s.sim_lines(31))
    if choose_file(s, "AUTO-TYPE", sjis):
        expect_typed(s, start, game_over + tap("RETURN"), "AUTO-TYPE of a Shift-JIS file")

    bom = os.path.join(s.work, "kanji.bas")
    with open(bom, "wb") as f:
        f.write(b"\xef\xbb\xbf" + '20 PRINT "漢カナ"\r\n'.encode("utf-8"))
    start = len(s.sim_lines(31))
    if choose_file(s, "AUTO-TYPE", bom, starts_in=s.work):  # where the last listing came from
        expected = (strokes(helper, '20 PRINT "') + tap("MID_SPACE") + KANA_TAP + tap("T") + tap("U") + KANA_TAP +
                    strokes(helper, '"') + tap("RETURN"))
        expect_typed(s, start, expected, "AUTO-TYPE of a UTF-8 file with a BOM")
        check("1 character has no FM77AV key and becomes a space; the first is 漢 at line 1, column 11."
              in s.console(), "the kanji is named on the console")
    check(kana_taps(s.sim_lines(31)) % 2 == 0, "the kana lock is off at the end")
    check(s.proc.poll() is None, "the program still runs")


def case_exit(s, helper):
    # Shift+ESC while Ready: the closing exchange, then exit code 0.
    s.start_sim(31)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready"):
        return
    s.xdo("key", "shift+Escape")
    asked = time.monotonic()
    code = s.proc.returncode if wait_for(lambda: s.proc.poll() is not None, PATIENCE, 0.002) else None
    ended = time.monotonic()
    check(code == 0, "Shift+ESC ends the program with exit code 0", str(code))
    check("leave working mode" in s.sim_notes(31), "the device was taken out of its working mode")
    check("did not confirm" not in s.console(), "no wait for a missing confirmation")
    # The device needs 300 ms between the wake-up and the "R" its "OK" answers.
    left = wait_step(s, 31, "leave working mode", 1)
    if left:
        print("measured: exit %.3f s after the request, the process gone %.3f s after the \"R\" the device "
              "answered (the simulator's clock read to about 20 ms)" % (ended - asked, ended - left["mono"]),
              flush=True)
    check(s.sim_lines(31) == [], "the exit chord sends no key (no BREAK)", str(s.sim_lines(31)))
    # Every console line is in the log too: beside a portable Windows program,
    # in the XDG state folder on Linux.
    log = os.path.join(s.bin if s.wine else os.path.join(s.env["XDG_STATE_HOME"], "ombrix"), "ombrix.log")
    with open(log, "rb") as f:
        logged = f.read().replace(b"\r\n", b"\n").decode("utf-8", "replace").splitlines()
    # A message of the table is logged with its identifier in front.
    logged = [re.sub(r"^\[[A-Za-z]+\] ", "", line) for line in logged]
    shown = s.console().replace("\r\n", "\n").splitlines()
    check(sorted(logged) == sorted(shown) and any(l.startswith("Speed set to") for l in logged),
          "the log holds every console line", "%d logged, %d on the console" % (len(logged), len(shown)))


def case_close_in_error(s, helper):
    s.start_sim(31, "--silent-from", "handshake")
    s.start_program()
    img = s.wait_status(RED)
    if not check(img is not None, "a silent device ends in Device I/O Error (red status line)"):
        return
    check(img.count(CONDITION_RECT, RED) > 30, "condition line red (initialization time out)")
    subprocess.run([sys.executable, CLOSE_REQUEST, s.win], check=True)
    code = s.exit_code()
    check(code == 0, "the close box in Device I/O Error ends the program at once, exit code 0", str(code))
    check("leave working mode" not in s.sim_notes(31), "no closing exchange")


def case_no_port(s, helper):
    if not s.wine:
        # A ports folder naming only a missing device: no built-in defaults, no port.
        os.symlink(os.path.join(s.work, "nothing-here"), os.path.join(s.ports, "com1"))
    s.start_program()
    img = s.wait_status(RED)
    if not check(img is not None, "no port: Device I/O Error"):
        return
    check(img.count(CONDITION_RECT, RED) > 30, "no port: condition line red (IR-DEVICE NOT FOUND)")
    tr = s.row("TRANSLATION", 0)
    check(img.count_not((tr[0], tr[1], 90, tr[3]), WHITE) > 0 and img.count(tr, BLUE) > 2000,
          "no port row: TRANSLATION right below the condition line")
    s.click_row("EXIT(Shift+ESC)")
    code = s.exit_code()
    check(code == 0, "EXIT without a device ends at once with exit code 0", str(code))
    # --list-ports says why no port opens; a file to type that is not there, why.
    run = lambda *args: subprocess.run((["wine"] if s.wine else []) + [s.program] + list(args), env=s.env,
                                       cwd=s.work, capture_output=True, text=True, timeout=120)
    listed = run("--list-ports")
    if not s.wine:
        check(listed.returncode == 0 and "COM1 (%s -> %s) does not open: No such file or directory. Plug the "
              "transmitter in, or fix the entry." % (os.path.join(s.ports, "com1"), os.path.join(s.work, "nothing-here"))
              in listed.stdout, "--list-ports names the missing device and what to do, exit 0", listed.stdout)
    else:
        check(listed.returncode == 0 and "does not open" in listed.stdout,
              "--list-ports says why each port does not open, exit 0", listed.stdout[-800:])
    missing = os.path.join(s.work, "nonexistent.bas")
    typed = run(missing)
    check(typed.returncode == 2 and "No such file or directory" in typed.stderr,
          "a file to type that is not there: the reason, exit 2", typed.stderr[:300])


def case_message(s, helper):
    """A port entry the user may not open: the reason on the panel within a second."""
    run_as = ()
    if s.wine:
        # Wine opens a plain file named as a port, which then is no serial port.
        entry = os.path.join(s.work, "not-a-port")
        with open(entry, "w") as f:
            f.write("a plain file")
        s.extra_ports = ["31=" + entry]
        reason = "COM31: "  # in Wine's words
    else:
        master, slave = os.openpty()
        s.keep = (master, slave)
        device = os.ttyname(slave)
        try:
            group = grp.getgrnam("dialout").gr_gid
        except KeyError:
            group = os.getgid()
        os.chown(device, 0 if os.geteuid() == 0 else os.geteuid(), group)
        os.chmod(device, 0o660)
        os.symlink(device, os.path.join(s.ports, "com31"))
        if os.geteuid() == 0:
            # root opens any device: the program runs as nobody, as the serial port tests do.
            run_as = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
            for d in (s.work, s.bin):
                os.chmod(d, 0o755)
        reason = "COM31 (%s -> %s): Permission denied" % (os.path.join(s.ports, "com31"), device)
    s.start_program("--no-settings", run_as=run_as)
    shown = s.wait_for_pixels(MESSAGE_RECT, MESSAGE_RED, 10)
    window = s.window_seen
    if not check(shown is not None, "the message line shows the reason", s.console()[-1500:]):
        return
    ok("message line %.2f s after the window appeared" % (shown - window))
    check(shown - window < 1.0, "the reason is on the panel within a second of start",
          "%.2f s" % (shown - window))
    check(s.shot().count(STATUS_RECT, RED) > 20, "the status line says Device I/O Error (red)")
    check(s.proc.poll() is None, "the program still runs")
    # The console, complete once the program has ended, says the same.
    subprocess.run([sys.executable, CLOSE_REQUEST, s.win], check=True)
    check(s.exit_code() == 0, "the close box ends the program")
    check(reason in s.console(), "the console names the reason (%s)" % reason)
    if not s.wine:
        check("dialout group" in s.console(), "the console gives the dialout hint")
    if run_as:
        # nobody may not write the state folder: no log, said once, and the program went on.
        check(s.console().count("Cannot write the log") == 1, "a log folder that cannot be written is said once")


def window_position(win):
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win], capture_output=True, text=True)
    values = dict(l.split("=", 1) for l in r.stdout.splitlines() if "=" in l)
    return int(values.get("X", -1)), int(values.get("Y", -1))


def case_settings(s, helper):
    """A restart brings back the port clicked, the mode, the options and the window's place."""
    s.start_sim(3)
    s.start_sim(5)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready on the top port", s.console()[-2000:]):
        return
    first_place = window_position(s.win)  # 0,0 as the window framework puts it on screen
    s.tick(s.row("port 0", 2))  # COM3
    check(wait_for(lambda: "configuration %" in s.sim_notes(3), 30), "COM3 reached its working mode")
    if not check(s.wait_status(GREEN) is not None, "Ready on COM3"):
        return
    s.tick(s.row("DIRECT", 2))
    s.tick(s.row("AUTO-FIRE", 2))
    s.xdo("windowmove", s.win, "120", "90")
    check(wait_for(lambda: window_position(s.win) == (120, 90), 10), "the window moved to 120,90",
          str(window_position(s.win)))
    s.xdo("key", "--window", s.win, "shift+Escape")
    check(s.exit_code() == 0, "the first run ends")
    folder = s.bin if s.wine else os.path.join(s.env["XDG_CONFIG_HOME"], "ombrix")
    with open(os.path.join(folder, "settings")) as f:
        kept = f.read()
    check("port = 3" in kept and "input_mode = direct" in kept and "auto_fire = on" in kept,
          "the settings file holds the port, mode and option", kept)

    tried = s.sim_notes(5).count("wake-up")
    s.start_program()
    img = s.wait_status(GREEN)
    if not check(img is not None, "the second run reaches Ready", s.console()[-2000:]):
        return
    check(s.sim_notes(5).count("wake-up") == tried, "the remembered COM3 was tried first (COM5 untouched)")
    check(img.count(inset(s.row("port 0", 2), 2), BLUE) > 500, "port button 3 checked")
    for name in ("DIRECT", "AUTO-FIRE"):
        rect = s.row(name, 2)
        check(img.count(rect, BLUE) > 0.6 * rect[2] * rect[3], "%s checked again" % name)
    check(window_position(s.win) == (120, 90), "the window opens at its remembered place",
          str(window_position(s.win)))
    # A place no screen shows any more (a monitor unplugged): the window opens on the screen.
    s.xdo("key", "--window", s.win, "shift+Escape")
    check(s.exit_code() == 0, "the second run ends")
    path = os.path.join(folder, "settings")
    with open(path) as f:
        kept = f.read()
    with open(path, "w") as f:
        f.write("\n".join(l for l in kept.splitlines() if not l.startswith("window")) + "\nwindow = 9000 9000 640 658\n")
    s.start_program()
    if check(s.wait_status(GREEN) is not None, "the third run reaches Ready"):
        check(window_position(s.win) == first_place, "a place off every screen gives way to 0,0",
              "%s, not %s" % (window_position(s.win), first_place))


def case_walkdown(s, helper):
    s.start_sim(3)
    s.start_sim(5, "--silent-from", "handshake")
    s.start_sim(7, "--silent-from", "handshake")
    s.start_program()
    img = s.wait_status(GREEN)
    if not check(img is not None, "Ready after the walk-down", s.console()[-2000:]):
        return
    for p in (7, 5, 3):
        check("wake-up" in s.sim_notes(p), "COM%d was tried" % p)
    check("configuration %" in s.sim_notes(3) and "configuration %" not in s.sim_notes(7) + s.sim_notes(5),
          "only COM3 reached its working mode")
    # Port row: "3" checked, "5" and "7" not; the rows below start at 172.
    boxes = [s.row("port %d" % i, 3) for i in range(3)]
    check(img.count(inset(boxes[0], 2), BLUE) > 500, "port button 3 checked")
    for box, port in zip(boxes[1:], (5, 7)):
        check(img.count(inset(box, 2), BLUE) < 300 and frame_ok(img, box), "port button %d unchecked" % port)
    check(img.count(inset(s.row("TRANSLATION", 3), 2), BLUE) > 2000, "TRANSLATION below the port row")
    text = "Ok 3"
    type_and_expect(s, 3, text, strokes(helper, text), "typing reaches the device on COM3")


def offer_clipboard(s, data):
    path = os.path.join(s.work, "clip%d.txt" % len(s.helpers))
    with open(path, "wb") as f:
        f.write(data)
    xclip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i", path], env=s.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.helpers.append(xclip)
    # Offered once the selection hands the data out (xclip may be slow to own it).
    def served():
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=s.env, capture_output=True, timeout=20)
        return r.returncode == 0 and r.stdout == data
    check(wait_for(served, 15, 0.1), "the clipboard offers the text")
    return xclip


def whole_strokes(lines):
    """True when every press in the lines is released again by them."""
    held = set()
    for l in lines:
        kind, key = l.split(" ", 1)
        if kind == "press":
            held.add(key)
        else:
            held.discard(key)
    return not held


def case_around(s, helper):
    s.start_sim(31)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready"):
        return

    # Covered and uncovered: the panel is drawn again with nothing else changed.
    subprocess.run([sys.executable, COVER, s.win, "0.5"], check=True)
    time.sleep(0.8)
    img = s.shot()
    check(img is not None and img.count((0, 0, 640, 480), BLACK) < 50 and frame_ok(img, s.row("EXIT(Shift+ESC)"))
          and img.count(STATUS_RECT, GREEN) > 30, "the panel is redrawn after it was covered",
          "%d black pixels" % (img.count((0, 0, 640, 480), BLACK) if img else -1))

    # A dropped file is typed as with AUTO-TYPE(BASIC).
    listing = os.path.join(s.work, "dropped listing.txt")
    with open(listing, "wb") as f:
        f.write(b"10 PRINT 1\r\n")
    expected = strokes(helper, "10 PRINT 1\n")
    mark = len(s.sim_lines(31))
    r = subprocess.run([sys.executable, DROP_FILE, s.win, listing], capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, "the window takes the dropped file", r.stderr)
    s.wait_sim(31, mark + len(expected))
    time.sleep(0.5)
    got = s.sim_lines(31)[mark:]
    check(got == expected, "the dropped file is typed", "expected %s, got %s" % (expected, got))

    # STOP in the middle of a paste: a prefix of the text's strokes, all whole.
    text = b"1234567890" * 8 + b"\r\n"
    expected = strokes(helper, text.decode().replace("\r\n", "\n"))
    offer_clipboard(s, text)
    mark = len(s.sim_lines(31))
    s.click_row("PASTE")
    s.wait_sim(31, mark + 20)
    img = s.shot()
    check(img is not None and img.count(CONDITION_RECT, BRIGHT_GREEN) > 30, "progress in bright green while typing")
    check(img is not None and frame_ok(img, s.row("STOP")), "STOP shown while typing")
    s.click_row("STOP")
    time.sleep(1.5)
    got = s.sim_lines(31)[mark:]
    check(20 <= len(got) < len(expected) and got == expected[:len(got)] and whole_strokes(got),
          "STOP ends the paste after whole strokes", "%d of %d lines, last %s" % (len(got), len(expected), got[-3:]))
    img = s.shot()
    check(img is not None and img.count_not(s.row("STOP"), WHITE) == 0, "STOP hidden once typing ended")
    check(img is not None and img.count_not(CONDITION_RECT, WHITE) == 0, "condition line blank again")

    # While the chooser runs, clicks on the panel are not acted on later.
    mark = len(s.sim_lines(31))
    s.click_row("AUTO-TYPE")
    dialog = s.until(lambda: visible_window("^Select File$"), "the file dialog", step=0.2)
    if check(dialog is not None, "the file dialog opens"):
        s.xdo("windowmove", dialog, "700", "0")  # off the panel, which it uncovers
        time.sleep(1.0)
        img = s.shot()
        check(img is not None and frame_ok(img, s.row("KANA")), "the panel is drawn while the chooser runs")
        s.click_row("KANA")
        s.click_row("AUTO-TYPE")  # again
        s.click_row("DIRECT")
        s.focus(dialog)
        s.xdo("key", "Escape")
        check(s.until(lambda: s.find_window("^Select File$", 0.1) is None, "the dialog closing"), "the dialog closes")
        s.focus(s.win)
        time.sleep(1.5)
        check(s.find_window("^Select File$", 0.5) is None, "no second chooser opened")
        check(s.sim_lines(31)[mark:] == [], "nothing sent for the clicks made meanwhile", str(s.sim_lines(31)[mark:]))
        img = s.shot()
        check(img is not None and img.count(inset(s.row("DIRECT"), 2), BLUE) < 2000, "the mode stayed TRANSLATION")

    if not s.wine:
        # A Linux editor's lines end in LF alone; each still types RETURN.
        text = b"10 PRINT 1\n20 GOTO 10\n"
        expected = strokes(helper, text.decode())
        offer_clipboard(s, text)
        mark = len(s.sim_lines(31))
        s.click_row("PASTE")
        s.wait_sim(31, mark + len(expected))
        time.sleep(0.5)
        got = s.sim_lines(31)[mark:]
        check(got == expected, "PASTE of LF lines types RETURN after each", "expected %s, got %s" % (expected, got))
    check(s.proc.poll() is None, "the program still runs")


def console_tail(s, lines=40):
    """The console without its heartbeat and byte-count lines."""
    kept = [l for l in s.console().splitlines()
            if l not in (".", "") and not l.startswith(("Sent ", "0x", "    0")) and "Symlink target" not in l]
    return "\n".join(kept[-lines:])


def sim_log(s, port):
    """The simulator's JSON lines, each with its time on this script's clock."""
    path = s.sims[port][4]
    records = []
    try:
        with open(path) as f:
            for line in f:
                try:
                    r = json.loads(line)
                except ValueError:
                    continue
                r["mono"] = s.sims[port][5] + r["t"]
                records.append(r)
    except OSError:
        pass
    return records


def wait_step(s, port, prefix, seconds):
    def seen():
        for r in sim_log(s, port):
            if r.get("step", "").startswith(prefix):
                return r
        return None
    return wait_for(seen, seconds, 0.05)


def unplug_and_return(s, helper, port, personality):
    """Unplugged after the press of P went out, plugged in again 3 s later."""
    s.start_sim(port, *personality, "--vanish-after", "5", "--return-after", "3")
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s, 80)):
        return
    s.xdo("type", "--delay", "40", "unplugged while typing")
    gone = wait_step(s, port, "device vanished", 30)
    if not check(gone is not None, "the device vanished"):
        return
    red_at = s.status_seen_at(RED, 10)
    if not check(red_at is not None, "the vanished device shows Device I/O Error"):
        return
    print("measured: red %.2f s after the unplug" % (red_at - gone["mono"]), flush=True)
    check(red_at - gone["mono"] <= 2.0, "red within 2 s of the unplug", "%.2f s" % (red_at - gone["mono"]))
    check(s.proc.poll() is None, "the program still runs")
    back = wait_step(s, port, "device returned", 10)
    if not check(back is not None, "the device returned"):
        return
    mark = len(s.sim_lines(port))
    ready_at = s.status_seen_at(GREEN, 15)
    if not check(ready_at is not None, "Ready again after the return", console_tail(s)):
        return
    print("measured: Ready %.2f s after the return" % (ready_at - back["mono"]), flush=True)
    check(ready_at - back["mono"] <= 5.0, "Ready within 5 s of the return", "%.2f s" % (ready_at - back["mono"]))
    held = strokes(helper, "p")[-1]  # the release of P, the key held when it went
    s.focus(s.win)
    s.xdo("type", "--delay", "40", "back")
    # The keys typed while the device was away follow, then the new typing.
    expected = typed_keys(strokes(helper, "unplugged while typing" + "back"))
    wait_for(lambda: len(typed_keys(s.sim_lines(port))) >= len(expected), 15)
    time.sleep(0.3)
    got = s.sim_lines(port)[mark:]
    check(got[:1] == [held] and typed_keys(s.sim_lines(port)) == expected and whole_strokes(got),
          "the held key's release first, then every key typed, once and in order",
          "expected %s first and %s, got %s\n%s\n%s" % (held, expected, s.sim_lines(port), console_tail(s, 25),
                                                        s.sim_notes(port)[-1500:]))
    s.xdo("key", "shift+Escape")
    code = s.exit_code()
    check(code == 0, "Shift+ESC ends the program with exit code 0", str(code))
    check("COM%d appeared; connecting." % port in s.console(), "the console said the port came back")


def case_unplug(s, helper):
    unplug_and_return(s, helper, 31, [])


def case_unplug_sampler(s, helper):
    unplug_and_return(s, helper, 31, ["--sampler"])


def exit_while_late(s, helper, switches, ready_what, what):
    """Shift+ESC right after a key while its "C" is late: exit code 0, the key
    released before leaving, the device out of its working mode. Returns the
    program's console, or None when Ready never came."""
    s.start_sim(31, *switches)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, ready_what, console_tail(s)):
        return None
    s.xdo("type", "a")
    s.xdo("key", "shift+Escape")
    asked = time.monotonic()
    code = s.exit_code()
    left = time.monotonic() - asked
    check(code == 0, "the exit ends with exit code 0", str(code))
    print("measured: exit with %s took %.2f s" % (what, left), flush=True)
    check(s.sim_lines(31) == strokes(helper, "a"), "the key was released before leaving", str(s.sim_lines(31)))
    check("leave working mode" in s.sim_notes(31), "the device was taken out of its working mode")
    return s.console()


def case_slow_completion(s, helper):
    # A packed-code device whose "C" comes 600 ms late: an exit requested
    # while it waits still releases the key and takes the device out of its
    # working mode.
    console = exit_while_late(s, helper, ["--reply-delay", "600"], "Ready with a slow device", "a code in flight")
    if console is not None:
        check("did not confirm" not in console, "the close was confirmed within the exit limit")


def case_no_completion(s, helper):
    # A packed-code device that stops sending "C": red within 2 s of the code.
    s.start_sim(30, "--silent-from", "frames")
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    s.xdo("type", "a")
    code_at = wait_for(lambda: next((r for r in sim_log(s, 30) if "key" in r), None), 10, 0.05)
    if not check(code_at is not None, "the code reached the device"):
        return
    red_at = s.status_seen_at(RED, 10)
    if not check(red_at is not None, "no \"C\": Device I/O Error"):
        return
    print("measured: red %.2f s after the last unanswered code" % (red_at - code_at["mono"]), flush=True)
    check(red_at - code_at["mono"] <= 2.0, "red within 2 s of the last unanswered code")
    s.focus(s.win)
    s.click_row("EXIT(Shift+ESC)")
    check(s.exit_code() == 0, "EXIT in Device I/O Error ends at once")


def typed_keys(lines):
    """The keys a receiver's lines typed: each press of a key other than a
    modifier, with whether SHIFT was held then (repeated releases do not count)."""
    typed, shift = [], False
    for l in lines:
        kind, key = l.split(" ", 1)
        if key == "LEFT_SHIFT":
            shift = kind == "press"
        elif kind == "press" and key not in ("CTRL", "GRAPH"):
            typed.append((key, shift))
    return typed


# Power cycles of a device that stopped sending "C", as (seconds after the
# withheld "C", seconds switched off): a long gap, which the once-a-second look
# sees, and one of 0.2 s, 0.3 s after the time-out, which it most likely does not.
POWER_CYCLES = {"power-cycle": ("2", "1.5"), "power-cycle-quick": ("1.3", "0.2")}


def case_power_cycle(s, helper, after, off):
    # A packed-code device that stops sending "C" (red, its port let go) and
    # is switched off and on: Ready again, the release owed first.
    s.start_sim(31, "--silent-from", "frames", "--power-cycle-after", after, "--return-after", off)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    s.xdo("type", "a")
    if not check(s.status_seen_at(RED, 10) is not None, "no \"C\": Device I/O Error"):
        return
    back = wait_step(s, 31, "device returned", 10)
    if not check(back is not None, "the device was switched off and on"):
        return
    ready_at = s.status_seen_at(GREEN, 15)
    if not check(ready_at is not None, "Ready again after the power cycle", console_tail(s)):
        return
    print("measured: Ready %.2f s after the device came back" % (ready_at - back["mono"]), flush=True)
    check(ready_at - back["mono"] <= 5.0, "Ready within 5 s of the return", "%.2f s" % (ready_at - back["mono"]))
    s.focus(s.win)
    s.xdo("type", "--delay", "40", "b")
    expected = strokes(helper, "a") + strokes(helper, "b")
    s.wait_sim(31, len(expected))
    time.sleep(0.3)
    check(s.sim_lines(31) == expected, "A released after the return, then typing reaches the device",
          str(s.sim_lines(31)))
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, "Shift+ESC ends the program with exit code 0")
    check("No \"C\" from the device within 1000 ms." in s.console(), "the console named the time-out")
    print("measured: %s" % ("seen as come back" if "COM31 appeared; connecting." in s.console() else
                            "tried again as the transmitter that timed out"), flush=True)


def replug_cycles(s, helper, personality):
    """Four unplug/replug cycles in 12 s while typing: each plug-in is a new
    simulator behind the same entry. Ready at the end, every typed key
    delivered once and in order (the keys typed while the link was down
    included), nothing left held at the FM77AV."""
    s.start_sim(31, *personality)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    text = "the quick brown fox jumps " * 9
    typed = typed_keys(strokes(helper, text))
    typing = subprocess.Popen(["xdotool", "type", "--delay", "60", text], env=s.env)
    s.helpers.append(typing)
    lines = []
    for _ in range(4):
        time.sleep(1.5)
        proc = s.sims[31][0]
        proc.send_signal(signal.SIGTERM)
        proc.wait(5)
        lines += s.sim_lines(31)
        seen = [l for l in s.sim_notes(31).splitlines() if "violation:" in l]
        check(proc.returncode == 0 and not seen, "ombrix-irsim saw no violation before its unplug", "; ".join(seen))
        time.sleep(1.5)
        s.start_sim(31, *personality)
    returned_at = s.sims[31][5]
    typing.wait(60)
    check(s.proc.poll() is None, "the program still runs", "exit status %s" % s.proc.poll())
    ready_at = s.status_seen_at(GREEN, 15)
    if not check(ready_at is not None, "Ready after the last replug", console_tail(s)):
        return
    wait_for(lambda: len(typed_keys(lines + s.sim_lines(31))) >= len(typed), 60)
    time.sleep(0.5)
    keys = [r for r in sim_log(s, 31) if "key" in r]
    drained_at = keys[-1]["mono"] if keys else ready_at
    before_done = lines + s.sim_lines(31)
    got = typed_keys(before_done)
    matched = sum(block.size for block in difflib.SequenceMatcher(None, typed, got, autojunk=False).get_matching_blocks())
    at = next((i for i, (a, b) in enumerate(zip(got, typed)) if a != b), min(len(got), len(typed)))
    check(got == typed, "every typed key reached the devices once, in order",
          "%d of %d; first difference at %d: typed %s, got %s" % (len(got), len(typed), at, typed[at - 3:at + 4],
                                                                  got[at - 3:at + 4]))
    print("measured: %d of %d typed keys reached the devices in order across 4 replugs (%d lost, %d extra); Ready "
          "%.2f s after the last return, the %d key events kept meanwhile all sent %.2f s after Ready" %
          (matched, len(typed), len(typed) - matched, len(got) - matched, ready_at - returned_at, len(keys),
           drained_at - ready_at), flush=True)
    mark = len(s.sim_lines(31))
    s.focus(s.win)
    s.xdo("type", "--delay", "40", "done")
    s.wait_sim(31, mark + len(strokes(helper, "done")))
    time.sleep(0.5)
    check(s.sim_lines(31)[mark:] == strokes(helper, "done"), "typing after the last replug")
    held = {}
    for l in lines + s.sim_lines(31):
        kind, key = l.split(" ", 1)
        held[key] = kind == "press"
    check(not any(held.values()), "no key left held at the FM77AV", str([k for k, v in held.items() if v]))


def case_replug_cycles(s, helper):
    replug_cycles(s, helper, [])


def case_replug_cycles_sampler(s, helper):
    replug_cycles(s, helper, ["--sampler"])


def paste_across(s, helper, switches, what):
    """A paste whose device fails part-way and comes back: the text waits (the
    failure on the panel, STOP still shown) and arrives whole, in order."""
    s.start_sim(31, *switches)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    text = b"The quick brown Fox jumps over 7 lazy dogs.\r\n"
    offer_clipboard(s, text)
    s.click_row("PASTE")
    red_at = s.status_seen_at(RED, 20)
    if not check(red_at is not None, what + ": Device I/O Error"):
        return
    time.sleep(0.3)
    img = s.shot()
    check(img is not None and img.count(CONDITION_RECT, RED) > 30, what + ": the condition line shows the failure")
    check(img is not None and frame_ok(img, s.row("STOP")), what + ": STOP still shown")
    if not check(s.status_seen_at(GREEN, 20) is not None, what + ": Ready again", console_tail(s)):
        return
    expected = strokes(helper, text.decode().replace("\r\n", "\n"))
    wait_for(lambda: len(typed_keys(s.sim_lines(31))) >= len(typed_keys(expected)), 30)
    time.sleep(1.0)
    got = s.sim_lines(31)
    check(typed_keys(got) == typed_keys(expected), what + ": every character once, in order",
          "%d of %d keys; %s" % (len(typed_keys(got)), len(typed_keys(expected)), got[-12:]))
    check(whole_strokes(got), what + ": nothing left held")
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, what + ": Shift+ESC ends the program with exit code 0")
    check("auto-typing waits for it" in s.console() and "Auto-typing goes on." in s.console(),
          what + ": the console said the text waited and went on")


def case_paste_replug(s, helper):
    paste_across(s, helper, ["--vanish-after", "30", "--return-after", "2"], "replug")


def case_paste_replug_sampler(s, helper):
    paste_across(s, helper, ["--sampler", "--vanish-after", "30", "--return-after", "2"], "replug, sampler")


def case_paste_hang(s, helper):
    paste_across(s, helper, ["--mute-after", "30", "--power-cycle-after", "2", "--return-after", "1.5"], "hang")


def case_late_exit(s, helper):
    # An exit while the press waits for a "C" 1.5 s late (past its limit):
    # the release still goes out, then the closing exchange, within 3 s.
    console = exit_while_late(s, helper, ["--slow-stage", "frames", "--reply-delay", "1500"], "Ready",
                              "\"C\" 1.5 s late")
    if console is None:
        return
    # Every "C" 1.5 s late puts the release's "C" at about 3 s, the exit
    # limit itself: whether the device's "OK" to the close still comes in time
    # is the machine's timing, so it is reported, not judged.
    print("measured: the close was %sconfirmed within the exit limit" % ("not " if "did not confirm" in console else ""),
          flush=True)


def held_at_end(lines):
    """The keys a receiver's lines leave held."""
    held = {}
    for l in lines:
        kind, key = l.split(" ", 1)
        held[key] = kind == "press"
    return sorted(k for k, v in held.items() if v)


def case_exit_behind_late_c(s, helper):
    # Every "C" 900 ms late (inside its 1 s limit): "abc", read by the
    # program, then Shift+ESC. What the device gets is a prefix of the six
    # events with the release of every press sent, the close comes last, and
    # the Leaving line counts the rest.
    s.start_sim(31, "--slow-stage", "frames", "--reply-delay", "900")
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    s.xdo("type", "abc")
    check(wait_for(lambda: "Translateing: c" in s.console(), 10, 0.02), "the program read abc")
    s.xdo("key", "shift+Escape")
    asked = time.monotonic()
    code = s.exit_code()
    print("measured: exit behind \"C\"s 900 ms late took %.2f s" % (time.monotonic() - asked), flush=True)
    check(code == 0, "the exit ends with exit code 0", str(code))
    typed = strokes(helper, "abc")
    got = s.sim_lines(31)
    check(got == typed[:len(got)] and not held_at_end(got), "a prefix of abc reached the device, nothing held",
          str(got))
    m = re.search(r"Leaving: (\d+) queued key events are not sent\.", s.console())
    given_up = int(m.group(1)) if m else 0
    check(len(got) + given_up == len(typed), "the Leaving line counts what was not sent",
          "%d sent, %d counted" % (len(got), given_up))
    keys = [r["mono"] for r in sim_log(s, 31) if "key" in r]
    leaving = wait_step(s, 31, "leave working mode", 1)
    check(leaving is not None and (not keys or leaving["mono"] > keys[-1]), "the close came after the last key")
    check("did not confirm" not in s.console(), "the close was confirmed within the exit limit")


def case_exit_lost_c(s, helper):
    # The "C" of A's press is lost, and Shift+ESC comes while A's release
    # waits behind it: the close, the working mode once more for the
    # release, then the close again; A is released once, nothing is owed.
    s.start_sim(31, "--lose-c", "1")
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    s.xdo("type", "a")
    check(wait_for(lambda: "Translateing: a" in s.console(), 10, 0.02), "the program read a")
    s.xdo("key", "shift+Escape")
    asked = time.monotonic()
    code = s.exit_code()
    print("measured: exit with the press's \"C\" lost took %.2f s" % (time.monotonic() - asked), flush=True)
    check(code == 0, "the exit ends with exit code 0", str(code))
    check(s.sim_lines(31) == strokes(helper, "a"), "A pressed and released once", str(s.sim_lines(31)))
    check(s.sim_notes(31).count("leave working mode") == 2 and "model query" in s.sim_notes(31),
          "closed, in the working mode again for the release, closed again", s.sim_notes(31)[-800:])
    check("not confirmed" not in s.console() and "did not confirm" not in s.console(),
          "nothing given up", console_tail(s, 10))


def case_direct_held_replug(s, helper):
    # A held in DIRECT while the transmitter is unplugged and plugged in
    # again: one held key and one release across both devices, DIRECT kept.
    s.start_sim(31)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    direct = inset(s.row("DIRECT"), 2)
    s.click_row("DIRECT")
    check(wait_for(lambda: (s.pixels(direct, BLUE) or 0) > 2000, 10, 0.05), "DIRECT box checked after the click")
    s.xdo("keydown", "a")
    try:
        check(wait_for(lambda: s.sim_lines(31).count("press A") >= 3, 10, 0.05), "held A repeats")
        proc = s.sims[31][0]
        proc.send_signal(signal.SIGTERM)
        proc.wait(5)
        first = s.sim_lines(31)
        if not check(s.status_seen_at(RED, 10) is not None, "the unplug shows Device I/O Error"):
            return
        s.start_sim(31)
        if not check(s.status_seen_at(GREEN, 20) is not None, "Ready again after the replug", console_tail(s)):
            return
        check(wait_for(lambda: s.sim_lines(31).count("press A") >= 3, 10, 0.05), "A held on at the new device")
        check((s.pixels(direct, BLUE) or 0) > 2000, "DIRECT still checked after the reconnect")
    finally:
        s.xdo("keyup", "a")
    wait_for(lambda: "release A" in s.sim_lines(31), 10, 0.05)
    time.sleep(0.3)
    got = first + s.sim_lines(31)
    collapsed = [l for i, l in enumerate(got) if i == 0 or l != got[i - 1]]
    check(collapsed == ["press A", "release A"], "one held A, then one release", str(collapsed))
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, "Shift+ESC ends the program with exit code 0")


def case_hang_moves(s, helper):
    # Good transmitters on COM5 and COM7; COM7, in use, hangs after A+ A- B+.
    # Within 5 s of the failure the link is Ready on COM5 and every key typed
    # arrives once and in order across the two, nothing held.
    s.start_sim(5)
    s.start_sim(7, "--mute-after", "3")
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    s.xdo("type", "--delay", "60", "ab")
    hung = wait_step(s, 7, "device hangs", 10)
    if not check(hung is not None, "COM7 hung"):
        return
    s.xdo("type", "--delay", "60", "cdef")
    # The failure is the "C" of B's release not come within its 1 s limit.
    if not check(wait_for(lambda: "COM7 does not answer; trying COM5." in s.console(), 10, 0.02),
                 "the console named the move", console_tail(s)):
        return
    ready_at = wait_step(s, 5, "configuration %", 15)
    ready_at = ready_at and s.status_seen_at(GREEN, 15)
    if not check(ready_at is not None, "Ready on COM5", console_tail(s)):
        return
    failed_at = hung["mono"] + 1.0
    print("measured: Ready on COM5 %.2f s after the failure" % (ready_at - failed_at), flush=True)
    check(ready_at - failed_at <= 5.0, "Ready within 5 s of the failure", "%.2f s" % (ready_at - failed_at))
    s.focus(s.win)
    s.xdo("type", "--delay", "60", "xy")
    expected = typed_keys(strokes(helper, "abcdefxy"))
    wait_for(lambda: len(typed_keys(s.sim_lines(7) + s.sim_lines(5))) >= len(expected), 15)
    time.sleep(0.5)
    got = s.sim_lines(7) + s.sim_lines(5)
    check(typed_keys(got) == expected and not held_at_end(got),
          "every key once and in order across COM7 and COM5, nothing held",
          "COM7 %s; COM5 %s" % (s.sim_lines(7), s.sim_lines(5)))
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, "Shift+ESC ends the program with exit code 0")


def case_port_click(s, helper):
    # A click on the connected port's PORT box while the release of A waits
    # for the "C" of its press (600 ms late): no key left held.
    s.start_sim(3)
    s.start_sim(31, "--slow-stage", "frames", "--reply-delay", "600")
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    x, y, w, h = s.row("port 1", 2)
    s.xdo("type", "a")
    time.sleep(0.37)
    subprocess.run(["xdotool", "mousemove", "--window", s.win, str(x + w // 2), str(y + h // 2), "click", "1"],
                   check=True)
    if not check(s.status_seen_at(GREEN, 20) is not None, "Ready after the click", console_tail(s)):
        return
    s.wait_sim(31, 2)
    time.sleep(0.5)
    check(s.sim_lines(31) == strokes(helper, "a"), "A released at the FM77AV", str(s.sim_lines(31)))


def demo_lines(s):
    """The keys the demo transmitter reported on the program's console."""
    return [l.strip() for l in s.console().splitlines() if l.startswith(("press ", "release "))]


def demo_session(s, helper, what):
    """Ready on the demo transmitter, a key typed and shown, an orderly exit."""
    if not check(s.wait_status(GREEN) is not None, what + ": Ready", s.console()[-2000:]):
        return
    expected = strokes(helper, "a")
    s.xdo("type", "--delay", "40", "a")
    wait_for(lambda: len(demo_lines(s)) >= len(expected), 20)
    time.sleep(0.3)
    check(demo_lines(s) == expected, what + ": the typed key is shown", str(demo_lines(s)))
    check(s.wait_for_pixels(s.row("demo echo"), BLUE, 5) is not None, what + ": the demo's echo line shows it")
    img = s.shot()
    check(img.count(MESSAGE_RECT, MESSAGE_RED) == 0, what + ": the echo leaves the message line alone")
    check(img.count(s.row("demo label"), BLUE) > 20, what + ": DEMO beside the model and version")
    s.xdo("key", "shift+Escape")
    code = s.exit_code()
    check(code == 0, what + ": Shift+ESC ends the program with exit code 0", str(code))
    check("did not confirm" not in s.console(), what + ": the demo transmitter confirmed the close")
    seen = [l for l in s.console().splitlines() if "violation:" in l]
    check(not seen, what + ": the demo transmitter saw no protocol violation", "; ".join(seen[:5]))


def case_demo(s, helper):
    s.start_program("--demo")
    demo_session(s, helper, "--demo")
    check("Demo transmitter on COM1" in s.console(), "the console says where the demo transmitter is")


def case_demo_button(s, helper):
    if not s.wine:
        os.symlink(os.path.join(s.work, "nothing-here"), os.path.join(s.ports, "com1"))
    s.start_program()
    if not check(s.wait_status(RED) is not None, "no port: Device I/O Error"):
        return
    s.click(456 + 88, 138 + 340 + 16)  # DEMO, beside Save COM Log
    demo_session(s, helper, "the DEMO button")


def case_run_sh(s, helper):
    # A port that opens but stays silent: a pty whose other end nobody reads.
    master, slave = os.openpty()
    os.symlink(os.ttyname(slave), os.path.join(s.ports, "com5"))
    s.env = dict(s.env, OMBRIX_RUN_PROGRAM=s.program)
    try:
        s.start_program(command=["bash", os.path.join(ROOT, "run.sh")])
        demo_session(s, helper, "run.sh with a silent port")
        console = s.console()
        check("Found Port 5." in console and "No transmitter answers; using the demo transmitter." in console,
              "COM5 was tried before the demo transmitter took over")
    finally:
        os.close(slave)
        os.close(master)


def case_installed(s, helper):
    if s.args.version_prefix:
        r = subprocess.run((["wine"] if s.wine else []) + [s.program, "--version"], capture_output=True, text=True,
                           env=s.env, timeout=60)
        check(r.returncode == 0 and r.stdout.startswith(s.args.version_prefix), "--version",
              "expected %r..., got %r (status %d)" % (s.args.version_prefix, r.stdout, r.returncode))
    # A file named relative to where the program was started (not its folder).
    with open(os.path.join(s.work, "typed.txt"), "wb") as f:
        f.write(b"7")
    s.start_sim(31)
    s.start_program("--type", "typed.txt")
    if not check(s.wait_status(GREEN) is not None, "Ready", s.console()[-2000:]):
        return
    expected = strokes(helper, "7")
    s.wait_sim(31, len(expected))
    check(s.sim_lines(31) == expected, "--type with a relative name types the file", str(s.sim_lines(31)))
    type_and_expect(s, 31, "a", strokes(helper, "a"), "one key reaches the device")
    if s.args.save_comlog:
        s.click_row("Save COM Log for Debugging")
        state = os.path.join(s.env["XDG_STATE_HOME"], "ombrix")
        check(wait_for(lambda: os.path.exists(os.path.join(state, "comlog.bin")), 5),
              "comlog.bin saved in the state folder, not beside the program")
    s.xdo("key", "shift+Escape")
    code = s.exit_code()
    check(code == 0, "Shift+ESC ends the program with exit code 0", str(code))
    check("leave working mode" in s.sim_notes(31), "the device was taken out of its working mode")


# The panel in Japanese -------------------------------------------------------
def japanese_cells(helper, text):
    r = subprocess.run([helper, "cells", text], capture_output=True, text=True, check=True)
    return r.stdout.rstrip("\n")


def text_glyphs_drawn(img, row_rect, cells, colour):
    """The cells of a text row that should show ink but have none ([] when
    every one has some); a Japanese glyph spans its two cells."""
    x0, band = row_rect[0] + 8, row_rect[1] + 4
    empty = []
    for i, kind in enumerate(cells):
        width = {"J": 32, "a": 16}.get(kind)
        if width and img.count((x0 + 16 * i, band, width, 24), colour) == 0:
            empty.append(i)
    return empty


def expect_japanese_row(s, img, rect, text, colour, what):
    cells = japanese_cells(s.helper, text)
    check("J" in cells, what + ": the text has Japanese glyphs", repr(cells))
    empty = text_glyphs_drawn(img, rect, cells, colour)
    check(not empty, what + ": every character drawn (%r)" % text, "empty cells %s" % empty)


def expect_japanese_message(s, img, rows, what):
    """The message line's rows as the helper lays them out: every character
    drawn, no ink of the message's colour outside the rows' glyph bands."""
    x, y, w, h = MESSAGE_RECT
    inside = 0
    for i, text in enumerate(rows):
        rect = (x, y + 24 * i, w, 32)
        inside += img.count((x, y + 24 * i + 4, w, 24), MESSAGE_RED)
        if text:
            empty = text_glyphs_drawn(img, rect, japanese_cells(s.helper, text), MESSAGE_RED)
            check(not empty, "%s: message row %d drawn whole (%r)" % (what, i + 1, text), "empty cells %s" % empty)
    total = img.count((0, y - 8, 640, h + 40), MESSAGE_RED)
    check(total == inside > 0, what + ": the message's ink stays inside its rows", "%d of %d" % (inside, total))


def speak_japanese(s):
    """A Japanese user: LANG on Linux; under Wine the user's language, which
    Wine takes from LC_ALL when the machine has no Japanese locale."""
    s.env["LANG"] = "ja_JP.UTF-8"
    if s.wine:
        s.env["LC_ALL"] = "ja_JP.UTF-8"


def japanese_rows(s, message, *pairs):
    r = subprocess.run([s.helper, "japanese", message] + list(pairs), capture_output=True, text=True, check=True)
    return r.stdout.split("\n")[:4]


def case_japanese_missing(s, helper):
    """A Japanese user and a port whose device is gone: status, condition and reason in Japanese."""
    speak_japanese(s)
    if not s.wine:
        os.symlink(os.path.join(s.work, "nothing-here"), os.path.join(s.ports, "com1"))
    s.start_program("--no-settings")
    img = s.wait_status(RED)
    if not check(img is not None, "no port: the status line turns red"):
        return
    wait_for(lambda: s.pixels(MESSAGE_RECT, MESSAGE_RED), 5)
    img = s.shot()
    expect_japanese_row(s, img, STATUS_RECT, "デバイス入出力エラー", RED, "status")
    expect_japanese_row(s, img, CONDITION_RECT, "状態:赤外線デバイスが見つかりません", RED, "condition")
    # The search's trace names the port and the reason; the panel says it in Japanese.
    said = re.findall(r"^Testing (COM\d+) \(.*\): (.*)$", s.console(), re.M)
    if s.wine:
        check(img.count(MESSAGE_RECT, MESSAGE_RED) > 0, "the message line shows the reason")
    elif check(said, "the console names the port and why it does not open", s.console()[-800:]):
        port, reason = said[-1]
        # The message line names the device behind the entry and what to do.
        device = "port=%s (%s)" % (port, os.path.join(s.work, "nothing-here"))
        help_text = "help=送信機をつないでください（またはエントリーを直してください）。"
        expect_japanese_message(s, img, japanese_rows(s, "PortDoesNotOpenHelp", device, "reason=" + reason, help_text),
                                "missing device")
    s.click_row("EXIT(Shift+ESC)")
    check(s.exit_code() == 0, "the exit button (終了) ends the program")


def case_japanese_silent(s, helper):
    """A device that never answers: the time-out in Japanese."""
    speak_japanese(s)
    s.start_sim(31, "--silent-from", "handshake")
    s.start_program("--no-settings")
    img = s.wait_status(RED)
    if not check(img is not None, "a silent device: the status line turns red"):
        return
    expect_japanese_row(s, img, STATUS_RECT, "デバイス入出力エラー", RED, "status")
    expect_japanese_row(s, img, CONDITION_RECT, "状態:初期化タイムアウト", RED, "condition")
    subprocess.run([sys.executable, CLOSE_REQUEST, s.win], check=True)
    check(s.exit_code() == 0, "the close box ends the program")


def case_japanese_typing(s, helper):
    """The demo transmitter typing a file: Ready and the progress in Japanese, then --lang en kept."""
    speak_japanese(s)
    text = os.path.join(s.work, "long.txt")
    with open(text, "w") as f:
        f.write(("10 PRINT \"HELLO\"\n") * 40)
    s.start_program("--demo", "--type", text)
    seen = wait_for(lambda: s.pixels(CONDITION_RECT, BRIGHT_GREEN), 30)
    if not check(seen, "the progress line shows while typing"):
        return
    img = s.shot()
    expect_japanese_row(s, img, STATUS_RECT, "準備完了", GREEN, "status")
    expect_japanese_row(s, img, CONDITION_RECT, "自動入力中...", BRIGHT_GREEN, "progress")
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, "Shift+ESC ends the program")
    console = s.console()
    check("long.txt を 40 行中 1 行目から自動入力します" in console and "Auto-typing" not in console
          and "long.txt の入力を 40 行中" in console,
          "the console speaks Japanese: the start and the stop of the text", console[-1500:])
    log = open(os.path.join(s.bin if s.wine else os.path.join(s.env["XDG_STATE_HOME"], "ombrix"), "ombrix.log"),
               encoding="utf-8", errors="replace").read()
    check("自動入力" not in log and "[AutoTypingFrom] Auto-typing long.txt from line 1 of 40" in log,
          "the log stays English, with each message's identifier", log[-1500:])
    # --lang en: English now and at the next start, though LANG says Japanese.
    for args in (["--demo", "--lang", "en"], ["--demo"]):
        s.start_program(*args)
        img = s.wait_status(GREEN)
        check(img is not None and "J" not in japanese_cells(s.helper, "Ready"), " ".join(args) + ": Ready")
        check("Demo transmitter on COM1" in s.console(), " ".join(args) + ": the console speaks English")
        s.xdo("key", "shift+Escape")
        s.exit_code()


# The control socket --------------------------------------------------------
class ControlClient:
    """A line client of the control socket (Linux), as a script would write it."""

    def __init__(self, path):
        import socket
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.buffer = b""

    def send(self, data):
        self.sock.sendall(data)

    def line(self):
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def ask(self, request):
        self.send((json.dumps(request) + "\n").encode())
        while True:
            message = self.line()
            if message is None or "event" not in message:
                return message


def control_client_command(s, *args):
    """ombrix as the client of the session's program."""
    where = ["--control", s.pipe] if s.wine else []
    return (["wine"] if s.wine else []) + [s.program] + list(args) + where


def case_control(s, helper):
    """The control socket: a listing sent with --send-file --wait is typed exactly, the client returns
    when the last key went out; garbage, over-long and half lines get errors and disturb nothing; a
    client that never reads is dropped; another user is refused; a squatted folder is refused."""
    s.start_sim(31)
    s.start_program("--no-settings")
    if not check(s.wait_status(GREEN) is not None, "Ready"):
        return
    listing = os.path.join(s.work, "listing.bas")
    text = "10 PRINT \"HELLO\"\r\n20 FOR I=1 TO 3:PRINT I:NEXT\r\n30 END\r\n"
    with open(listing, "w", newline="") as f:
        f.write(text)
    expected = strokes(helper, text)
    env = dict(s.env)
    r = subprocess.run(control_client_command(s, "--status"), env=env, capture_output=True, text=True, timeout=60)
    check(r.returncode == 0 and r.stdout.startswith("Ready"), "--status prints the state", r.stdout + r.stderr)

    path = os.path.join(s.env["XDG_RUNTIME_DIR"], "ombrix", "control")
    noisy = quiet = None
    if not s.wine:
        mode = os.stat(path).st_mode & 0o777
        folder = os.stat(os.path.dirname(path)).st_mode & 0o777
        check(mode == 0o600 and folder == 0o700, "the socket is 0600 in a 0700 folder", "%o %o" % (mode, folder))
        noisy = ControlClient(path)
        hello = noisy.ask({"cmd": "hello", "id": 1})
        check(hello and hello.get("protocol") == 1 and hello.get("id") == 1, "hello names protocol 1", str(hello))
        # A client that never reads: its replies pile up until it is dropped.
        quiet = ControlClient(path)
        quiet_dropped = False
        try:
            quiet.send(b'{"cmd":"status"}\n' * 200000)
        except OSError:
            quiet_dropped = True  # dropped while it still sent

    mark = len(s.sim_lines(31))
    start = time.monotonic()
    sender = subprocess.Popen(control_client_command(s, "--send-file", listing, "--basic", "--wait"), env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if noisy:
        # Garbage, a half line, an over-long line, while the listing is typed.
        time.sleep(0.3)
        noisy.send(b"garbage\n")
        bad = noisy.line()
        noisy.send(b'{"cmd":"hel')
        time.sleep(0.2)
        noisy.send(b'lo","id":2}\r\n')
        half = noisy.line()
        noisy.send(b"x" * (3 << 20) + b"\n")
        long_line = noisy.line()
        status = noisy.ask({"cmd": "status", "id": 3})
        check(bad and bad.get("error") == "bad_json", "garbage gets a bad_json reply", str(bad))
        check(half and half.get("id") == 2 and half.get("ok"), "a line sent in two halves is one request", str(half))
        check(long_line and long_line.get("error") == "too_long", "a line over 1 MiB is refused", str(long_line))
        check(status and status.get("job") and status["job"].get("lines") == 3,
              "the job is seen typing its 3 lines", str(status))
    try:
        out, err = sender.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        sender.kill()
        out, err = sender.communicate()
    took = time.monotonic() - start
    got = s.sim_lines(31)[mark:]
    check(sender.returncode == 0, "--send-file --wait returns 0", "status %s: %s" % (sender.returncode, err))
    # Keys may still be on their way through the simulator's log: at most a moment more.
    s.wait_sim(31, mark + len(expected))
    later = s.sim_lines(31)[mark:]
    check(later == expected, "the listing is typed exactly", "\n".join(difflib.unified_diff(expected, later, lineterm="")))
    check(len(expected) - len(got) <= 2, "the client returned when the last key went out",
          "%d of %d keys were in when it returned" % (len(got), len(expected)))
    ok("listing of %d keys typed and confirmed in %.2f s" % (len(expected), took))

    r = subprocess.run(control_client_command(s, "--send-key", "NOPE"), env=env, capture_output=True, text=True,
                       timeout=60)
    check(r.returncode == 1 and "NOPE" in r.stderr, "an unknown key name is refused (status 1)", r.stderr)
    r = subprocess.run((["wine"] if s.wine else []) + [s.program, "--send", "A", "--control", "nobody-listens"], env=env,
                       capture_output=True, text=True, timeout=60)
    check(r.returncode == 5, "no Ombrix there: status 5", "%s %s" % (r.returncode, r.stderr))

    if not s.wine:
        # The client that never read was dropped; the program went on.
        def ended():
            try:
                while quiet.sock.recv(1 << 20):
                    pass
                return True
            except OSError as e:
                return e.errno is not None  # reset; a time-out (no errno) means it was kept
        check(quiet_dropped or ended(), "a client that never reads is dropped")
        check(noisy.ask({"cmd": "hello", "id": 4}).get("id") == 4, "the program still answers")
        if os.geteuid() == 0:
            # Another user: refused by the folder, and by the peer check where the socket is open to all.
            probe = ("import socket,sys\ns=socket.socket(socket.AF_UNIX)\n"
                     "try: s.connect(sys.argv[1])\nexcept OSError as e: print('refused', e.errno); sys.exit()\n"
                     "try:\n s.settimeout(5); s.sendall(b'{\"cmd\":\"hello\"}\\n');"
                     " print('reply' if s.recv(100) else 'closed')\nexcept OSError as e: print('closed', e.errno)\n")
            nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", sys.executable, "-c", probe, path]
            r = subprocess.run(nobody, capture_output=True, text=True, timeout=30)
            check(r.stdout.startswith("refused"), "another user cannot reach the socket", r.stdout + r.stderr)
            folders = [s.work, s.env["XDG_RUNTIME_DIR"], os.path.dirname(path)]
            before = [os.stat(d).st_mode & 0o777 for d in folders]
            for d in folders:
                os.chmod(d, 0o755)
            os.chmod(path, 0o666)
            r = subprocess.run(nobody, capture_output=True, text=True, timeout=30)
            os.chmod(path, 0o600)
            for d, m in zip(folders, before):
                os.chmod(d, m)
            check(r.stdout.startswith("closed"), "another user's connection is closed at once", r.stdout + r.stderr)
        # A squatted folder, and a second Ombrix of the user.
        squat = os.path.join(s.work, "squat")
        os.makedirs(os.path.join(squat, "ombrix"))
        os.chmod(os.path.join(squat, "ombrix"), 0o755)
        for runtime, said in ((squat, "is open to other users"), (s.env["XDG_RUNTIME_DIR"], "Another Ombrix is running")):
            second_env = dict(s.env, XDG_RUNTIME_DIR=runtime)
            second = subprocess.Popen([s.program, "--no-settings", "--port", "30"], env=second_env, cwd=s.work,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            time.sleep(3)
            second.terminate()
            out2 = second.communicate(timeout=20)[0]
            check(said in out2, "a second program says \"%s\"" % said, out2[-800:])
        check(os.path.exists(path), "the first program's socket stays")
    exit_reply = None
    if not s.wine:
        exit_reply = noisy.ask({"cmd": "exit", "id": 5})
        check(exit_reply and exit_reply.get("ok"), "exit is answered")
        check(s.exit_code() == 0, "exit ends the program")
        check(not os.path.exists(path), "the socket is removed at exit")


CASES = {"message": case_message, "settings": case_settings, "panel": case_panel, "desktop": case_desktop, "around": case_around, "kana": case_kana, "exit": case_exit, "close-in-error": case_close_in_error,
         "no-port": case_no_port, "walkdown": case_walkdown, "unplug": case_unplug,
         "unplug-sampler": case_unplug_sampler, "slow-completion": case_slow_completion,
         "no-completion": case_no_completion, "installed": case_installed, "demo": case_demo,
         "demo-button": case_demo_button, "replug-cycles": case_replug_cycles,
         "replug-cycles-sampler": case_replug_cycles_sampler,
         "paste-replug": case_paste_replug, "paste-replug-sampler": case_paste_replug_sampler,
         "paste-hang": case_paste_hang, "late-exit": case_late_exit, "port-click": case_port_click,
         "run-sh": case_run_sh, "japanese-missing": case_japanese_missing,
         "japanese-silent": case_japanese_silent, "japanese-typing": case_japanese_typing,
         "control": case_control, "exit-behind-late-c": case_exit_behind_late_c,
         "exit-lost-c": case_exit_lost_c,
         "direct-held-replug": case_direct_held_replug, "hang-moves": case_hang_moves}
CASES.update({name: (lambda s, helper, row=row: case_power_cycle(s, helper, *row))
              for name, row in POWER_CYCLES.items()})


def add_program_arguments(p):
    """The programs every e2e script runs."""
    p.add_argument("--program", required=True)
    p.add_argument("--irsim", required=True)
    p.add_argument("--helper", required=True)
    p.add_argument("--wine", action="store_true")


def skip_reason(args):
    """Why the checks cannot run here (no X server, a program not built), or None."""
    if not os.environ.get("DISPLAY"):
        return "no X server"
    for path in (args.program, args.irsim, args.helper):
        if not os.path.exists(path):
            return "skipped: %s is not built" % path
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    add_program_arguments(p)
    p.add_argument("--in-place", action="store_true", help="run the program where it is, not a copy")
    p.add_argument("--version-prefix", help="installed: what --version must print first")
    p.add_argument("--save-comlog", action="store_true",
                   help="installed: save the COM log, which must land in $XDG_STATE_HOME/ombrix")
    args = p.parse_args()
    skipped = skip_reason(args)
    if skipped:
        print(skipped)
        return 77
    s = Session(args)
    try:
        CASES[args.case](s, args.helper)
        s.judge_sims()
    finally:
        if failures:
            print("--- program console (end):")
            print("\n".join(l for l in s.console().splitlines() if not l.startswith(("Translateing", "Sent ")))[-3000:]
                  if s.out else "")
            for port in s.sims:
                print("--- ombrix-irsim COM%d:" % port)
                print(s.sim_notes(port)[-1500:])
        s.close()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
