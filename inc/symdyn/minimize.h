// Minimisation of complete deterministic automata by partition refinement.
#pragma once

#include <cstdint>

#include "dfa.h"
#include "fa.h"

namespace symdyn {

/// Fills `out` (distinct from D) with the automaton whose states are the classes of
/// equivalent states of D: blocks numbered in order of creation, the non-final block 0 and
/// the final block 1 first. Unless `nolabels`, state b is labelled with the list of D's
/// labels of its members, highest member first. Unreachable states are merged like the
/// others, not removed. Without final states, or with only final states, the result is the
/// one-state automaton. Returns the number of states of `out`.
uint32_t minimize(const DFA& D, DFA& out, bool nolabels = false);

/// Fills `out` with the part of D reachable from its initial state, numbered breadth first:
/// the initial state 0, then the targets of each state in turn, letters in order, each new
/// state the next number. Final states in increasing order; no labels. Two minimal
/// automata of the same language come out identical. Returns the number of states.
uint32_t canonical_dfa(const DFA& D, DFA& out);

/// The minimal DFA of the language of M by Brzozowski's method: determinize the reversal,
/// then the reversal of that (both determinizations from the initial states, so the result
/// has only reachable states), numbered as `canonical_dfa`. Epsilon moves are allowed. Cheap
/// when the reversed machine has few subsets, however many the forward construction has.
/// Returns the number of states of `out`.
uint32_t minimize_brzozowski(const FA& M, DFA& out);

/// Which route `minimize_auto` took.
enum class MinimizeRoute { hopcroft, brzozowski };

/// The minimal DFA of the language of M by the cheaper route: the subset constructions of M
/// and of its reversal are probed side by side with growing limits (1024 subsets, then four
/// times more each round), and the first to finish picks the route: M's (determinize, then
/// `minimize`) or the reversal's (`minimize_brzozowski`); a tie goes to M's. Either way the
/// result is the reachable part numbered as `canonical_dfa`, so it does not depend on the
/// route. `route`, when given, receives the route taken. Returns the number of states.
uint32_t minimize_auto(const FA& M, DFA& out, MinimizeRoute* route = nullptr);

}  // namespace symdyn
