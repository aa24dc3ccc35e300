#!/usr/bin/env python3
"""Writes the plain-text user's guide of a README: the sections before the
line "<!-- end of the user's guide -->" less the lines between
"<!-- source tree only -->" and "<!-- end source tree only -->", wrapped to 78 columns (a wide
character counts two), tables as indented entries, links as their text, code
blocks kept as they are. UTF-8 with LF line ends; the ZIP's Windows form
(BOM, CR LF) is made from it afterwards.

Usage: readme-text.py README.md OUT.txt"""
import re
import sys
import unicodedata

WIDTH = 78
END_MARK = "<!-- end of the user's guide -->"
# What only a source tree has (building, the tests) is not in the guide.
TREE_ONLY = re.compile(r"^<!-- source tree only -->$.*?^<!-- end source tree only -->$\n?", re.M | re.S)
# No line starts with these, none ends with the openers (Japanese line breaking).
NO_START = set("、。，．・：；？！）」』】〕｝〉》ー゛゜ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ")
NO_END = set("（「『【〔｛〈《")


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def is_wide(c):
    return unicodedata.east_asian_width(c) in "WF"


def inline(text):
    """Markdown inline syntax to plain text."""
    out = []
    # Code spans are literal: split them out first.
    for i, part in enumerate(re.split(r"(`+)(.+?)\1", text)):
        if i % 3 == 2:
            out.append(part)
        elif i % 3 == 0:
            part = re.sub(r"!\[([^\]]*)\]\(([^)]*)\)", r"[\1: \2]", part)  # a picture: its text and file
            part = re.sub(r"\[([^\]]+)\]\((?:#|[^)]*\.md\b)[^)]*\)", r"\1", part)  # a link inside the READMEs
            part = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", part)  # any other link: its address too
            part = re.sub(r"\*\*(.+?)\*\*", r"\1", part)
            out.append(part)
    return "".join(out)


def tokens(text):
    """Words and single wide characters, each with whether a space precedes it."""
    result = []
    space = False
    word = ""

    def push(token):
        nonlocal space
        result.append((space, token))
        space = False

    for c in text:
        if c == " ":
            if word:
                push(word)
                word = ""
            space = True
        elif is_wide(c):
            if word:
                push(word)
                word = ""
            push(c)
        else:
            word += c
    if word:
        push(word)
    return result


def join(lines):
    """Lines of one paragraph as one text: no space between two wide characters,
    nor beside Japanese punctuation."""
    text = ""
    for line in lines:
        glued = (is_wide(text[-1]) and is_wide(line[0])) if text else True
        if not glued and (text[-1] in NO_START | NO_END or line[0] in NO_START | NO_END):
            glued = True
        if not glued:
            text += " "
        text += line
    return text


def render(line, indent):
    return indent + "".join((" " if space and k else "") + token for k, (space, token) in enumerate(line))


def wrap(text, first, rest):
    """Lines of text within WIDTH columns; first and rest are the indents."""
    lines = []
    line = []
    indent = first
    for space, token in tokens(text):
        if line and width(render(line + [(space, token)], indent)) > WIDTH:
            carry = [(space, token)]
            while len(line) > 1 and (carry[0][1][0] in NO_START or line[-1][1][-1] in NO_END):
                carry.insert(0, line.pop())
            lines.append(render(line, indent))
            indent = rest
            line = carry
        else:
            line.append((space, token))
    lines.append(render(line, indent))
    return lines


def table_entries(rows):
    """A table as entries: the first cell as the term, the others below it."""
    header = rows[0]
    out = []
    for term, *cells in rows[2:]:
        out.append("  " + term)
        if len(cells) == 1:
            body = cells[0]
        else:
            body = "; ".join("%s: %s" % (name, cell) for name, cell in zip(header[1:], cells) if cell)
        out += wrap(body, "      ", "      ")
    return out


def table_cells(line):
    return [inline(c.strip()) for c in line.strip().strip("|").split("|")]


def convert(markdown):
    text = markdown.replace("\r\n", "\n")
    end = re.search("^" + re.escape(END_MARK) + "$", text, re.M)
    if not end:
        raise SystemExit("readme-text: no line %r in the README" % END_MARK)
    lines = TREE_ONLY.sub("", text[:end.start()]).split("\n")
    out = []
    para = []  # the lines of a paragraph
    item = []  # the lines of a list item
    in_list = False  # a paragraph indented by two spaces continues the last item
    para_indent = ""
    after_blank = True

    def flush():
        if para:
            out.extend(wrap(inline(join(para)), para_indent, para_indent))
            para.clear()
        if item:
            out.extend(wrap(inline(join(item)), "- ", "  "))
            item.clear()

    def blank():
        if out and out[-1] != "":
            out.append("")

    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        stripped = line.strip()
        i += 1
        if not stripped:
            if para:
                flush()
                blank()
            after_blank = True
            continue
        if stripped.startswith("```"):  # a fenced code block: indented, as it is
            flush()
            blank()
            fence = line[:len(line) - len(line.lstrip())]
            while i < len(lines) and not lines[i].strip().startswith("```"):
                code = lines[i][len(fence):] if lines[i].startswith(fence) else lines[i].lstrip(" ")
                out.append(("    " + fence + code).rstrip() if code.strip() else "")
                i += 1
            i += 1
            out.append("")
            after_blank = True
            continue
        if after_blank and line.startswith("    "):  # a code block, at the top or in a list item
            flush()
            blank()
            out.append(line)
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                out.append(lines[i].rstrip())
                i += 1
            while out[-1] == "":
                out.pop()
            out.append("")
            continue
        was_after_blank = after_blank
        after_blank = False
        if stripped.startswith("<!--") or (stripped.startswith(("English |", "[English]")) and i < 5):
            continue  # comments; the line that links the other language
        heading = re.match(r"(#+) (.*)", stripped)
        if heading or stripped.startswith("|"):
            in_list = False
        if heading:
            flush()
            blank()
            title = inline(heading.group(2))
            out.append(title)
            if len(heading.group(1)) <= 2:
                out.append(("=" if len(heading.group(1)) == 1 else "-") * width(title))
            out.append("")
            after_blank = True
            continue
        if stripped.startswith("|"):
            flush()
            rows = [table_cells(line)]
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append(table_cells(lines[i]))
                i += 1
            blank()
            out.extend(table_entries(rows))
            out.append("")
            continue
        if line.startswith("- "):
            flush()
            if was_after_blank:
                blank()
            item.append(line[2:].strip())
            in_list = True
        elif item and (not was_after_blank or line.startswith("  ")):
            item.append(stripped)
        else:
            if item:
                flush()
                blank()
            if not para:
                in_list = in_list and line.startswith("  ")
                para_indent = "  " if in_list else ""
            para.append(stripped)
    flush()
    result = []
    for line in out:
        if line == "" and (not result or result[-1] == ""):
            continue  # one blank line between blocks
        result.append(line)
    while result and result[-1] == "":
        result.pop()
    return "\n".join(result) + "\n"


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        text = convert(f.read())
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
