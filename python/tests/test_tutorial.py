"""The tutorial docs/python.md runs as written: its Python blocks are executed in order, and each
block followed by a text block must print exactly that text."""

import contextlib
import io
import pathlib
import re

import pytest

TUTORIAL = pathlib.Path(__file__).resolve().parents[2] / "docs" / "python.md"


def blocks():
    """(code, expected output or None) for every python block of the tutorial."""
    found = re.findall(r"```(\w+)\n(.*?)```", TUTORIAL.read_text(), flags=re.S)
    out = []
    for i, (kind, body) in enumerate(found):
        if kind == "python":
            follows = found[i + 1] if i + 1 < len(found) else None
            out.append((body, follows[1] if follows and follows[0] == "text" else None))
    return out


@pytest.mark.skipif(not TUTORIAL.exists(), reason="the tutorial is not in this tree")
def test_tutorial_runs_as_written(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    namespace = {}
    for code, expected in blocks():
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            exec(compile(code, str(TUTORIAL), "exec"), namespace)
        if expected is not None:
            assert printed.getvalue() == expected, code
