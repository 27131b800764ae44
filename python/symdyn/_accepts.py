"""Word membership on SA, FA and DFA: `machine.accepts(word)` and `word in machine`.

What the container protocols of a machine mean:

- `machine.accepts(word)`: whether the machine accepts the word. A word is a str of letters
  (a is symbol 1, b symbol 2, ...) or a list of 1-based symbols (numpy integer arrays too).
  A DFA accepts the words that lead from its initial state to a final state, an FA those with
  some path from an initial to a final state (symbol 0, the empty word, reads nothing), and an
  SA, which has no initial or final states, the words it can read from some state (as
  `includesFSM` and `equivalentFSM` read an SA).
- `word in machine`: `machine.accepts(word)` for a str word; any other left operand raises
  TypeError (a list of symbols goes to `accepts`; states are `range(1, len(machine) + 1)`).
- `len(machine)` and `iter(machine)`: the machine's states 1 .. n, not its words.

The language as a set of words (union, intersection, complement, ...) is not what these
containers hold: the `Language` class, where the package has it, is meant for that.
"""

from ._symdyn import DFA, FA, SA, _machine_accepts


def accepts(self, word: "str | list[int]") -> bool:
    """Whether the machine accepts `word`: a str of letters a, b, ... or a list of 1-based
    symbols. A DFA: from its initial state to a final state; an FA: along some path from an
    initial to a final state (empty-word moves read nothing); an SA: along some path from
    any state (it has no initial or final states).

    Raises:
        ValueError: a letter or symbol that is not one of the machine's symbols.
        TypeError: a word that is neither a str nor a list of ints.
    """
    return _machine_accepts(self, word)


def _contains(self, word: str) -> bool:
    if isinstance(word, str):
        return _machine_accepts(self, word)
    raise TypeError(
        f"'in <{type(self).__name__}>' asks whether the machine accepts a word given as a str "
        f"of letters a, b, ...; not a {type(word).__name__} (use accepts() for a list of "
        f"symbols, range(1, len(machine) + 1) for the states)")


def install():
    for cls in (SA, FA, DFA):
        cls.accepts = accepts
        cls.__contains__ = _contains
