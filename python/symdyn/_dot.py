"""Graphviz drawings of automata and graphs: DOT text, and SVG when the `dot` program exists."""

import shutil
import subprocess

_EPSILON = "\u03b5"


def _letter(symbol):
    """The letter of a symbol counted from 1 (a for 1, ..., z for 26); 0 is the empty word, and
    past z the symbol is shown as its number."""
    if symbol == 0:
        return _EPSILON
    return chr(96 + symbol) if symbol <= 26 else str(symbol)


def _graph_label(label):
    """A graph's edge label counted from 0: a for 0, ..., z for 25, then the label's number."""
    return chr(97 + label) if label < 26 else str(label)


def _quote(text):
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"') + '"'


def _machine_parts(value):
    """(states, initial states, final states, edges) of an SA, FA or DFA, all 1-based."""
    from ._symdyn import DFA, FA

    initials, finals = [], []
    if isinstance(value, FA):
        initials, finals = value.initials, value.finals
    elif isinstance(value, DFA):
        initials = [] if value.initial is None else [value.initial]
        finals = value.finals
    # Parallel transitions become one edge listing all their letters, in first-seen order.
    letters = {}
    for p, s, q in value.transitions:
        letters.setdefault((p, q), [])
        if _letter(s) not in letters[(p, q)]:
            letters[(p, q)].append(_letter(s))
    edges = [(p, q, ",".join(ls)) for (p, q), ls in letters.items()]
    return value.num_states, initials, set(finals), edges


def to_dot(self):
    """Graphviz DOT text: states (vertices) counted from 1, initial states marked by an arrow
    from a point, final states as double circles, edges labelled with letters a, b, ...."""
    from ._symdyn import Graph

    lines = ["digraph {", "  rankdir=LR;", "  node [shape=circle];"]
    if isinstance(self, Graph):
        for v in range(1, self.num_vertices + 1):
            lines.append(f"  {v};")
        for edge in self.edges:
            if len(edge) == 3:
                lines.append(f"  {edge[0]} -> {edge[1]} [label={_quote(_graph_label(edge[2]))}];")
            else:
                lines.append(f"  {edge[0]} -> {edge[1]};")
    else:
        n, initials, finals, edges = _machine_parts(self)
        for q in range(1, n + 1):
            shape = " [shape=doublecircle]" if q in finals else ""
            lines.append(f"  {q}{shape};")
        if initials:
            lines.append('  start [shape=point, label=""];')
            for q in initials:
                lines.append(f"  start -> {q};")
        for p, q, label in edges:
            lines.append(f"  {p} -> {q} [label={_quote(label)}];")
    lines.append("}")
    return "\n".join(lines) + "\n"


def _repr_svg_(self):
    """SVG of `to_dot()` for notebooks; None (no drawing) when Graphviz is not installed."""
    dot = shutil.which("dot")
    if dot is None:
        return None
    try:
        done = subprocess.run(
            [dot, "-Tsvg"], input=self.to_dot(), capture_output=True, text=True, timeout=60, check=True
        )
    except (OSError, subprocess.SubprocessError):
        return None
    return done.stdout
