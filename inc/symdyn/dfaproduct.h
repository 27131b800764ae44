// Products of deterministic automata (intersection and union) and the left quotient of one
// language by another.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uvector.h"

namespace symdyn {

class DFA;
class FA;

/// Walks two complete DFAs side by side over the letters of the first, numbering the pairs of
/// states reachable from the pair of initial states in breadth-first order: the initial pair
/// is 0, every other pair gets the next number when it is first met. The second automaton
/// must have at least the first one's letters (a failed check otherwise). An automaton
/// without states gives no pairs. The automata are read in place and must outlive the explorer.
class ProductExplorer {
 public:
  ProductExplorer(const DFA& A, const DFA& B);

  /// Discovers every reachable pair; returns their number. Calling it again does nothing.
  int32_t explore();

  /// Number of pairs discovered so far.
  int32_t size() const { return static_cast<int32_t>(queue_.size()); }
  /// Letters of the walk (those of the first automaton).
  int32_t numSymbols() const { return k_; }
  /// The pairs (p, q) in the order of their numbers.
  const std::vector<std::pair<int32_t, int32_t>>& pairs() const { return queue_; }
  /// The number of the pair (p, q), or -1 when it was not reached.
  int32_t find(int32_t p, int32_t q) const;
  /// Successor numbers: entry i*k + a is the pair that pair i reaches on letter a.
  const uvector& successors() const { return succ_; }

 private:
  static uint64_t key(int32_t p, int32_t q) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p)) << 32) | static_cast<uint32_t>(q);
  }
  int32_t number(int32_t p, int32_t q);

  const uvector& matA_;
  const uvector& matB_;
  int32_t nA_;
  int32_t nB_;
  int32_t k_;
  int32_t initA_;
  int32_t initB_;
  bool explored_ = false;
  std::unordered_map<uint64_t, int32_t> table_;
  std::vector<std::pair<int32_t, int32_t>> queue_;
  uvector succ_;
};

/// Fills P with the product of A and B over A's letters: state i is the i-th reachable pair
/// (p, q) of ProductExplorer, initial state 0, final when both p and q are final (`intersect`)
/// or either is (union), final states in increasing order, flags unknown. Unless `nolabels`,
/// state i is labelled with the list (label of p, label of q). Returns P's number of states.
uint32_t dfa_product(const DFA& A, const DFA& B, DFA& P, bool intersect = true,
                     bool nolabels = false);

/// Fills R with an automaton for the words v such that u v is accepted by B for some word u
/// accepted by A: B's states, transitions and final states, with the states B reaches on the
/// words of L(A) as initial states. Returns B's number of states.
uint32_t left_quotient(const DFA& A, const DFA& B, FA& R);

}  // namespace symdyn
