"""symdyn.Language: the operators against brute force over short words, counting, listing,
sampling, value semantics and the errors."""

import copy
import itertools
import math
import pickle
import re

import pytest

import symdyn
from symdyn import DFA, FA, SA, Language, RegexError


def words_upto(letters, n):
    alphabet = "abcdefghijklmnopqrstuvwxyz"[:letters]
    for length in range(n + 1):
        for w in itertools.product(alphabet, repeat=length):
            yield "".join(w)


def python_regex(expr):
    """The same expression for Python's re module (the syntax is a subset of its own)."""
    return re.compile(expr.replace("()", "(?:)").replace(" ", ""))


EXPRESSIONS = ["(a|b)*abb", "a*b*", "(ab|b)*a?", "[^a]{2,3}", "b(a|b){1,}", "()", "a{2}|b+",
               ". .", "[]"]


@pytest.mark.parametrize("expr", EXPRESSIONS)
def test_membership_matches_pythons_own_matcher(expr):
    lang = Language(expr, letters=2)
    pattern = python_regex(expr) if expr != "[]" else None
    for w in words_upto(2, 7):
        expected = pattern is not None and pattern.fullmatch(w) is not None
        assert (w in lang) == expected, (expr, w)


def test_operators_follow_their_definitions():
    a = Language("(a|b)*aa(a|b)*")
    b = Language("(ab|b)*")
    cases = {
        "|": (a | b, lambda w: w in a or w in b),
        "&": (a & b, lambda w: w in a and w in b),
        "-": (a - b, lambda w: w in a and w not in b),
        "^": (a ^ b, lambda w: (w in a) != (w in b)),
        "~": (~a, lambda w: w not in a),
        "+": (a + b, lambda w: any(w[:i] in a and w[i:] in b for i in range(len(w) + 1))),
        "reverse": (b.reverse(), lambda w: w[::-1] in b),
        "left": (a.left_quotient("ba"), lambda w: "ba" + w in a),
        "right": (b.right_quotient("b"), lambda w: w + "b" in b),
    }
    for name, (lang, member) in cases.items():
        for w in words_upto(2, 7):
            assert (w in lang) == member(w), (name, w)
    star = Language("ab|b").star()
    assert star == Language("(ab|b)*")
    assert "" in star


def test_comparisons_counts_and_sizes():
    a_star = Language("a*", letters=2)
    everything = Language(".*", letters=2)
    assert a_star <= everything and a_star < everything and not everything <= a_star
    assert everything >= a_star and everything > a_star and a_star <= a_star and not a_star < a_star
    assert Language("(a|b)*") == Language("(a*b*)*")
    assert Language("a") != Language("a", letters=2)  # other alphabets, other universes
    lang = Language("(a|ba)*(b|())")
    assert [lang.count(n) for n in range(8)] == [1, 2, 3, 5, 8, 13, 21, 34]
    assert lang.counts(4) == [1, 2, 3, 5, 8]
    assert Language(".*", letters=3).count(200) == 3 ** 200
    for length in range(6):
        assert list(lang.words(length)) == [w for w in words_upto(2, length)
                                            if len(w) == length and w in lang]
    assert Language("a{2,4}|b").cardinality() == 4
    assert Language("a*").cardinality() == math.inf
    assert Language("[]", letters=2).cardinality() == 0
    assert Language("a{2,4}|b").shortest_length() == 1
    assert Language("a{2,4}|b").longest_length() == 4
    assert Language("[]", letters=1).shortest_length() is None
    assert Language("b(a|b)*").witness() == "b"
    assert Language("()|a(a|b)*").counterexample() == "b"
    assert Language(".*", letters=2).is_universal() and Language("[]", letters=2).is_empty()


def test_sampling_is_uniform_and_reproducible():
    lang = Language("(a|b)*b(a|b)?")
    draws = lang.sample(4, seed=11, count=6000)
    assert draws == lang.sample(4, seed=11, count=6000)
    assert all(w in lang and len(w) == 4 for w in draws)
    assert lang.sample(4, seed=11) == draws[0]
    words = list(lang.words(4))
    chi = sum((draws.count(w) - 500) ** 2 / 500 for w in words)
    assert chi < 31.26  # 11 degrees of freedom, the 0.1% point
    with pytest.raises(ValueError, match="no word of length 3"):
        Language("ab").sample(3)


def test_machines_expressions_and_back():
    fa = FA(3, 2, [(1, 1, 1), (1, 2, 1), (1, 1, 2), (2, 2, 3)], [1], [3])
    lang = Language(fa)
    assert lang == Language("(a|b)*ab")
    assert Language(lang.to_regex(), letters=2) == lang
    assert Language(lang.dfa()) == lang
    assert isinstance(lang.dfa(), DFA)
    assert Language(SA(1, 2, [(1, 1, 1)])) == Language("a*", letters=2)
    assert Language(lang, letters=3) == Language("(a|b)*ab", letters=3)
    assert Language("a*", letters=2) | "b" == Language("a*|b")


def test_value_semantics():
    lang = Language("(a|b)*abb")
    same = Language("(a|b)*(abb)")
    assert lang == same and hash(lang) == hash(same)
    assert len({lang, same, Language("a")}) == 2
    assert pickle.loads(pickle.dumps(lang)) == lang
    assert copy.copy(lang) is lang and copy.deepcopy(lang) is lang
    assert repr(Language("a*b")) == "Language('a*b', letters=2)"


def test_errors():
    with pytest.raises(RegexError) as info:
        Language("a(|b")
    assert info.value.column == 3
    assert str(info.value) == "column 3: expected a letter, '.', '[' or '(', found '|'"
    with pytest.raises(ValueError, match="outside the alphabet a-b"):
        Language("abc", letters=2)
    with pytest.raises(ValueError, match="alphabets differ"):
        Language("a") | Language("b")
    with pytest.raises(ValueError, match="letter 'c'"):
        "c" in Language("a|b")
    with pytest.raises(ValueError, match="the language has 2 letters"):
        Language(Language("a|b"), letters=1)
    with pytest.raises(TypeError):
        Language(3)
    with pytest.raises(ValueError, match="at least 1"):
        Language("a", letters=0)
    symdyn.set_memory_limit(64 << 20)
    try:
        with pytest.raises(MemoryError):
            Language("a{2000000000}")
    finally:
        symdyn.set_memory_limit(0)
