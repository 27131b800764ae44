// The searches behind fa_included, on epsilon-free machines.
#pragma once

#include <symdyn/fa.h>
#include <symdyn/inclusion.h>

namespace symdyn {

/// The antichain search with sparse sets and indexed antichains. With `shortest` it visits
/// the pairs breadth first exactly as the plain search does (the same word); otherwise it
/// goes best first, toward the final states of A, and drops the states of B that reach no
/// final state. Both machines epsilon-free.
LanguageAnswer indexed_inclusion(const FA& A, const FA& B, bool shortest);

/// The plain breadth-first antichain search over dense sets: every set of B is a bit set, and
/// a new pair is compared with every pair of its state of A. Both machines epsilon-free.
LanguageAnswer plain_inclusion(const FA& A, const FA& B, bool shortest);

}  // namespace symdyn
