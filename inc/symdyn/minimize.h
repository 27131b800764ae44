// Minimisation of complete deterministic automata by partition refinement.
#pragma once

#include <cstdint>

#include "dfa.h"

namespace symdyn {

/// Fills `out` (distinct from D) with the automaton whose states are the classes of
/// equivalent states of D: blocks numbered in order of creation, the non-final block 0 and
/// the final block 1 first. Unless `nolabels`, state b is labelled with the list of D's
/// labels of its members, highest member first. Unreachable states are merged like the
/// others, not removed. Without final states, or with only final states, the result is the
/// one-state automaton. Returns the number of states of `out`.
uint32_t minimize(const DFA& D, DFA& out, bool nolabels = false);

}  // namespace symdyn
