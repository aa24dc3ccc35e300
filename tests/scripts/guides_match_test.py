#!/usr/bin/env python3
"""The English and Japanese guides say the same: README.md and README.ja.md
have the same sections at the same levels in the same order, and each pair of
sections the same options, table rows, code blocks and list items; the two
manual pages of ombrix name the same options, which are the program's."""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def sections(markdown):
    """(level, title, facts) for each heading; facts are what must match."""
    out = []
    level, title, body = 0, "(top)", []
    in_code = False

    def close():
        text = "\n".join(body)
        rows = sum(1 for l in body if l.startswith("|") and not re.match(r"^\|[-|]+\|$", l))
        items = sum(1 for l in body if re.match(r"^\s*(- |\d+\. )", l))
        fences = sum(1 for l in body if l.startswith("```")) // 2
        options = sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text)))
        out.append((level, title, {"table rows": rows, "list items": items, "code blocks": fences,
                                   "options": options}))

    for line in markdown.splitlines():
        if line.startswith("```"):
            in_code = not in_code
        heading = None if in_code else re.match(r"^(#+) (.*)", line)
        if heading:
            close()
            level, title, body = len(heading.group(1)), heading.group(2), []
        else:
            body.append(line)
    close()
    return out


def man_options(path):
    text = read(path).replace("\\-", "-")
    lines = re.findall(r"^\.B[IR]? .*", text, re.M)
    return sorted(set(o for l in lines for o in re.findall(r"(?<![\w-])--[a-z][a-z-]*", l)))


def main():
    failures = []
    english, japanese = sections(read("README.md")), sections(read("README.ja.md"))
    if [s[0] for s in english] != [s[0] for s in japanese]:
        failures.append("the section levels differ:\n  %s\n  %s" % (
            [(s[0], s[1]) for s in english], [(s[0], s[1]) for s in japanese]))
    else:
        for (_, en_title, en), (_, ja_title, ja) in zip(english, japanese):
            for fact in en:
                if en[fact] != ja[fact]:
                    failures.append("%s / %s: %s %s against %s" % (en_title, ja_title, fact, en[fact], ja[fact]))
    program = sorted(set(re.findall(r'\{"(--[a-z-]+)", Option::', read("app/command_line.cpp"))))
    for page in ("packaging/man/ombrix.1", "packaging/man/ja/ombrix.1"):
        if man_options(page) != program:
            failures.append("%s names %s; the program has %s" % (page, man_options(page), program))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
