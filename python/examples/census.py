"""A census of cellular automata: how many rules of a given width and number of states fall
in each class of classifyCA (0 not onto; 1, 2 onto, not one-to-one; 3 one-to-one).

The rules are cut into shards of CA values; a shard travels to a worker by pickle and comes
back as (rule, class) pairs, so the same census runs in one process, over a process pool
(concurrent.futures) or over a Dask cluster, with the same result:

    python3 census.py               # elementary rules, all three ways
    python3 census.py 4 2 4096      # the first 4096 rules of width 4, 2 states
"""

import sys
from collections import Counter
from concurrent.futures import ProcessPoolExecutor

import symdyn


def shards(width, k, rules, size=64):
    """The CAs of the rules 0 .. rules-1, in lists of at most `size`."""
    cas = [symdyn.CA(rule, width, k) for rule in range(rules)]
    return [cas[i:i + size] for i in range(0, len(cas), size)]


def classify_shard(cas):
    """(rule, class) for every CA of a shard: the work one worker does."""
    return [(ca.rule, symdyn.classifyCA(ca)) for ca in cas]


def tally(results):
    """The census (class -> number of rules) of the pairs of all shards."""
    return Counter(c for pairs in results for _, c in pairs)


def census_single(width=3, k=2, rules=256):
    return tally(map(classify_shard, shards(width, k, rules)))


def census_processes(width=3, k=2, rules=256, workers=2):
    with ProcessPoolExecutor(max_workers=workers) as pool:
        return tally(pool.map(classify_shard, shards(width, k, rules)))


def census_dask(width=3, k=2, rules=256, workers=2):
    """Over a local Dask cluster of worker processes (python3-distributed)."""
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      host="127.0.0.1", dashboard_address=None) as cluster, Client(cluster) as client:
        futures = client.map(classify_shard, shards(width, k, rules))
        return tally(client.gather(futures))


if __name__ == "__main__":
    width, k, rules = (int(a) for a in (sys.argv[1:] + ["3", "2", "256"][len(sys.argv) - 1:]))
    single = census_single(width, k, rules)
    print("one process:  ", dict(sorted(single.items())))
    print("process pool: ", census_processes(width, k, rules) == single)
    try:
        print("dask cluster: ", census_dask(width, k, rules) == single)
    except ImportError:
        print("dask cluster:  (dask.distributed is not installed)")
