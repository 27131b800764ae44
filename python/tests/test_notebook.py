"""The tutorial notebook examples/tutorial.ipynb runs from top to bottom in a kernel (nbclient
and ipykernel), and its outputs are what it promises: the census counts, orbit pictures as PNG,
the minimal automaton's words and DOT text, the egg-box diagrams as SVG."""

import base64
import os
from pathlib import Path

import pytest

NOTEBOOK = Path(__file__).resolve().parents[2] / "examples" / "tutorial.ipynb"
nbformat = pytest.importorskip("nbformat")
nbclient = pytest.importorskip("nbclient")
pytest.importorskip("ipykernel")
pytest.importorskip("numpy")


def text_of(cell):
    return "".join(o.get("text", "") for o in cell.outputs if o.output_type == "stream")


def data_of(cell, kind):
    found = [o.data[kind] for o in cell.outputs if o.output_type == "execute_result"
             and kind in o.get("data", {})]
    assert found, (kind, cell.source)
    return found[0]


@pytest.mark.skipif(not NOTEBOOK.exists(), reason="the notebook is not in this tree")
def test_the_tutorial_notebook_runs_and_shows_its_results(tmp_path, monkeypatch):
    # The kernel imports the package these tests run (the build tree or an install).
    import symdyn

    here = str(Path(symdyn.__file__).resolve().parents[1])
    paths = [here, os.environ.get("PYTHONPATH")]
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join(filter(None, paths)))
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    nbclient.NotebookClient(notebook, timeout=120, kernel_name="python3",
                            resources={"metadata": {"path": str(tmp_path)}}).execute()
    code = [c for c in notebook.cells if c.cell_type == "code"]
    assert not [o for c in code for o in c.outputs if o.output_type == "error"]
    assert text_of(code[1]) == ("0 not onto 226\n1 onto, not one-to-one (half-line) 16\n"
                                "2 onto, not one-to-one 8\n3 one-to-one 6\n")
    assert text_of(code[2]).startswith("(41, 81) ")
    for picture in (code[2], code[3]):
        assert base64.b64decode(data_of(picture, "image/png"))[:8] == b"\x89PNG\r\n\x1a\n"
    assert text_of(code[4]).startswith("3 states; ['ab', 'aab', 'abab']\ndigraph DFA {")
    assert text_of(code[5]).startswith("4 [(")
    assert data_of(code[5], "image/svg+xml").startswith("<svg")
