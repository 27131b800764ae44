// Value operations on automata: minimisation by a chosen method, inclusion and equivalence of
// languages, exact and shortest synchronizing words.
#pragma once

#include "atom.h"

namespace symdyn {

/// New minimal DFA of a DFA, FA or SA by `method`, a text: "hopcroft" (as minimizeFSM, no
/// labels), "brzozowski" or "auto" (reachable states only, numbered breadth first from the
/// initial state, letters in order). Nil for any other method or class.
UList minimizeMethodFSM(UList machine, UList method);

/// Whether every word of `a` is a word of `b` (each an SA, FA or DFA; an SA accepts the words
/// it can read from any state): the list (1 "") when so, else (0 w) with w a word of `a`
/// that `b` rejects, as a text ('a' for symbol 0; "" for the empty word), a shortest one
/// when `shortest` is a non-zero int. Nil for another class, for different alphabet sizes,
/// or for more than 31 letters.
UList includesFSM(UList a, UList b, UList shortest = UList());

/// Whether `a` and `b` accept the same words: as includesFSM, w a word accepted by exactly
/// one of them. Two DFAs are compared by merging the states reached together.
UList equivalentFSM(UList a, UList b, UList shortest = UList());

/// List (word, state) as synchronizeSA, but decided exactly: nil when no word takes all
/// states of the SA to exactly one (and for an SA without states, with empty-word moves or
/// with more than 31 letters). With `shortest` a non-zero int, a shortest word.
UList synchronizeExactSA(UList sa, UList shortest = UList());

}  // namespace symdyn
