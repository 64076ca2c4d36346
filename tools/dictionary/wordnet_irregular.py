#!/usr/bin/env python3
"""Writes the irregular-form table of the reader from WordNet's exception
lists (verb.exc, noun.exc, adj.exc, adv.exc): one line per inflected form,
"form base [base...]", bases in the order the lists give them. Forms and
bases of several words (joined by "_" in WordNet) and forms that are their
own base are left out; only plain ASCII lines are kept.
"""

import argparse

from wordnet_table import plain_words, write_sorted

LISTS = ("verb.exc", "noun.exc", "adj.exc", "adv.exc")


def read_table(folder):
    table = {}
    for name in LISTS:
        for words in plain_words("%s/%s" % (folder, name)):
            form = words[0].lower()
            bases = table.setdefault(form, [])
            for base in words[1:]:
                base = base.lower()
                if base != form and base not in bases:
                    bases.append(base)
    return {form: " ".join(bases) for form, bases in table.items() if bases}


def main():
    parser = argparse.ArgumentParser(description="Makes the irregular-form table from WordNet's exception lists.")
    parser.add_argument("folder", help="the folder holding verb.exc, noun.exc, adj.exc and adv.exc")
    parser.add_argument("output", help="the table to write")
    args = parser.parse_args()
    write_sorted(args.output, "Irregular English forms and their base forms, from WordNet 3.0's exception lists.",
                 read_table(args.folder), "wordnet_irregular", "forms")


if __name__ == "__main__":
    main()
