#!/usr/bin/env python3
"""Measures the running program against ombrix-irsim under an X server and
prints the figures:

- start-up: launch to the first frame showing "Ready", beside the fixed
  minimum of the port opening and the device dialogue;
- idle: CPU time of the program over 10 s with nothing happening, and the
  frames it presented meanwhile;
- latency: a key typed into the window (an XTest key press) to the decoded
  frame at the receiver (ombrix-irsim's "press X" line), median and p99.

Usage: benchmark.py --program build/linux/app/ombrix --irsim ... --probe ...
       [--keys 200] [--runs 3] [--wine]
With --wine the program is the Windows build; frames cannot be counted
there and start-up is seen through screenshots (about 0.1 s resolution).
"""
import argparse
import ctypes
import ctypes.util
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
FIXED_MINIMUM_MS = 4 * 200 + 301 + 301 + 5 * 251 + 301


class Sim:
    """ombrix-irsim with its key lines timestamped as they arrive."""

    def __init__(self, irsim, where, env):
        self.proc = subprocess.Popen([irsim] + where, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     bufsize=0)
        self.lines = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        buf = b""
        while True:
            chunk = self.proc.stdout.read1(4096) if hasattr(self.proc.stdout, "read1") else os.read(
                self.proc.stdout.fileno(), 4096)
            if not chunk:
                return
            now = time.monotonic()
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                with self.lock:
                    self.lines.append((now, line.decode(errors="replace").strip()))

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
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the display")

    def keycode(self, name):
        return self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))

    def key(self, code, down):
        self.t.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)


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


def find_window(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Main Window$"], capture_output=True,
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


def one_run(args, run, keys):
    work = tempfile.mkdtemp(prefix="ombrix-bench.")
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "ombrix", "ports"))
    program = os.path.join(work, os.path.basename(args.program))
    shutil.copy2(args.program, program)
    log = os.path.join(work, "frames.log")
    result = {}
    proc = None
    if args.wine:
        device = os.path.join(work, "dev31")
        sim = Sim(args.irsim, ["--link", device], env)
        while not os.path.lexists(device):
            time.sleep(0.02)
        subprocess.run([os.path.join(ROOT, "scripts", "wine-ports.sh"), "31=" + device], check=True)
    else:
        sim = Sim(args.irsim, ["--port", "31"], env)
        entry = os.path.join(env["XDG_CONFIG_HOME"], "ombrix", "ports", "com31")
        while not os.path.lexists(entry):
            time.sleep(0.02)
        env["LD_PRELOAD"] = args.probe
        env["OMBRIX_FRAME_LOG"] = log
    try:
        subprocess.run(["xdotool", "mousemove", "1000", "700"], check=True)
        launched = time.monotonic()
        proc = subprocess.Popen((["wine"] if args.wine else []) + [program], env=env, cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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

        # Latency: lower-case letters, one every 100 ms, each pressed 20 ms.
        subprocess.run(["xdotool", "windowfocus", "--sync", win], capture_output=True)
        time.sleep(0.5)
        xt = XTest()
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
        result["latency"] = samples
        result["lost"] = keys - len(samples)
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        sim.stop()
        shutil.rmtree(work, ignore_errors=True)
    return result


def percentile(values, p):
    s = sorted(values)
    k = min(len(s) - 1, max(0, int(round(p / 100.0 * len(s) + 0.5)) - 1))
    return s[k]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--irsim", required=True)
    p.add_argument("--probe", default="")
    p.add_argument("--keys", type=int, default=200)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--wine", action="store_true")
    args = p.parse_args()
    build = "Windows build under Wine" if args.wine else "Linux build"
    print("Ombrix benchmark, %s, %d run(s), %d keys each, on %s" % (build, args.runs, args.keys, os.uname().nodename))
    results = []
    for run in range(args.runs):
        r = one_run(args, run, args.keys)
        results.append(r)
        print("run %d: start-up %.3f s, idle CPU %.2f %% of one core, %.0f wakeups/s, idle frames %s, "
              "latency median %.2f ms, p99 %.2f ms, lost %d" % (run + 1, r["startup"], r["idle_cpu"], r["idle_wakeups"],
                                        "n/a" if r["idle_frames"] is None else r["idle_frames"],
                                        statistics.median(r["latency"]), percentile(r["latency"], 99), r["lost"]),
              flush=True)
    lat = [x for r in results for x in r["latency"]]
    print()
    print("Start-up (launch to the first frame showing Ready): median %.3f s (runs: %s); fixed minimum of the port "
          "opening and the dialogue %.3f s" % (statistics.median(r["startup"] for r in results),
                                                ", ".join("%.3f" % r["startup"] for r in results),
                                                FIXED_MINIMUM_MS / 1000.0))
    print("Idle over 10 s: CPU %s %% of one core; wakeups %s per second; frames presented: %s" % (
        ", ".join("%.2f" % r["idle_cpu"] for r in results), ", ".join("%.0f" % r["idle_wakeups"] for r in results),
        "not counted under Wine" if args.wine else ", ".join(str(r["idle_frames"]) for r in results)))
    print("Latency, key press to decoded frame at the receiver (%d keys): median %.2f ms, p99 %.2f ms, min %.2f ms, "
          "max %.2f ms; lost %d" % (len(lat), statistics.median(lat), percentile(lat, 99), min(lat), max(lat),
                                    sum(r["lost"] for r in results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
