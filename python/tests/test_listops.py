"""The list operations, on the stated examples."""

import os
import subprocess
import sys

import pytest

import symdyn as s


@pytest.mark.parametrize(
    "op, args, expected",
    [
        ("int_range", (3, 5), [3, 4, 5]),
        ("int_range", (5, 3), None),
        ("one_to", (0,), None),
        ("range_value", ([4, 6],), [4, 5, 6]),
        ("range_value", (3,), [1, 2, 3]),
        ("range_value", ([2],), [1, 2]),
        ("pick_elements", (["a", "b", "c"], [2, 0, 2]), ["c", "a", "c"]),
        ("pick_elements", (["a", "b", "c"], 7), None),
        ("pick_elements", (["a", "b", "c"], -1), "a"),
        ("pick_elements", (None, "anything"), None),
        ("chunk_list", ([1, 2, 3], 2), [[1, 2], [3, None]]),
        ("chunk_list", ([1, 2, 3], 0), None),
        ("sort_values", ([3, "x", 1, 2],), [1, 2, 3, "x"]),
        ("sort_values", (["bb", "a", "ab"],), ["a", "ab", "bb"]),
        ("sort_values", ([[1, 3], [9], [2, 0]],), [[9], [1, 3], [2, 0]]),
        ("unique_runs", ([1, 1, 2, 1],), [1, 2, 1]),
        ("remove_value", (2, [1, 2, 3, 2]), [1, 3]),
        ("flatten_list", ([[1, 2], None, [3, [4]]],), [1, 2, 3, 4]),
        ("flatten_list", (None,), [None]),
        ("flatten_list", (5,), [5]),
        ("concat_lists", ([[1, 2], 3, None, [4, [5]]],), [1, 2, 3, 4, [5]]),
        ("transpose_lists", ([[1, 2, 3], [4, 5, 6]],), [[1, 4], [2, 5], [3, 6]]),
        ("transpose_lists", ([[1, 2], [3]],), [[1, 3], [2, None]]),
        ("transpose_lists", (None,), None),
        ("cartesian_pairs", ([1, 2], ["a", "b"]), [[1, "a"], [1, "b"], [2, "a"], [2, "b"]]),
        ("cartesian_value", ([[1], ["a", "b"]],), [[1, "a"], [1, "b"]]),
        ("subsets", (["a", "b"],), [None, ["b"], ["a"], ["a", "b"]]),
        ("subsets", (None,), [None]),
        ("merge_values", ([1, 3], [2, 4]), [1, 2, 3, 4]),
        ("append_lists", ([1, 2], [3]), [1, 2, 3]),
        ("append_value", ([1, 2], [3]), [1, 2, [3]]),
        ("push_value", ([1, 2], 0), [0, 1, 2]),
        ("reverse_list", ([1, [2], "x"],), ["x", [2], 1]),
        ("length_value", ([1, 2, 3],), 3),
        ("list_length", (5,), 1),
        ("list_length", (None,), 0),
        ("substitute_leaves", ([0, [1, None, 0]], ["x", "y"]), ["x", ["y", None, "x"]]),
        ("substitute_list", ([1, [0]], ["x", "y"]), ["y", ["x"]]),
        ("renumber_leaves", ([0, [2, 1]], 3), [1, [3, 2]]),
    ],
)
def test_list_operations(op, args, expected):
    assert getattr(s, op)(*args) == expected


def test_subsets_of_three_and_map():
    assert len(s.subsets([1, 2, 3])) == 8
    assert s.map_function(s.one_to, [1, 2]) == [[1], [1, 2]]
    assert s.map_function(5, [1, 2]) == [None, None]  # not a function: nil for every element


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="a sanitizer needs more address space")
def test_renumber_leaves_costs_the_tree_not_n():
    # Under a 1 GB address-space limit, a table of 2^27 values would not fit.
    code = (
        "import resource, symdyn\n"
        "resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))\n"
        "print(symdyn.renumber_leaves([0, [5, None]], 2**27), symdyn.renumber_leaves(None, 2**31 - 1))\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=dict(os.environ))
    assert (done.stdout, done.stderr) == ("[1, [6, None]] None\n", "")
