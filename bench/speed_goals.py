#!/usr/bin/env python3
"""The speed goals measured in one run, against an older build for the
ratios. Needs the benchmark programs (cmake -DTABREL_BUILD_BENCH=ON) and a
folder holding an older build's tabrel-lookup and tabrel-mkindex.

    python3 bench/speed_goals.py --old-bin OLD/bin [--runs N] [--mb 200]

Prints: tabrel-lookup of "take" on the default dictionary, old and new
(CPU time and median wall time, interleaved); an absent word on a generated
dictionary of MB megabytes with and without the key cache, less process
start, and the first look-up after the build; tabrel-mkindex on that text, old and new (wall time, peak memory);
and the pick benchmark in the real application offscreen.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
BIN = REPO / "build" / "bin"
NO_CACHE = str(2 ** 64 - 1)  # TABREL_KEY_CACHE_MIN above any file size


def timed(command, env=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def interleaved(variants, runs):
    """variants: name -> (command, env); median wall and mean CPU in ms."""
    walls = {name: [] for name in variants}
    cpus = {name: 0.0 for name in variants}
    for _ in range(runs):
        for name, (command, env) in variants.items():
            wall, cpu = timed(command, env)
            walls[name].append(wall)
            cpus[name] += cpu
    return {name: (statistics.median(walls[name]) * 1e3, cpus[name] / runs * 1e3) for name in variants}


def mkindex(binary, out, text):
    r = subprocess.run(["/usr/bin/time", "-f", "%e %M", binary, "--quiet", out, text],
                       capture_output=True, text=True, check=True)
    seconds, kb = r.stderr.strip().split("\n")[-1].split()
    return float(seconds), int(kb) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--old-bin", required=True)
    parser.add_argument("--runs", type=int, default=60)
    parser.add_argument("--mb", type=int, default=200)
    args = parser.parse_args()
    old = Path(args.old_bin)
    default_dir = subprocess.run([str(REPO / "scripts/dictionary"), "--index-dir"], check=True,
                                 capture_output=True, text=True).stdout.strip()
    env = dict(os.environ, XDG_CONFIG_HOME=tempfile.mkdtemp(prefix="tabrel-goals-"))
    no_cache = dict(env, TABREL_KEY_CACHE_MIN=NO_CACHE)

    def lookup(binary, index_dir, word, e=env):
        return ([str(binary), "--index-dir", index_dir, "--raw", "--", word], e)

    print("tabrel-lookup take, default dictionary, %d runs each, interleaved" % args.runs)
    r = interleaved({"old": lookup(old / "tabrel-lookup", default_dir, "take"),
                     "new": lookup(BIN / "tabrel-lookup", default_dir, "take"),
                     "start": lookup(BIN / "tabrel-lookup", default_dir, "9")}, args.runs)
    for name in ("old", "new", "start"):
        print("  %-6s wall %7.2f ms   CPU %7.2f ms" % (name, *r[name]))
    print("  new/old: wall %.2f, CPU %.2f" % (r["new"][0] / r["old"][0], r["new"][1] / r["old"][1]))

    work = Path(tempfile.mkdtemp(prefix="tabrel-goals-"))
    text = work / "dict.txt"
    subprocess.run([str(BIN / "tabrel_gen_dict"), str(args.mb), str(text)], check=True)
    print("\ntabrel-mkindex on %d MB of generated text (%d bytes): wall time, peak memory" % (args.mb, text.stat().st_size))
    for name, binary in (("old", old / "tabrel-mkindex"), ("new", BIN / "tabrel-mkindex"),
                         ("old", old / "tabrel-mkindex"), ("new", BIN / "tabrel-mkindex")):
        seconds, mb = mkindex(str(binary), str(work / ("index-" + name)), str(text))
        print("  %-4s %6.1f s  %6.0f MB  (%.2f times the text)" % (name, seconds, mb, mb * 2 ** 20 / text.stat().st_size))
    index_dir = str(work / "index-new") + "/"

    # The first look-up after the build: through the key tables tabrel-mkindex
    # left beside the index files, and with those moved away, through a table
    # the reader must make first. Each with an empty cache folder of its own.
    print("\nfirst look-up after the build (absent word, empty user cache)")
    tables = list(work.glob("index-new/.tabrel-gen-*/*.keys"))
    for name in ("tables beside", "no tables beside"):
        if name == "no tables beside":
            for t in tables:
                t.rename(t.with_suffix(".aside"))
        first_env = dict(env, XDG_CACHE_HOME=tempfile.mkdtemp(prefix="tabrel-goals-cache-"))
        wall, cpu = timed(lookup(BIN / "tabrel-lookup", index_dir, "sqzabsent")[0], first_env)
        print("  %-18s wall %8.2f ms   CPU %8.2f ms" % (name, wall * 1e3, cpu * 1e3))
    for t in tables:
        t.with_suffix(".aside").rename(t)

    print("\n%d MB dictionary, %d runs each, interleaved (process start: the word \"9\", which has no index file)" % (args.mb, args.runs))
    variants = {}
    for word in ("sqzabsent", "szzzz", "szthousand"):
        variants[word + " cache"] = lookup(BIN / "tabrel-lookup", index_dir, word)
        variants[word + " no cache"] = lookup(BIN / "tabrel-lookup", index_dir, word, no_cache)
    variants["start"] = lookup(BIN / "tabrel-lookup", index_dir, "9")
    r = interleaved(variants, args.runs)
    start = r["start"]
    for name, (wall, cpu) in r.items():
        print("  %-22s wall %7.2f ms (less start %6.2f)   CPU %7.2f ms (less start %6.2f)"
              % (name, wall, wall - start[0], cpu, cpu - start[1]))

    print("\npick benchmark (real application offscreen, median of 50 after warm-up)")
    pick_env = dict(env, QT_QPA_PLATFORM="offscreen")
    for index, words in ((default_dir, ["take", "of", "zzyzxq"]), (index_dir, ["sqzabsent", "szzzz", "szthousand"])):
        out = subprocess.run([str(BIN / "tabrel_pick_bench"), index] + words, env=pick_env, capture_output=True,
                             text=True, check=True).stdout
        print("  " + out.strip().replace("\n", "\n  "))
    subprocess.run(["rm", "-rf", str(work)])


if __name__ == "__main__":
    sys.exit(main())
