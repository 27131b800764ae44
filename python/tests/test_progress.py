"""progress= on long calls: the callback hears the library's reports (what, unit, done,
total) while the call runs, nothing is reported unless asked for, and the answer is the same."""

import threading

import pytest

import symdyn

# The full transformation monoid on 7 points (823543 elements): a cycle, a swap, a merge.
T7 = [7, 3, 1, 2, 3, 4, 5, 6, 0, 1, 0, 2, 3, 4, 5, 6, 0, 0, 2, 3, 4, 5, 6]


def far_letter_fa(n):
    """The words whose n-th letter from the end is a: 2^n subsets."""
    moves = [(1, 1, 1), (1, 2, 1), (1, 1, 2)]
    moves += [(i, s, i + 1) for i in range(2, n + 1) for s in (1, 2)]
    return symdyn.FA(n + 1, 2, moves, [1], [n + 1])


@pytest.mark.filterwarnings("ignore::pytest.PytestUnraisableExceptionWarning")
def test_long_calls_report_to_the_callback(capfd):
    heard = []
    plain = symdyn.semigroup(T7, level=0)
    watched = symdyn.semigroup(T7, level=0, progress=lambda *r: heard.append(r))
    assert watched == plain and heard
    assert {(what, unit) for what, unit, _, _ in heard} == {("semigroup", "elements")}
    counts = [done for _, _, done, _ in heard]
    assert counts == sorted(counts) and counts[-1] <= plain.size
    heard.clear()
    dfa = symdyn.determinize(far_letter_fa(14), progress=lambda *r: heard.append(r))
    assert dfa.num_states == 2**14 and heard[0][:2] == ("subsets", "subsets")
    # Without progress= nothing is heard or written, and a failing callback breaks nothing.
    symdyn.minimize(far_letter_fa(10))
    assert symdyn.minimize(far_letter_fa(10), progress=lambda *r: 1 / 0).num_states == 2**10
    assert capfd.readouterr().out == ""


def test_the_listener_belongs_to_its_thread():
    heard, other = [], []
    with symdyn.progress(lambda *r: heard.append(r)):
        worker = threading.Thread(target=lambda: other.append(symdyn.makeSG(T7, 0).size))
        worker.start()
        worker.join()
        symdyn.makeSG(T7, 0)
    assert other == [823543] and heard and all(r[0] == "semigroup" for r in heard)
    before = len(heard)
    symdyn.makeSG(T7, 0)
    assert len(heard) == before
