"""The README's Python sessions pass as doctests."""

import doctest
import re
from pathlib import Path

import pytest

import symdyn

README = Path(__file__).resolve().parents[2] / "README.md"


@pytest.mark.skipif(not README.exists(), reason="the README is not in this tree")
def test_the_readme_sessions_pass_as_doctests():
    pytest.importorskip("numpy")
    blocks = re.findall(r"```python\n(.*?)```", README.read_text(), flags=re.S)
    sessions = "\n".join(b for b in blocks if b.lstrip().startswith(">>>"))
    test = doctest.DocTestParser().get_doctest(sessions, {"symdyn": symdyn}, "README.md",
                                               str(README), 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    assert test.examples and runner.summarize(verbose=False).failed == 0
