#!/usr/bin/env python3
"""Writes a manual page for a program from its own --help text, so the page
never says anything else than the program does.

    make_man.py PROGRAM NAME SUMMARY VERSION OUT

PROGRAM is run with --help; NAME is the program's name, SUMMARY the line of
the NAME section. The help text becomes the page: the "Usage:" lines the
SYNOPSIS, indented "TERM  text" lines tagged paragraphs, other indented lines
examples, a paragraph beginning "Exit status:" the EXIT STATUS section. OUT
and OUT.gz (reproducible: no name or time in the gzip header) are written."""

import gzip
import re
import subprocess
import sys

# "  --index-dir DIR  text", "  -h, --help     text", "  get      text".
ITEM = re.compile(r"^ {2}(\S(?:.*?\S)?)(?: {2,})(\S.*)$")
HEADING = re.compile(r"^([A-Z][A-Za-z ]*):$")


def escape(text):
    """Text as groff reads it literally: backslashes, hyphens as minus signs
    (options stay options when copied), and no control character first."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    # Characters beyond ASCII ("→", "（句）") as groff's Unicode escapes.
    text = "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def split_usage(lines):
    """The usage lines (without "Usage:") and the lines after them."""
    usage = []
    rest = list(lines)
    while rest and not rest[0].strip():
        rest.pop(0)
    if rest and rest[0].startswith("Usage:"):
        usage.append(rest.pop(0)[len("Usage:"):].strip())
        while rest and rest[0].startswith(" ") and rest[0].strip():
            usage.append(rest.pop(0).strip())
    return usage, rest


def paragraphs(lines):
    block = []
    for line in lines:
        if line.strip():
            block.append(line.rstrip())
        elif block:
            yield block
            block = []
    if block:
        yield block


def render_block(block):
    """groff lines for one paragraph of the help text."""
    out = []
    in_items = False
    text = []

    def flush_text():
        if text:
            out.append(".PP")
            out.extend(escape(t) for t in text)
            text.clear()

    for line in block:
        heading = HEADING.match(line)
        item = ITEM.match(line)
        if heading and not text:
            flush_text()
            out.append(".SS " + escape(heading.group(1)))
            in_items = False
        elif not line.startswith(" "):
            if in_items:
                in_items = False
            text.append(line.strip())
        elif item and line.startswith("  ") and not line.startswith("   "):
            flush_text()
            out.append(".TP")
            out.append(r"\fB" + escape(item.group(1)) + r"\fR")
            out.append(escape(item.group(2)))
            in_items = True
        elif in_items:
            out.append(escape(line.strip()))  # the description goes on
        else:
            flush_text()
            out.extend([".PP", ".RS", ".nf", escape(line.strip()), ".fi", ".RE"])
    flush_text()
    return out


def man_page(name, summary, version, help_text):
    usage, rest = split_usage(help_text.splitlines())
    title = name.upper()
    out = [
        f'.TH "{title}" "1" "" "{name} {version}" "User Commands"',
        ".SH NAME",
        f"{escape(name)} \\- {escape(summary)}",
        ".SH SYNOPSIS",
    ]
    for i, line in enumerate(usage):
        if i:
            out.append(".br")
        words = line.split(" ", 1)
        if words[0].rsplit("/", 1)[-1] == name:
            words[0] = name  # the program as run, without the folder it was run from
        out.append(r"\fB" + escape(words[0]) + r"\fR" + (" " + escape(words[1]) if len(words) > 1 else ""))
    out.append(".SH DESCRIPTION")
    exit_status = []
    for block in paragraphs(rest):
        for i, line in enumerate(block[1:], 1):
            if line.startswith("Exit status:"):  # the end of a paragraph
                out.extend(render_block(block[:i]))
                block = block[i:]
                break
        if block[0].startswith("Exit status:"):
            exit_status = [block[0][len("Exit status:"):].strip()] + [b.strip() for b in block[1:]]
            continue
        out.extend(render_block(block))
    if exit_status:
        out.append('.SH "EXIT STATUS"')
        out.extend(escape(t) for t in exit_status if t)
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    program, name, summary, version, path = sys.argv[1:]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    page = man_page(name, summary, version, help_text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    with open(path + ".gz", "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as z:
            z.write(page.encode("utf-8"))


if __name__ == "__main__":
    main()
