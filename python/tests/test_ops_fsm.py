"""Semiautomaton and automaton operations, on the stated examples (states counted from 1)."""

import itertools

import pytest

import symdyn
from symdyn import DFA, FA, SA

# (0,0,0), (0,0,1), (1,1,0) counted from 0: the machine of the subset examples.
SUBSET_MACHINE = SA(2, 2, [(1, 1, 1), (1, 1, 2), (2, 2, 1)])


@pytest.mark.parametrize(
    "op, machine, states, word, expected",
    [
        ("traceSA", SUBSET_MACHINE, 1, "ab", [1, [1, 2], [1]]),
        ("imageSA", SUBSET_MACHINE, [1], "ab", [1]),
        ("imageSA", SUBSET_MACHINE, [2, 1, 2], "", [2, 1, 2]),
        ("traceSA", SUBSET_MACHINE, [2, 1], "", [[2, 1]]),
        ("imageSA", SUBSET_MACHINE, [1, 2], "b", [1]),
        ("imageSA", SUBSET_MACHINE, 2, "a", None),  # state 2 has no a-move: the empty set
        ("imageSA", FA(2, 2, [(1, 1, 2), (2, 2, 2)], [1], [2]), 1, "ab", [2]),
        ("imageSA", DFA(1, 1, [[1]], 1, [1]), 1, "a", None),  # neither SA nor FA
    ],
)
def test_image_and_trace(op, machine, states, word, expected):
    assert getattr(symdyn, op)(machine, states, word) == expected


@pytest.mark.parametrize(
    "op, args, transitions",
    [
        ("pairSA", [SA(2, 1, [(1, 1, 2), (2, 1, 1)])], [(1, 1, 3), (2, 1, 2), (3, 1, 1)]),
        ("productSA", [SA(2, 1, [(1, 1, 2)]), SA(2, 1, [(1, 1, 1), (2, 1, 2)])], [(1, 1, 3), (2, 1, 4)]),
        ("subsetSA", [SUBSET_MACHINE, [[1]]],
         [(1, 1, 2), (1, 2, 3), (2, 1, 2), (2, 2, 1), (3, 1, 3), (3, 2, 3)]),
        ("removeEpsSA", [SA(3, 1, [(1, 1, 2), (2, 0, 3), (3, 0, 1)])], [(1, 1, 2), (1, 1, 3), (1, 1, 1)]),
        ("removeEpsSA", [[SA(3, 1, [(1, 1, 2), (2, 0, 3), (3, 0, 1)])]], [(1, 1, 2), (1, 1, 3), (1, 1, 1)]),
        ("reverseSA", [SA(3, 1, [(3, 1, 1), (1, 1, 2)])], [(1, 1, 3), (2, 1, 1)]),
        ("faSA", [SA(3, 1, [(3, 1, 1), (1, 1, 2)])], [(1, 1, 2), (3, 1, 1)]),
    ],
)
def test_machine_constructions(op, args, transitions):
    assert getattr(symdyn, op)(*args).transitions == transitions


def test_subset_automaton_labels_and_fa_conversion():
    labelled = symdyn.subsetSA(SUBSET_MACHINE, [[1]], 0)
    assert labelled.labels == [[1], [1, 2], None]  # the empty subset's empty list is None
    fa = symdyn.faSA(SA(3, 1, [(3, 1, 1)]))
    assert fa.initials == fa.finals == [1, 2, 3] and fa.labels is None
    assert symdyn.removeEpsSA(SA(3, 1, [(2, 0, 3)])).flags[0] == 1


def test_fa_operations():
    acc = symdyn.accessibleFSM(FA(4, 1, [(3, 1, 4), (4, 1, 3), (1, 1, 3)], [3]), 0)
    assert isinstance(acc, FA)
    assert acc.transitions == [(1, 1, 2), (2, 1, 1)] and acc.initials == [1]
    assert acc.labels == [3, 4] and acc.flags[1] == 1
    eps = symdyn.removeEpsFA(FA(3, 1, [(1, 0, 2), (2, 1, 3)], [1], [3]))
    assert (eps.transitions, eps.initials, eps.finals) == ([(2, 1, 3)], [1, 2], [3])
    rev = symdyn.reverseFA(FA(2, 1, [(1, 1, 2)], [1], [2]))
    assert (rev.transitions, rev.initials, rev.finals) == ([(2, 1, 1)], [2], [1])
    assert symdyn.accessibleFSM(5) is None


@pytest.mark.parametrize(
    "dfa, states, table, initial, finals",
    [
        (DFA(3, 1, [[2, 3, 3]], 1, [3]), 3, [[2, 2, 1]], 3, [2]),
        (DFA(2, 1, [[2, 2]], 1, [2]), 2, [[2, 2]], 1, [2]),
        (DFA(3, 2, [[2, 3, 1], [1, 1, 1]], 1, []), 1, [[1], [1]], 1, []),
        (DFA(3, 2, [[2, 3, 1], [1, 1, 1]], 1, [1, 2, 3]), 1, [[1], [1]], 1, [1]),
    ],
)
def test_minimize(dfa, states, table, initial, finals):
    m = symdyn.minimizeFSM(dfa)
    assert (m.num_states, m.table, m.initial, m.finals) == (states, table, initial, finals)


def test_minimize_determinizes_sa_and_fa_first():
    sa = symdyn.deBruijnCA(symdyn.CA(110))
    assert symdyn.minimizeFSM(sa) == symdyn.minimizeFSM(symdyn.dfaFSM(sa))
    fa = FA(2, 2, [(1, 1, 1), (1, 2, 2)], [1], [2])
    assert symdyn.minimizeFSM(fa) == symdyn.minimizeFSM(symdyn.dfaFSM(fa))
    assert symdyn.minimizeFSM("text").num_states == 0  # the empty DFA


# Words over {a, b} ending in a, and words with an even number of b.
ENDS_IN_A = DFA(2, 2, [[2, 2], [1, 1]], 1, [2])
EVEN_B = DFA(2, 2, [[1, 2], [2, 1]], 1, [1])


def accepted(dfa, length):
    out = set()
    for word in itertools.product(range(dfa.num_symbols), repeat=length):
        q = dfa.initial
        for a in word:
            q = dfa.table[a][q - 1]
        if q in dfa.finals:
            out.add("".join(chr(97 + a) for a in word))
    return out


def test_product_options_and_languages():
    same = [symdyn.productDFA(ENDS_IN_A, EVEN_B, o) for o in (None, 1, [1, 1], [1, 1, 1])]
    assert all(p == same[0] for p in same)
    union = symdyn.productDFA(ENDS_IN_A, EVEN_B, 0)
    for n in range(5):
        assert accepted(same[0], n) == accepted(ENDS_IN_A, n) & accepted(EVEN_B, n)
        assert accepted(union, n) == accepted(ENDS_IN_A, n) | accepted(EVEN_B, n)
    assert symdyn.productDFA(ENDS_IN_A, EVEN_B, [1, 0]).labels == [[1, 1], [2, 1], [1, 2], [2, 2]]


def test_left_quotient_by_the_empty_word():
    empty_word = DFA(2, 2, [[2, 2], [2, 2]], 1, [1])
    r = symdyn.quotientDFA(empty_word, EVEN_B)
    assert isinstance(r, FA) and r.initials == [EVEN_B.initial] and r.finals == EVEN_B.finals
    assert symdyn.quotientDFA(DFA(1, 2, [[1], [1]], 1, []), EVEN_B).initials == []


def test_words_dfa():
    for n in (1, 2, 3):
        (words,) = symdyn.wordsDFA(EVEN_B, n)
        assert set(words) == accepted(EVEN_B, n)
    # Length 0 lists the empty word when it is accepted, as any other length lists its words.
    assert symdyn.wordsDFA(EVEN_B, 0) == [[""]] and symdyn.wordsDFA(ENDS_IN_A, 0) == [None]
    by_length = symdyn.wordsDFA(ENDS_IN_A, -2)
    assert by_length[0] is None and by_length[1] == ["a"] and set(by_length[2]) == {"aa", "ba"}


def test_fischer_and_synchronizing_words():
    sizes, fischer = symdyn.fischerSA(SA(2, 2, [(1, 1, 2), (2, 2, 1)]))
    assert sizes == [4, 4, 2] and fischer.num_states == 2
    assert sorted(s for _, s, _ in fischer.transitions) == [1, 2]


@pytest.mark.parametrize(
    "n, k, transitions, expected",
    [
        (1, 1, [(1, 1, 1)], ["", 1]),
        (2, 2, [(1, 1, 2), (2, 1, 1), (1, 2, 1), (2, 2, 1)], ["b", 1]),
        (3, 2, [(1, 1, 2), (2, 1, 3), (3, 1, 1), (1, 2, 1), (2, 2, 2), (3, 2, 1)], ["aabaab", 1]),
        (4, 2, [(1, 1, 2), (2, 1, 3), (3, 1, 4), (4, 1, 1), (1, 2, 1), (2, 2, 2), (3, 2, 3), (4, 2, 1)],
         ["aaabaaabaaab", 1]),
        (2, 1, [(1, 1, 1)], ["a", 1]),
        (2, 1, [(1, 1, 2), (2, 1, 1)], None),
        (0, 1, [], None),  # no state to answer
        (0, 40, [], None),
    ],
)
def test_synchronize(n, k, transitions, expected):
    assert symdyn.synchronizeSA(SA(n, k, transitions)) == expected


def test_class_branching_operations():
    d = DFA(2, 2, [[2, 1], [1, 2]], 1, [2])
    assert symdyn.tableDFA(d) == [2, 2, 1, 0, 0, 1]
    assert symdyn.subsetCountFSM(d) == 2
    assert symdyn.subsetCountFSM(SUBSET_MACHINE) == symdyn.dfaFSM(SUBSET_MACHINE).num_states
    assert symdyn.subsetCountFSM([1, 2]) == 0
    assert symdyn.dfaFSM(None).num_states == 0
    g = symdyn.graphFSM(DFA(1, 2, [[1], [1]], 1, []))
    assert (g.num_vertices, g.num_edges) == (1, 1)
    assert symdyn.graphFSM(7).num_vertices == 0
    assert symdyn.labelsFSM(SA(2, 1, labels=["x", [1]])) == ["x", [1]]
    assert symdyn.labelsFSM(3) is None
