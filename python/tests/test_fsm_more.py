"""Minimisation by method, inclusion and equivalence of languages, exact synchronizing words."""

import itertools

import pytest

import symdyn
from symdyn import DFA, FA, SA

# Words over a, b ending in ab (states counted from 1).
ENDS_IN_AB = FA(3, 2, [(1, 1, 1), (1, 2, 1), (1, 1, 2), (2, 2, 3)], [1], [3])
ALL_WORDS = SA(1, 2, [(1, 1, 1), (1, 2, 1)])
# Four states: a turns them around the cycle, b sends state 4 to 1 and fixes the others.
CYCLE = SA(4, 2, [(1, 1, 2), (2, 1, 3), (3, 1, 4), (4, 1, 1),
                  (1, 2, 1), (2, 2, 2), (3, 2, 3), (4, 2, 1)])


def accepts(dfa_table, initial, finals, word):
    """Runs a DFA given by tableDFA's entries (0-based, letter-major)."""
    n, k, entries = dfa_table[0], dfa_table[1], dfa_table[2:]
    q = initial
    for letter in word:
        q = entries[(ord(letter) - 97) * n + q]
    return q in finals


def test_methods_give_the_same_language_and_canonical_numbering():
    hopcroft = symdyn.minimizeMethodFSM(ENDS_IN_AB)
    assert symdyn.tableDFA(hopcroft) == symdyn.tableDFA(symdyn.minimizeFSM(ENDS_IN_AB, 1))
    brzozowski = symdyn.minimizeMethodFSM(ENDS_IN_AB, "brzozowski")
    assert symdyn.tableDFA(symdyn.minimizeMethodFSM(ENDS_IN_AB, method="auto")) == \
        symdyn.tableDFA(brzozowski)
    assert symdyn.equivalentFSM(hopcroft, brzozowski) == [1, ""]
    table = symdyn.tableDFA(brzozowski)
    for length in range(5):
        for letters in itertools.product("ab", repeat=length):
            word = "".join(letters)
            assert accepts(table, 0, {2}, word) == word.endswith("ab")
    with pytest.raises(ValueError):
        symdyn.minimizeMethodFSM(ENDS_IN_AB, "fast")


@pytest.mark.parametrize(
    "op, a, b, shortest, expected",
    [
        ("includesFSM", ENDS_IN_AB, ALL_WORDS, False, [1, ""]),
        ("includesFSM", ALL_WORDS, ENDS_IN_AB, False, [0, ""]),  # the empty word
        ("includesFSM", SA(2, 2, [(1, 1, 2), (2, 2, 1)]), ENDS_IN_AB, True, [0, ""]),
        ("includesFSM", FA(2, 2, [(1, 1, 2), (2, 2, 1)], [1], [1]), ENDS_IN_AB, True,
         [0, ""]),
        ("includesFSM", FA(2, 2, [(1, 1, 2), (2, 2, 1)], [1], [2]), ENDS_IN_AB, True,
         [0, "a"]),
        ("equivalentFSM", ENDS_IN_AB, symdyn.minimizeFSM(ENDS_IN_AB), True, [1, ""]),
        ("equivalentFSM", ALL_WORDS, DFA(1, 2, [[1], [1]], 1, [1]), False, [1, ""]),
        ("includesFSM", ENDS_IN_AB, SA(1, 1, [(1, 1, 1)]), False, ValueError),  # alphabets differ
    ],
)
def test_inclusion_and_equivalence(op, a, b, shortest, expected):
    if expected is ValueError:
        with pytest.raises(ValueError, match="the languages must share their alphabet"):
            getattr(symdyn, op)(a, b, shortest=shortest)
        return
    assert getattr(symdyn, op)(a, b, shortest=shortest) == expected


def test_exact_and_shortest_synchronizing_words():
    assert symdyn.synchronizeSA(CYCLE) == ["aaabaaabaaab", 1]
    assert symdyn.synchronizeExactSA(CYCLE) == ["aaabaaabaaab", 1]
    assert symdyn.synchronizeExactSA(CYCLE, shortest=True) == ["baaabaaab", 1]
    assert symdyn.synchronizeExactSA(SA(2, 1, [(1, 1, 2), (2, 1, 1)])) is None
    with pytest.raises(TypeError):
        symdyn.synchronizeExactSA(ENDS_IN_AB)
