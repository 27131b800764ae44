"""Regular languages as values: symdyn.Language.

A Language is the set of words of a regular expression or of a machine (SA, FA or DFA) over
the letters a .. the K-th letter, held as its minimal complete DFA. It never changes: the
operators make new languages. Two languages are equal when they have the same letters and the
same words; they hash alike then, and pickle and copy exactly.

Words are str objects over the letters ("" is the empty word). A machine with missing moves
is completed by a dead state, so ~L holds every word over the letters that L rejects.
"""

import math

from ._symdyn import DFA, FA, SA
from . import _symdyn


class RegexError(ValueError):
    """An expression that does not parse; `column` is where (1 = the first character)."""

    def __init__(self, message, column):
        super().__init__(message)
        self.column = column


def _regex_dfa(expr, letters):
    result = _symdyn._lang_regex(expr, letters)
    if isinstance(result, tuple):
        column, message = result
        raise RegexError(message, column)
    return result


class Language:
    """Language(expr_or_machine, letters=None): the words of a regular expression (see
    `symdyn regex --help` for the syntax) or of an SA, FA or DFA. `letters` is the size of the
    alphabet; by default the largest letter an expression uses, or a machine's letters.

    Operators: | (union), & (intersection), - (difference), ^ (symmetric difference),
    ~ (complement), + (concatenation); == (same words), <= and < (inclusion), `word in L`.
    An operand of a binary operator may be an expression or a machine too; the two alphabets
    must agree (ValueError otherwise), except that an expression takes the other's letters.
    """

    __slots__ = ("_dfa",)

    def __init__(self, expr_or_machine, letters=None):
        if letters is not None and (not isinstance(letters, int) or isinstance(letters, bool)):
            raise TypeError("letters must be an int")
        if letters is not None and letters < 1:
            raise ValueError("letters must be at least 1")
        source = expr_or_machine
        if isinstance(source, Language):
            dfa = source._dfa
        elif isinstance(source, str):
            dfa = _regex_dfa(source, 0 if letters is None else letters)
        elif isinstance(source, (SA, FA, DFA)):
            dfa = _symdyn._lang_of(source)
        else:
            raise TypeError("Language() takes an expression (str), an SA, an FA, a DFA or a "
                            "Language")
        if letters is not None and letters != dfa.num_symbols:
            if letters < dfa.num_symbols:
                raise ValueError(f"letters={letters}: the language has {dfa.num_symbols} letters")
            dfa = _symdyn._lang_widen(dfa, letters)
        self._dfa = dfa

    @classmethod
    def _of(cls, dfa):
        made = cls.__new__(cls)
        made._dfa = dfa
        return made

    # ---- what it is ----------------------------------------------------------------------

    @property
    def letters(self):
        """The number of letters of the alphabet."""
        return self._dfa.num_symbols

    def dfa(self):
        """The minimal complete DFA, states numbered breadth first from the initial state."""
        return self._dfa

    def to_regex(self):
        """An expression for the language (state elimination in a fixed order)."""
        return _symdyn._lang_toregex(self._dfa)

    def __repr__(self):
        if self._dfa.num_states <= 16:
            return f"Language({self.to_regex()!r}, letters={self.letters})"
        return f"Language(states={self._dfa.num_states}, letters={self.letters})"

    # ---- value semantics -----------------------------------------------------------------

    def __eq__(self, other):
        if not isinstance(other, Language):
            return NotImplemented
        return self._dfa == other._dfa

    def __hash__(self):
        return hash(("Language", self._dfa))

    def __reduce__(self):
        return (Language, (self._dfa,))

    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self

    # ---- operations ----------------------------------------------------------------------

    def _other(self, other):
        if isinstance(other, Language):
            lang = other
        elif isinstance(other, str):
            lang = Language(other)
        elif isinstance(other, (SA, FA, DFA)):
            lang = Language(other)
        else:
            return None
        a, b = self, lang
        if a.letters != b.letters:
            # An expression takes the other operand's letters; machines keep theirs.
            if isinstance(other, str) and b.letters < a.letters:
                b = Language(other, a.letters)
            else:
                raise ValueError(f"the alphabets differ: {a.letters} and {b.letters} letters")
        return b

    def _binary(op):
        def method(self, other):
            b = self._other(other)
            if b is None:
                return NotImplemented
            return Language._of(_symdyn._lang_combine(self._dfa, b._dfa, op))

        return method

    __or__ = _binary("union")
    __and__ = _binary("intersect")
    __sub__ = _binary("minus")
    __xor__ = _binary("xor")
    __add__ = _binary("concat")
    del _binary

    def __radd__(self, other):
        b = self._other(other)
        if b is None:
            return NotImplemented
        return Language._of(_symdyn._lang_combine(b._dfa, self._dfa, "concat"))

    __ror__ = __or__
    __rand__ = __and__
    __rxor__ = __xor__

    def __rsub__(self, other):
        b = self._other(other)
        if b is None:
            return NotImplemented
        return Language._of(_symdyn._lang_combine(b._dfa, self._dfa, "minus"))

    def __invert__(self):
        return Language._of(_symdyn._lang_unary(self._dfa, "complement"))

    def complement(self):
        """~self: the words over the letters that are not in the language."""
        return ~self

    def star(self):
        """The words made of any number of words of the language (the empty word too)."""
        return Language._of(_symdyn._lang_unary(self._dfa, "star"))

    def reverse(self):
        """The words read backwards."""
        return Language._of(_symdyn._lang_unary(self._dfa, "reverse"))

    def left_quotient(self, word):
        """The words v such that word + v is in the language."""
        return Language._of(_symdyn._lang_quotient(self._dfa, word, True))

    def right_quotient(self, word):
        """The words v such that v + word is in the language."""
        return Language._of(_symdyn._lang_quotient(self._dfa, word, False))

    # ---- questions -----------------------------------------------------------------------

    def __contains__(self, word):
        if not isinstance(word, str):
            raise TypeError("a word is a str of letters a, b, ...")
        return _symdyn._lang_accepts(self._dfa, word)

    def __le__(self, other):
        b = self._other(other)
        if b is None:
            return NotImplemented
        return (self - b).is_empty()

    def __lt__(self, other):
        b = self._other(other)
        if b is None:
            return NotImplemented
        return self <= b and self != b

    def __ge__(self, other):
        b = self._other(other)
        if b is None:
            return NotImplemented
        return b <= self

    def __gt__(self, other):
        b = self._other(other)
        if b is None:
            return NotImplemented
        return b < self

    def is_empty(self):
        """Whether the language has no word."""
        return _symdyn._lang_empty(self._dfa, False)[0]

    def is_universal(self):
        """Whether the language holds every word over its letters."""
        return _symdyn._lang_empty(self._dfa, True)[0]

    def witness(self):
        """A shortest word of the language (the first in letter order), or None when empty."""
        return _symdyn._lang_empty(self._dfa, False)[1]

    def counterexample(self):
        """A shortest word not in the language (the first in letter order), or None."""
        return _symdyn._lang_empty(self._dfa, True)[1]

    # ---- counting and sampling -----------------------------------------------------------

    def count(self, n):
        """The number of words of length n."""
        return _symdyn._lang_counts(self._dfa, n)[n]

    def counts(self, n):
        """The numbers of words of the lengths 0 .. n, as a list."""
        return _symdyn._lang_counts(self._dfa, n)

    def words(self, n):
        """An iterator over the words of length n, in letter order."""
        return _symdyn._lang_words(self._dfa, n)

    def sample(self, n, seed=1, count=None):
        """A uniformly random word of length n (a list of `count` of them when given), from
        the 64-bit Mersenne Twister seeded with `seed`: the same seed gives the same words on
        every machine. ValueError when there is no word of length n."""
        words = _symdyn._lang_sample(self._dfa, n, seed, 1 if count is None else count)
        return words[0] if count is None else words

    def cardinality(self):
        """The number of words: an int, or math.inf."""
        infinite, count, _, _ = _symdyn._lang_size(self._dfa)
        return math.inf if infinite else count

    def shortest_length(self):
        """The length of a shortest word, or None for the empty language."""
        shortest = _symdyn._lang_size(self._dfa)[2]
        return None if shortest < 0 else shortest

    def longest_length(self):
        """The length of a longest word; math.inf when infinite, None when empty."""
        infinite, _, shortest, longest = _symdyn._lang_size(self._dfa)
        if infinite:
            return math.inf
        return None if shortest < 0 else longest
