#!/usr/bin/env python3
"""Measures the running program against ombrix-irsim under an X server and
prints the figures:

- start-up: launch to the first frame showing "Ready", and Connect to Ready
  (the simulator's wake-up to that frame, plus the 800 ms of line pulses that
  come before the wake-up), beside the fixed minimum of the port opening and
  the device dialogue;
- auto-type: a file typed from the command line at Ready; its rate against the
  bound of one character per 50 ms tick, and the smallest gap between two key
  events as the receiver timed them (no hand-over comes sooner than 10 ms);
- idle: CPU time and wakeups (voluntary plus involuntary context switches of
  all its threads) of the program over 10 s with nothing happening, and the
  frames it presented meanwhile;
- latency: a key typed into the window (an XTest key press) to the decoded
  frame at the receiver (ombrix-irsim's "press X" line), median and p99;
- held key: in DIRECT mode a key held for two seconds; the gaps between the
  repeats of its press at the receiver (18 ms pacing);
- exposure: a window mapped over the program and taken away again; the time
  to the next presented frame (Linux only: frames are counted by a probe);
- activity: CPU (% of a core) and redraws a second while auto-typing (20
  characters a second), while keys are typed live in TRANSLATION mode
  (xdotool, 10 keys a second) and while a DIRECT key is held. Redraws are
  counted by the program itself (each one a line in the file named by
  OMBRIX_REDRAW_LOG); a program without that count shows n/a;
- with --floor (Wine only): a minimal Win32 program with the same loop shape
  (one window, a 1 ms timer resolution, MsgWaitForMultipleObjectsEx) idling
  beside the program, with 50 ms waits and with waits for input only.

Usage: benchmark.py --program [LABEL=]PATH [--program ...] --irsim ... --probe ...
       [--keys 200] [--runs 3] [--wine] [--floor PATH] [--json FILE]
       benchmark.py --report FILE [FILE ...]
Several programs (say before=... after=...) are measured in turns, run by run,
so a load that comes and goes on a shared machine hits both alike; the figures
are printed side by side. --json saves them; --report prints saved figures of
several invocations (the Linux and the Windows build) in one table. With
--wine the programs are Windows builds; frames cannot be counted there and
start-up is seen through screenshots (about 0.1 s resolution).
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# Fixed waits before "Ready", in ms: opening the port pulses the modem lines
# (4 x 200 ms); the dialogue waits > 300 ms after the wake-up, > 300 ms
# before the version query, then five steps of > 250 ms and > 300 ms in the
# final configuration. Each "> N" is N + 1 whole milliseconds at least.
LINE_PULSES_MS = 4 * 200
FIXED_MINIMUM_MS = LINE_PULSES_MS + 301 + 301 + 5 * 251 + 301
AUTO_TYPE_TICK_MS = 50
# Lower case, digits and spaces: each character one stroke, no modifiers.
# About 12 s at 20 characters a second.
AUTO_TYPE_TEXT = " ".join(["the quick brown fox jumps over the lazy dog 0123456789"] * 4) + " done"
# Typed into the window at 10 keys a second.
LIVE_TEXT = "pack my box with five dozen liquor jugs"
LIVE_KEY_DELAY_MS = 100
HELD_KEY_SECONDS = 2.0
DIRECT_BOX = (300, 150)


class Sim:
    """ombrix-irsim with its key lines and dialogue steps timestamped as they arrive."""

    def __init__(self, irsim, where, env, log):
        self.proc = subprocess.Popen([irsim, "--log", log] + where, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.log = log
        self.lines = []
        self.notes = []
        self.lock = threading.Lock()
        for stream, into in ((self.proc.stdout, self.lines), (self.proc.stderr, self.notes)):
            threading.Thread(target=self.read, args=(stream, into), daemon=True).start()

    def read(self, stream, into):
        buf = b""
        while True:
            chunk = os.read(stream.fileno(), 4096)
            if not chunk:
                return
            now = time.monotonic()
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                with self.lock:
                    into.append((now, line.decode(errors="replace").strip()))

    def note_time(self, text):
        with self.lock:
            return next((t for t, line in self.notes if line.endswith(": " + text)), None)

    def key_events(self):
        """The decoded key events of the JSON log, with the simulator's own times."""
        out = []
        try:
            with open(self.log) as f:
                for line in f:
                    try:
                        e = json.loads(line)
                    except ValueError:
                        continue  # a line still being written
                    if "key" in e:
                        out.append(e)
        except FileNotFoundError:
            pass
        return out

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class XTest:
    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.t = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                               ctypes.c_ulong]
        self.x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the display")

    def keycode(self, name):
        return self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))

    def key(self, code, down):
        self.t.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def cover(self, width, height):
        """Maps a window over the screen's top-left corner; returns it."""
        w = self.x.XCreateSimpleWindow(self.display, self.x.XDefaultRootWindow(self.display), 0, 0, width, height,
                                       0, 0, 0)
        self.x.XMapRaised(self.display, w)
        self.x.XSync(self.display, 0)
        return w

    def uncover(self, w):
        self.x.XDestroyWindow(self.display, w)
        self.x.XSync(self.display, 0)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def context_switches(pid):
    """Voluntary plus involuntary context switches of every thread of pid."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # the thread ended meanwhile
    return total


def redraws(log):
    """The redraws the program counted so far; None when it does not count them."""
    try:
        with open(log) as f:
            return sum(1 for line in f if line.endswith("\n"))
    except FileNotFoundError:
        return None


class Activity:
    """CPU and redraws of the program between start() and stop()."""

    def __init__(self, pid, log):
        self.pid, self.log = pid, log

    def start(self):
        self.c0, self.r0, self.t0 = cpu_seconds(self.pid), redraws(self.log), time.monotonic()

    def stop(self):
        c1, r1, t1 = cpu_seconds(self.pid), redraws(self.log), time.monotonic()
        seconds = t1 - self.t0
        per_second = None if r1 is None or self.r0 is None else (r1 - self.r0) / seconds
        return {"cpu": 100.0 * (c1 - self.c0) / seconds, "redraws": per_second, "seconds": seconds}


def find_window(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombrix"], capture_output=True,
                           text=True)
        if r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.05)
    return None


def screenshot_green(win):
    r = subprocess.run(["import", "-window", win, "-crop", "400x32+8+72", "-depth", "8", "rgb:-"],
                       capture_output=True)
    data = r.stdout
    n = sum(1 for i in range(0, len(data) - 2, 3) if data[i] == 0 and data[i + 1] == 128 and data[i + 2] == 0)
    return n >= 20


def frames(log):
    try:
        with open(log) as f:
            return [(int(a) / 1e9, b == "1") for a, b in (l.split() for l in f if l.strip())]
    except FileNotFoundError:
        return []


def click(win, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", win, str(x), str(y)], check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "click", "1"], check=True)
    time.sleep(0.3)


def wait_until(cond, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.02)
    return False


def measure_auto_type(sim, activity):
    want = 2 * len(AUTO_TYPE_TEXT)
    if not wait_until(lambda: len(sim.key_events()) >= 2, 60):
        sys.exit("auto-typing did not start")
    activity.start()
    if not wait_until(lambda: len(sim.key_events()) >= want, 120):
        sys.exit("the auto-typed text did not arrive")
    typing = activity.stop()
    events = sim.key_events()[:want]
    presses = [e["t"] for e in events if e["pressed"]]
    bound = (len(presses) - 1) * AUTO_TYPE_TICK_MS / 1000.0
    gaps = [1000.0 * (b["t"] - a["t"]) for a, b in zip(events, events[1:])]
    return 100.0 * bound / (presses[-1] - presses[0]), min(gaps), typing


def measure_live_typing(sim, activity):
    """Keys typed into the window in TRANSLATION mode at 10 a second."""
    mark = len(sim.key_events())
    activity.start()
    subprocess.run(["xdotool", "type", "--delay", str(LIVE_KEY_DELAY_MS), LIVE_TEXT], check=True)
    typing = activity.stop()
    want = 2 * len(LIVE_TEXT)
    wait_until(lambda: len(sim.key_events()) - mark >= want, 5)
    typing["lost"] = len(LIVE_TEXT) - sum(1 for e in sim.key_events()[mark:] if e["pressed"])
    return typing


def measure_latency(sim, xt, keys):
    letters = "abcdefghijklmnopqrstuvwxyz"
    samples = []
    for i in range(keys):
        letter = letters[i % len(letters)]
        code = xt.keycode(letter)
        with sim.lock:
            mark = len(sim.lines)
        sent = time.monotonic()
        xt.key(code, True)
        time.sleep(0.02)
        xt.key(code, False)
        want = "press " + letter.upper()
        deadline = sent + 2.0
        got = None
        while got is None and time.monotonic() < deadline:
            with sim.lock:
                for t, line in sim.lines[mark:]:
                    if line == want:
                        got = t
                        break
            if got is None:
                time.sleep(0.001)
        if got is not None:
            samples.append(1000.0 * (got - sent))
        time.sleep(0.08)
    return samples


def control_socket(env):
    import socket
    path = os.path.join(env["XDG_RUNTIME_DIR"], "ombrix", "control")
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.settimeout(10)
    sock.connect(path)
    return sock


def measure_control_latency(sim, env, count):
    """A `type` request of one letter on the control socket to its decoded press."""
    sock = control_socket(env)
    letters = "abcdefghijklmnopqrstuvwxyz"
    samples = []
    for i in range(count):
        letter = letters[i % len(letters)]
        with sim.lock:
            mark = len(sim.lines)
        sent = time.monotonic()
        sock.sendall(b'{"cmd":"type","text":"%s"}\n' % letter.encode())
        want = "press " + letter.upper()
        deadline = sent + 2.0
        got = None
        while got is None and time.monotonic() < deadline:
            with sim.lock:
                got = next((t for t, line in sim.lines[mark:] if line == want), None)
            if got is None:
                time.sleep(0.0005)
        sock.recv(4096)  # the reply
        if got is not None:
            samples.append(1000.0 * (got - sent))
        time.sleep(0.2)
    sock.close()
    return samples


def measure_repeat(sim, xt, win, activity):
    """Gaps between the repeated presses of a key held in DIRECT mode, and the
    activity while it is held."""
    click(win, *DIRECT_BOX)
    code = xt.keycode("m")
    mark = len(sim.key_events())
    xt.key(code, True)
    activity.start()
    time.sleep(HELD_KEY_SECONDS)
    held = activity.stop()
    xt.key(code, False)
    time.sleep(0.3)
    presses = [e["t"] for e in sim.key_events()[mark:] if e["key"] == "M" and e["pressed"]]
    return [1000.0 * (b - a) for a, b in zip(presses, presses[1:])], held


def measure_floor(floor, wait, env):
    """Idle CPU and wakeups of the minimal Win32 loop under the same Wine."""
    proc = subprocess.Popen(["wine", floor, wait], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3.0)
        c0, w0, t0 = cpu_seconds(proc.pid), context_switches(proc.pid), time.monotonic()
        time.sleep(10.0)
        c1, w1, t1 = cpu_seconds(proc.pid), context_switches(proc.pid), time.monotonic()
    finally:
        proc.kill()
        proc.wait()
    return 100.0 * (c1 - c0) / (t1 - t0), (w1 - w0) / (t1 - t0)


def measure_exposure(xt, log):
    """Time from uncovering the window to its next presented frame, in ms."""
    w = xt.cover(300, 200)
    time.sleep(0.3)
    shown = len(frames(log))
    uncovered = time.monotonic()
    xt.uncover(w)
    if not wait_until(lambda: len(frames(log)) > shown, 5):
        return None
    return 1000.0 * (frames(log)[shown][0] - uncovered)


def one_run(args, program_path, keys):
    work = tempfile.mkdtemp(prefix="ombrix-bench.")
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "ombrix", "ports"))
    env["XDG_RUNTIME_DIR"] = os.path.join(work, "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    program = os.path.join(work, os.path.basename(program_path))
    shutil.copy2(program_path, program)
    with open(os.path.join(work, "type.txt"), "w") as f:
        f.write(AUTO_TYPE_TEXT)
    log = os.path.join(work, "frames.log")
    redraw_log = os.path.join(work, "redraws.log")
    env["OMBRIX_REDRAW_LOG"] = ("Z:" + redraw_log) if args.wine else redraw_log
    simlog = os.path.join(work, "sim.jsonl")
    result = {}
    proc = None
    if args.wine:
        device = os.path.join(work, "dev31")
        sim = Sim(args.irsim, ["--link", device], env, simlog)
        while not os.path.lexists(device):
            time.sleep(0.02)
        subprocess.run([os.path.join(ROOT, "scripts", "wine-ports.sh"), "31=" + device], check=True)
    else:
        sim = Sim(args.irsim, ["--port", "31"], env, simlog)
        entry = os.path.join(env["XDG_CONFIG_HOME"], "ombrix", "ports", "com31")
        while not os.path.lexists(entry):
            time.sleep(0.02)
        env["LD_PRELOAD"] = args.probe
        env["OMBRIX_FRAME_LOG"] = log
    try:
        subprocess.run(["xdotool", "mousemove", "1000", "700"], check=True)
        launched = time.monotonic()
        proc = subprocess.Popen((["wine"] if args.wine else []) + [program, "--type", "type.txt"], env=env,
                                cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        win = find_window(60)
        if not win:
            sys.exit("no window")
        ready_at = None
        end = launched + 60
        while ready_at is None and time.monotonic() < end:
            if args.wine:
                if screenshot_green(win):
                    ready_at = time.monotonic()
            else:
                for t, green in frames(log):
                    if green:
                        ready_at = t
                        break
                time.sleep(0.02)
        if ready_at is None:
            sys.exit("the program did not reach Ready")
        result["startup"] = ready_at - launched
        woke = sim.note_time("wake-up")
        result["connect"] = None if woke is None else ready_at - woke + LINE_PULSES_MS / 1000.0

        activity = Activity(proc.pid, redraw_log)
        result["autotype"], result["gap"], result["typing_auto"] = measure_auto_type(sim, activity)

        # Idle: nothing happens for 10 s.
        time.sleep(2.0)
        pid = proc.pid
        before_frames = len(frames(log))
        c0, w0, t0 = cpu_seconds(pid), context_switches(pid), time.monotonic()
        time.sleep(10.0)
        c1, w1, t1 = cpu_seconds(pid), context_switches(pid), time.monotonic()
        result["idle_cpu"] = 100.0 * (c1 - c0) / (t1 - t0)
        result["idle_wakeups"] = (w1 - w0) / (t1 - t0)
        result["idle_frames"] = None if args.wine else len(frames(log)) - before_frames
        if not args.wine:
            # The same with a control client connected and subscribed to every event.
            watcher = control_socket(env)
            watcher.sendall(b'{"cmd":"subscribe","events":["state","progress","done","message"]}\n')
            time.sleep(2.0)
            w0, t0 = context_switches(pid), time.monotonic()
            time.sleep(10.0)
            w1, t1 = context_switches(pid), time.monotonic()
            watcher.close()
            result["idle_wakeups_client"] = (w1 - w0) / (t1 - t0)
            result["control_latency"] = measure_control_latency(sim, env, 30)

        subprocess.run(["xdotool", "windowfocus", "--sync", win], capture_output=True)
        time.sleep(0.5)
        xt = XTest()
        result["latency"] = measure_latency(sim, xt, keys)
        result["lost"] = keys - len(result["latency"])
        result["typing_live"] = measure_live_typing(sim, activity)
        result["exposure"] = None if args.wine else measure_exposure(xt, log)
        result["repeat"], result["typing_held"] = measure_repeat(sim, xt, win, activity)
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        sim.stop()
        shutil.rmtree(work, ignore_errors=True)
    if args.floor:
        result["floor_cpu"], result["floor_wakeups"] = measure_floor(args.floor, "50", env)
        result["floor_inf_cpu"], result["floor_inf_wakeups"] = measure_floor(args.floor, "inf", env)
    return result


def percentile(values, p):
    s = sorted(values)
    k = min(len(s) - 1, max(0, int(round(p / 100.0 * len(s) + 0.5)) - 1))
    return s[k]


def summary(results):
    """The figures of several runs of one program."""
    def med(key):
        values = [r[key] for r in results if r[key] is not None]
        return statistics.median(values) if values else None

    def worst(key, field):
        values = [r[key][field] for r in results if r.get(key) and r[key][field] is not None]
        return max(values) if values else None

    def worst_of(key):
        values = [r[key] for r in results if r.get(key) is not None]
        return max(values) if values else None

    lat = [x for r in results for x in r["latency"]]
    ctl = [x for r in results for x in r.get("control_latency", [])]
    rep = [x for r in results for x in r["repeat"]]
    return {
        "startup": med("startup"),
        "connect": med("connect"),
        "autotype": min(r["autotype"] for r in results),
        "gap": min(r["gap"] for r in results),
        "idle_cpu": max(r["idle_cpu"] for r in results),
        "idle_wakeups": max(r["idle_wakeups"] for r in results),
        "idle_frames": None if results[0]["idle_frames"] is None else max(r["idle_frames"] for r in results),
        "latency_median": statistics.median(lat) if lat else None,
        "idle_wakeups_client": max((r.get("idle_wakeups_client") or 0) for r in results)
        if any("idle_wakeups_client" in r for r in results) else None,
        "control_latency_median": statistics.median(ctl) if ctl else None,
        "control_latency_p99": percentile(ctl, 99) if ctl else None,
        "latency_p99": percentile(lat, 99) if lat else None,
        "lost": sum(r["lost"] for r in results),
        "repeat_median": statistics.median(rep) if rep else None,
        "repeat_min": min(rep) if rep else None,
        "exposure": None if results[0]["exposure"] is None else max(r["exposure"] for r in results),
        "auto_cpu": worst("typing_auto", "cpu"),
        "auto_redraws": worst("typing_auto", "redraws"),
        "live_cpu": worst("typing_live", "cpu"),
        "live_redraws": worst("typing_live", "redraws"),
        "live_lost": sum(r["typing_live"]["lost"] for r in results if r.get("typing_live")),
        "held_cpu": worst("typing_held", "cpu"),
        "held_redraws": worst("typing_held", "redraws"),
        "floor_cpu": worst_of("floor_cpu"),
        "floor_wakeups": worst_of("floor_wakeups"),
        "floor_inf_cpu": worst_of("floor_inf_cpu"),
        "floor_inf_wakeups": worst_of("floor_inf_wakeups"),
        "runs": len(results),
    }


ROWS = [
    ("start-up, launch to Ready (s, median)", "startup", "%.3f"),
    ("Connect to Ready (s, median; minimum %.3f)" % (FIXED_MINIMUM_MS / 1000.0), "connect", "%.3f"),
    ("auto-type rate (%% of the %d/s bound, worst run)" % (1000 // AUTO_TYPE_TICK_MS), "autotype", "%.1f"),
    ("smallest gap between key events (ms)", "gap", "%.1f"),
    ("idle CPU over 10 s (% of a core, worst run)", "idle_cpu", "%.2f"),
    ("idle wakeups (per second, worst run)", "idle_wakeups", "%.0f"),
    ("idle frames presented (worst run)", "idle_frames", "%d"),
    ("idle wakeups with a subscribed control client (per second, worst run)", "idle_wakeups_client", "%.0f"),
    ("control socket type to decoded frame, median (ms)", "control_latency_median", "%.2f"),
    ("control socket type to decoded frame, p99 (ms)", "control_latency_p99", "%.2f"),
    ("key to decoded frame, median (ms)", "latency_median", "%.2f"),
    ("key to decoded frame, p99 (ms)", "latency_p99", "%.2f"),
    ("keys lost", "lost", "%d"),
    ("held key repeat, median gap (ms)", "repeat_median", "%.1f"),
    ("held key repeat, smallest gap (ms)", "repeat_min", "%.1f"),
    ("uncovered to repainted (ms, worst run)", "exposure", "%.1f"),
    ("auto-typing: CPU (% of a core, worst run)", "auto_cpu", "%.2f"),
    ("auto-typing: redraws per second (worst run)", "auto_redraws", "%.2f"),
    ("live typing, 10 keys/s: CPU (% of a core, worst run)", "live_cpu", "%.2f"),
    ("live typing: redraws per second (worst run)", "live_redraws", "%.2f"),
    ("live typing: keys lost", "live_lost", "%d"),
    ("held DIRECT key: CPU (% of a core, worst run)", "held_cpu", "%.2f"),
    ("held DIRECT key: redraws per second (worst run)", "held_redraws", "%.2f"),
    ("minimal Win32 loop, 50 ms waits: idle CPU (%)", "floor_cpu", "%.2f"),
    ("minimal Win32 loop, 50 ms waits: wakeups/s", "floor_wakeups", "%.0f"),
    ("minimal Win32 loop, input waits: idle CPU (%)", "floor_inf_cpu", "%.2f"),
    ("minimal Win32 loop, input waits: wakeups/s", "floor_inf_wakeups", "%.0f"),
]


def print_table(columns):
    """columns: (heading, summary) pairs, printed side by side."""
    width = max(len(r[0]) for r in ROWS) + 2
    print("".ljust(width) + "".join(h.rjust(16) for h, _ in columns))
    for label, key, fmt in ROWS:
        cells = []
        for _, s in columns:
            v = s.get(key)
            cells.append(("n/a" if v is None else fmt % v).rjust(16))
        print(label.ljust(width) + "".join(cells))


def report(files):
    columns = []
    for name in files:
        with open(name) as f:
            saved = json.load(f)
        for label, s in saved["programs"]:
            columns.append(("%s %s" % (saved["build"], label), s))
    print_table(columns)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", action="append", default=[])
    p.add_argument("--irsim")
    p.add_argument("--probe", default="")
    p.add_argument("--keys", type=int, default=200)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--wine", action="store_true")
    p.add_argument("--floor", help="the minimal Win32 loop (ombrix-loop-floor.exe), measured beside (Wine)")
    p.add_argument("--json")
    p.add_argument("--report", nargs="+")
    args = p.parse_args()
    if args.report:
        report(args.report)
        return 0
    if not args.program or not args.irsim:
        p.error("--program and --irsim are needed")
    programs = [tuple(x.split("=", 1)) if "=" in x else ("", x) for x in args.program]
    build = "Wine" if args.wine else "Linux"
    print("Ombrix benchmark, %s, %d run(s), %d keys each, on %s; load %s" % (
        "Windows build under Wine" if args.wine else "Linux build", args.runs, args.keys, os.uname().nodename,
        " ".join("%.2f" % x for x in os.getloadavg())), flush=True)
    results = {label: [] for label, _ in programs}
    for run in range(args.runs):
        for label, path in programs:
            r = one_run(args, path, args.keys)
            results[label].append(r)
            print("run %d %s: start-up %.3f s, Connect to Ready %s s, auto-type %.1f %%, gap %.1f ms, idle CPU %.2f "
                  "%%, %.0f wakeups/s, idle frames %s, latency median %.2f ms, p99 %.2f ms, lost %d, repeat median "
                  "%s ms, exposure %s ms; load %.2f" % (
                      run + 1, label or path, r["startup"],
                      "n/a" if r["connect"] is None else "%.3f" % r["connect"], r["autotype"], r["gap"],
                      r["idle_cpu"], r["idle_wakeups"], "n/a" if r["idle_frames"] is None else r["idle_frames"],
                      statistics.median(r["latency"]), percentile(r["latency"], 99), r["lost"],
                      "%.1f" % statistics.median(r["repeat"]) if r["repeat"] else "n/a",
                      "n/a" if r["exposure"] is None else "%.1f" % r["exposure"], os.getloadavg()[0]), flush=True)
            print("      activity: %s%s" % ("; ".join("%s %.2f %% CPU, %s redraws/s" % (
                name, r[key]["cpu"], "n/a" if r[key]["redraws"] is None else "%.2f" % r[key]["redraws"])
                for name, key in (("auto-typing", "typing_auto"), ("live typing", "typing_live"),
                                  ("held key", "typing_held"))),
                "" if "floor_wakeups" not in r else "; floor %.0f wakeups/s (input waits %.0f)" % (
                    r["floor_wakeups"], r["floor_inf_wakeups"])), flush=True)
    summaries = [(label, summary(results[label])) for label, _ in programs]
    print()
    print_table([("%s %s" % (build, label), s) for label, s in summaries])
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"build": build, "programs": summaries}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
