// The invariants of a shift space: entropy, characteristic polynomial, periodic points, zeta
// function, Bowen-Franks group, finite type and memory, irreducibility and period.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "dfa.h"
#include "fischer.h"
#include "fsm.h"
#include "shift.h"

namespace symdyn {

namespace shiftmatrix {
struct Sparse;
}
class MemoryCharge;

/// The polynomial, zeta function and Bowen-Franks group are computed for working
/// presentations of at most this many states (the sum over the subset graphs for the zeta
/// function of a sofic shift that is not of finite type); past it they are not given.
inline constexpr uint32_t kShiftMatrixLimit = 256;

/// Past this many sets of states in Manning's formula the periodic points are counted over the
/// words themselves, and the zeta function is not given.
inline constexpr uint64_t kShiftMaxSubsetSets = uint64_t{1} << 20;

/// Thrown when periodic points are asked for beyond what the methods count within 2^37 steps
/// (traces) or 2^31 steps (words): "periodic points: too much work; ask for fewer".
struct ShiftTooLarge : std::runtime_error {
  ShiftTooLarge() : std::runtime_error("periodic points: too much work; ask for fewer") {}
};

/// A rational function numerator / denominator, coefficients of t^0 first.
struct RationalFunction {
  std::vector<mpz_class> numerator;
  std::vector<mpz_class> denominator;
};

/// The automata of a shift and the invariants computed on them, each the first time it is
/// asked for. Building one runs the subset construction, minimisation and Fischer automaton
/// of the presentation (charging the memory budget, polling for cancellation).
///
/// The working presentation is the Fischer cover when the shift is irreducible, otherwise
/// the essential part of the minimal automaton of its blocks without its dead state; both
/// are right-resolving, and for a shift of finite type their arcs are in one-to-one
/// correspondence with the points (the labelling is a conjugacy), so the matrix invariants of
/// a shift of finite type are read off the working presentation's adjacency matrix A.
class ShiftAnalysis {
 public:
  explicit ShiftAnalysis(const Shift& X);

  /// Sizes of the subset automaton, minimal automaton and Fischer automaton of the graph.
  const FischerSizes& sizes() const { return sizes_; }
  /// The minimal automaton of the blocks: its initial state reads every block.
  const DFA& minimal() const { return minimal_; }
  /// The Fischer automaton (for a reducible shift: the component fischer_automaton picks).
  const SA& fischer() const { return fischer_; }
  /// The working presentation (see the class comment).
  const SA& working() const;

  /// Whether the shift is irreducible (any two blocks u, v have a block u w v): whether
  /// every block is a block of the Fischer automaton. The empty shift is not.
  bool irreducible() const;
  /// The period of the Fischer cover (gcd of its cycle lengths; 1: mixing) of an irreducible
  /// shift, 0 for a reducible or empty one.
  uint32_t period() const;

  /// Whether the shift is of finite type.
  bool is_sft() const;
  /// The least m such that the shift is m-step (whether a block may follow another depends
  /// on its last m letters only), or -1 when it is not of finite type. Found on the pairs
  /// (state reached from some state, state reached from the initial state) of the minimal
  /// automaton read along one word: m is one more than the longest run of pairs of two
  /// different live states, infinite when such pairs close a cycle.
  int64_t memory() const;

  /// The Perron root of A, the largest over its strongly connected components (0 for the
  /// empty shift), to double precision: bracketed by power iteration on A + I, then refined
  /// on the component's characteristic polynomial when that is known.
  double perron_root() const;
  /// ln of the Perron root (the topological entropy); -infinity for the empty shift.
  double entropy() const;
  /// The entropy in bits, log2 of the Perron root.
  double entropy_log2() const;

  /// det(tI - A), coefficients of the highest degree first, or nothing past
  /// kShiftMatrixLimit states.
  std::optional<std::vector<mpz_class>> polynomial() const;

  /// Points of period n (x with sigma^n x = x) for n = 1 .. N, exact. Counted by Manning's
  /// formula on the working presentation: p_n is the alternating sum over j of the traces
  /// of the n-th powers of the signed matrices of its j-element sets of states that every
  /// letter maps one-to-one; for a shift of finite type only j = 1 is not empty, and p_n is
  /// the trace of A^n. When the sets pass kShiftMaxSubsetSets, p_n counts the words w of
  /// length n whose map on the states has a cycle (w repeated is then a point), within 2^31
  /// steps of work, else ShiftTooLarge. Refuses (MemoryBudgetError) an N whose counts would
  /// not fit.
  std::vector<mpz_class> periodic_points(uint32_t N) const;
  /// The count over the words that periodic_points falls back on: p_n is the number of words
  /// w of length n whose map on the working presentation's states has a cycle. ShiftTooLarge
  /// past 2^31 steps of work.
  std::vector<mpz_class> periodic_by_words(uint32_t N) const;

  /// The zeta function exp(sum p_n t^n / n) as a rational function: 1 / det(I - tA) for a
  /// shift of finite type, the alternating product of det(I - t A_j) over Manning's subset
  /// matrices A_j otherwise (not reduced). Nothing past kShiftMatrixLimit or
  /// kShiftMaxSubsetSets.
  std::optional<RationalFunction> zeta() const;

  /// For a shift of finite type within kShiftMatrixLimit: the invariant factors of the Smith
  /// form of I - A other than 1, ascending, with 0 for each free summand (the Bowen-Franks
  /// group is the sum of the cyclic groups of these orders). Nothing otherwise.
  std::optional<std::vector<mpz_class>> bowen_franks() const;
  /// det(I - A) for a shift of finite type within kShiftMatrixLimit.
  std::optional<mpz_class> det() const;

 private:
  struct Level;
  const std::vector<Level>& levels() const;
  static Level cyclic_level(uint32_t j, const std::vector<std::vector<int32_t>>& cand,
                            const shiftmatrix::Sparse& M);
  static Level pair_level(uint32_t n, uint32_t k, const std::vector<int32_t>& delta,
                          MemoryCharge& charge);

  Shift shift_;
  FischerSizes sizes_{};
  DFA minimal_;
  SA fischer_;
  uvector members_;
  int32_t dead_ = -1;
  mutable std::optional<bool> irreducible_;
  mutable std::optional<SA> reduced_;
  mutable std::optional<int64_t> memory_;
  mutable std::optional<double> root_;
  mutable std::optional<std::optional<std::vector<mpz_class>>> polynomial_;
  mutable std::shared_ptr<std::vector<Level>> levels_;
};

}  // namespace symdyn
