"""Semigroup and graph operations and sizeOf, on the stated examples."""

import pytest

import symdyn
from symdyn import Graph, SGroup


def test_swap_semigroup_through_make_sg_and_the_class(swap_group):
    level1 = symdyn.makeSG([2, 1, 1, 0])
    assert symdyn.namesSG(level1) == ["a", "aa"]
    assert symdyn.equationsSG(level1) == [["aaa", "a"]]
    assert symdyn.dClassListSG(level1) is None
    assert symdyn.dClassListSG(swap_group) == [[[1, 1, 2], 2, 1, 1, 2]]
    assert symdyn.aperiodicSG(swap_group) == 0 and symdyn.aperiodicSG(level1) == 0
    same = SGroup([[2, 1]], level=2)
    assert str(same) == str(swap_group)
    assert (same.size, same.degree, same.has_identity) == (2, 2, True)
    assert same.elements == [[2, 1], [1, 2]] and same.dclass_shapes == [(1, 1, 2)]
    assert same.idempotents_by_rank == [0, 1] and same.num_idempotents == 1
    assert same.equations == [("aaa", "a")]


@pytest.mark.parametrize(
    "table, level, names, equations, aperiodic",
    [
        ([2, 2, 0, 0, 0, 0], None, ["a"], [["b", "a"], ["aa", "a"]], 1),
        ([3, 1, 1, 2, 2], None, ["a", "aa"], [["aaa", "aa"]], 1),
        ([2, 2, 0, 0, 1, 1], 2, ["a", "b"], [["aa", "a"], ["ab", "b"], ["ba", "a"], ["bb", "b"]], 1),
        ([2, 2, 0, 0, 0, 0], 0, ["a"], None, 1),
    ],
)
def test_make_sg(table, level, names, equations, aperiodic):
    sg = symdyn.makeSG(table, level)
    assert symdyn.namesSG(sg) == names
    assert symdyn.equationsSG(sg) == equations
    assert symdyn.aperiodicSG(sg) == aperiodic


def test_dclasses_of_two_constant_maps():
    sg = symdyn.makeSG([2, 2, 0, 0, 1, 1], 2)
    assert sg.dclass_shapes == [(1, 2, 1)]


def test_listings_go_to_python_stdout(swap_group, capsys):
    symdyn.printElementsSG(swap_group)
    symdyn.printNamesSG(swap_group)
    symdyn.printEquationsSG(swap_group)
    symdyn.printDClassesSG(swap_group)
    out = capsys.readouterr().out
    assert out == (
        "   1:  2 1   a\n"
        "   2:  1 2   aa\n"
        "   1: a\n"
        "   2: aa\n"
        "\n# equations: 1\naaa -> a\n\n"
        "\n------------ D-class 1: {1,1,2}\n---- H-class 0:0\n 2 1\n 1 2\n"
    )
    symdyn.printDClassesSG(symdyn.makeSG([2, 1, 1, 0]))  # no D-classes: nothing
    symdyn.print_line([1, "ab", [2, 3]])
    assert capsys.readouterr().out == "(1, ab, (2, 3))\n"


def test_scc_and_longest_path():
    g = Graph(4, [(1, 2), (2, 3), (3, 1), (3, 4)])
    assert symdyn.sccGraph(g) == [[4], [1, 2, 3]]
    assert symdyn.sccGraph(g, 1) == [[1, 2, 3]]
    assert symdyn.sccGraph(Graph(3, [(1, 2), (2, 3)]), 1) is None
    assert symdyn.longestPathGraph(Graph(4, [(1, 2), (2, 3), (3, 4)])) == 3
    assert symdyn.longestPathGraph(Graph(3)) == 0
    assert symdyn.longestPathGraph(Graph(3, [(1, 2), (2, 1), (3, 1)])) == 1


@pytest.mark.parametrize(
    "x, size",
    [
        ("abc", 3),
        ([1, 2, 3], 3),
        (None, 0),
        (7, 7),
        (symdyn.CA(110), 1),
        (0, 0),
        (2**40, 41),
        (symdyn.SA(5, 1), 5),
        (Graph(6), 6),
        (symdyn.IntArr([4, 5]), 2),
    ],
)
def test_size_of(x, size):
    assert symdyn.sizeOf(x) == size


def test_size_of_semigroup(swap_group):
    assert symdyn.sizeOf(swap_group) == 2
