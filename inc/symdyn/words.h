// The reachable part of a deterministic automaton and the listing of its accepted words.
#pragma once

#include <cstdint>

#include "atom.h"

namespace symdyn {

class DFA;

/// Fills E with the part of D reachable from D's initial state, numbered in the preorder of a
/// depth-first search along D's transition graph (so E's initial state is 0); E's final states
/// come in increasing order and its `accessible` flag is 1. Unless `nolabels`, each state keeps
/// the label of the state it came from. Returns E's number of states.
uint32_t accessible_part(const DFA& D, DFA& E, bool nolabels = false);

/// The words D accepts, as a list of lists of texts (symbol s written as the letter 'a' + s).
/// With wordLength >= 1 the outer list holds one list, the words of length wordLength; with
/// wordLength 0 it is empty; with wordLength < 0 it holds the lists for the lengths 0, 1, ...,
/// |wordLength| in that order. Words that reach D's sink state are dropped early. There is no
/// bound: the words of one length can number k^length.
UList accepted_words(const DFA& D, int32_t wordLength);

}  // namespace symdyn
