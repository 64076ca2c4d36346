#!/usr/bin/env python3
"""What base forms add to a command-line look-up: tabrel-lookup of an
inflected word and of an absent word, with base forms on and with --exact,
runs interleaved so that all four see the same machine; prints the median
wall time of each and the differences.

    python3 bench/base_forms_cost.py [--runs N] [--index-dir DIR] [WORD...]

The index directory defaults to the default dictionary (scripts/dictionary
--index-dir); the words default to "taking" and an absent word.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--index-dir")
    parser.add_argument("--lookup", default=str(REPO / "build/bin/tabrel-lookup"))
    parser.add_argument("words", nargs="*", default=["taking", "zzyzxqwords"])
    args = parser.parse_args()
    index_dir = args.index_dir or subprocess.run(
        [str(REPO / "scripts/dictionary"), "--index-dir"], check=True, capture_output=True, text=True).stdout.strip()

    variants = [(word, exact) for word in args.words for exact in (False, True)]
    times = {v: [] for v in variants}
    cpu = {v: 0.0 for v in variants}
    for _ in range(args.runs):
        for word, exact in variants:
            command = [args.lookup, "--index-dir", index_dir, "--raw"] + (["--exact"] if exact else []) + ["--", word]
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, check=False)
            times[(word, exact)].append(time.perf_counter() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu[(word, exact)] += (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)

    print("tabrel-lookup, %d runs each, interleaved: median wall time, mean CPU time (user + system)" % args.runs)
    for word in args.words:
        on = statistics.median(times[(word, False)]) * 1e3
        off = statistics.median(times[(word, True)]) * 1e3
        cpu_on = cpu[(word, False)] / args.runs * 1e3
        cpu_off = cpu[(word, True)] / args.runs * 1e3
        print("  %-14s wall: base forms %7.3f ms, --exact %7.3f ms, extra %+7.3f ms;"
              "  CPU: %7.3f ms, %7.3f ms, extra %+7.3f ms" % (word, on, off, on - off, cpu_on, cpu_off, cpu_on - cpu_off))


if __name__ == "__main__":
    sys.exit(main())
