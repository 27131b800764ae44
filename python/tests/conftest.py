"""Shared helpers of the symdyn Python tests."""

import pytest

import symdyn


def identity(x):
    """x through a value and back: the one-element list (x), then its element 0."""
    return symdyn.pick_elements([x], 0)


@pytest.fixture
def swap_group():
    """The semigroup of the swap of two points, with D-classes."""
    return symdyn.makeSG([2, 1, 1, 0], 2)
