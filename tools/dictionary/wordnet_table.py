"""What the WordNet table makers share: reading WordNet's word lists as
plain ASCII words, and writing a table the reader searches as it is."""

import sys


def plain_words(path):
    """The lines of a WordNet list as lists of words, with the licence lines
    (indented), lines of several-word terms (joined by "_") and lines that
    are not plain printable ASCII left out."""
    with open(path, encoding="ascii", errors="replace") as f:
        for line in f:
            if line.startswith(" "):
                continue
            words = line.split()
            if words and not any("_" in w or not w.isascii() or not w.isprintable() for w in words):
                yield words


def write_sorted(path, about, table, tool, what):
    """Writes table (key -> rest of the line) in byte order of its keys,
    marked "# sorted" so the reader searches the file as it is."""
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("# sorted\n")
        out.write("# %s\n" % about)
        out.write("# WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.\n")
        for key in sorted(table, key=lambda k: k.encode()):
            out.write(key + " " + table[key] + "\n")
    print("%s: %d %s" % (tool, len(table), what), file=sys.stderr)
