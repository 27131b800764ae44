"""`accepts` and `in` on SA, FA and DFA against a direct simulation written here, on random
machines with empty-word moves and nondeterminism, and against the library's own listing of the
words of the minimal DFA."""

import itertools
import random

import pytest

import symdyn


def simulate(n, transitions, starts, finals, word):
    """Whether some path labelled by word (symbols 1..k, 0 for the empty word) leads from a
    start to a final state: a search over (state, letters read) pairs."""
    seen, todo = set(), [(q, 0) for q in starts]
    while todo:
        q, i = todo.pop()
        if (q, i) in seen:
            continue
        seen.add((q, i))
        if i == len(word) and q in finals:
            return True
        for p, s, t in transitions:
            if p == q and s == 0:
                todo.append((t, i))
            elif p == q and i < len(word) and s == word[i]:
                todo.append((t, i + 1))
    return False


def random_machine(rng):
    n, k = rng.randint(1, 5), rng.randint(1, 3)
    transitions = [(rng.randint(1, n), rng.randint(0, k), rng.randint(1, n))
                   for _ in range(rng.randint(0, 3 * n))]
    initials = rng.sample(range(1, n + 1), rng.randint(0, n))
    finals = rng.sample(range(1, n + 1), rng.randint(0, n))
    return n, k, transitions, initials, finals


def words(k, length):
    for m in range(length + 1):
        yield from itertools.product(range(1, k + 1), repeat=m)


def text(word):
    return "".join(chr(96 + s) for s in word)


def test_fa_sa_and_dfa_accept_what_a_simulation_accepts():
    rng = random.Random(28)
    for _ in range(60):
        n, k, transitions, initials, finals = random_machine(rng)
        fa = symdyn.FA(n, k, transitions, initials, finals)
        sa = symdyn.SA(n, k, transitions)
        table = [[rng.randint(1, n) for _ in range(n)] for _ in range(k)]
        initial = rng.randint(1, n)
        dfa = symdyn.DFA(n, k, table, initial, finals)
        dfa_moves = [(q + 1, a + 1, t) for a, row in enumerate(table) for q, t in enumerate(row)]
        listed = {w for ws in symdyn.wordsDFA(symdyn.minimizeFSM(fa), -4) or [] for w in ws or []}
        everything = range(1, n + 1)
        for word in words(k, 4):
            expected = simulate(n, transitions, initials, finals, word)
            assert fa.accepts(word) == expected == (text(word) in fa), (fa, word)
            assert (text(word) in listed) == expected
            assert sa.accepts(list(word)) == simulate(n, transitions, everything, everything, word)
            assert dfa.accepts(text(word)) == simulate(n, dfa_moves, [initial], finals, word)


def test_numpy_words_and_the_empty_machine():
    np = pytest.importorskip("numpy")
    dfa = symdyn.DFA(2, 2, [[2, 1], [1, 2]], 1, [1])  # an even number of a's
    assert dfa.accepts(np.array([1, 2, 1])) and not dfa.accepts(np.array([1], dtype=np.int8))
    assert "" in dfa and not symdyn.SA(0, 2).accepts("") and symdyn.SA(1, 2).accepts("")
    assert not symdyn.FA(0, 1).accepts([])


@pytest.mark.parametrize("word, error, text", [
    ("abc", ValueError, "accepts: the letter 'c' is not one of the 2 symbols (a, b, ...)"),
    ([1, 3], ValueError, "accepts: the symbol 3 is not one of the 2 symbols (1 .. 2)"),
    ([0], ValueError, "accepts: the symbol 0 is not one of the 2 symbols (1 .. 2)"),
    ([2**70], ValueError, "is not one of the 2 symbols"),
    ([1.0], TypeError, "a symbol of a word is an int"),
    (b"ab", TypeError, "a word is a str of letters"),
])
def test_bad_words_raise_the_library_texts(word, error, text):
    for machine in (symdyn.SA(1, 2), symdyn.FA(1, 2), symdyn.DFA(1, 2, [[1], [1]], 1, [1])):
        with pytest.raises(error, match=None) as raised:
            machine.accepts(word)
        assert text in str(raised.value)


def test_in_takes_a_str_and_says_what_it_means_otherwise():
    dfa = symdyn.DFA(2, 2, [[2, 1], [1, 2]], 1, [1])
    assert "abab" in dfa and "ab" not in dfa
    for other in (1, [1, 1], None):
        with pytest.raises(TypeError, match=r"'in <DFA>' asks whether the machine accepts a word"):
            other in dfa
    # len() and iteration keep meaning the states.
    assert len(dfa) == 2 and list(dfa) == [1, 2]
