#!/usr/bin/env python3
"""Writes the lemma table of the reader from WordNet's index files
(index.noun, index.verb, index.adj, index.adv): one line per lemma, "lemma
parts", the parts of speech it has as letters n, v, a, r. Lemmas of several
words (joined by "_" in WordNet) and lines that are not plain ASCII are left
out. Base forms made by the suffix rules are kept only when this table has
them with the right part of speech.
"""

import argparse

from wordnet_table import plain_words, write_sorted

LISTS = (("index.noun", "n"), ("index.verb", "v"), ("index.adj", "a"), ("index.adv", "r"))


def read_table(folder):
    table = {}
    for name, part in LISTS:
        for words in plain_words("%s/%s" % (folder, name)):
            lemma = words[0].lower()
            if lemma.startswith("#"):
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
    write_sorted(args.output, "English lemmas and their parts of speech (n, v, a, r), from WordNet 3.0's index files.",
                 read_table(args.folder), "wordnet_lemmas", "lemmas")


if __name__ == "__main__":
    main()
