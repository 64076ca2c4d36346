#!/usr/bin/env python3
"""Writes the lemma table of the reader from WordNet's index files
(index.noun, index.verb, index.adj, index.adv): one line per lemma, "lemma
parts", the parts of speech it has as letters n, v, a, r. Lemmas of several
words (joined by "_" in WordNet) and lines that are not plain ASCII are left
out. Base forms made by the suffix rules are kept only when this table has
them with the right part of speech.
"""

import argparse
import sys

LISTS = (("index.noun", "n"), ("index.verb", "v"), ("index.adj", "a"), ("index.adv", "r"))


def read_table(folder):
    table = {}
    for name, part in LISTS:
        with open("%s/%s" % (folder, name), encoding="ascii", errors="replace") as f:
            for line in f:
                if line.startswith(" "):  # the licence at the top
                    continue
                words = line.split()
                if not words:
                    continue
                lemma = words[0].lower()
                if "_" in lemma or not lemma.isascii() or not lemma.isprintable() or lemma.startswith("#"):
                    continue
                parts = table.setdefault(lemma, "")
                if part not in parts:
                    table[lemma] = parts + part
    return table


def main():
    parser = argparse.ArgumentParser(description="Makes the lemma table from WordNet's index files.")
    parser.add_argument("folder", help="the folder holding index.noun, index.verb, index.adj and index.adv")
    parser.add_argument("output", help="the table to write")
    args = parser.parse_args()
    table = read_table(args.folder)
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        out.write("# sorted\n")  # lines in byte order of their lemmas: the reader searches the file as it is
        out.write("# English lemmas and their parts of speech (n, v, a, r), from WordNet 3.0's index files.\n")
        out.write("# WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.\n")
        for lemma in sorted(table, key=lambda w: w.encode()):
            out.write(lemma + " " + table[lemma] + "\n")
    print("wordnet_lemmas: %d lemmas" % len(table), file=sys.stderr)


if __name__ == "__main__":
    main()
