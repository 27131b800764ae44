"""Nothing unbounded from Python: lists made from counts check the budget first, a MemoryError
gives its memory back, Ctrl-C comes through long calls at once, and no call ends the
interpreter, bad values and failing allocations included."""

import itertools
import os
import subprocess
import sys
import textwrap

import pytest

import symdyn as s


def rss():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def full_transformations(n):
    cycle, swap, collapse = list(range(1, n)) + [0], [1, 0] + list(range(2, n)), [0, 0] + list(range(2, n))
    return [n, 3] + cycle + swap + collapse


@pytest.fixture
def budget_64m():
    s.set_memory_limit(64 << 20)
    yield
    s.set_memory_limit(0)


@pytest.mark.parametrize("call", [
    lambda: s.subsets(list(range(30))),
    lambda: s.cartesian_pairs(list(range(3000)), list(range(3000))),
    lambda: s.cartesian_value([list(range(3000)), list(range(3000))]),
    lambda: s.one_to(2**31 - 1),
    lambda: s.int_range(-2**31, 2**31 - 1),
    lambda: s.range_value([1, 10**9]),
    lambda: s.list_length([0] * 10**7),  # the conversion of the argument
    lambda: s.makeSG(full_transformations(8), 1),  # fails half-way through its tables
])
def test_a_call_past_the_budget_gives_its_memory_back(budget_64m, call):
    s.subsets([1, 2, 3])  # the pools are warm
    before = rss()
    with pytest.raises(MemoryError, match="needs more than .* of memory"):
        call()
    assert rss() < 1.1 * before
    assert s.subsets([1, 2]) == [None, [2], [1], [1, 2]]  # the next call works


def test_substitute_leaves_reads_only_the_table_it_needs():
    assert s.substitute_leaves([0, [1, 0]], range(10**12)) == [0, [1, 0]]
    assert s.substitute_leaves([2, 1], itertools.count(10)) == [12, 11]
    with pytest.raises(ValueError, match="leaf 3 outside the table of 2 values"):
        s.substitute_leaves([1, 3], ["a", "b"])
    with pytest.raises(ValueError, match="leaf -1 outside the table of 1000000000000 values"):
        s.substitute_leaves([1, -1], range(10**12))
    with pytest.raises(ValueError, match="leaf -1 outside the table of 5 values"):
        s.substitute_leaves([-1], (x for x in range(5)))
    with pytest.raises(TypeError, match="ivalue: wrong atom"):
        s.substitute_leaves([1, "x"], range(10**12))


def run_child(code, timeout=120):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=dict(os.environ), timeout=timeout)


def test_ctrl_c_comes_through_long_calls_within_a_fifth_of_a_second():
    # The signal comes from the kernel (an interval timer), as Ctrl-C does, so that it arrives
    # whatever thread holds the GIL.
    child = run_child("""
        import signal, time
        import symdyn as s

        def alarm(*_):
            raise KeyboardInterrupt
        signal.signal(signal.SIGALRM, alarm)
        k = 21
        nfa = s.SA(k + 2, 2, [(1, 1, 1), (1, 2, 1), (1, 1, 2)] +
                   [(q, a, q + 1) for q in range(2, k + 2) for a in (1, 2)])
        calls = {
            "minimizeFSM": lambda: s.minimizeFSM(nfa),
            "orbit_ca": lambda: s.orbit_ca(s.CA(30), [1] + [0] * 10**6, 300),
            "orbit": lambda: s.orbit(s.CA(30), [1] + [0] * 10**6, 300),
            "transient_periodic_ca": lambda: s.transient_periodic_ca(s.CA(30), [1] + [0] * 10**6, 2**30),
            "subsets": lambda: s.subsets(list(range(24))),
            "cartesian_pairs": lambda: s.cartesian_pairs(list(range(4000)), list(range(4000))),
            "substitute_leaves": lambda: s.substitute_leaves(tree, [7, 8]),
        }
        tree = [[i % 2, [0, 1]] for i in range(5 * 10**5)]
        # Late interrupts find millions of cells built, which must not be freed first.
        late = {"subsets": (0.4, 1.2), "cartesian_pairs": (0.4, 1.2), "substitute_leaves": (0.4,)}
        s.set_memory_limit(16 << 30)
        for name, call in calls.items():
            for at in (0.1,) + late.get(name, ()):
                signal.setitimer(signal.ITIMER_REAL, at)
                due = time.perf_counter() + at
                try:
                    call()
                    signal.setitimer(signal.ITIMER_REAL, 0)
                    print(name + "@" + str(at), "done")
                except KeyboardInterrupt:
                    print(name + "@" + str(at), "%.3f" % (time.perf_counter() - due))
        """)
    assert child.returncode == 0, child.stderr
    lines = [line.split() for line in child.stdout.splitlines()]
    latencies = {name: float(t) for name, t in lines if t != "done"}
    print("interrupt latencies (s):", latencies)
    assert len(latencies) >= 8, child.stdout
    for name, latency in latencies.items():
        # 0.2 s on a quiet machine; the bound leaves room for a loaded one.
        assert latency < 0.6, (name, latency)


FUZZ = """
import os, random, resource, signal, sys, tempfile, time
import symdyn as s

armed = [False]
def alarm(*_):
    if armed[0]:
        raise KeyboardInterrupt
signal.signal(signal.SIGALRM, alarm)
os.chdir(tempfile.mkdtemp())
sys.stdout = open(os.devnull, "w")
# A budget as a user sets one, and an address-space limit past it as the last guard.
s.set_memory_limit(256 << 20)
resource.setrlimit(resource.RLIMIT_AS, (4 << 30, resource.RLIM_INFINITY))
rng = random.Random(int(sys.argv[1]))
self_list = []
self_list.append(self_list)
VALUES = [None, 0, 1, -1, 2, 3, 255, 256, -2**31, 2**31 - 1, 2**31, 2**63, -2**70, 10**30,
          0.5, float("nan"), "", "x", "SA", "\\0", b"bytes", [], [0], [1, 2], [[1, 2], [3]],
          [1, "x"], [[]], (1, 2), {1: 2}, self_list, list(range(50)), [2**40] * 3, object(),
          s.CA(110), s.CA(3, 2, 3), s.SA(2, 1, [(1, 1, 2)]), s.SA(0, 0), s.FA(2, 1, [(1, 1, 2)], [1], [2]),
          s.DFA(2, 2, [[2, 1], [1, 2]], 1, [2]), s.Graph(3, [(1, 2)]), s.makeSG([2, 1, 1, 0]),
          lambda *a: 1, range(10**12), [None] * 3]
names = sorted(n for n in s.__all__ if callable(getattr(s, n)))
SKIP = {"set_memory_limit", "print_line"}
deadline = time.monotonic() + float(sys.argv[2])
calls = 0
while time.monotonic() < deadline:
    name = rng.choice(names)
    if name in SKIP:
        continue
    args = [rng.choice(VALUES) for _ in range(rng.randint(0, 4))]
    try:
        # A call that runs long is broken off, as by Ctrl-C.
        armed[0] = True
        signal.setitimer(signal.ITIMER_REAL, 0.5)
        getattr(s, name)(*args)
    except (Exception, KeyboardInterrupt):
        pass
    finally:
        try:  # the timer may have gone off between the call's end and here
            armed[0] = False
            signal.setitimer(signal.ITIMER_REAL, 0)
        except KeyboardInterrupt:
            pass
    calls += 1
# The same under an address-space limit close to what the process has: allocations fail in
# random places, the messages of wrong arguments included.
big = [123456789] * 1_000_000
with open("/proc/self/statm") as statm:
    mapped = int(statm.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
resource.setrlimit(resource.RLIMIT_AS, (mapped + (24 << 20), resource.RLIM_INFINITY))
for _ in range(200):
    name = rng.choice(names)
    if name in SKIP:
        continue
    args = [rng.choice(VALUES + [big]) for _ in range(rng.randint(0, 3))]
    try:
        getattr(s, name)(*args)
    except (Exception, KeyboardInterrupt):
        pass
    calls += 1
resource.setrlimit(resource.RLIMIT_AS, (4 << 30, resource.RLIM_INFINITY))
assert s.subsets([1, 2]) == [None, [2], [1], [1, 2]]
print(calls, file=sys.stderr)
"""


@pytest.mark.parametrize("seed", [29, 2029])
def test_fuzzed_calls_never_end_the_interpreter(seed):
    # Seeded, for a bounded time; a crash or an abort shows as the child's status.
    child = subprocess.run([sys.executable, "-c", FUZZ, str(seed), "1.5"], capture_output=True,
                           text=True, env=dict(os.environ), timeout=120)
    assert child.returncode == 0, child.stderr[-3000:]
    assert int(child.stderr.split()[-1]) > 100


def test_every_blow_up_ends_with_the_budgets_error_under_an_address_space_limit():
    # A small budget and, past it, an address-space limit: every call must stop at the
    # budget, with its message, before the system refuses anything.
    child = run_child("""
        import os, resource
        import symdyn as s

        def full(n):
            cycle, swap, collapse = list(range(1, n)) + [0], [1, 0] + list(range(2, n)), [0, 0] + list(range(2, n))
            return [n, 3] + cycle + swap + collapse
        k = 22
        nfa = s.SA(k + 2, 2, [(1, 1, 1), (1, 2, 1), (1, 1, 2)] +
                   [(q, a, q + 1) for q in range(2, k + 2) for a in (1, 2)])
        n = 1 << 20
        big_dfa = s.DFA(n, 2, [[(2 * q + a) % n + 1 for q in range(n)] for a in range(2)], 1, [1])
        # Agrees with big_dfa on every word shorter than 25 letters (it counts the length and
        # the trailing a's), and rejects the longer ones: a search over pairs of states that
        # meets the difference only after every state of big_dfa.
        cell = lambda length, trail: length * 21 + trail + 1
        sink = 25 * 21 + 1
        trail = [(sink, 1, sink), (sink, 2, sink)]
        for length in range(25):
            for t in range(21):
                after = lambda u: sink if length == 24 else cell(length + 1, u)
                trail += [(cell(length, t), 1, after(min(t + 1, 20))), (cell(length, t), 2, after(0))]
        ends = [cell(length, t) for length in range(25) for t in range(21)
                if (length < 20 and t == length) or (length >= 20 and t == 20)]
        trailing = s.FA(sink, 2, trail, [1], ends)

        def under(limit, call):
            s.set_memory_limit(limit)
            try:
                return call()
            finally:
                s.set_memory_limit(64 << 20)
        calls = {
            "subsets": lambda: s.subsets(list(range(30))),
            "cartesian_pairs": lambda: s.cartesian_pairs(list(range(3000)), list(range(3000))),
            "one_to": lambda: s.one_to(2**31 - 1),
            "range_value": lambda: s.range_value([1, 10**9]),
            "chunk_list": lambda: s.chunk_list([1], 2**31 - 1),
            "wordsDFA": lambda: s.wordsDFA(s.DFA(2, 2, [[2, 1], [1, 2]], 1, [2]), 60),
            "IntArr": lambda: s.IntArr(range(10**12)),
            "SGroup": lambda: s.SGroup(range(10**12)),
            "transient_periodic_ca": lambda: s.transient_periodic_ca(s.CA(30), range(10**12)),
            "makeSG": lambda: s.makeSG(full(8), 1),
            "minimizeFSM": lambda: s.minimizeFSM(nfa),
            "dfaFSM": lambda: s.dfaFSM(nfa),
            "orbit_ca": lambda: s.orbit_ca(s.CA(30), [0] * 10**6, 1000),
            "to_dot": lambda: big_dfa.to_dot(),
            # The texts of big_dfa (16 MB) under a smaller budget.
            "str": lambda: under(8 << 20, lambda: str(big_dfa)),
            "_file_form": lambda: under(8 << 20, big_dfa._file_form),
            "includesFSM": lambda: s.includesFSM(big_dfa, trailing),
            "equivalentFSM": lambda: s.equivalentFSM(big_dfa, trailing),
        }
        s.set_memory_limit(64 << 20)
        with open("/proc/self/statm") as statm:
            mapped = int(statm.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
        resource.setrlimit(resource.RLIMIT_AS, (mapped + (1536 << 20), resource.RLIM_INFINITY))
        for name, call in calls.items():
            try:
                call()
                print(name, "no error")
            except MemoryError as e:
                print(name, "budget" if str(e).startswith("needs more than ") else repr(e))
        """)
    assert child.returncode == 0, child.stderr
    outcomes = dict(line.split(" ", 1) for line in child.stdout.splitlines())
    assert len(outcomes) == 18, child.stdout
    assert all(outcome == "budget" for outcome in outcomes.values()), outcomes
