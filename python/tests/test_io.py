"""Value files: writing, reading back, and the errors of both."""

import errno
import pathlib

import pytest

import symdyn as s
from symdyn import CA, DFA, FA, SA

MACHINES = [
    SA(2, 1, [(1, 1, 1), (1, 1, 2), (2, 0, 1)]),
    FA(2, 1, [(1, 1, 1), (1, 1, 2), (2, 0, 1)], [1], [2]),
    FA(3, 2, [], [], [3, 1]),
    DFA(2, 2, [[2, 1], [1, 2]], 1, [2]),
    DFA(3, 0, None, 2, [1]),
    CA(3**50 + 7, 5, 3),
    SA(1000, 1, [(1000, 1, 1)]),
]


@pytest.mark.parametrize("value", MACHINES, ids=lambda v: str(v)[:20])
def test_write_then_read_gives_the_same_machine(tmp_path, value):
    path = tmp_path / "machine.txt"
    s.write_atom(value, str(path))
    back = s.read_atom(path)
    assert type(back) is type(value) and str(back) == str(value)


def test_file_form_and_labels(tmp_path):
    path = tmp_path / "sa.txt"
    labelled = SA(2, 1, [(1, 1, 2), (2, 0, 1)], labels=["p", "q"])
    s.write_atom(labelled, str(path))
    assert path.read_text() == "SA\n   2   1\n   1   1   2\n   2   0   1\n"
    s.write_atom(labelled, [str(path), 0])
    assert path.read_text().endswith("   2   0   1\n(p, q)\n")
    back = s.read_atom(str(path))
    assert back.transitions == labelled.transitions and back.labels is None
    assert back.flags[0] == 0  # an empty-word transition was read


def test_other_values_are_written_in_printed_form_and_not_read_back(tmp_path):
    path = tmp_path / "list.txt"
    s.write_atom([1, "ab", [2, 3]], str(path))
    assert path.read_text() == "(1, ab, (2, 3))\n"
    with pytest.raises(ValueError, match=": not a value file \\(expected SA, FA, DFA or CA\\)"):
        s.read_atom(str(path))
    path.write_text("")
    with pytest.raises(ValueError, match=": not a value file"):
        s.read_atom(str(path))


@pytest.mark.parametrize(
    "text, message",
    [
        ("SA 2", "the header does not hold two numbers"),
        ("SA 2 1\n1 1 3\n", "out of range"),
        ("SA 2 1\n1 2 1\n", "out of range"),
        ("FA 2 1 1 0 3", "out of range"),
        ("DFA 2 1 1 1 2 1 3", "out of range"),
        ("DFA 2 1 3 0 1 1", "initial"),
        ("DFA 2 1 1 0 1", ""),
        ("CA 3 2 12x", "not a decimal number"),
        ("SA -1 2", "negative size"),
    ],
)
def test_malformed_files_raise_value_error(tmp_path, text, message):
    path = tmp_path / "bad.txt"
    path.write_text(text)
    with pytest.raises(ValueError) as error:
        s.read_atom(str(path))
    assert message in str(error.value)


def test_files_that_cannot_be_opened_raise_os_error(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        s.read_atom(str(tmp_path / "missing"))
    assert "read_atom:  cannot open" in str(missing.value)
    with pytest.raises(IsADirectoryError):
        s.read_atom(tmp_path)
    with pytest.raises(OSError) as unwritable:
        s.write_atom(CA(1), str(tmp_path))
    assert unwritable.value.errno == errno.EISDIR
    assert "write_atom:  cannot open" in str(unwritable.value)


def test_a_ca_read_with_one_state_is_refused_by_the_operations(tmp_path):
    path = pathlib.Path(tmp_path) / "ca.txt"
    path.write_text("CA 3 1 0\n")
    ca = s.read_atom(str(path))
    assert (ca.width, ca.k, ca.rule) == (3, 1, 0)
    with pytest.raises(ValueError):
        s.classifyCA(ca)
    with pytest.raises(ValueError):
        s.deBruijnCA(ca)


def test_file_names_are_os_paths(tmp_path):
    # A NUL would cut the name short and reach another file.
    for op, args in ((s.write_atom, (CA(1), str(tmp_path / "x\0y"))), (s.read_atom, (str(tmp_path / "x\0y"),))):
        with pytest.raises(ValueError) as error:
            op(*args)
        assert "embedded null byte" in str(error.value)
    assert list(tmp_path.iterdir()) == []
    # Names that are not UTF-8 come as str with surrogate escapes, or as bytes.
    odd = tmp_path / "caf\udce9"
    s.write_atom(CA(30), str(odd))
    assert [p.name for p in tmp_path.iterdir()] == [odd.name]
    assert str(s.read_atom(odd)) == str(s.read_atom(bytes(odd))) == "CA[ 30, 3, 2]"
    s.write_atom(CA(90), [bytes(odd), 1])
    assert str(s.read_atom(str(odd))) == "CA[ 90, 3, 2]"


def test_set_memory_limit_turns_a_read_past_it_into_a_memory_error(tmp_path):
    path = tmp_path / "many.sa"
    path.write_text("SA\n3 2\n" + "1 1 2\n" * 50000)
    try:
        s.set_memory_limit(256 << 10)
        assert s.memory_limit() == 256 << 10
        with pytest.raises(MemoryError, match=r"\(limit 256 KiB; set --max-memory\)"):
            s.read_atom(path)
    finally:
        s.set_memory_limit(0)
    assert s.memory_limit() > 256 << 10 and s.read_atom(path).num_states == 3
