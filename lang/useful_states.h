// The trim part of a machine: the states on some path from an initial to a final state.
#pragma once

#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>

namespace symdyn {

/// Whether each state of D lies on a path from the initial state to a final state.
std::vector<bool> useful_states(const DFA& D);

/// Whether each state of M lies on a path from an initial state to a final state.
std::vector<bool> useful_states(const FA& M);

}  // namespace symdyn
