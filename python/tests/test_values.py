"""The Python classes of the values: printed forms, properties, equality, drawings, time switch."""

import itertools
import os
import subprocess
import sys

import pytest

import symdyn as s
from symdyn import CA, DFA, FA, SA, Graph
from conftest import identity


@pytest.mark.parametrize(
    "value, text",
    [
        (SA(2, 1, [(1, 1, 1), (1, 1, 2), (2, 0, 1)]), "SA[ 2, 1, ((1,1,1), (1,1,2), (2,0,1))]"),
        (FA(2, 1, [(1, 1, 1), (1, 1, 2), (2, 0, 1)], [1], [2]),
         "FA[ 2, 1, ((1,1,1), (1,1,2), (2,0,1)), (1), (2)]"),
        (DFA(2, 2, [[2, 1], [1, 2]], 1, [2]), "DFA[ 2, 2, ((2, 1), (1, 2)), 1, (2)]"),
        (CA(110), "CA[ 110, 3, 2]"),
        (SA(0, 0), "SA[ 0, 0, ()]"),
        (Graph(3, [(1, 2), (1, 3), (2, 3)]), "Graph[3, 3, 4, ((2, 3), (3), ())]"),
        (s.IntArr([1, 2]), "1  2  "),
        (s.IntArr(), ""),
    ],
)
def test_str_is_the_printed_form(value, text):
    assert str(value) == text


def test_properties():
    fa = FA(3, 2, [(1, 1, 2), (2, 0, 3)], [2, 1, 2], [3], labels=["x", None, [1]])
    assert (fa.num_states, fa.num_symbols) == (3, 2)
    assert fa.transitions == [(1, 1, 2), (2, 0, 3)]
    assert fa.initials == [2, 1] and fa.finals == [3]
    assert fa.labels == ["x", None, [1]] and fa.flags == (0, 2, 2, 2)
    d = DFA(2, 2, [1, 2, 2, 1], 2, [1])  # flat, letter-major
    assert d.table == [[1, 2], [2, 1]] and d.initial == 2 and d.finals == [1]
    assert d.transitions == [(1, 1, 1), (1, 2, 2), (2, 1, 2), (2, 2, 1)]
    assert DFA(0, 3).initial is None
    ca = CA(2**70, 7, 2)
    assert (ca.rule, ca.width, ca.k) == (2**70, 7, 2) and len(ca.table) == 128
    g = Graph(3, [(1, 2, 1), (1, 3, 0), (1, 2, 0)])
    assert g.successors == [[2, 3, 2], [], []] and g.num_labels == 2
    assert g.edges == [(1, 2, 1), (1, 3, 0), (1, 2, 0)] and g.num_edges == 3
    arr = s.IntArr([5, -6, 7])
    assert len(arr) == 3 and arr[1] == -6 and list(arr) == arr.tolist() == [5, -6, 7]
    assert arr[-1] == 7 and arr[1:] == [-6, 7]
    with pytest.raises(IndexError):
        arr[3]


def test_equality_is_by_content():
    d = DFA(2, 2, [[2, 1], [1, 2]], 1, [2])
    assert d == DFA(2, 2, [[2, 1], [1, 2]], 1, [2], labels=[1, 2])  # labels do not count
    assert d != DFA(2, 2, [[2, 1], [1, 2]], 2, [2])
    assert d == d.copy() and hash(d) == hash(d.copy())
    sa = SA(1, 1)
    assert sa == sa and sa == identity(sa) and hash(sa) == hash(identity(sa))
    assert sa == SA(1, 1) and sa == sa.copy() and sa != SA(1, 2)
    assert CA(110) == CA(110) and CA(110) != CA(110, 4)
    assert sa != 5 and (sa == object()) is False


# The drawing the `symdyn dot` command writes for the same machine.
DOT_FA = """digraph FA {
  rankdir=LR;
  node [shape=circle];
  1;
  2 [shape=doublecircle];
  start [shape=point];
  start -> 1;
  1 -> 1 [label="a,b"];
  1 -> 2 [label="a"];
  2 -> 1 [label="&epsilon;"];
}
"""


def test_to_dot():
    fa = FA(2, 2, [(1, 1, 1), (1, 2, 1), (1, 1, 2), (2, 0, 1)], [1], [2])
    assert fa.to_dot() == DOT_FA
    dfa = s.minimizeFSM(fa)
    assert "start -> 1;" in dfa.to_dot() and "doublecircle" in dfa.to_dot()
    assert "start" not in SA(1, 1, [(1, 1, 1)]).to_dot()
    g = s.Graph(2, [(1, 2, 1)])
    assert '1 -> 2 [label="b"];' in g.to_dot()
    assert "1 -> 2;" in Graph(2, [(1, 2)]).to_dot()
    # Past z, symbols and labels are drawn as numbers.
    wide = SA(1, 2**21, [(1, 26, 1), (1, 27, 1), (1, 2**21, 1)])
    assert '1 -> 1 [label="z,27,2097152"];' in wide.to_dot()
    assert '1 -> 2 [label="2147483646"];' in Graph(2, [(1, 2, 2**31 - 2)]).to_dot()
    assert CA(110).to_dot().startswith('digraph CA {') and '"11" -> "10"' in CA(110).to_dot()
    assert CA(3, 1).to_dot() == "" and CA(3, 1)._repr_svg_() is None  # width 1: no drawing


def test_repr_svg_uses_dot_when_present(tmp_path, monkeypatch):
    fa = FA(1, 1, [(1, 1, 1)], [1], [1])
    monkeypatch.setenv("PATH", str(tmp_path))
    assert fa._repr_svg_() is None
    fake = tmp_path / "dot"
    fake.write_text("#!/bin/sh\necho '<svg>'\nexec /bin/cat\n")
    fake.chmod(0o755)
    svg = fa._repr_svg_()
    assert svg == "<svg>\n" + fa.to_dot()


@pytest.mark.parametrize("switch, expected", [("", ""), ("symdyn.report_time = True", "*** time: ")])
def test_report_time(switch, expected):
    code = f"import symdyn\n{switch}\nassert symdyn.report_time == {bool(switch)}"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=dict(os.environ), check=True)
    assert done.stderr.startswith(expected) and (expected or done.stderr == "")


def test_function_values_take_at_most_three_arguments():
    f = s.Function(lambda *xs: len(xs))
    assert f(1, 2, 3) == 3 and f() == 0
    with pytest.raises(TypeError):
        f(1, 2, 3, 4)


def test_texts_that_are_not_utf8_come_out_as_they_went_in():
    # Past 26 generators the letters run on beyond z, past 158 into bytes that are not UTF-8.
    maps = itertools.islice(itertools.product(range(4), repeat=4), 160)
    sg = s.makeSG([4, 160] + [x for m in maps for x in m])
    assert sg.names == s.namesSG(sg) and "a\udce1" in sg.names
    assert sg.equations == [tuple(e) for e in s.equationsSG(sg)]
    f = lambda x: x  # noqa: E731
    f.__name__ = "caf\udce9"
    g = identity(f)
    assert g.name == "caf\udce9" and repr(g) == "<Function caf\udce9  1>"


def test_operations_show_typed_signatures_and_say_what_they_raise():
    assert s.minimizeFSM.__doc__.startswith(
        "minimizeFSM(machine: SA | FA | DFA, nolabels: int | None = None) -> DFA\n")
    assert s.read_atom.__doc__.startswith(
        "read_atom(name: str | bytes | os.PathLike) -> SA | FA | DFA | CA\n")
    operations = ["composeCA", "balancedCA", "classifyCA", "orbitCA", "deBruijnCA", "imageSA",
                  "minimizeFSM", "productDFA", "makeSG", "dClassListSG", "sccGraph", "sizeOf"]
    for name in operations:
        text = getattr(s, name).__doc__
        assert "Returns:" in text and "Raises:" in text and "KeyboardInterrupt" in text, name
