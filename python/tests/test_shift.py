"""The Shift class: constructors, invariants against brute force, value semantics, bad input."""

import copy
import itertools
import math
import pickle

import pytest

import symdyn as s
from symdyn import CA, SA, Shift

# The even shift: blocks of 0s between 1s have even length (states and letters from 1).
EVEN = SA(2, 2, [(1, 2, 1), (1, 1, 2), (2, 1, 1)])


def brute_periodic(words, k, n):
    """Points of period n of the shift that forbids `words`: w repeated avoids them all."""
    count = 0
    for w in itertools.product("abcdefghijklmnopqrstuvwxyz"[:k], repeat=n):
        x = "".join(w) * (max(map(len, words)) // n + 2)
        count += not any(f in x for f in words)
    return count


def test_textbook_invariants():
    golden = Shift.forbidden(["bb"])
    even = Shift(EVEN)
    phi = (1 + 5 ** 0.5) / 2
    assert golden.entropy() == pytest.approx(math.log(phi), rel=1e-13)
    assert even.entropy() == pytest.approx(math.log(phi), rel=1e-13)
    assert Shift.full(4).entropy_log2() == pytest.approx(2, rel=1e-14)
    assert golden.periodic_points(6) == [1, 3, 4, 7, 11, 18]
    assert (golden.is_sft(), golden.memory(), even.is_sft(), even.memory()) == (True, 1, False, None)
    assert golden.zeta() == ([1], [1, -1, -1])
    assert even.zeta() == ([1, 1], [1, -1, -1])
    assert (golden.bowen_franks(), golden.det(), even.bowen_franks()) == ([], -1, None)
    assert Shift.full(3).bowen_franks() == [2]
    assert golden.polynomial() == [1, -1, -1]
    assert (golden.irreducible(), golden.period()) == (True, 1)
    assert isinstance(golden.fischer(), SA)
    assert Shift.forbidden(["a", "b"]).entropy() == -math.inf


@pytest.mark.parametrize("words,k", [(["bb"], 2), (["bb", "aaaa"], 2), (["ab", "ba"], 2),
                                     (["ca", "bb", "abc"], 3), (["aab", "bba", "bab"], 2)])
def test_periodic_points_of_forbidden_words_against_brute_force(words, k):
    assert Shift.forbidden(words, k).periodic_points(8) == [brute_periodic(words, k, n)
                                                            for n in range(1, 9)]


def test_image_sizes_match_the_hand_composition():
    ca = CA(126)
    composed = ca
    for t in range(1, 4):
        image = Shift.full(2).image(ca, steps=t)
        sizes, cover = s.fischerSA(s.deBruijnCA(composed))
        assert image.fischer().num_states == sizes[2]
        assert image == Shift(s.deBruijnCA(composed))
        composed = s.composeCA(composed, ca)
    # The images shrink: every step's image lies in the one before.
    one, two = Shift.full(2).image(ca), Shift.full(2).image(ca, 2)
    assert two <= one and not one <= two
    assert two.separating_word(one) is None
    assert len(one.separating_word(two)) == 12


def test_value_semantics():
    golden = Shift.forbidden(["bb"])
    # The same shift through another presentation: the golden mean's 2-block graph.
    other = Shift(SA(3, 2, [(1, 1, 1), (1, 2, 2), (2, 1, 3), (3, 1, 1), (3, 2, 2)]))
    assert golden == other and hash(golden) == hash(other)
    assert golden != Shift(EVEN) and golden != "bb"
    assert golden <= Shift.full(2) and Shift.full(2) >= golden
    assert len({golden, other, Shift(EVEN), Shift.full(2)}) == 3
    for x in (golden, Shift(EVEN), Shift.full(3).image(CA(110, 3, 3)), Shift.forbidden(["a"], 1)):
        for y in (pickle.loads(pickle.dumps(x)), copy.deepcopy(x)):
            assert y == x and hash(y) == hash(x)
            assert y.periodic_points(5) == x.periodic_points(5)
    assert repr(golden) == "Shift(2 states, 2 letters)"


@pytest.mark.parametrize("call", [
    lambda: Shift.forbidden(["bc"]),
    lambda: Shift.forbidden([]),
    lambda: Shift.forbidden([""]),
    lambda: Shift.forbidden("bb"),
    lambda: Shift.forbidden(["bB"]),
    lambda: Shift.full(0),
    lambda: Shift.full(3).image(CA(30)),
    lambda: Shift.full(2).image(CA(30), steps=40),
    lambda: Shift.full(2).periodic_points(10 ** 6),
    lambda: Shift.full(2).periodic_points(-1),
])
def test_bad_input_raises_value_error(call):
    with pytest.raises(ValueError):
        call()


def test_wrong_classes_raise_type_error():
    with pytest.raises(TypeError):
        Shift(CA(30))
    with pytest.raises(TypeError):
        Shift.full(2).image(EVEN)
