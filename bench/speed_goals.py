#!/usr/bin/env python3
"""The speed goals measured in one run, each against its peer as a ratio.
Needs the benchmark programs (cmake -DTABREL_BUILD_BENCH=ON) and the default
dictionary (scripts/dictionary).

    python3 bench/speed_goals.py [--runs N] [--open-mb 1000] [--build-mb 200]
                                 [--long-line-mb 10] [--old-bin OLD/bin] [--mb 200]

Prints, in order:
  - tabrel-lookup of an absent word on the default dictionary, whole process,
    interleaved with `look` on a sorted list of that dictionary's headwords
    and with /bin/true (goal: at most 1.2 times `look`);
  - tabrel-mkindex on BUILD_MB megabytes of mostly distinct words: wall time
    and peak memory against the default memory budget (goal: under 1 GB);
  - opening a generated text of OPEN_MB megabytes against `cat FILE >
    /dev/null` (goal: under 2 s for 1 GB) and its memory against the file's
    size (goal: at most 1.1 times); then the same text written in UTF-8, as
    a book is, with curly quotes (goal: at most twice the time);
  - Page Down and Right in a text with one line of LONG_LINE_MB megabytes
    (goal: under 5 ms a key);
  - the pick benchmark in the real application offscreen.
A benchmark program that does not know a mode yet is reported as "not
available". With --old-bin, the older build's tabrel-lookup and
tabrel-mkindex are measured beside the new ones as well (look-ups of "take",
absent words on a generated dictionary of MB megabytes with and without the
key cache, and its build).
"""

import argparse
import os
import random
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
ABSENT = "sqzabsent"
BUDGET_MB = 512  # tabrel-mkindex's default --memory
BUILD_GOAL_MB = 1024


def timed(command, env=None, stdout=subprocess.DEVNULL):
    """Wall and CPU seconds of one whole process."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=stdout, stderr=subprocess.DEVNULL, env=env, check=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def interleaved(variants, runs, warmup=3):
    """variants: name -> (command, env). Runs them in turn, `runs` times
    after `warmup` rounds; returns name -> list of (wall, cpu) seconds."""
    for _ in range(warmup):
        for command, env in variants.values():
            timed(command, env)
    results = {name: [] for name in variants}
    for _ in range(runs):
        for name, (command, env) in variants.items():
            results[name].append(timed(command, env))
    return results


def medians(samples):
    return (statistics.median(w for w, _ in samples) * 1e3, statistics.median(c for _, c in samples) * 1e3)


def pair_ratio(a, b, index):
    """Median of the run-by-run ratios a/b of wall (index 0) or CPU (1)."""
    ratios = [x[index] / y[index] for x, y in zip(a, b) if y[index] > 0]
    return statistics.median(ratios) if ratios else float("nan")


def goal(ok):
    return "met" if ok else "NOT met"


def key_values(text):
    """The key=value tokens of a benchmark's output."""
    values = {}
    for token in text.split():
        key, sep, value = token.partition("=")
        if sep:
            try:
                values[key] = float(value)
            except ValueError:
                pass
    return values


def run_bench(args, env, keys, timeout):
    """The named figures of a benchmark program's run, or None when it does
    not give them (a mode it does not know yet)."""
    try:
        r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout, check=False)
    except (OSError, subprocess.TimeoutExpired):
        return None
    values = key_values(r.stdout)
    if r.returncode != 0 or any(k not in values for k in keys):
        return None
    return values


def default_index_dir():
    return subprocess.run([str(REPO / "scripts/dictionary"), "--index-dir"], check=True,
                          capture_output=True, text=True).stdout.strip()


def dictionary_files(index_dir):
    """The dictionary files an index names in its kplindex.ini."""
    files = []
    section = ""
    for line in Path(index_dir, "kplindex.ini").read_text(errors="replace").splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line
        elif section == "[FileID]" and "=" in line:
            files.append(line.split("=", 1)[1])
    return files


def headword_list(index_dir, out):
    """A sorted list of the dictionary's headwords (the text between the ESC
    that starts a line and the next), lower-cased, for `look`."""
    words = set()
    for path in dictionary_files(index_dir):
        with open(path, "rb") as f:
            for line in f:
                if line.startswith(b"\x1b"):
                    end = line.find(b"\x1b", 1)
                    if end > 1:
                        words.add(line[1:end].lower())
    out.write_bytes(b"".join(w + b"\n" for w in sorted(words)))
    return len(words)


def lookup_goal(index_dir, work, env, runs):
    words = work / "headwords.txt"
    count = headword_list(index_dir, words)
    lookup = [str(BIN / "tabrel-lookup"), "--index-dir", index_dir, "--", ABSENT]
    # `look` compares bytes as the sort did.
    look_env = dict(env, LC_ALL="C")
    variants = {"tabrel-lookup": (lookup, env), "look": (["look", ABSENT, str(words)], look_env),
                "/bin/true": (["/bin/true"], env)}
    r = interleaved(variants, runs)
    print("tabrel-lookup of an absent word (%s), whole process, %d runs each, interleaved;" % (ABSENT, runs))
    print("  `look` on the sorted list of the dictionary's %d headwords" % count)
    for name in variants:
        print("  %-14s wall %6.2f ms   CPU %6.2f ms" % ((name,) + medians(r[name])))
    to_look = pair_ratio(r["tabrel-lookup"], r["look"], 1)
    print("  tabrel-lookup / look:      CPU %.2f  wall %.2f   goal at most 1.2: %s"
          % (to_look, pair_ratio(r["tabrel-lookup"], r["look"], 0), goal(to_look <= 1.2)))
    print("  tabrel-lookup / /bin/true: CPU %.2f  wall %.2f"
          % (pair_ratio(r["tabrel-lookup"], r["/bin/true"], 1), pair_ratio(r["tabrel-lookup"], r["/bin/true"], 0)))
    print("  look / /bin/true:          CPU %.2f  wall %.2f"
          % (pair_ratio(r["look"], r["/bin/true"], 1), pair_ratio(r["look"], r["/bin/true"], 0)))


def mkindex(binary, out, text, *options):
    r = subprocess.run(["/usr/bin/time", "-f", "%e %M", str(binary), "--quiet", *options, str(out), str(text)],
                       capture_output=True, text=True, check=True)
    seconds, kb = r.stderr.strip().split("\n")[-1].split()
    return float(seconds), int(kb) / 1024


def build_goal(work, megabytes):
    text = work / "distinct.txt"
    subprocess.run([str(BIN / "tabrel_gen_dict"), "--distinct", str(megabytes), str(text)], check=True)
    size = text.stat().st_size
    print("\ntabrel-mkindex on %d MB of mostly distinct words (%d bytes): wall time, peak memory" % (megabytes, size))
    seconds, mb = mkindex(BIN / "tabrel-mkindex", work / "index-distinct", text)
    print("  %6.1f s  peak %6.0f MB = %.2f times the budget of %d MB, %.2f times the text; "
          "goal under %d MB: %s" % (seconds, mb, mb / BUDGET_MB, BUDGET_MB, mb * 2 ** 20 / size, BUILD_GOAL_MB,
                                     goal(mb < BUILD_GOAL_MB)))
    subprocess.run(["rm", "-rf", str(text), str(work / "index-distinct")])


def english_text(path, megabytes, words, utf8=False):
    """About `megabytes` MB of lines of 50-90 bytes of dictionary words: a
    block of random lines written again and again. With `utf8`, written as a
    book in UTF-8 is: each line in curly quotes, a word in five with a
    curly apostrophe, a dash now and then."""
    rng = random.Random(28)
    lines = []
    size = 0
    while size < 4 << 20:
        line = []
        length = 0
        target = rng.randint(50, 90)
        while length < target:
            w = rng.choice(words)
            if utf8 and rng.random() < 0.2:
                w += "\u2019s".encode()
            elif utf8 and rng.random() < 0.03:
                w += " \u2014".encode()
            line.append(w)
            length += len(w) + 1
        text = b" ".join(line)
        if utf8:
            text = "\u201c".encode() + text + "\u201d".encode()
        lines.append(text + b"\r\n")
        size += len(lines[-1])
    block = b"".join(lines)
    with open(path, "wb") as f:
        for _ in range(max(1, round(megabytes * 1000000 / len(block)))):
            f.write(block)
    # Written out before it is measured: a gigabyte still being written back
    # would take one of the cores from the opening.
    os.sync()


def open_text(text, env, runs, label):
    """Opens `text` `runs` times beside a `cat` of it; returns the median open
    in ms (None when the benchmark cannot) and prints the figures."""
    size_mb = text.stat().st_size / 1e6
    print("\nopening a %s text of %.0f MB (%d bytes), from the page cache" % (label, size_mb, text.stat().st_size))
    cat_ms = []
    opened = []
    for _ in range(runs):
        with open(os.devnull, "wb") as null:
            cat_ms.append(timed(["cat", str(text)], env, stdout=null)[0] * 1e3)
        r = run_bench([str(BIN / "tabrel_open_bench"), "--file", str(text)], env, ("open_ms", "rss_mb"), 900)
        if r is None:
            break
        opened.append(r)
    cat = statistics.median(cat_ms)
    if not opened:
        print("  cat %.0f ms; tabrel_open_bench --file: not available" % cat)
        return None
    open_ms = statistics.median(r["open_ms"] for r in opened)
    rss = statistics.median(r["rss_mb"] for r in opened)
    file_mb = opened[0].get("file_mb", size_mb)
    scaled_goal = 2000 * size_mb / 1000
    print("  opens, in order: %s ms (the median is taken)" % ", ".join("%.0f" % r["open_ms"] for r in opened))
    print("  open %.0f ms, cat %.0f ms: %.1f times cat%s"
          % (open_ms, cat, open_ms / cat,
             "; goal under %.0f ms (2 s a GB): %s" % (scaled_goal, goal(open_ms < scaled_goal)) if label == "code page 932" else ""))
    print("  memory %.0f MB for %.0f MB: %.2f times the file%s"
          % (rss, file_mb, rss / file_mb,
             "; goal at most 1.1: %s" % goal(rss / file_mb <= 1.1) if label == "code page 932" else ""))
    return open_ms


def open_goal(work, env, megabytes, long_line_mb, runs):
    words = [w for w in (work / "headwords.txt").read_bytes().split(b"\n") if w.isalpha() and len(w) < 12]
    text = work / "open.txt"
    ui_env = dict(env, QT_QPA_PLATFORM="offscreen")
    english_text(text, megabytes, words or [b"word"])
    cp932_ms = open_text(text, ui_env, runs, "code page 932")
    text.unlink()
    english_text(text, megabytes, words or [b"word"], utf8=True)
    utf8_ms = open_text(text, ui_env, runs, "UTF-8")
    text.unlink()
    if cp932_ms and utf8_ms:
        print("  UTF-8 / code page 932: %.2f; goal at most 2: %s" % (utf8_ms / cp932_ms, goal(utf8_ms <= 2 * cp932_ms)))

    print("\nPage Down and Right in a text with one line of %d MB" % long_line_mb)
    r = run_bench([str(BIN / "tabrel_open_bench"), "--long-line", str(long_line_mb)], ui_env,
                  ("pagedown_ms", "right_ms"), 900)
    if r is None:
        print("  tabrel_open_bench --long-line: not available")
    else:
        for key, name in (("pagedown_ms", "Page Down"), ("right_ms", "Right")):
            print("  %-9s %7.2f ms a key; goal under 5 ms: %s" % (name, r[key], goal(r[key] < 5)))


def pick_goal(index_dir, env):
    print("\npick benchmark (real application offscreen, median of 50 after warm-up)")
    try:
        out = subprocess.run([str(BIN / "tabrel_pick_bench"), index_dir, "take", "of", "zzyzxq"],
                             env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True,
                             check=True, timeout=900).stdout
        print("  " + out.strip().replace("\n", "\n  "))
    except (OSError, subprocess.SubprocessError) as e:
        print("  not available (%s)" % e)


def old_and_new(old, default_dir, work, env, runs, megabytes):
    """The older build beside the new one."""
    no_cache = dict(env, TABREL_KEY_CACHE_MIN=NO_CACHE)

    def lookup(binary, index_dir, word, e=env):
        return ([str(binary), "--index-dir", index_dir, "--raw", "--", word], e)

    print("\n--old-bin: tabrel-lookup take, default dictionary, %d runs each, interleaved" % runs)
    r = interleaved({"old": lookup(old / "tabrel-lookup", default_dir, "take"),
                     "new": lookup(BIN / "tabrel-lookup", default_dir, "take"),
                     "old absent": lookup(old / "tabrel-lookup", default_dir, ABSENT),
                     "new absent": lookup(BIN / "tabrel-lookup", default_dir, ABSENT)}, runs)
    for name in r:
        print("  %-10s wall %7.2f ms   CPU %7.2f ms" % ((name,) + medians(r[name])))
    print("  new/old take: CPU %.2f; absent: CPU %.2f"
          % (pair_ratio(r["new"], r["old"], 1), pair_ratio(r["new absent"], r["old absent"], 1)))

    text = work / "dict.txt"
    subprocess.run([str(BIN / "tabrel_gen_dict"), str(megabytes), str(text)], check=True)
    print("\n--old-bin: tabrel-mkindex on %d MB of generated text (%d bytes): wall time, peak memory"
          % (megabytes, text.stat().st_size))
    for name, binary in (("old", old / "tabrel-mkindex"), ("new", BIN / "tabrel-mkindex"),
                         ("old", old / "tabrel-mkindex"), ("new", BIN / "tabrel-mkindex")):
        seconds, mb = mkindex(binary, work / ("index-" + name), text)
        print("  %-4s %6.1f s  %6.0f MB  (%.2f times the text)" % (name, seconds, mb, mb * 2 ** 20 / text.stat().st_size))
    index_dir = str(work / "index-new") + "/"

    print("\n--old-bin: %d MB dictionary, %d runs each, interleaved (process start: the word \"9\", "
          "which has no index file)" % (megabytes, runs))
    variants = {}
    for word in (ABSENT, "szzzz", "szthousand"):
        variants[word + " cache"] = lookup(BIN / "tabrel-lookup", index_dir, word)
        variants[word + " no cache"] = lookup(BIN / "tabrel-lookup", index_dir, word, no_cache)
    variants["start"] = lookup(BIN / "tabrel-lookup", index_dir, "9")
    r = interleaved(variants, runs)
    start = medians(r["start"])
    for name, samples in r.items():
        wall, cpu = medians(samples)
        print("  %-22s wall %7.2f ms (less start %6.2f)   CPU %7.2f ms (less start %6.2f)"
              % (name, wall, wall - start[0], cpu, cpu - start[1]))
    subprocess.run(["rm", "-rf", str(text), str(work / "index-old"), str(work / "index-new")])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=40, help="interleaved runs of each command (default 40)")
    parser.add_argument("--open-mb", type=int, default=1000, help="size of the text opened (default 1000)")
    parser.add_argument("--build-mb", type=int, default=200, help="size of the many-words dictionary (default 200)")
    parser.add_argument("--long-line-mb", type=int, default=10, help="size of the long line (default 10)")
    parser.add_argument("--open-runs", type=int, default=3, help="opens of the text (default 3)")
    parser.add_argument("--index-dir", help="the index to look words up in (default: the default dictionary's)")
    parser.add_argument("--old-bin", help="an older build's bin folder, measured beside this one")
    parser.add_argument("--mb", type=int, default=200, help="size of the generated dictionary for --old-bin")
    args = parser.parse_args()

    index_dir = args.index_dir or default_index_dir()
    env = dict(os.environ, XDG_CONFIG_HOME=tempfile.mkdtemp(prefix="tabrel-goals-"))
    work = Path(tempfile.mkdtemp(prefix="tabrel-goals-"))
    try:
        lookup_goal(index_dir, work, env, args.runs)
        build_goal(work, args.build_mb)
        open_goal(work, env, args.open_mb, args.long_line_mb, args.open_runs)
        pick_goal(index_dir, env)
        if args.old_bin:
            old_and_new(Path(args.old_bin), index_dir, work, env, args.runs, args.mb)
    finally:
        subprocess.run(["rm", "-rf", str(work), env["XDG_CONFIG_HOME"]])
    return 0


if __name__ == "__main__":
    sys.exit(main())
