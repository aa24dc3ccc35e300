#!/usr/bin/env python3
"""The committed icon files are what make_icon.py draws today, and each PNG of
the desktop's icon theme has the size its name gives."""
import os
import struct
import subprocess
import sys
import tempfile

ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "window", "icon")


def main():
    failures = []
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([sys.executable, os.path.join(ICON, "make_icon.py"), fresh], check=True)
        for folder, _, files in os.walk(fresh):
            for name in files:
                rel = os.path.relpath(os.path.join(folder, name), fresh)
                committed = os.path.join(ICON, rel)
                if not os.path.exists(committed):
                    failures.append("%s is not committed" % rel)
                    continue
                with open(committed, "rb") as a, open(os.path.join(fresh, rel), "rb") as b:
                    if a.read() != b.read():
                        failures.append("%s differs from make_icon.py's output: run it again" % rel)
    for size in (16, 32, 48, 64, 128, 256):
        with open(os.path.join(ICON, "png", "ombrix_%d.png" % size), "rb") as f:
            head = f.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (size, size):
            failures.append("ombrix_%d.png is no %d x %d PNG" % (size, size, size))
    for f in failures:
        print("FAIL:", f)
    print("%d failure(s)" % len(failures) if failures else "icon files are current")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
