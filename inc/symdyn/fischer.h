// The Fischer automaton of a semiautomaton: the minimal deterministic automaton of the
// language it reads, restricted to the strongly connected component that sits directly above
// the dead state.
#pragma once

#include <cstdint>

#include "uvector.h"

namespace symdyn {

class SA;
class DFA;

/// Sizes of the three automata built by fischer_automaton, in the order of construction.
struct FischerSizes {
  uint32_t subset;   ///< states of the subset automaton D1 (every state initial and final)
  uint32_t minimal;  ///< states of its minimal automaton D2
  uint32_t result;   ///< states of the Fischer automaton R

  friend bool operator==(const FischerSizes&, const FischerSizes&) = default;
};

/// Fills R with the Fischer automaton of M: the states of the first component, in increasing
/// number, of the condensation of D2's transition graph whose edges all lead to the dead
/// state's component (without a dead state, the first component without outgoing edges),
/// numbered in increasing order of their D2 numbers, with every transition of D2 among them in
/// natural order. M without states gives R without states and the sizes (1, 1, 0). Unless
/// `nolabels`, R's states carry D2's labels. M is not changed.
FischerSizes fischer_automaton(const SA& M, SA& R, bool nolabels = false);

/// `fischer_automaton` without labels that also hands out what it builds on the way: the
/// minimal automaton D2 (its initial state reads every word of M, its only non-final state is
/// the dead state, when there is one) and, in `members`, the D2 number of each state of R.
FischerSizes fischer_automaton(const SA& M, SA& R, DFA& minimal, uvector& members);

/// The last form of `fischer_automaton` continued from a subset automaton D1 built elsewhere
/// (it must be the one sa_to_dfa(M, D1, true) builds, for the sizes and numbering to be M's).
FischerSizes fischer_automaton_of_subsets(const DFA& subsets, SA& R, DFA& minimal,
                                          uvector& members);

}  // namespace symdyn
