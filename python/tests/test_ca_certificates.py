"""Certificates, inverses, Welch indices and rings from Python, checked by direct computation."""

import itertools

import pytest

import symdyn
from symdyn import CA


def table(rule, k=2, width=3):
    return [(rule // k ** d) % k for d in range(k ** width)]


def ring_image(rule, cells, k=2, width=3):
    t, n, h = table(rule, k, width), len(cells), width // 2
    out = []
    for i in range(n):
        e = 0
        for j in range(width):
            e = e * k + cells[(i - h + j) % n]
        out.append(t[e])
    return out


def images(rule, m, k=2, width=3):
    t = table(rule, k, width)
    seen = set()
    for x in itertools.product(range(k), repeat=m + width - 1):
        seen.add(tuple(t[sum(x[i + j] * k ** (width - 1 - j) for j in range(width))]
                       for i in range(m)))
    return seen


@pytest.mark.parametrize("rule", [0, 1, 18, 110, 232])
def test_orphan_has_no_preimage_and_shorter_blocks_do(rule):
    block = symdyn.orphanCA(CA(rule))
    assert tuple(block) not in images(rule, len(block))
    assert len(images(rule, len(block) - 1)) == 2 ** (len(block) - 1)


def test_diamond_of_a_map_that_is_not_onto():
    x, y = symdyn.diamondCA(CA(110))
    assert x != y and x[:2] == y[:2] and x[-2:] == y[-2:]
    t = table(110)
    image = lambda b: [t[b[i] * 4 + b[i + 1] * 2 + b[i + 2]] for i in range(len(b) - 2)]
    assert image(x) == image(y)
    assert symdyn.diamondCA(CA(30)) is None


def test_onto_rules_have_no_orphan_and_no_welch_for_others():
    assert symdyn.orphanCA(CA(30)) is None
    assert symdyn.welchCA(CA(110)) is None
    assert symdyn.collisionCA(CA(170)) is None


@pytest.mark.parametrize("rule", [30, 90, 110, 150])
def test_collision_is_two_rings_with_one_image(rule):
    x, y = symdyn.collisionCA(CA(rule))
    assert x != y and len(x) == len(y)
    assert ring_image(rule, x) == ring_image(rule, y)


def test_inverse_undoes_the_rule_on_a_ring():
    inverse, offset = symdyn.inverseCA(CA(3915, 4, 2))
    assert (inverse, offset) == (CA(11535, 4, 2), 0)
    assert symdyn.inverseCA(CA(170)) == (CA(2, 1, 2), -1)
    assert symdyn.inverseCA(CA(30)) is None
    x = [1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1]
    y = ring_image(3915, x, 2, 4)
    n, w = len(x), inverse.width
    back = [table(11535, 2, 4)[sum(y[(i + offset + j) % n] * 2 ** (w - 1 - j) for j in range(w))]
            for i in range(n)]
    assert back == x


def test_neighbourhood_and_welch_indices():
    assert symdyn.neighbourhoodCA(CA(170)) == (1, 1)
    assert symdyn.neighbourhoodCA(CA(0)) == (0, 0)
    assert symdyn.welchCA(CA(170)) == {"left": 4, "middle": 1, "right": 1, "degree": 1}
    assert symdyn.welchCA(CA(90)) == {"left": 1, "middle": 4, "right": 1, "degree": 4}
    for rule in range(256):
        w = symdyn.welchCA(CA(rule))
        if w is not None:
            assert w["left"] * w["middle"] * w["right"] == 4


def test_ring_basins_against_a_plain_walk():
    n = 6
    succ = [None] * 2 ** n
    for v in range(2 ** n):
        cells = [(v >> i) & 1 for i in range(n)]
        succ[v] = sum(c << i for i, c in enumerate(ring_image(110, cells)))
    s = symdyn.ringBasinsCA(CA(110), n, jobs=2)
    assert s["states"] == 64
    indegree = {}
    for v in range(64):
        indegree[succ.count(v)] = indegree.get(succ.count(v), 0) + 1
    assert s["indegree"] == indegree
    assert s["garden_of_eden"] == indegree.get(0, 0)
    cyclic = {v for v in range(64) if any(_power(succ, v, p) == v for p in range(1, 65))}
    assert s["cyclic"] == len(cyclic)
    assert s["max_transient"] == max(
        next(t for t in range(65) if _power(succ, v, t) in cyclic) for v in range(64))


def _power(succ, v, t):
    for _ in range(t):
        v = succ[v]
    return v


def test_ring_injective_and_bad_arguments():
    assert symdyn.ringInjectiveCA(CA(150), 6) == [True, True, False, True, True, False]
    with pytest.raises((ValueError, TypeError)):
        symdyn.ringBasinsCA(CA(30), 0)
    with pytest.raises(MemoryError):
        symdyn.ringBasinsCA(CA(30), 40)
    with pytest.raises(TypeError):
        symdyn.orphanCA(5)
