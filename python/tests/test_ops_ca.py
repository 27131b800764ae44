"""Cellular-automaton operations and the orbit functions, on the stated examples."""

import pytest

import symdyn
from symdyn import CA

CLASS_1 = {30, 45, 75, 86, 89, 101, 106, 120, 135, 149, 154, 166, 169, 180, 210, 225}
CLASS_2 = {60, 90, 102, 105, 150, 153, 165, 195}
CLASS_3 = {15, 51, 85, 170, 204, 240}


def test_classify_all_elementary_rules():
    classes = {r: symdyn.classifyCA(CA(r)) for r in range(256)}
    assert {r for r, c in classes.items() if c == 1} == CLASS_1
    assert {r for r, c in classes.items() if c == 2} == CLASS_2
    assert {r for r, c in classes.items() if c == 3} == CLASS_3
    assert sum(c == 0 for c in classes.values()) == 226


@pytest.mark.parametrize(
    "m, count, extra",
    [(1, 70, None), (2, 34, {43, 113, 142, 212}), (3, 30, set()), (5, 30, set())],
)
def test_balanced_counts(m, count, extra):
    balanced = {r for r in range(256) if symdyn.balancedCA(CA(r), m) == 1}
    assert len(balanced) == count
    if extra is not None:
        assert balanced == CLASS_1 | CLASS_2 | CLASS_3 | extra


@pytest.mark.parametrize(
    "args, expected",
    [
        ((CA(43), None), symdyn.balancedCA(CA(43), 1)),
        ((CA(43), 3), 0),
        ((CA(43), 2), 1),
        ((CA(43), 0), 1),
    ],
)
def test_balanced_ca(args, expected):
    assert symdyn.balancedCA(*args) == expected


def test_orbit_ca_value_and_functions():
    assert symdyn.orbitCA([CA(90), [0, 0, 1, 0, 0], 2, 0]).tolist() == [
        0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1]
    # The four items may also be given separately.
    assert symdyn.orbitCA(CA(90), [1, 0, 0, 0], 1, 1).tolist() == [1, 0, 0, 0, 0, 1, 0, 1]
    assert symdyn.orbit_ca(CA(90), [1, 0, 0, 0], 1) == [[1, 0, 0, 0], [0, 1, 0, 0]]
    assert symdyn.orbit_ca(CA(90), "00100", 0) == [[0, 0, 1, 0, 0]]
    assert symdyn.orbit_ca(CA(90), [], 3) == []
    with pytest.raises(ValueError, match=r"^steps: -1 is out of range \(from 0 to 2147483647\)$"):
        symdyn.orbit_ca(CA(90), [1], -1)


@pytest.mark.parametrize(
    "rule, config, cyclic, bound, expected",
    [
        (90, "00100", 0, 16384, (1, 2)),
        (204, "10110", 0, 16384, (0, 1)),
        (0, "01000", 0, 16384, (1, 1)),
        (0, "00000", 0, 16384, (0, 1)),
        (170, "00001", 1, 16384, (0, 5)),
        (170, "00001", 0, 16384, (5, 1)),
        (90, "00100", 0, 2, (0, 0)),
        (90, "00100", 0, 3, (1, 2)),
        (90, "00100", 0, 0, (0, 0)),
        (90, "", 0, 10, (0, 1)),
    ],
)
def test_transient_periodic(rule, config, cyclic, bound, expected):
    assert symdyn.transient_periodic_ca(CA(rule), config, bound, cyclic) == expected


def test_de_bruijn_of_rule_110():
    sa = symdyn.deBruijnCA(CA(110))
    assert (sa.num_states, sa.num_symbols) == (4, 2)
    triples = [(0, 0, 0), (0, 1, 1), (1, 1, 2), (1, 1, 3), (2, 0, 0), (2, 1, 1), (3, 0, 3), (3, 1, 2)]
    assert sa.transitions == [(p + 1, a + 1, q + 1) for p, a, q in triples]


def test_compose_ca():
    for r in (30, 110):
        composed = symdyn.composeCA(CA(204), CA(r))
        assert (composed.width, composed.k) == (5, 2)
        table = CA(r).table
        assert composed.table == [table[(w >> 1) & 7] for w in range(32)]
    shift2 = symdyn.composeCA(CA(170), CA(170))
    assert shift2.table == [w & 1 for w in range(32)]


def test_max_subset_ca():
    pair = symdyn.maxSubsetCA(CA(110))
    assert len(pair) == 2 and all(isinstance(x, symdyn.SA) for x in pair)
    assert pair[0].labels is None
    labelled = symdyn.maxSubsetCA(CA(110), 0)
    assert labelled[1].labels is not None


def test_big_rule_numbers():
    rule = 3**40 + 12345
    ca = CA(rule, 5, 3)
    assert ca.rule == rule and str(ca) == f"CA[ {rule}, 5, 3]"
    # Only the k^(k^width) rules of the width and states are rules, as in value files.
    for rule, width, k, count in [(-5, 3, 2, 256), (256, 3, 2, 256), (3**9, 2, 3, 3**9)]:
        with pytest.raises(ValueError, match=f"rule {rule} is out of range: there are {count} "
                           f"rules of width {width} over {k} states"):
            CA(rule, width, k)
    assert CA(255).table == [1] * 8 and CA(3**9 - 1, 2, 3).table == [2] * 9
    # Around the ends of a machine word, where the conversions change their way.
    for rule in [0, 1, 2**31, 2**62, 2**63 - 1, 2**63, 2**64 - 1]:
        ca = CA(rule, 6, 2)
        assert ca.rule == rule and ca.table == [rule >> d & 1 for d in range(64)]
    for rule in [-(2**63) - 1, -(2**63), -1, 2**64]:
        with pytest.raises(ValueError, match=f"rule {rule} is out of range"):
            CA(rule, 6, 2)
