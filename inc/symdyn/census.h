// The census engine: the class of the global map of many cellular automata of one rule space
// (one width, one number of states), as classify_ca decides it, at a fraction of its cost.
// Exact necessary conditions for an onto map come first (the balance of blocks of 1, 2 and 3
// cells: a rule that fails one is not onto); only the rules that pass all of them meet the
// pair graph of their de Bruijn automaton, searched with rows of bits when it has at most 64
// vertices and by the pair-graph classification of the semiautomaton otherwise.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace symdyn {

struct CA;

/// Classifies the rules of width `width` over `k` states, one at a time. Holds scratch space,
/// so one engine serves one thread. The class of every rule equals classify_ca's.
class CensusEngine {
 public:
  /// The rule space of width >= 1 and k >= 2 with k^width <= kMaxTable; otherwise an
  /// "error: " line and exit status 1.
  CensusEngine(uint32_t width, uint32_t k);

  /// The largest rule table (k^width entries) the engine takes.
  static constexpr uint32_t kMaxTable = 4096;

  uint32_t width() const { return width_; }
  uint32_t k() const { return k_; }
  /// k^width, the number of entries of a rule table.
  uint32_t table_size() const { return table_size_; }

  /// The class (0 .. 3, as classify_ca) of the rule whose table is `table`: table_size()
  /// entries, entry d the new state (below k) of the window of value d.
  int classify(const uint16_t* table);
  /// The same for two states and width at most 6: bit d of `bits` is table entry d.
  int classify_binary(uint64_t bits);
  /// The same for the rule of `ca` (of this engine's width and k).
  int classify(const CA& ca);

  /// Whether the last rule classified is balanced on blocks of m cells (1 or 0, as
  /// balanced_ca), for m = 1, 2, 3; -1 when the engine did not need to find out.
  int balance(uint32_t m) const { return m >= 1 && m <= 3 ? balance_[m] : -1; }

 private:
  int classify_loaded();
  bool balanced_blocks(uint32_t m);
  int pair_graph_bits();
  int pair_graph_semiautomaton();

  uint32_t width_;
  uint32_t k_;
  uint32_t table_size_;
  uint32_t vertices_;  // k^(width-1), the de Bruijn vertices
  std::vector<uint16_t> table_;
  std::vector<uint32_t> counters_;
  std::vector<uint64_t> successors_;    // [a * n + q]: the vertices q reaches by label a
  std::vector<uint64_t> predecessors_;  // [a * n + q]: the vertices that reach q by label a
  int balance_[4] = {-1, -1, -1, -1};
};

/// Walks the rules first, first + stride, first + 2 stride, ... of the space of width `width`
/// over `k` states, keeping the current rule's table and number up to date: a step costs
/// about the number of base-k digits of the stride, not a conversion of the number. The walk
/// must stay below k^(k^width) (the caller counts its steps).
class RuleWalk {
 public:
  /// Starts at `first` (>= 0); `stride` >= 1. An engine's limits hold for width and k.
  RuleWalk(uint32_t width, uint32_t k, const mpz_class& first, const mpz_class& stride);

  /// The current rule's table: k^width entries, as CensusEngine::classify takes it.
  const uint16_t* table() const;
  /// Whether the space has two states and width at most 6: then `value()` is the table.
  bool binary() const { return binary_; }
  /// The current rule number in a binary space, as CensusEngine::classify_binary takes it.
  uint64_t value() const { return value_; }
  /// The current rule number.
  mpz_class number() const;
  /// The current rule number in decimal.
  const std::string& decimal() const { return decimal_; }
  /// Moves on by the stride.
  void next();

 private:
  uint32_t k_;
  bool binary_ = false;
  mutable std::vector<uint16_t> table_;  // filled from value_ on demand in a binary space
  std::vector<uint16_t> stride_digits_;  // base k, least significant first
  uint64_t value_ = 0;
  uint64_t stride_value_ = 0;
  std::string decimal_;
  std::string stride_decimal_;  // least significant first
};

/// The number of rules of width `width` over `k` states that are balanced on single cells:
/// (k^width)! / ((k^(width-1))!)^k, the tables with every state k^(width-1) times. The
/// other rules are not onto (class 0). An engine's limits hold for width and k.
mpz_class single_cell_balanced_rules(uint32_t width, uint32_t k);

/// How many rules fall in each class 0 .. 3.
using ClassCounts = std::array<uint64_t, 4>;

/// The census of the rules balanced on single cells with ranks first .. first+count-1, in
/// the lexicographic order of their tables (entry 0 first); the ranks must lie below
/// single_cell_balanced_rules. With up to four states (but for the two-state spaces of
/// width up to 6, whose bit rows classify faster), the symmetries of the space (the mirror
/// image of the neighbourhood, the permutations of the states) keep the class: a table is
/// classified only when it is the least of its images and then counts the number of its
/// distinct images, so ranges that cover all ranks add up to the counts of all balanced
/// rules (a range alone need not give the classes of its own rules). Walking only these
/// tables skips the rules that the first balance test rejects (all but 3% of the
/// three-state nearest-neighbour rules).
ClassCounts balanced_rule_census(uint32_t width, uint32_t k, const mpz_class& first,
                                 uint64_t count);

}  // namespace symdyn
