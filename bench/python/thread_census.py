"""Short calls from several Python threads: the census of the 65536 rules of width 4 over 2
states, one classifyCA call per rule, on one thread and on four; prints the times (medians of
several runs), the ratio and the core count. Run with the package on PYTHONPATH:

    PYTHONPATH=build/python python3 bench/python/thread_census.py
"""

import os
import statistics
import sys
import threading
import time

import symdyn

RULES = 1 << 16
RUNS = int(os.environ.get("RUNS", "5"))


def census(rules):
    counts = [0, 0, 0, 0]
    for rule in rules:
        counts[symdyn.classifyCA(symdyn.CA(rule, 4, 2))] += 1
    return counts


def threaded(threads):
    results = [None] * threads
    parts = [range(t, RULES, threads) for t in range(threads)]

    def work(t):
        results[t] = census(parts[t])

    workers = [threading.Thread(target=work, args=(t,)) for t in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    seconds = time.perf_counter() - start
    return seconds, [sum(r[c] for r in results) for c in range(4)]


def median_time(threads):
    times, answer = [], None
    for _ in range(RUNS):
        seconds, counts = threaded(threads)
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
    return 0


if __name__ == "__main__":
    sys.exit(main())
