"""The D-class structure from the generators, and transition semigroups of machines."""

import pytest

import symdyn
from symdyn import DFA, SA


def full_monoid(n):
    """[n, 3, then the transposition, the cycle and the map sending 0 to 1, from 0]."""
    swap = [1, 0] + list(range(2, n))
    cycle = [(p + 1) % n for p in range(n)]
    merge = [1] + list(range(1, n))
    return [n, 3] + swap + cycle + merge


def test_structure_of_full_transformation_monoids():
    for n, idempotents in [(3, 10), (4, 41), (5, 196)]:
        size, *classes = symdyn.structureSG(full_monoid(n))
        assert size == n**n
        assert [c[0] for c in classes] == list(range(1, n + 1))
        assert all(c[5] == 1 for c in classes)
        assert sum(c[6] for c in classes) == idempotents
        assert sum(c[4] for c in classes) == size


def test_structure_agrees_with_level_two():
    table = [4, 2, 1, 2, 3, 0, 0, 0, 2, 3]
    sg = symdyn.makeSG(table, 2)
    shapes = sorted(tuple(d[0]) for d in symdyn.dClassListSG(sg))
    size, *classes = symdyn.structureSG(table)
    assert size == symdyn.sizeOf(sg)
    assert sorted((c[1], c[2], c[3]) for c in classes if c[5]) == shapes


def test_structure_past_32_bits_and_bad_tables():
    size, (rank, r, l, h, d, regular, idem, rep) = symdyn.structureSG(
        [13, 2, 1, 0] + list(range(2, 13)) + [(p + 1) % 13 for p in range(13)]
    )
    assert size == h == d == 6227020800
    assert rep == [2, 1] + list(range(3, 14))
    with pytest.raises(ValueError, match="SGroupBuilder: table entry 1 is 2"):
        symdyn.structureSG([2, 1, 0, 2])
    with pytest.raises(TypeError):
        symdyn.structureSG([2, 1, 0, "1"])


def test_transition_semigroup_and_monoid():
    swap = DFA(2, 1, [[2, 1]], 1, [1])
    assert symdyn.namesSG(symdyn.transitionSG(swap)) == ["a", "aa"]
    monoid = symdyn.transitionSG(swap, monoid=True, level=2)
    assert symdyn.namesSG(monoid) == ["a", "b"]
    assert symdyn.dClassListSG(monoid) is not None
    # Through the subset DFA: the two constants onto {1} and {2}.
    sa = SA(2, 2, [(1, 1, 1), (2, 1, 1), (1, 2, 2), (2, 2, 2)])
    assert symdyn.sizeOf(symdyn.transitionSG(sa)) == 2
    with pytest.raises(TypeError):
        symdyn.transitionSG(3)
