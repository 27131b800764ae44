"""Equality, hashing, pickling, copies, len(), iteration and repr of every value class."""

import copy
import itertools
import pickle

import pytest

import symdyn as s
from symdyn import CA, DFA, FA, SA, Function, Graph, IntArr, SGroup


def named_function(x):
    return x


def _sgroup_with_odd_names():
    # Past 158 generators the names hold bytes that are not UTF-8.
    maps = itertools.islice(itertools.product(range(4), repeat=4), 160)
    return s.makeSG([4, 160] + [x for m in maps for x in m], 2)


# One or more values of every class, with the corners that an inexact copy would lose: labels,
# empty-word moves, flags set by an algorithm, a rule past 64 bits, a label count above the
# labels used, a labelled graph without edges, names that are not UTF-8.
VALUES = {
    "CA": [CA(110), CA(2**70 + 3, 7, 2), CA(7, 2, 5)],
    "SA": [SA(0, 0), SA(2, 1, [(1, 1, 1), (2, 0, 1)], labels=["x", [1, 2]]),
           s.minimizeFSM(s.deBruijnCA(CA(30)), 0)],
    "FA": [FA(3, 2, [(1, 1, 2), (2, 2, 3)], [2, 1], [3], labels=[1, "b", None]),
           s.faSA(s.deBruijnCA(CA(90)))],
    "DFA": [DFA(0, 2), DFA(2, 2, [[2, 1], [1, 2]], 2, [1], labels=[7, 8]),
            s.minimizeFSM(s.deBruijnCA(CA(110)), 0)],
    "Graph": [Graph(0), Graph(3, [(1, 2, 1), (1, 2, 0)], num_labels=5),
              Graph(2, num_labels=2), s.graphFSM(s.deBruijnCA(CA(54)))],
    "IntArr": [IntArr(), IntArr([3, -1, 2**31 - 1])],
    "SGroup": [s.makeSG([2, 1, 1, 0], 0), s.makeSG(s.tableDFA(s.minimizeFSM(
        s.deBruijnCA(CA(110)))), 2), _sgroup_with_odd_names()],
    "Function": [Function(named_function)],
}
ALL = [v for values in VALUES.values() for v in values]


def exact(v):
    """Everything a value shows, labels and flags included."""
    seen = [type(v), str(v)]
    for name in ("labels", "flags", "names", "equations", "elements", "dclass_shapes", "edges",
                 "num_labels"):
        if hasattr(v, name):
            seen.append(getattr(v, name))
    if isinstance(v, SGroup):
        seen.append(s.dClassListSG(v))
    return seen


@pytest.mark.parametrize("value", ALL, ids=lambda v: type(v).__name__)
def test_pickle_and_deepcopy_are_exact(value):
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        back = pickle.loads(pickle.dumps(value, protocol))
        assert back is not value and back == value and hash(back) == hash(value)
        assert exact(back) == exact(value)
    deep = copy.deepcopy([value, value])
    assert deep[0] == value and exact(deep[0]) == exact(value)
    assert value.copy() == value and hash(value.copy()) == hash(value)


def test_values_of_different_content_differ():
    # Each class against the others and each value against the other values of its class.
    for a, b in itertools.combinations(ALL, 2):
        assert a != b, (a, b)
    assert {*ALL, *map(copy.deepcopy, ALL)} == set(ALL)  # hash by content: copies collapse


@pytest.mark.parametrize("a, b", [
    (SA(2, 1, [(1, 1, 2)], labels=[1, 2]), SA(2, 1, [(1, 1, 2)])),  # labels do not count
    (DFA(1, 1, [[1]], 1, [], labels=["q"]), DFA(1, 1, [[1]])),
    (CA(110), s.composeCA(CA(204), CA(110))),  # the same map, but width 5: different
])
def test_equal_means_the_file_form(a, b):
    assert (a == b) == (a._file_form() == b._file_form())
    assert a == b or "width" in repr(b)


def test_len_and_iteration():
    sa = s.deBruijnCA(CA(110))
    assert len(sa) == 4 and list(sa) == [1, 2, 3, 4]
    dfa = DFA(3, 1, [[2, 3, 1]])
    assert len(dfa) == 3 and list(dfa) == [1, 2, 3]
    g = Graph(2, [(1, 2)])
    assert len(g) == 2 and list(g) == [1, 2]
    sg = s.makeSG([2, 1, 1, 0])
    assert len(sg) == 2 and list(sg) == sg.elements == [[2, 1], [1, 2]]
    with pytest.raises(TypeError):
        len(CA(110))


@pytest.mark.parametrize("value, text", [
    (CA(110), "CA(rule=110, width=3, k=2)"),
    (s.deBruijnCA(CA(110)), "SA(states=4, symbols=2, transitions=8)"),
    (FA(2, 1, [(1, 1, 2)], [1], [2]), "FA(states=2, symbols=1, transitions=1, initials=1, finals=1)"),
    (DFA(2, 2, [[2, 1], [1, 2]], 1, [2]), "DFA(states=2, symbols=2, finals=1)"),
    (Graph(3, [(1, 2)]), "Graph(vertices=3, edges=1, labels=0)"),
    (s.makeSG([2, 1, 1, 0], 2), "SGroup(size=2, degree=2, dclasses=1)"),
    (IntArr([1, 2]), "IntArr([1, 2])"),
])
def test_repr_names_the_class_and_its_sizes(value, text):
    assert repr(value) == text
