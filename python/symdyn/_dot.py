"""Graphviz drawings of automata, cellular automata and graphs: the library's DOT text, and SVG
when the `dot` program exists."""

import shutil
import subprocess

from ._symdyn import _dot_text


def to_dot(self) -> str:
    """Graphviz DOT text (the drawing the `symdyn dot` command writes): states counted from 1,
    an arrow from a point into each initial state, final states as double circles, one edge
    per pair of states with all its letters a, b, ... (&epsilon; for the empty word). A CA is
    drawn as its de Bruijn graph."""
    return _dot_text(self)


def _repr_svg_(self):
    """SVG of `to_dot()` for notebooks; None (no drawing) when Graphviz is not installed or the
    value has no drawing."""
    text = _dot_text(self)
    dot = shutil.which("dot")
    if dot is None or not text:
        return None
    try:
        done = subprocess.run(
            [dot, "-Tsvg"], input=text, capture_output=True, text=True, timeout=60, check=True
        )
    except (OSError, subprocess.SubprocessError):
        return None
    return done.stdout
