#!/usr/bin/env python3
"""T_8 at level 0 through the command, as a user runs it: wall time and peak resident memory
of fresh runs of `symdyn semigroup 8 3 ... --level 0`, medians of several runs.

    python3 bench/semigroup_t8.py [SYMDYN] [--reference OTHER_SYMDYN] [--runs N]

With --reference the two binaries alternate run by run and the ratios are printed (this
build / the reference). The goals: under 3 s and 1.2 GB."""
import argparse
import os
import statistics
import subprocess
import sys
import time

# The transposition (0 1), the cycle and the map 0 -> 1 on 8 points.
T8 = ["8", "3"] + "1 0 2 3 4 5 6 7  1 2 3 4 5 6 7 0  1 1 2 3 4 5 6 7".split()


def one_run(binary):
    start = time.monotonic()
    child = subprocess.Popen([binary, "semigroup", *T8, "--level", "0"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    if status != 0 or b"16777216" not in out:
        sys.exit(f"{binary}: T_8 did not come out right (status {status})")
    return seconds, usage.ru_maxrss * 1024  # kilobytes on Linux


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("symdyn", nargs="?", default="build/bin/symdyn")
    parser.add_argument("--reference")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    binaries = [args.symdyn] + ([args.reference] if args.reference else [])
    runs = {b: [] for b in binaries}
    for _ in range(args.runs):
        for b in binaries:
            runs[b].append(one_run(b))
    medians = {}
    for b in binaries:
        t = statistics.median(s for s, _ in runs[b])
        m = statistics.median(r for _, r in runs[b])
        medians[b] = (t, m)
        print(f"{b}: T_8 level 0 median {t:.2f} s, peak {m / 2**30:.2f} GiB "
              f"({args.runs} runs, {os.cpu_count()} cores)")
    if args.reference:
        (t, m), (rt, rm) = medians[args.symdyn], medians[args.reference]
        print(f"ratio to the reference: time {t / rt:.2f}, peak memory {m / rm:.2f}")


if __name__ == "__main__":
    main()
