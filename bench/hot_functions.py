#!/usr/bin/env python3
"""Writes tools/lookup/hot-functions.txt: the functions of tabrel-lookup that
a look-up runs, as the linker names them. The build places them side by side,
so a look-up touches a few dozen pages of code instead of ones scattered over
the whole program (each page first touched costs a fault).

    python3 bench/hot_functions.py [--index-dir DIR]

Needs valgrind, a build in build/ and the default dictionary
(scripts/dictionary). Run it again when the look-up's code changes much; a
name that no longer exists is ignored, a new function is merely left where
the linker puts it.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
LOOKUP = REPO / "build" / "bin" / "tabrel-lookup"
OUT = REPO / "tools" / "lookup" / "hot-functions.txt"
# An absent word, plain words with many and few lines, an inflected form, a
# phrase: the paths a look-up from the command line or a script takes.
WORDS = (["sqzabsent"], ["take"], ["of"], ["running"], ["--", "look up"], ["went"])
HEADER = """\
# Functions of tabrel-lookup that a look-up runs, by their linker names,
# placed side by side in its code. Made by bench/hot_functions.py; a name
# that no longer exists is ignored.
"""


def executed_functions(profile, binary_name):
    """Names of the functions callgrind saw run in the object `binary_name`."""
    objects, functions, names = {}, {}, set()
    current = None
    for line in Path(profile).read_text(errors="replace").splitlines():
        m = re.match(r"(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$", line)
        if not m:
            continue
        kind, number, name = m.groups()
        table = objects if kind in ("ob", "cob") else functions
        if name:
            table[number] = name
        if kind == "ob":
            current = objects[number]
        elif kind == "fn" and current and current.endswith("/" + binary_name):
            names.add(functions[number])
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--index-dir", help="the index to look words up in (default: the default dictionary's)")
    args = parser.parse_args()
    index_dir = args.index_dir or subprocess.run([str(REPO / "scripts/dictionary"), "--index-dir"], check=True,
                                                 capture_output=True, text=True).stdout.strip()
    names = set()
    with tempfile.TemporaryDirectory(prefix="tabrel-hot-") as work:
        env = dict(os.environ, XDG_CONFIG_HOME=work)
        for i, words in enumerate(WORDS):
            profile = Path(work, "callgrind.%d" % i)
            subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=%s" % profile,
                            str(LOOKUP), "--index-dir", index_dir, *words],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            names |= executed_functions(profile, LOOKUP.name)
    # Linker names only: callgrind's "(below main)" and bare addresses are not.
    names = sorted(n for n in names if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$]*", n))
    if not names:
        print("no functions seen: is valgrind installed and the dictionary there?", file=sys.stderr)
        return 1
    OUT.write_text(HEADER + "".join(n + "\n" for n in names))
    print("%s: %d functions" % (OUT.relative_to(REPO), len(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
