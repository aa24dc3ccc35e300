#!/usr/bin/env python3
"""packaging/ombrix.desktop offers Ombrix only for BASIC listings: no plain
text (a user who makes Ombrix the default would have every .txt typed at the
FM77AV), every type it names defined for *.bas by the MIME package it
installs, and %f in its Exec line."""
import configparser
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


def main():
    failures = []
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(ROOT, "packaging", "ombrix.desktop"), encoding="utf-8")
    desktop = entry["Desktop Entry"]
    types = [t for t in desktop.get("MimeType", "").split(";") if t]
    defined = {}
    for node in ET.parse(os.path.join(ROOT, "packaging", "ombrix-mime.xml")).getroot().iter(NS + "mime-type"):
        defined[node.get("type")] = [g.get("pattern") for g in node.iter(NS + "glob")]
    if not types:
        failures.append("the entry offers Ombrix for no file type")
    for t in types:
        if t != "text/x-basic":
            failures.append("the entry claims %s" % t)
        elif "*.bas" not in defined.get(t, []):
            failures.append("%s is not defined for *.bas by packaging/ombrix-mime.xml" % t)
    if "%f" not in desktop.get("Exec", ""):
        failures.append("Exec takes no file: %s" % desktop.get("Exec"))
    for f in failures:
        print("FAIL:", f)
    print("%d failure(s)" % len(failures) if failures else "the desktop entry offers Ombrix for BASIC listings")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
