// Value operations on regular languages: expressions in and out, the operations of the
// algebra of languages, quotients by a word and the numbers of words by length. Machine
// arguments are SA, FA or DFA values; results are minimal complete DFAs (see language.h).
#pragma once

#include "atom.h"

namespace symdyn {

/// New minimal DFA of the expression `expr` (a text; see regex.h) over `letters` letters
/// (an int 1 .. 26; nil: the largest letter used); for text that does not parse, the text of
/// the error ("column C: ..."). Nil when `expr` is no text or `letters` out of range.
UList regexDFA(UList expr, UList letters = UList());

/// New minimal DFA of the language `op` (a text: "union", "intersect", "minus", "xor",
/// "concat" of `a` and `b`; "complement", "star", "reverse" of `a` alone). Nil for another
/// op, a missing or extra operand, an argument that is no SA, FA or DFA, or two machines
/// with different numbers of letters.
UList languageFSM(UList op, UList a, UList b = UList());

/// New minimal DFA of the left quotient word^-1 L (or, with `right` a non-zero int, the
/// right quotient L word^-1) of the language L of `machine`; `word` a text of letters
/// a, b, ... Nil for letters outside the machine's alphabet or another class.
UList quotientWordFSM(UList machine, UList word, UList right = UList());

/// The list of the numbers of words of the lengths 0 .. upto (an int >= 0) in the language
/// of `machine`: ints, or big integers past 32 bits. Nil for another class or a negative
/// upto.
UList countWordsFSM(UList machine, UList upto);

/// Whether the language of `machine` is empty (or, with `universal` a non-zero int, holds
/// every word over its letters): the list (1 "") when so, else (0 w) with w a shortest word
/// of the language (or a shortest one it lacks), the first in letter order, as a text ("" for
/// the empty word). Nil for another class or more than 26 letters.
UList languageEmptyFSM(UList machine, UList universal = UList());

/// The size of the language of `machine`: the list (C S L) of the number of words C (an int,
/// a big integer past 32 bits, or the text "infinite"), the length S of a shortest word and
/// the length L of a longest one (ints; -1 when there is none: S and L for the empty
/// language, L for an infinite one). Nil for another class.
UList languageSizeFSM(UList machine);

/// An expression for the language of `machine` (a text, as dfa_to_regex writes it for the
/// minimal DFA). Nil for another class or more than 26 letters.
UList toRegexFSM(UList machine);

}  // namespace symdyn
