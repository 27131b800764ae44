// Two line-based text forms of automata that other tools exchange: the explicit NFA form
// (".mata" files) and the arc-list form of acceptors (".att" files). Neither records the size
// of the alphabet: read back, a machine has the letters up to the largest one used.
#pragma once

#include <iosfwd>
#include <string>

#include "fa.h"

namespace symdyn {

/// Reads an explicit NFA: a first line "@NFA-explicit" (after comments and blank lines), key
/// lines "%Initial S...", "%Final S...", "%Epsilon T" (a key may repeat; its values are
/// united; "%Alphabet-..." keys are accepted and ignored), comment lines starting with '#', a
/// line ending in '\' continued on the next, and one transition "SOURCE SYMBOL TARGET" per
/// other line. States are any tokens, numbered in order of first appearance. Symbols are
/// either all single letters a .. z (a is letter 0) or all numbers 0 .. 65535 (the letter of
/// that number); the %Epsilon token is the empty word. Returns false with `error`
/// ("line N: ...") for anything else, including another section such as "@NFA-bits".
bool read_mata(std::istream& in, FA& M, std::string& error);

/// Writes M as an explicit NFA: "@NFA-explicit", "%Alphabet-auto", the "%Initial" and
/// "%Final" lines with states "qN" (N counted from 0), when M has empty-word moves
/// "%Epsilon K" (K the number of letters), then one "qP A qQ" line per transition in M's
/// order, letters as numbers from 0.
void write_mata(std::ostream& out, const FA& M);

/// Reads an acceptor in the arc-list form: lines "SRC DST LABEL [WEIGHT]" (arcs) and
/// "STATE [WEIGHT]" (final states), weights ignored, blank and '#' lines skipped. States
/// are non-negative integers, numbered in order of first appearance; the initial state is
/// the source of the first arc (with no arcs, the first final state; an empty file is the
/// machine without states). Label 0 or "<eps>" is the empty word, label L >= 1 the letter
/// L - 1, and a single letter a .. z that letter. Returns false with `error` ("line N: ...")
/// for anything else.
bool read_att(std::istream& in, FA& M, std::string& error);

/// Writes M in the arc-list form: the initial state as state 0 and its arcs first, then the
/// arcs of the other states in order of their numbers (labels: 0 for the empty word, letter
/// a as a + 1), then one line per final state. With no single initial state that has an
/// arc, a new state 0 leads by empty-word arcs to each initial state. A machine with no
/// initial state, or whose only initial state has no arc and is not final, is written as an
/// empty file (no words).
void write_att(std::ostream& out, const FA& M);

}  // namespace symdyn
