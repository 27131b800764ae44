// The subset automaton of a rule's de Bruijn semiautomaton, built on the graph's shift
// structure instead of its arc lists.
#pragma once

#include <cstdint>

namespace symdyn {

struct CA;
class DFA;

/// Fills D with the subset automaton of debruijn_sa(rule) started from the set of all its
/// states, exactly as sa_to_dfa(debruijn_sa(rule), D, true) numbers it: state i is the i-th
/// subset discovered breadth first with the letters in order, every nonempty subset final, no
/// labels. Subsets are packed bit sets; on two states the successors of a whole set are formed
/// a word at a time (the arcs out of a set are its members' bits doubled, their targets the two
/// halves of that arc set folded together). Returns D's number of states. Charges the memory
/// budget and polls for cancellation. Needs a rule with a table (table_size accepts it).
uint32_t debruijn_subset_dfa(const CA& rule, DFA& D);

}  // namespace symdyn
