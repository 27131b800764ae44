// Two-state automata with the configuration packed one bit per cell.
//
// Small rows (at most 64 cells, width 3): `pack_cells`, `packed_step_rule` and
// `packed_transient_period` work on one word with the rule fixed at compile time.
//
// Rows of any length: `PackedRow` holds n cells in (n+63)/64 words; `PackedCA` is a two-state
// rule of any width up to `kPackedMaxWidth` compiled once into word operations, and its
// `step` advances a whole row 64 cells per operation. On top of them, for any width and
// number of states (3 to 16 states on bit planes, one packed row per bit of the cell, and
// rows of 32-bit cells where neither packed form applies):
//   - `ca_transient_period`: the transient and period of one orbit in constant memory
//     (Brent's cycle detection), with the answers of `transient_periodic_ca`;
//   - `evolve_ca`: the orbit handed out one row at a time to a callback, so that a long
//     diagram never has to be held whole;
//   - `orbit_ca_packed`: the whole orbit of a two-state rule kept one bit per cell.
// Every row follows the boundaries of `step_ca` on fresh padded rows, as `orbit_ca` does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/uvector.h>

namespace symdyn {

inline constexpr int kPackedMaxCells = 64;
inline constexpr uint64_t kNoBound = UINT64_MAX;

/// The low n bits set (1 <= n <= 64).
inline constexpr uint64_t cell_mask(int n) {
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

/// Packs the cells of `config` (at most 64; non-zero counts as live) into a word.
inline uint64_t pack_cells(const uvector& config) {
  uint64_t x = 0;
  for (std::size_t j = 0; j < config.size() && j < 64; ++j) {
    if (config[j] != 0) x |= uint64_t{1} << j;
  }
  return x;
}

/// The n cells of the word `x`.
inline uvector unpack_cells(uint64_t x, int n) {
  uvector config(static_cast<std::size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    config[static_cast<std::size_t>(j)] = static_cast<int32_t>(x >> j & 1);
  return config;
}

/// One step of rule `Rule` on the n cells of `x`. The rule is a compile-time constant, so the
/// selection tree below folds into the few operations that the rule needs.
template <unsigned Rule, bool Cyclic>
inline uint64_t packed_step(uint64_t x, int n, uint64_t mask) {
  // Bit j of `left` is cell j-1, bit j of `right` is cell j+1; outside cells are 0 unless
  // the configuration wraps around. The bits past n that the shifts bring in are left in:
  // bit j of the result reads bit j of each operand only, so the one mask at the end clears
  // them, and the step's serial chain is a shift, an OR, the rule and that mask.
  uint64_t left = x << 1;
  uint64_t right = x >> 1;
  if constexpr (Cyclic) {
    left |= x >> (n - 1);
    right |= x << (n - 1);
  }
  constexpr auto bit = [](unsigned d) { return (Rule >> d & 1) != 0 ? ~uint64_t{0} : uint64_t{0}; };
  const auto pick = [](uint64_t s, uint64_t one, uint64_t zero) { return (s & one) | (~s & zero); };
  // Window value 4*left + 2*centre + right selects the rule bit.
  const uint64_t l0c0 = pick(right, bit(1), bit(0));
  const uint64_t l0c1 = pick(right, bit(3), bit(2));
  const uint64_t l1c0 = pick(right, bit(5), bit(4));
  const uint64_t l1c1 = pick(right, bit(7), bit(6));
  return pick(left, pick(x, l1c1, l1c0), pick(x, l0c1, l0c0)) & mask;
}

/// Transient (time of the first occurrence of the repeated configuration) and period.
/// Both 0 when no configuration repeats within the bound.
struct PackedResult {
  uint64_t transient = 0;
  uint64_t period = 0;

  friend bool operator==(const PackedResult&, const PackedResult&) = default;
};

/// Called every 2^24 steps with the number of steps computed so far.
struct StepObserver {
  void (*report)(void* context, uint64_t steps);
  void* context;
};

inline constexpr uint64_t kObserveMask = (uint64_t{1} << 24) - 1;

// Cancellation is polled every 2^16 steps by default: rarely enough to cost nothing on
// one-word rows; longer rows poll more often (cancel_mask_for).
inline constexpr uint64_t kCancelMask = (uint64_t{1} << 16) - 1;

/// The cancellation mask for steps that each touch `words` machine words: a poll about every
/// 2^16 words, so that long rows (a million cells) are stopped within a few steps too.
inline constexpr uint64_t cancel_mask_for(uint64_t words) {
  uint64_t mask = kCancelMask;
  for (; words > 1 && mask > 0; words >>= 1) mask >>= 1;
  return mask;
}

/// Brent's cycle detection on the orbit of `x0` under `step` (which advances a State in
/// place), with the bound of the trie search: the result is (transient, period) when
/// transient + period <= bound, else (0, 0). Keeps three states at a time. Cancellation is
/// polled at the steps where the count masked by `cancel_mask` is 0 (see cancel_mask_for).
template <class State, class Step>
PackedResult brent_search(const State& x0, Step&& step, uint64_t bound,
                          const StepObserver* observer, uint64_t cancel_mask = kCancelMask) {
  if (bound == 0) return {};
  // The hare meets the tortoise within 3*(transient+period) steps, so an orbit that has not
  // closed by then cannot close within the bound.
  const uint64_t cap = bound > (UINT64_MAX - 2) / 3 ? UINT64_MAX : 3 * bound + 2;
  // A copy of its own, which the observer's call cannot change: the compiler keeps the step's
  // constants in registers.
  auto advance = step;
  uint64_t steps = 1;
  uint64_t power = 1;
  uint64_t period = 1;
  State tortoise = x0;
  State hare = x0;
  advance(hare);
  while (!(tortoise == hare)) {
    if (power == period) {
      tortoise = hare;
      power <<= 1;
      period = 0;
    }
    advance(hare);
    ++period;
    ++steps;
    if (steps >= cap) return {};
    if ((steps & cancel_mask) == 0) check_cancel();
    if (observer != nullptr && (steps & kObserveMask) == 0) {
      observer->report(observer->context, steps);
    }
  }
  if (period > bound) return {};
  // The first repetition: a hare `period` steps ahead meets the tortoise at the transient.
  tortoise = x0;
  hare = x0;
  for (uint64_t i = 0; i < period; ++i) {
    advance(hare);
    if ((i & cancel_mask) == cancel_mask) check_cancel();
  }
  steps += period;
  uint64_t transient = 0;
  while (!(tortoise == hare)) {
    advance(tortoise);
    advance(hare);
    ++transient;
    if (transient + period > bound) return {};
    steps += 2;
    if ((transient & cancel_mask) == 0) check_cancel();
    if (observer != nullptr && (steps & kObserveMask) <= 1) {
      observer->report(observer->context, steps);
    }
  }
  return {transient, period};
}

/// `brent_search` on packed words under one rule and boundary.
template <unsigned Rule, bool Cyclic>
PackedResult packed_search(uint64_t x0, int n, uint64_t bound, const StepObserver* observer) {
  const uint64_t mask = cell_mask(n);
  return brent_search(
      x0, [n, mask](uint64_t& x) { x = packed_step<Rule, Cyclic>(x, n, mask); }, bound, observer);
}

using PackedSearchFn = PackedResult (*)(uint64_t, int, uint64_t, const StepObserver*);
using PackedStepFn = uint64_t (*)(uint64_t, int, uint64_t);

template <std::size_t... I>
constexpr std::array<PackedSearchFn, 512> packed_search_table(std::index_sequence<I...>) {
  return {{&packed_search<static_cast<unsigned>(I >> 1), (I & 1) != 0>...}};
}

template <std::size_t... I>
constexpr std::array<PackedStepFn, 512> packed_step_table(std::index_sequence<I...>) {
  return {{&packed_step<static_cast<unsigned>(I >> 1), (I & 1) != 0>...}};
}

/// Transient and period of the orbit of the n cells of `x0` (1 <= n <= 64) under the
/// elementary rule `rule` (0 .. 255), with the same results as the trie search for the same
/// bound.
inline PackedResult packed_transient_period(unsigned rule, bool cyclic, uint64_t x0, int n,
                                            uint64_t bound = kNoBound,
                                            const StepObserver* observer = nullptr) {
  static constexpr auto table = packed_search_table(std::make_index_sequence<512>{});
  return table[(rule & 255) * 2 + (cyclic ? 1 : 0)](x0 & cell_mask(n), n, bound, observer);
}

/// One step of `rule` on the n cells of `x`.
inline uint64_t packed_step_rule(unsigned rule, bool cyclic, uint64_t x, int n) {
  static constexpr auto table = packed_step_table(std::make_index_sequence<512>{});
  return table[(rule & 255) * 2 + (cyclic ? 1 : 0)](x & cell_mask(n), n, cell_mask(n));
}

// ---------------------------------------------------------------------------------------
// Instruction sets of the row kernels.

/// The instruction sets that the kernels of PackedCA (and of the bit planes of few-state
/// rules) are built for. Every set gives the same rows; the wider ones do more cells per
/// operation.
enum class PackedSimd { kPortable, kAvx2, kAvx512 };

/// "portable", "avx2" or "avx512".
const char* packed_simd_name(PackedSimd simd);

/// True when this build has the kernels of `simd` and this CPU runs them (kPortable always).
bool packed_simd_supported(PackedSimd simd);

/// The kernels in use. At the first use they are the widest that the CPU runs, or, when the
/// environment variable SYMDYN_SIMD names a set ("portable", "avx2", "avx512"), the widest
/// supported one not wider than that (an unknown name is ignored).
PackedSimd packed_simd();

/// The set chosen at the first use when SYMDYN_SIMD holds `request` (null: not set).
PackedSimd packed_simd_choice(const char* request);

/// Makes every later step use the kernels of `simd` (for tests and measurements); false, and
/// no change, when they are not supported here. Safe while other threads step rows (which
/// get the same rows from either set).
bool set_packed_simd(PackedSimd simd);

// ---------------------------------------------------------------------------------------
// Rows of any length.

/// The widest two-state rule that PackedCA compiles (its table has 2^width entries).
inline constexpr uint32_t kPackedMaxWidth = 20;

/// n two-state cells, one bit per cell: cell j is bit j % 64 of word j / 64, and the bits
/// past n in the last word are 0. The words are charged to the memory budget (a row that
/// does not fit throws MemoryBudgetError before anything is allocated).
class PackedRow {
 public:
  PackedRow() = default;
  /// n cells, all 0 (n < 0 counts as 0).
  explicit PackedRow(int64_t n);
  PackedRow(const PackedRow& other);
  PackedRow& operator=(const PackedRow& other);
  PackedRow(PackedRow&&) noexcept = default;
  PackedRow& operator=(PackedRow&&) noexcept = default;

  /// The cells of `config`; a non-zero cell counts as 1.
  static PackedRow from_cells(const uvector& config);
  /// The cells as 0/1 ints.
  uvector cells() const;

  int64_t size() const { return n_; }
  std::size_t word_count() const { return words_.size(); }
  uint64_t* data() { return words_.data(); }
  const uint64_t* data() const { return words_.data(); }
  bool get(int64_t j) const {
    return (words_[static_cast<std::size_t>(j >> 6)] >> (j & 63) & 1) != 0;
  }
  void set(int64_t j, bool live);
  /// The number of live cells.
  int64_t population() const;

  friend bool operator==(const PackedRow& a, const PackedRow& b) {
    return a.n_ == b.n_ && a.words_ == b.words_;
  }

 private:
  int64_t n_ = 0;
  std::vector<uint64_t> words_;
  MemoryCharge charge_;
};

struct PackedProgram;

/// A two-state rule of width 1 .. kPackedMaxWidth compiled once into word operations: a
/// fixed formula for width 3, a shared selection tree above (or a per-cell table where
/// that tree grows too large). One object may be used by several threads at once.
class PackedCA {
 public:
  /// True when `ca` has 2 states and a width of 1 .. kPackedMaxWidth.
  static bool supports(const CA& ca);
  /// Compiles the rule of `ca`; requires supports(ca) (checked).
  explicit PackedCA(const CA& ca);
  /// Compiles a rule table of 2^width entries (a non-zero entry counts as 1), as rule_table
  /// fills it; 1 <= width <= kPackedMaxWidth (checked).
  PackedCA(const uvector& table, uint32_t width);

  uint32_t width() const { return width_; }

  /// One step of the n cells packed in `src` into `dst`, each (n+63)/64 words (they must not
  /// overlap; the bits of `src` past n are ignored, those of `dst` are left 0). The cells
  /// outside are 0 (fixed boundary) or wrap around (cyclic), exactly as `orbit_ca` steps
  /// them, rows shorter than width/2 included. n >= 1.
  void step(const uint64_t* src, uint64_t* dst, int64_t n, bool cyclic) const;
  /// The same on rows (dst is resized to src's length).
  void step(const PackedRow& src, PackedRow& dst, bool cyclic) const;

  /// The bare window operation: bit i of dst[w] is the rule applied to the bits at positions
  /// 64*w + i - width/2 .. 64*w + i - width/2 + width-1 of src (position 0 is bit 0 of
  /// src[0]), for w = 0 .. count-1. Reads src[-1] .. src[count].
  void apply(const uint64_t* src, uint64_t* dst, std::size_t count) const;

 private:
  uint32_t width_ = 0;
  unsigned rule3_ = 0;                            // width 3: the rule as an elementary rule number
  std::shared_ptr<const PackedProgram> program_;  // the selection tree over the width inputs
  std::vector<uint8_t> cell_table_;  // per-cell form: entry e for window bits e, cell j-h at bit 0
  enum class Form { kFormula3, kProgram, kCellTable } form_ = Form::kProgram;

  void compile(const uvector& table);
  void run_program(const uint64_t* src, uint64_t* dst, std::size_t count) const;
  void run_cell_table(const uint64_t* src, uint64_t* dst, std::size_t count) const;
};

/// Transient and period of the orbit of `config` under `ca` (any width and number of
/// states) for at most `bound` steps, keeping a few rows at a time (Brent's method). With 2
/// states the answer is that of `transient_periodic_ca` for the same bound, including its
/// reading of cyclic rows shorter than width/2 (searched by its trie, which stays small
/// there); with more states it is the first repetition in the orbit that `orbit_ca`
/// records. (0, 0) when transient + period > bound or bound == 0; (0, 1) for an empty
/// configuration. Cells must lie in 0 .. k-1 (checked as `step_ca` checks them).
/// Polls check_cancel(); `observer` sees the step count every 2^24 steps.
PackedResult ca_transient_period(const CA& ca, const uvector& config, bool cyclic,
                                 uint64_t bound = kNoBound, const StepObserver* observer = nullptr);

/// The same for a two-state automaton on a packed row (any width).
PackedResult ca_transient_period(const CA& ca, const PackedRow& config, bool cyclic,
                                 uint64_t bound = kNoBound, const StepObserver* observer = nullptr);

/// One row of an evolution as `evolve_ca` hands it out: `bits` when the row is packed (two
/// states, width up to kPackedMaxWidth; then `cells` is null), else `cells` (n ints). `cell`
/// reads either. Valid during the call to the sink only.
struct RowView {
  int64_t n = 0;
  const PackedRow* bits = nullptr;
  const int32_t* cells = nullptr;

  int32_t cell(int64_t j) const {
    return bits != nullptr ? static_cast<int32_t>(bits->get(j)) : cells[j];
  }
};

/// Receives the row at `time`; returning false stops the evolution.
using RowSink = std::function<bool(uint64_t time, const RowView& row)>;

/// Hands the rows at times 0 .. steps of the orbit of `config` to `sink`, one at a time and
/// in order: the rows that `orbit_ca` records, for any width and number of states. Keeps two
/// rows. Cells outside 0 .. k-1 are refused as `step_ca` refuses them. Polls check_cancel().
void evolve_ca(const CA& ca, const uvector& config, uint64_t steps, bool cyclic,
               const RowSink& sink);

/// The same from a packed two-state row.
void evolve_ca(const CA& ca, const PackedRow& config, uint64_t steps, bool cyclic,
               const RowSink& sink);

/// An orbit kept one bit per cell: row i (time i) is words i*stride .. i*stride+stride-1.
class PackedOrbit {
 public:
  int64_t n() const { return n_; }
  uint64_t rows() const { return rows_; }
  std::size_t stride() const { return stride_; }
  const uint64_t* row(uint64_t i) const { return words_.data() + i * stride_; }
  int32_t cell(uint64_t i, int64_t j) const {
    return static_cast<int32_t>(row(i)[j >> 6] >> (j & 63) & 1);
  }

 private:
  friend void orbit_ca_packed(const CA&, const uvector&, int32_t, int, PackedOrbit&);
  int64_t n_ = 0;
  uint64_t rows_ = 0;
  std::size_t stride_ = 0;
  std::vector<uint64_t> words_;
  MemoryCharge charge_;
};

/// The orbit of `orbit_ca`, a two-state automaton only, one bit per cell: `steps`+1 rows of
/// n cells (none for negative steps or an empty configuration). The size is checked against
/// the memory budget before anything is allocated.
void orbit_ca_packed(const CA& ca, const uvector& config, int32_t steps, int cyclic,
                     PackedOrbit& orbit);

}  // namespace symdyn
