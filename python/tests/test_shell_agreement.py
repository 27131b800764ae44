"""Python and the `symdyn` command answer alike: each error case of a command raises in Python
with the text of the command's "error: " line, and the semigroup exports, the monoid and the
D-classes agree with the command's output byte for byte."""

import os
import re
import subprocess
from pathlib import Path

import pytest

import symdyn

BUILD = os.environ.get("SYMDYN_CMAKE_BUILD_DIR")
SHELL = Path(BUILD or "/nonexistent") / "bin" / "symdyn"
pytestmark = pytest.mark.skipif(not SHELL.exists(), reason="needs the symdyn command of the build")


def shell(*args):
    done = subprocess.run([str(SHELL), *map(str, args)], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def shell_error(*args):
    status, _, err = shell(*args)
    assert status == 1 and err.startswith("error: ") and err.count("\n") == 1, err
    return err[len("error: "):-1]


FILES = {
    "list": "(1, ab, (2, 3))\n",
    "empty": "",
    "from0": "SA\n2 1\n0 1 1\n",
    "symbol": "FA\n2 2 1 1 1 2\n1 3 2\n",
    "two": "DFA\n1 2 1 1 1\n1 1\n",
    "one": "DFA\n1 1 1 1 1\n1\n",
    "huge": "SA\n2000000 2\n",
}


@pytest.fixture
def files(tmp_path):
    paths = {}
    for name, text in FILES.items():
        paths[name] = tmp_path / f"{name}.txt"
        paths[name].write_text(text)
    return paths


@pytest.mark.parametrize("name", ["list", "empty", "from0", "symbol", "huge"])
def test_a_bad_value_file_is_the_same_error_from_read_atom(files, name):
    expected = shell_error("dot", files[name])
    with pytest.raises(ValueError) as raised:
        symdyn.read_atom(str(files[name]))
    assert str(raised.value) == expected
    if name == "from0":
        assert "states count from 1" in expected


@pytest.mark.parametrize("command", ["includes", "equivalent"])
def test_machines_over_different_alphabets(files, command):
    expected = shell_error(command, files["two"], files["one"])
    a, b = symdyn.read_atom(str(files["two"])), symdyn.read_atom(str(files["one"]))
    with pytest.raises(ValueError) as raised:
        getattr(symdyn, command + "FSM")(a, b)
    named = expected.replace(str(files["two"]), "a").replace(str(files["one"]), "b")
    assert str(raised.value) == named


def test_a_number_out_of_range_has_the_commands_text():
    status, _, err = shell("evolve", "90", "--len", "4", "--steps", "2199023255552")
    assert status == 2
    expected = err.splitlines()[0][len("symdyn evolve: "):]
    pattern = re.escape(expected).replace(r"\-\-steps", "steps").replace("2199023255552", r"-?\d+")
    pattern = re.sub(r"to\\ \d+", r"to\\ \\d+", pattern)
    for call in (lambda: symdyn.orbit(symdyn.CA(90), "0010", 2**45),
                 lambda: symdyn.orbit_ca(symdyn.CA(90), "0010", -1)):
        with pytest.raises(ValueError) as raised:
            call()
        assert re.fullmatch(pattern, str(raised.value)), (pattern, str(raised.value))


TABLES = [([2, 3, 1, 0, 1, 0, 0, 0], 1), ([3, 2, 1, 2, 0, 0, 0, 1], 2), ([2, 1, 1, 0], 2)]


@pytest.mark.parametrize("table, level", TABLES)
def test_exports_are_the_commands_bytes(table, level):
    sg = symdyn.makeSG(table, level)
    assert sg.to_gap() == shell("semigroup", *table, "--format", "gap")[1]
    listings = ["--elements", "--names", "--equations", "--structure"]
    listings += ["--dclasses"] if level == 2 else []
    expected = shell("semigroup", *table, "--level", level, "--format", "json", *listings)[1]
    assert sg.to_json(elements=True, names=True, equations=True, structure=True,
                      dclasses=level == 2) == expected
    assert sg.to_json() == shell("semigroup", *table, "--level", level, "--format", "json")[1]


def test_exports_need_the_equations():
    sg = symdyn.makeSG([2, 2, 1, 0, 1, 0], 0)
    with pytest.raises(ValueError, match="to_gap: a semigroup computed at level 0"):
        sg.to_gap()
    with pytest.raises(ValueError, match="dclasses needs a semigroup computed at level 2"):
        symdyn.makeSG([2, 1, 1, 0], 1).to_json(dclasses=True)


def test_the_monoid_and_the_dclasses_of_a_machine(tmp_path):
    # Two letters that are no permutations: the semigroup lacks the identity, the monoid has it.
    path = tmp_path / "m.dfa"
    path.write_text("DFA\n2 2 1 1 1\n1 1\n2 2\n")
    dfa = symdyn.read_atom(str(path))
    for monoid in (False, True):
        flag = ["--monoid"] if monoid else []
        out = shell("semigroup", "--dfa", path, *flag, "--structure", "--format", "json")[1]
        size = int(re.search(r'"structure": \{"size": (\d+)', out).group(1))
        assert symdyn.structureSG(dfa, monoid=monoid)[0] == size
        assert symdyn.semigroup(dfa, monoid=monoid).size == size
        assert symdyn.transitionSG(dfa, monoid, 2) == symdyn.semigroup(dfa, monoid=monoid)
    assert symdyn.structureSG(dfa, monoid=True)[0] == symdyn.structureSG(dfa)[0] + 1
    with pytest.raises(TypeError, match="structureSG takes the generator table"):
        symdyn.structureSG(symdyn.semigroup(dfa))


def test_every_public_function_names_its_types():
    untyped = []
    for name in symdyn.__all__:
        f = getattr(symdyn, name)
        if callable(f) and not isinstance(f, type):
            first = (f.__doc__ or "").split("\n")[0]
            if "object" in first:
                untyped.append(first)
    for cls in (symdyn.CA, symdyn.SA, symdyn.FA, symdyn.DFA, symdyn.SGroup, symdyn.Graph,
                symdyn.IntArr, symdyn.Function):
        for method in (cls.__init__, cls.copy, getattr(cls, "accepts", None)):
            first = (getattr(method, "__doc__", None) or "").split("\n")[0]
            if "object" in first:
                untyped.append(first)
    assert not untyped
