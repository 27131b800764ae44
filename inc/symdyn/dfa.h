// Complete deterministic finite automata: a total transition matrix, one initial state and a
// set of final states over the FSMachine base.
#pragma once

#include <cstdint>

#include "fsm.h"
#include "intset.h"
#include "uvector.h"

namespace symdyn {

class Graph;

/// Complete DFA on the states 0 .. _n-1 over the letters 0 .. _k-1. The matrix is
/// letter-major: the target of state q under letter a is trmat[a*_n + q], so all targets of
/// letter 0 come first. Every entry is a state; the function is total.
class DFA : public FSMachine {
 public:
  uvector trmat;        ///< _n*_k targets, letter-major
  int32_t initial = 0;  ///< the initial state
  IntSet finst;         ///< final states, capacity _n, members in insertion order

  /// n states over k letters, every transition to state 0, no final state, initial 0,
  /// flags unknown, no labels.
  explicit DFA(int n = 0, int k = 0);
  /// Copies sizes, flags, matrix, initial and final states; shares the labels.
  DFA(const DFA&) = default;
  DFA& operator=(const DFA&) = default;
  ~DFA() override;

  /// Re-initialises sizes, flags and labels; the matrix is resized to n*k entries (existing
  /// entries keep their values, new ones are 0), `finst` becomes empty with capacity n.
  /// `initial` is left as it is.
  void reset(uint32_t n, uint32_t k, int32_t epsFree, int32_t accessible, int32_t deterministic,
             int32_t minimal, const UList& labels);

  /// Target of state q under letter a.
  int32_t trans(int32_t q, int32_t a) const { return trmat[a * _n + q]; }
  int32_t& trans(int32_t q, int32_t a) { return trmat[a * _n + q]; }

  const uvector& getTrmat() const { return trmat; }
  uvector& getTrmat() { return trmat; }
  const IntSet& getFinst() const { return finst; }
  IntSet& getFinst() { return finst; }
  int32_t getInitial() const { return initial; }
  int32_t& getInitial() { return initial; }
  /// Number of final states.
  int32_t numFinal() const { return finst.size(); }

  /// Same sizes, initial state, matrix and final set (as a set); labels and flags are not
  /// compared.
  bool operator==(const DFA& other) const;
};

/// Fills G with one edge p -> q for every pair joined by some letter, in the order the pairs
/// first occur for letters 0, 1, ... and, inside, states 0, 1, ...
void transitionGraph(const DFA& D, Graph& G);

/// Makes S the same automaton as a semiautomaton: transitions (p, a, trans(p, a)) in natural
/// order, flags unknown, D's labels shared unless `nolabels`.
void dfa_to_sa(const DFA& D, SA& S, bool nolabels = false);

/// Makes D the one-state automaton over k letters, accepting every word when `accepting` and
/// none otherwise.
void one_state_dfa(int k, bool accepting, DFA& D);

/// The first non-final state that every letter maps to itself, or -1.
int32_t find_sink(const DFA& D);

}  // namespace symdyn
