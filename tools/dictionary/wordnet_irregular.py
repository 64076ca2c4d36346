#!/usr/bin/env python3
"""Writes the irregular-form table of the reader from WordNet's exception
lists (verb.exc, noun.exc, adj.exc, adv.exc): one line per inflected form,
"form base [base...]", bases in the order the lists give them. Forms and
bases of several words (joined by "_" in WordNet) and forms that are their
own base are left out; only plain ASCII lines are kept.
"""

import argparse
import sys

LISTS = ("verb.exc", "noun.exc", "adj.exc", "adv.exc")


def read_table(folder):
    table = {}
    for name in LISTS:
        with open("%s/%s" % (folder, name), encoding="ascii", errors="replace") as f:
            for line in f:
                words = line.split()
                if len(words) < 2 or any("_" in w or not w.isascii() or not w.isprintable() for w in words):
                    continue
                form = words[0].lower()
                bases = table.setdefault(form, [])
                for base in words[1:]:
                    base = base.lower()
                    if base != form and base not in bases:
                        bases.append(base)
    return {form: bases for form, bases in table.items() if bases}


def main():
    parser = argparse.ArgumentParser(description="Makes the irregular-form table from WordNet's exception lists.")
    parser.add_argument("folder", help="the folder holding verb.exc, noun.exc, adj.exc and adv.exc")
    parser.add_argument("output", help="the table to write")
    args = parser.parse_args()
    table = read_table(args.folder)
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        out.write("# sorted\n")  # lines in byte order of their forms: the reader searches the file as it is
        out.write("# Irregular English forms and their base forms, from WordNet 3.0's exception lists.\n")
        out.write("# WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.\n")
        for form in sorted(table, key=lambda f: f.encode()):
            out.write(form + " " + " ".join(table[form]) + "\n")
    print("wordnet_irregular: %d forms" % len(table), file=sys.stderr)


if __name__ == "__main__":
    main()
