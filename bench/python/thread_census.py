"""Short calls from several Python threads: the census of the 65536 rules of width 4 over 2
states, one classifyCA call per rule, on one thread and on four; then the same for random
balanced rules of width 7, whose calls last a fraction of a millisecond each. Prints the times
(medians of several runs), the ratios and the core count. Run with the package on PYTHONPATH:

    PYTHONPATH=build/python python3 bench/python/thread_census.py
"""

import os
import random
import statistics
import sys
import threading
import time

import symdyn

RULES = 1 << 16
RUNS = int(os.environ.get("RUNS", "5"))
WIDE = 7
BALANCED = 2000


def balanced_rules(width, count, seed=1):
    """`count` rules of `width` cells over 2 states, each table half ones (seeded)."""
    rng = random.Random(seed)
    size = 1 << width
    rules = []
    for _ in range(count):
        bits = [1] * (size // 2) + [0] * (size // 2)
        rng.shuffle(bits)
        rules.append(sum(bit << i for i, bit in enumerate(bits)))
    return rules


def census(rules, width):
    counts = [0, 0, 0, 0]
    for rule in rules:
        counts[symdyn.classifyCA(symdyn.CA(rule, width, 2))] += 1
    return counts


def threaded(threads, rules=range(RULES), width=4):
    results = [None] * threads
    parts = [rules[t::threads] for t in range(threads)]

    def work(t):
        results[t] = census(parts[t], width)

    workers = [threading.Thread(target=work, args=(t,)) for t in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    seconds = time.perf_counter() - start
    return seconds, [sum(r[c] for r in results) for c in range(4)]


def median_time(threads, *space):
    times, answer = [], None
    for _ in range(RUNS):
        seconds, counts = threaded(threads, *space)
        times.append(seconds)
        answer = answer or counts
        assert counts == answer
    return statistics.median(times), answer


def main():
    one, reference = median_time(1)
    four, counts = median_time(4)
    assert counts == reference, (counts, reference)
    print(f"census of {RULES} rules of width 4, one classifyCA call per rule; "
          f"{os.cpu_count()} cores, medians of {RUNS} runs")
    print(f"  1 thread : {one:.3f} s   classes {reference}")
    print(f"  4 threads: {four:.3f} s   speed-up {one / four:.2f}x")
    wide = (balanced_rules(WIDE, BALANCED), WIDE)
    one, reference = median_time(1, *wide)
    four, counts = median_time(4, *wide)
    assert counts == reference, (counts, reference)
    print(f"{BALANCED} random balanced rules of width {WIDE}, one classifyCA call per rule "
          f"({one / BALANCED * 1e6:.0f} us each)")
    print(f"  1 thread : {one:.3f} s   classes {reference}")
    print(f"  4 threads: {four:.3f} s   speed-up {one / four:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
