"""Python objects <-> values: None, ints, big integers, texts, nested lists, library values."""

import pytest

import symdyn
from conftest import identity


@pytest.mark.parametrize(
    "x",
    [
        None,
        0,
        -1,
        2**31 - 1,
        -(2**31),
        2**31,
        -(2**31) - 1,
        2**100,
        -(10**40),
        "",
        "abc",
        "gr\u00fc\u00dfe \u03b5",
        [1, [2, [3, None]], "x"],
        [[None], [None, [1]]],
    ],
)
def test_round_trip(x):
    assert identity(x) == x


def test_huge_integers_round_trip():
    # Beyond Python's default limit for int/str conversions: converted through bytes.
    x = -(7**9000)
    assert identity(x) == x
    assert symdyn.sizeOf(x) == (-x).bit_length()


def test_int_range_and_big_integer_values():
    # Inside 32 bits an int value, outside a big integer value: sizeOf tells them apart.
    assert symdyn.sizeOf(7) == 7
    assert symdyn.sizeOf(2**31) == 32
    assert symdyn.sizeOf(-(2**64)) == 65
    assert symdyn.sizeOf(2**31 - 1) == 2**31 - 1


def test_tuples_and_bools_convert_as_lists_and_ints():
    assert identity((1, (2, 3))) == [1, [2, 3]]
    assert identity(True) == 1


def test_none_is_nil_and_the_empty_list_is_nil_too():
    assert symdyn.list_length(None) == 0
    assert symdyn.reverse_list(None) is None
    assert identity([]) is None
    assert identity([[], [[]]]) == [None, [None]]


def test_long_and_deep_lists_use_no_recursion():
    long = list(range(300000))
    assert symdyn.reverse_list(long) == long[::-1]
    deep = []
    for _ in range(200000):
        deep = [deep]
    back = identity(deep)
    depth = 0
    while back:
        back = back[0]
        depth += 1
    assert depth == 200000


@pytest.mark.parametrize("bad", [1.5, b"bytes", {1: 2}, object()])
def test_unconvertible_objects_raise_type_error(bad):
    with pytest.raises(TypeError):
        symdyn.list_length(bad)


def test_self_containing_list_raises_value_error():
    a = [1]
    a.append(a)
    with pytest.raises(ValueError):
        symdyn.list_length(a)


def test_text_with_nul_raises_value_error():
    with pytest.raises(ValueError):
        symdyn.list_length("a\0b")


def test_library_values_keep_their_class():
    ca = symdyn.CA(110)
    back = identity([ca, symdyn.SA(1, 1)])
    assert isinstance(back[0], symdyn.CA) and back[0] == ca
    assert isinstance(back[1], symdyn.SA)
    arr = symdyn.orbitCA([ca, [0, 1, 0], 0, 0])
    assert isinstance(arr, symdyn.IntArr) and list(arr) == [0, 1, 0]


def test_callables_become_function_values():
    doubled = symdyn.map_function(lambda x: 2 * x, [1, 2, 3])
    assert doubled == [2, 4, 6]
    f = identity(lambda a, b: [b, a])
    assert isinstance(f, symdyn.Function)
    assert f.arity == 2 and f.name == "<lambda>"
    assert f(1, "x") == ["x", 1]
    assert str(symdyn.Function(max)).startswith("max  ")


def test_errors_inside_callbacks_propagate():
    def boom(x):
        raise KeyError(x)

    with pytest.raises(KeyError):
        symdyn.map_function(boom, [1, 2])
    # The next call is unaffected.
    assert symdyn.map_function(lambda x: x, [5]) == [5]
