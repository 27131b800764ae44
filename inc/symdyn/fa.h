// Nondeterministic finite automata: a semiautomaton with initial and final states, and the
// constructions on it (reversal, accessible part, epsilon removal, determinization).
#pragma once

#include <cstdint>
#include <vector>

#include "dfa.h"
#include "fsm.h"
#include "intset.h"

namespace symdyn {

/// An SA with a set of initial and a set of final states, both of capacity _n. It accepts a
/// word when some path labelled by the word (EPSILON moves read nothing) leads from an
/// initial to a final state.
class FA : public SA {
 public:
  IntSet initials;  ///< capacity _n, members in insertion order
  IntSet finals;    ///< capacity _n, members in insertion order

  /// No transitions; empty initial and final sets of capacity n.
  explicit FA(uint32_t n = 0, uint32_t k = 0, int32_t epsFree = 2, int32_t accessible = 2,
              int32_t deterministic = 2, int32_t minimal = 2, const UList& labels = UList());
  /// A copy of `trans` in its order (epsFree settled); empty sets of capacity n.
  FA(uint32_t n, uint32_t k, const std::vector<Transition>& trans, int32_t epsFree = 2,
     int32_t accessible = 2, int32_t deterministic = 2, int32_t minimal = 2,
     const UList& labels = UList());
  /// Copies of everything given (epsFree settled).
  FA(uint32_t n, uint32_t k, const std::vector<Transition>& trans, const IntSet& initials,
     const IntSet& finals, int32_t epsFree = 2, int32_t accessible = 2, int32_t deterministic = 2,
     int32_t minimal = 2, const UList& labels = UList());
  /// Copies everything (epsFree settled); shares the labels.
  FA(const FA& other);
  FA& operator=(const FA&) = default;
  ~FA() override;

  /// Overwrites every field.
  void assign(uint32_t n, uint32_t k, const std::vector<Transition>& trans, const IntSet& initials,
              const IntSet& finals, int32_t epsFree, int32_t accessible, int32_t deterministic,
              int32_t minimal, const UList& labels);

  const IntSet& getInitials() const { return initials; }
  IntSet& getInitials() { return initials; }
  const IntSet& getFinals() const { return finals; }
  IntSet& getFinals() { return finals; }
  int32_t numInitial() const { return initials.size(); }
  int32_t numFinal() const { return finals.size(); }

  /// Same sizes, the same transitions position by position, and equal initial and final
  /// sets (as sets). Labels and flags are not compared.
  bool operator==(const FA& other) const;

  /// Turns every transition around in place (positions kept, no sorting) and exchanges the
  /// initial and final states. Flags and labels are unchanged.
  void reverse();
};

/// F becomes M with every state initial and final: M's sizes and flags, its transitions in
/// natural order, no labels.
void fa_from_sa(const SA& M, FA& F);

/// R becomes the part of M reachable from its initial states, states renumbered in
/// ascending order of their old numbers; labelled from M unless `nolabels`. Returns R's
/// number of states.
uint32_t accessible_part(const FA& M, FA& R, bool nolabels = false);

/// R becomes an epsilon-free FA with the language of M: symbol moves and initial states are
/// followed by their epsilon closures.
void remove_epsilon(const FA& M, FA& R);

/// Subset construction: D's state i is the i-th subset discovered from the set of initial
/// states (state 0); epsilon moves are removed first. Unless `nolabels`, each state is
/// labelled with the list of M's labels of its members. Returns D's number of states.
uint32_t fa_to_dfa(const FA& M, DFA& D, bool nolabels = false);

/// Number of subsets reachable from the initial states (the empty set included when it is
/// reached): the number of states `fa_to_dfa` builds. Uses bit masks up to 16 states and the
/// subset table above; calls in several threads are independent.
uint32_t subset_count(const FA& M);
/// The subset-table method of `subset_count`, for any number of states.
uint32_t subset_count_trie(const FA& M);
/// The bit-mask method of `subset_count`; M has at most 16 states.
uint32_t subset_count_masks(const FA& M);

/// `fa_to_dfa` of `fa_from_sa`(M).
uint32_t sa_to_dfa(const SA& M, DFA& D, bool nolabels = false);
/// `subset_count` of `fa_from_sa`(M).
uint32_t sa_subset_count(const SA& M);

}  // namespace symdyn
