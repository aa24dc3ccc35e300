#!/usr/bin/env python3
"""scripts/readme-text.py: a small README with each kind of block gives the
plain text expected, and the two real READMEs give user's guides that keep
within 78 columns, with no table, link syntax, link to a file the ZIP lacks,
reference to a section the guide lacks, or command of the source tree."""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "readme-text.py")

SAMPLE = """# Tool

English | [日本語](README.ja.md)

A paragraph with `code spanning
two lines`, **bold**, a [link inside](#usage), a [link to the other
README](README.ja.md) and a [web link](https://example.org/x).

<!-- source tree only -->
    ./build.sh   # only in a source tree
<!-- end source tree only -->

![The panel](docs/panel.png)

## Usage

| option | what |
|---|---|
| `--port N` | connect to COM N only: no port listing, no PORT row, no automatic search at all, nothing |

- one item
  continued
- two, with code:

      run --this

  and a paragraph of the same item
  after it.

    ./run.sh     # a code block

A fenced block:

```
key = value    # a comment
other = 2
```

日本語の文は行をまたいでも空白が入らず、
つながります。読点「、」や句点「。」が行の頭に来ないように折り返します。ここまでで七十八桁を超える長さの文です。

<!-- end of the user's guide -->

## Building

Not in the guide.
"""

EXPECTED = """Tool
====

A paragraph with code spanning two lines, bold, a link inside, a link to the
other README and a web link (https://example.org/x).

[The panel: docs/panel.png]

Usage
-----

  --port N
      connect to COM N only: no port listing, no PORT row, no automatic search
      at all, nothing

- one item continued
- two, with code:

      run --this

  and a paragraph of the same item after it.

    ./run.sh     # a code block

A fenced block:

    key = value    # a comment
    other = 2

日本語の文は行をまたいでも空白が入らず、つながります。読点「、」や句点「。」が
行の頭に来ないように折り返します。ここまでで七十八桁を超える長さの文です。
"""


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def convert(markdown):
    with tempfile.TemporaryDirectory() as work:
        src, out = os.path.join(work, "in.md"), os.path.join(work, "out.txt")
        with open(src, "w", encoding="utf-8") as f:
            f.write(markdown)
        subprocess.run([sys.executable, SCRIPT, src, out], check=True)
        with open(out, encoding="utf-8") as f:
            return f.read()


def guide_markdown(markdown):
    """The README's part that the guide is made from, as Markdown."""
    found = importlib.util.spec_from_file_location("readme_text", SCRIPT)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.TREE_ONLY.sub("", markdown.split(module.END_MARK)[0])


def anchor(title):
    """The anchor a Markdown renderer gives a heading."""
    title = re.sub(r"[`*]", "", title).strip().lower()
    return re.sub(r"[^\w\- ]", "", title).replace(" ", "-")


def main():
    failures = []
    got = convert(SAMPLE)
    if got != EXPECTED:
        failures.append("the sample converts to\n%s\ninstead of\n%s" % (got, EXPECTED))
    # Each guide has the user's sections, Troubleshooting last but the licences,
    # and none of the developer's.
    sections = {"README.md": (["Download and install", "Using Ombrix", "Troubleshooting", "Licences"],
                              ["Building", "Code layout", "Benchmark"]),
                "README.ja.md": (["ダウンロードとインストール", "Ombrix の使い方", "困ったときは", "ライセンス"],
                                 ["パッケージを自分で作る"])}
    for name, (wanted, unwanted) in sections.items():
        with open(os.path.join(ROOT, name), encoding="utf-8") as f:
            markdown = f.read()
        text = convert(markdown)
        guide = guide_markdown(markdown)
        anchors = {anchor(h) for h in re.findall(r"^#+ (.*)$", guide, re.M)}
        for target in re.findall(r"\]\(#([^)]*)\)", guide):
            if target not in anchors:
                failures.append("%s: the guide points to a section it lacks: #%s" % (name, target))
        for command in ("./run.sh", "./test.sh", "cmake "):
            if command in text:
                failures.append("%s: the guide tells the user to run %s" % (name, command))
        headings = text.splitlines()
        for title in wanted:
            if title not in headings:
                failures.append("%s: the guide lacks the section %s" % (name, title))
        for title in unwanted:
            if title in headings:
                failures.append("%s: the guide has the developer's section %s" % (name, title))
        for n, line in enumerate(text.splitlines(), 1):
            if width(line) > 78:
                failures.append("%s line %d is %d columns wide" % (name, n, width(line)))
            if line.lstrip().startswith("|") or "](" in line or ".md" in line:
                failures.append("%s line %d keeps Markdown: %s" % (name, n, line))
    for f in failures:
        print("FAIL:", f)
    print("%d failure(s)" % len(failures) if failures else "the user's guides are plain text")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
