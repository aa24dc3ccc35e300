#!/usr/bin/env python3
"""End-to-end checks of typing a long listing, on the real program under an
X server against ombrix-irsim, each judged by what the receiver got.

Usage: typing_e2e.py CASE --program PATH --irsim PATH --helper PATH [--wine]

Cases: check (ombrix --check against an independent list of the characters
no key types), resume-stop, resume-hang, resume-exit, resume-kill (a listing
stopped part-way by STOP, by STOP after the transmitter hung, by an exit, by
SIGKILL; the next start offers RESUME, which types the rest: the receiver
gets the lines before the stop once, the stopped line's start at most once
more, and every line from it on once, in order), char-wait (--char-wait 40
measured at the receiver), progress (the progress line of a 380-line
listing inside the panel).
"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import time
import unicodedata

import ombrix_e2e as e
from ombrix_e2e import check, wait_for, strokes, typed_keys, console_tail, GREEN, RED, BRIGHT_GREEN

GOLDEN = os.path.join(e.ROOT, "tests", "golden")


def listing(lines):
    """A BASIC listing of numbered lines, CR LF ended."""
    return "".join("%d PRINT \"LINE %d OF %d\"\r\n" % (10 * i, i, lines) for i in range(1, lines + 1))


def write(s, name, text):
    path = os.path.join(s.work, name)
    with open(path, "wb") as f:
        f.write(text.encode("utf-8"))
    return path


def program_command(s, *args):
    return (["wine"] if s.wine else []) + [s.program] + list(args)


# check ---------------------------------------------------------------------

def typable_characters():
    """What a key types, from the golden character table and the kana blocks:
    ASCII of the table, full-width ASCII, the yen signs, the ideographic space,
    half-width kana, hiragana and katakana with their marks."""
    chars = set()
    with open(os.path.join(GOLDEN, "char_table.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                chars.add(chr(int(line.split()[0])))
    chars |= {chr(c + 0xFEE0) for c in range(0x21, 0x7F) if chr(c) in chars}
    chars |= {"\u00a5", "\uffe5", "\u3000"}
    chars |= {chr(c) for c in range(0xFF61, 0xFFA0)}
    return chars


def expected_untypable(text):
    """LINE:COLUMN U+XXXX C of every character no key types; format characters
    and variation selectors are dropped, not listed."""
    typable = typable_characters()
    out = []
    for n, line in enumerate(text.replace("\r\n", "\n").split("\n"), 1):
        for col, c in enumerate(line, 1):
            if unicodedata.category(c) == "Cf" or 0xFE00 <= ord(c) <= 0xFE0F:
                continue
            kana = 0x3041 <= ord(c) <= 0x30FC
            if c not in typable and not kana:
                out.append("%d:%d U+%04X %s" % (n, col, ord(c), c))
    return out


def case_check(s, helper):
    text = ("10 REM \uff7b\uff9e\uff70\uff91 \u6f22\u5b57\u30c6\u30b9\u30c8\r\n"
            "20 PRINT \"\u2588\u2580\u2584\u2590\u258c\"\r\n"
            "30 PRINT \"\uff21\uff22\u200b\uff23\u202e\u00ad\"\r\n"
            "40 ' \u2500\u2502\u253c \u2606\u3000\u00a5\r\n"
            "50 PRINT \"\u3072\u3089\u304c\u306a \u30ab\u30bf\u30ab\u30ca \u96fb\u8133\"\r\n")
    write(s, "blocks.bas", text)
    r = subprocess.run(program_command(s, "--check", "blocks.bas"), cwd=s.work, env=s.env, capture_output=True,
                       timeout=120)
    out = r.stdout.decode("utf-8", "replace").splitlines()
    listed = [l for l in out if re.match(r"^\d+:\d+ ", l)]
    want = expected_untypable(text)
    check(listed == want, "--check lists exactly the characters no key types, by line and column",
          "expected %s, got %s" % (want, listed))
    check(r.returncode == 3, "--check exits 3 when some cannot be typed", str(r.returncode))
    summary = [l for l in out if l.startswith("blocks.bas: ")]
    check(len(summary) == 1 and "5 lines" in summary[0] and "AUTO-TYPE(BASIC)" in summary[0],
          "--check ends with the lines and both typing times", "\n".join(out[-3:]))
    write(s, "plain.bas", listing(3))
    r = subprocess.run(program_command(s, "--check", "plain.bas"), cwd=s.work, env=s.env, capture_output=True,
                       timeout=120)
    check(r.returncode == 0, "--check exits 0 when every character can be typed",
          r.stdout.decode("utf-8", "replace"))
    r = subprocess.run(program_command(s, "--type", "plain.bas", "--from-line", "4"), cwd=s.work, env=s.env,
                       capture_output=True, timeout=120)
    check(r.returncode == 2 and b"--from-line 4 is past the end" in r.stderr,
          "--from-line past the end: a clear error and exit 2", r.stderr.decode("utf-8", "replace"))
    r = subprocess.run(program_command(s, "--lang", "ja", "--type", "plain.bas", "--from-line", "4"), cwd=s.work,
                       env=s.env, capture_output=True, timeout=120)
    said = r.stderr.decode("utf-8", "replace")
    check(r.returncode == 2 and "--from-line 4 は「plain.bas」の終わりより後です（このファイルは 3 行です）。" in said,
          "--lang ja: the command-line error in Japanese", said)


# resume --------------------------------------------------------------------

LINES = 40


def returns_in(lines):
    return sum(1 for l in lines if l == "press RETURN")


def stop_sim(s, port, judge=True):
    proc = s.sims[port][0]
    lines = s.sim_lines(port)
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if judge:
        seen = [l for l in s.sim_notes(port).splitlines() if "violation:" in l]
        check(not seen, "the first run's receiver saw no protocol violation", "; ".join(seen[:5]))
    del s.sims[port]
    return lines


def resume_case(s, helper, how):
    text = listing(LINES)
    lines = text.split("\r\n")[:-1]
    write(s, "galaxy.bas", text)
    if how == "hang":
        s.start_sim(31, "--mute-after", "150")
    else:
        s.start_sim(31)
    s.start_program("--type", "galaxy.bas")
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    # Stopped after some lines, mid-line.
    if how == "hang":
        if not check(s.status_seen_at(RED, 60) is not None, "the transmitter hangs part-way", console_tail(s)):
            return
        time.sleep(0.5)
        s.click_row("STOP")
    else:
        s.until(lambda: returns_in(s.sim_lines(31)) >= 6, "six lines at the receiver", step=0.02)
        time.sleep(0.13)
        if how == "stop":
            s.click_row("STOP")
        elif how == "exit":
            s.xdo("key", "shift+Escape")
        elif how == "kill":
            s.proc.send_signal(signal.SIGKILL)
    if how in ("stop", "hang"):
        check(s.until(lambda: re.search(r"Stopped galaxy\.bas at line \d+ of %d" % LINES, s.console()), "the end line"),
              how + ": the end line says where it stopped", console_tail(s))
        s.xdo("key", "shift+Escape")
    code = s.exit_code()
    check(code is not None and (how == "kill" or code == 0), how + ": the first run ended", str(code))
    if code is None:
        s.proc.kill()
        s.proc.wait()
    first = stop_sim(s, 31, judge=how not in ("kill", "hang"))

    # The next start offers the rest; RESUME types it.
    s.start_sim(31)
    s.start_program()
    if not check(s.wait_status(GREEN) is not None, how + ": Ready again", console_tail(s)):
        return
    offer = s.until(lambda: re.search(r"galaxy\.bas stopped at line (\d+): RESUME types from there", s.console()),
                    "the offer to resume")
    if not check(offer is not None, how + ": the start offers to resume", console_tail(s)):
        return
    line = int(offer.group(1))
    time.sleep(0.5)
    img = s.shot()
    check(img is not None and e.frame_ok(img, s.row("RESUME")), how + ": RESUME is shown")
    s.click_row("RESUME")
    typed_done = lambda: "Typed galaxy.bas:" in s.console()
    # However slow the machine: as long as keys keep arriving.
    typing = s.until(typed_done, "the end line", 60, progress=lambda: len(s.sim_lines(31)))
    if not check(typing, how + ": RESUME types to the end", console_tail(s)):
        return
    time.sleep(0.8)
    second = s.sim_lines(31)
    img = s.shot()
    check(img is not None and not e.frame_ok(img, s.row("RESUME")), how + ": RESUME is gone once typing started")

    # Judged by the receivers: before the stop line once, its start at most
    # once more, then every line from it on once and in order.
    before = typed_keys(strokes(helper, "\n".join(lines[:line - 1]) + ("\n" if line > 1 else "")))
    got_first = typed_keys(first)
    check(got_first[:len(before)] == before, how + ": the lines before line %d arrived once, in order" % line,
          "%d of %d keys" % (len(got_first), len(before)))
    partial = got_first[len(before):]
    stopped_line = typed_keys(strokes(helper, lines[line - 1] + "\n"))
    check(partial == stopped_line[:len(partial)] and ("RETURN", False) not in partial,
          how + ": after them at most the start of line %d" % line, str(partial))
    rest = typed_keys(strokes(helper, "\n".join(lines[line - 1:]) + "\n"))
    check(typed_keys(second) == rest, how + ": RESUME typed lines %d to %d once, in order" % (line, LINES),
          "%d of %d keys" % (len(typed_keys(second)), len(rest)))
    check(line > 1, how + ": the stop came after some lines", str(line))
    print("measured: %s stopped at line %d; %d keys of it had arrived" % (how, line, len(partial)), flush=True)
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, how + ": the second run ends with exit code 0")


# pacing --------------------------------------------------------------------

def case_char_wait(s, helper):
    # Single-stroke characters: a tick of 50 ms and the character wait each.
    text = "".join("%d A=%d\r\n" % (i, i) for i in range(1, 11))
    write(s, "paced.bas", text)
    s.start_sim(31)
    s.start_program("--type", "paced.bas", "--char-wait", "40")
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    expected = strokes(helper, text.replace("\r\n", "\n"))
    s.wait_sim(31, len(expected))
    time.sleep(0.5)
    check(typed_keys(s.sim_lines(31)) == typed_keys(expected), "--char-wait 40: every key arrives once, in order")
    records = [r for r in e.sim_log(s, 31) if "pressed" in r]
    # Where each character starts: its first press (SHIFT, for a shifted one).
    starts, after_shift = [], False
    for r in records:
        if r.get("pressed") is not True:
            continue
        if not after_shift:
            starts.append(r)
        after_shift = r.get("key") == "LEFT_SHIFT"
    gaps = [1000 * (b["mono"] - a["mono"]) for a, b in zip(starts, starts[1:])
            if a.get("key") != "RETURN" and b.get("key") != "RETURN"]
    if not check(len(gaps) > 20, "the receiver logged the presses", str(len(records))):
        return
    print("measured: --char-wait 40, %d gaps between keys at the receiver: min %.1f ms, median %.1f ms, max %.1f ms "
          "(the figures predict 90: a 50 ms tick and the 40 ms wait)"
          % (len(gaps), min(gaps), statistics.median(gaps), max(gaps)), flush=True)
    # The pace, judged over the whole text (RETURN takes the character wait
    # too): a receiver that read one frame late makes one gap short, not the text.
    mean = 1000 * (starts[-1]["mono"] - starts[0]["mono"]) / (len(starts) - 1)
    print("measured: %d steps at the receiver, %.1f ms apart on average" % (len(starts), mean), flush=True)
    check(mean >= 85, "no faster than the tick and the character wait", "%.1f ms" % mean)
    r = subprocess.run(program_command(s, "--check", "paced.bas", "--char-wait", "40"), cwd=s.work, env=s.env,
                       capture_output=True, timeout=120)
    predicted = re.search(r"typing takes (\d+):(\d+) with AUTO-TYPE ", r.stdout.decode("utf-8", "replace"))
    span = records[-1]["mono"] - records[0]["mono"] if records else 0
    print("measured: the text took %.2f s from its first key to its last at the receiver; --check predicted %s"
          % (span, "%s:%s" % predicted.groups() if predicted else "nothing"), flush=True)
    check("character wait 40 ms" in s.console(), "the start names the character wait", console_tail(s))
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, "Shift+ESC ends the program with exit code 0")


# progress ------------------------------------------------------------------

def case_progress(s, helper):
    write(s, "long.bas", listing(380))
    s.start_sim(31)
    s.start_program("--type", "long.bas")
    if not check(s.wait_status(GREEN) is not None, "Ready", console_tail(s)):
        return
    x, y, w, h = e.CONDITION_RECT
    drawn = s.until(lambda: (s.pixels((x, y, 632 - x, h), BRIGHT_GREEN) or 0) > 50, "the progress line")
    check(drawn, "the progress line is drawn in bright green")
    img = s.shot()
    if check(img is not None, "a screenshot"):
        right = [px for px in range(x, img.width) if img.count((px, y, 1, h), BRIGHT_GREEN) > 0]
        check(right and max(right) < 640 - 8, "the progress line of 380 lines ends inside the panel",
              "last column %s" % (max(right) if right else None))
        print("measured: the progress line's text ends at x=%d of 640" % max(right or [0]), flush=True)
    check(s.until(lambda: "Auto-typing long.bas from line 1 of 380" in s.console(), "the start line"),
          "the start names the lines", console_tail(s))
    s.click_row("STOP")
    check(s.until(lambda: "Stopped long.bas at line" in s.console(), "the end line"), "STOP: the end line",
          console_tail(s))
    s.xdo("key", "shift+Escape")
    check(s.exit_code() == 0, "Shift+ESC ends the program with exit code 0")


CASES = {"check": case_check, "char-wait": case_char_wait, "progress": case_progress}
CASES.update({"resume-" + how: (lambda s, helper, how=how: resume_case(s, helper, how))
              for how in ("stop", "hang", "exit", "kill")})


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    e.add_program_arguments(p)
    args = p.parse_args()
    args.in_place = False
    skipped = e.skip_reason(args)
    if skipped:
        print(skipped)
        return 77
    s = e.Session(args)
    try:
        CASES[args.case](s, args.helper)
        s.judge_sims()
    finally:
        if e.failures:
            print("--- program console (end):")
            print(console_tail(s, 60) if s.out else "")
        s.close()
    if e.failures:
        print("%d check(s) failed" % len(e.failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
