"""Long calls release the GIL and heed Ctrl-C. The signal tests run in a child interpreter,
whose main thread gets the signal."""

import os
import random
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import symdyn as s


def full_transformations(n):
    """makeSG's table of generators of all maps of n points: a cycle, a swap, a collapse."""
    cycle, swap, collapse = list(range(1, n)) + [0], [1, 0] + list(range(2, n)), [0, 0] + list(range(2, n))
    return [n, 3] + cycle + swap + collapse


# A call of a few tenths of a second: the 7^7 = 823543 maps of 7 points, with equations.
LONG = full_transformations(7)


def test_other_threads_run_during_a_long_call():
    ticks, done = [0], threading.Event()

    def work():
        s.makeSG(LONG, 1)
        done.set()

    worker = threading.Thread(target=work)
    worker.start()
    while not done.is_set():  # holding the GIL, the call would let this loop run once or twice
        ticks[0] += 1
        time.sleep(0.001)
    worker.join()
    assert ticks[0] > 20


def test_two_threads_compute_at_once_with_single_thread_results():
    results, spans = [None, None], [None, None]

    def work(i):
        start = time.perf_counter()
        results[i] = s.makeSG(LONG, 1)
        spans[i] = (start, time.perf_counter())

    one = both = float("inf")
    for _ in range(3):  # the machine is shared: the best of three runs of each
        work(0)
        one = min(one, spans[0][1] - spans[0][0])
        alone = results[0]
        start = time.perf_counter()
        threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        both = min(both, time.perf_counter() - start)
        (a0, a1), (b0, b1) = spans
        assert a0 < b1 and b0 < a1  # the two calls overlapped
        for result in results:
            assert (result.size, result.equations) == (alone.size, alone.equations)
    if len(os.sched_getaffinity(0)) >= 2:  # with one core the overlap is all there can be
        assert both < 1.8 * one, (both, one)


def test_threads_of_short_calls_give_the_answers_of_one_thread():
    # Calls far shorter than a GIL hand-off (width 4) and calls long enough to hand it back
    # (balanced rules of width 7, a tenth of a millisecond or more), interleaved.
    rng = random.Random(7)
    balanced = []
    for _ in range(40):
        bits = [1] * 64 + [0] * 64
        rng.shuffle(bits)
        balanced.append(sum(b << i for i, b in enumerate(bits)))
    rules = list(range(0, 1 << 16, 11)) + [255, 3855, 4080, 13107, 26214]  # every class
    calls = [(rule, 4) for rule in rules] + [(rule, 7) for rule in balanced]
    rng.shuffle(calls)
    alone = [s.classifyCA(s.CA(rule, width, 2)) for rule, width in calls]
    results = [None] * 4

    def work(t):
        results[t] = [s.classifyCA(s.CA(rule, width, 2)) for rule, width in calls[t::4]]

    threads = [threading.Thread(target=work, args=(t,)) for t in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for t in range(4):
        assert results[t] == alone[t::4]
    assert sorted(set(alone)) == [0, 1, 2, 3]


def run_child(code, timeout=20):
    env = {k: v for k, v in os.environ.items()}
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=env, timeout=timeout)


INTERRUPT_SOON = """
import signal, threading, time
import symdyn as s

def interrupt_main(after):
    def send():
        time.sleep(after)
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
    threading.Thread(target=send, daemon=True).start()
    return time.perf_counter() + after
"""


@pytest.mark.parametrize("writer", [
    "",  # nobody opens the other end: the open waits
    # Half a file, then nothing: a read waits.
    "def half_a_file():\n"
    "    with open(FIFO, 'w') as out:\n"
    "        out.write('SA\\n2 1\\n1 1')\n"
    "        out.flush()\n"
    "        time.sleep(9)\n"
    "threading.Thread(target=half_a_file, daemon=True).start()",
])
def test_ctrl_c_ends_a_read_that_waits(tmp_path, writer):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    done = run_child(INTERRUPT_SOON + f"""
FIFO = {str(fifo)!r}
{writer}
sent = interrupt_main(0.3)
try:
    s.read_atom(FIFO)
except KeyboardInterrupt:
    print("interrupted after", round(time.perf_counter() - sent, 1) < 1.0)
print(s.classifyCA(s.CA(110)))   # the interpreter goes on
""")
    assert (done.stdout, done.stderr) == ("interrupted after True\n0\n", "")


def test_ctrl_c_ends_a_long_computation():
    done = run_child(INTERRUPT_SOON + f"""
s.set_memory_limit(2 << 30)
sent = interrupt_main(0.3)
try:
    s.makeSG({full_transformations(8)!r}, 0)   # the 8^8 maps of 8 points: many seconds
except KeyboardInterrupt:
    print("interrupted after", round(time.perf_counter() - sent, 1) < 1.0)
s.set_memory_limit(0)
print(s.makeSG([2, 1, 1, 0]).size)   # the interpreter goes on
""")
    assert (done.stdout, done.stderr) == ("interrupted after True\n2\n", "")
