// The constant-memory orbit search, the row-at-a-time evolution and the bit-per-cell orbit:
// on packed rows for two-state rules, on bit planes for a few states, and on padded 32-bit
// rows for every other automaton.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

#include <symdyn/caevol.h>
#include <symdyn/capacked.h>
#include <symdyn/check.h>

#include "caplanar.h"
#include "packedwords.h"

namespace symdyn {

using packed_detail::all_binary;
using packed_detail::words_for;

namespace {

// A padded 32-bit row stepped as orbit_ca steps it: into a row whose left pad starts zeroed.
class IntRows {
 public:
  // Both buffers are sized once here, so every later step reuses them and allocates nothing.
  IntRows(const CA& ca, const uvector& config, bool cyclic)
      : n_(static_cast<int32_t>(config.size())),
        h_(ca.width / 2),
        width_(ca.width),
        k_(ca.k),
        cyclic_(cyclic ? 1 : 0) {
    rule_table(ca, table_);
    // Each end gets h_ pad cells: 10 cells at width 5 give h_ = 2 and a padded row of 14.
    const std::size_t padded = config.size() + 2 * h_;
    charge_.set(2 * padded * sizeof(int32_t));
    row_.assign(padded, 0);
    next_.assign(padded, 0);
    init_row_ca(row_.data(), config, width_, cyclic_);
  }

  struct State {
    std::vector<int32_t> row;
    std::size_t h = 0;
    // Only the cells between the pads decide equality, because pads may differ between rows with
    // the same cells. Both states must have the same length and h, which holds within one search.
    bool operator==(const State& other) const {
      return std::equal(row.begin() + static_cast<std::ptrdiff_t>(h),
                        row.end() - static_cast<std::ptrdiff_t>(h),
                        other.row.begin() + static_cast<std::ptrdiff_t>(h));
    }
  };

  void step(std::vector<int32_t>& row) {
    // After the first step next_ holds an older row, so its left pad has to be zeroed before each
    // step.
    std::fill_n(next_.begin(), h_, 0);
    step_ca(row.data(), next_.data(), table_, n_, width_, k_, static_cast<int32_t>(table_.size()),
            cyclic_);
    // The swap trades buffers instead of copying, so a pointer taken from cells() before a step no
    // longer refers to the current row and must be fetched again.
    row.swap(next_);
  }

  std::vector<int32_t>& row() { return row_; }
  const int32_t* cells() const { return row_.data() + h_; }
  std::size_t h() const { return h_; }

 private:
  int32_t n_;
  std::size_t h_;
  uint32_t width_, k_;
  int cyclic_;
  uvector table_;
  std::vector<int32_t> row_, next_;
  MemoryCharge charge_;
};

// More states: on bit planes where the rule compiles small enough, else on 32-bit rows.
PackedResult int_rows_search(const CA& ca, const uvector& config, bool cyclic, uint64_t bound,
                             const StepObserver* observer) {
  // The planes are exact only for cells in 0 .. k-1; a row with any other cell goes to the 32-bit
  // rows.
  if (packed_detail::all_in_states(config, ca.k)) {
    if (const auto planar = PlanarCA::compile(ca)) {
      PlanarRow scratch;
      return brent_search(
          planar->from_cells(config.data(), static_cast<int64_t>(config.size())),
          [&](PlanarRow& x) {
            planar->step(x, scratch, cyclic);
            // x receives the new row and scratch the old one, whose buffer the next step
            // overwrites.
            std::swap(x, scratch);
          },
          bound, observer, cancel_mask_for(config.size() / 16 + 1));
    }
  }
  IntRows rows(ca, config, cyclic);
  // The search steps its own copies of this state; `rows` then only lends its rule table and its
  // spare buffer.
  IntRows::State start{rows.row(), rows.h()};
  return brent_search(
      start, [&rows](IntRows::State& x) { rows.step(x.row); }, bound, observer,
      cancel_mask_for(config.size()));
}

}  // namespace

PackedResult ca_transient_period(const CA& ca, const PackedRow& config, bool cyclic, uint64_t bound,
                                 const StepObserver* observer) {
  // clang-format off
  SYMDYN_CHECK(ca.k == 2, "ca_transient_period");
  // clang-format on
  if (bound == 0) return {};
  const int64_t n = config.size();
  // An empty row repeats at once: transient 0, period 1.
  if (n == 0) return {0, 1};
  // At width 7 the half width is 3, so cyclic rows of 1 or 2 cells take this path and a row of 3
  // does not. It comes before the choice of engine, so it applies to every width.
  if (cyclic && n < static_cast<int64_t>(ca.width / 2)) {
    // The search's row pair keeps stale pads on such rows, so the orbit is not a function of
    // the cells alone: the trie finds the first repeated cells within 2^n + 1 steps.
    int32_t trans = 0;
    int32_t per = 0;
    // The trie counts steps in 32 bits, so a larger bound is clamped to INT32_MAX. The observer is
    // not passed on here.
    transient_periodic_ca_trie(trans, per, ca, config.cells(),
                               static_cast<int32_t>(std::min<uint64_t>(bound, INT32_MAX)), 1);
    return {static_cast<uint64_t>(trans), static_cast<uint64_t>(per)};
  }
  if (!PackedCA::supports(ca)) return int_rows_search(ca, config.cells(), cyclic, bound, observer);
  if (ca.width == 3 && n <= kPackedMaxCells) {
    // One word: the step with the rule fixed at compile time.
    uvector table;
    rule_table(ca, table);
    unsigned rule = 0;
    // Bit d of the number is table entry d: a table 0,1,1,1,0,1,1,0 gives 2 + 4 + 8 + 32 + 64 =
    // 110.
    for (unsigned d = 0; d < 8; ++d) rule |= static_cast<unsigned>(table[d] != 0) << d;
    return packed_transient_period(rule, cyclic, config.data()[0], static_cast<int>(n), bound,
                                   observer);
  }
  const PackedCA rule(ca);
  // Sized like the configuration, so the step finds a matching target and need not build a new
  // one.
  PackedRow scratch(n);
  return brent_search(
      config,
      [&](PackedRow& x) {
        rule.step(x, scratch, cyclic);
        std::swap(x, scratch);
      },
      bound, observer, cancel_mask_for(static_cast<uint64_t>(n) / 64 + 1));
}

PackedResult ca_transient_period(const CA& ca, const uvector& config, bool cyclic, uint64_t bound,
                                 const StepObserver* observer) {
  if (bound == 0) return {};
  if (config.empty()) return {0, 1};
  // Cells outside 0 .. 1 go to the 32-bit rows, whose first step refuses them.
  if (ca.k == 2 && all_binary(config)) {
    return ca_transient_period(ca, PackedRow::from_cells(config), cyclic, bound, observer);
  }
  return int_rows_search(ca, config, cyclic, bound, observer);
}

void evolve_ca(const CA& ca, const PackedRow& config, uint64_t steps, bool cyclic,
               const RowSink& sink) {
  // clang-format off
  SYMDYN_CHECK(ca.k == 2, "evolve_ca");
  // clang-format on
  if (config.size() == 0) return;
  if (!PackedCA::supports(ca)) {
    // This cannot recurse for ever: the cell overload packs the row again only for rules that
    // PackedCA supports.
    evolve_ca(ca, config.cells(), steps, cyclic, sink);
    return;
  }
  const PackedCA rule(ca);
  PackedRow row = config;
  PackedRow next(row.size());
  // The view points at the variable `row`, and std::swap exchanges contents rather than addresses,
  // so this one view shows the newest row on every call.
  RowView view{row.size(), &row, nullptr};
  // Row 0 is the configuration itself, so a full run calls the sink steps + 1 times; a false
  // return ends it early.
  if (!sink(0, view)) return;
  for (uint64_t i = 1; i <= steps; ++i) {
    check_cancel();
    rule.step(row, next, cyclic);
    std::swap(row, next);
    if (!sink(i, view)) return;
  }
}

void evolve_ca(const CA& ca, const uvector& config, uint64_t steps, bool cyclic,
               const RowSink& sink) {
  if (config.empty()) return;
  if (PackedCA::supports(ca) && all_binary(config)) {
    evolve_ca(ca, PackedRow::from_cells(config), steps, cyclic, sink);
    return;
  }
  const int64_t n = static_cast<int64_t>(config.size());
  if (packed_detail::all_in_states(config, ca.k)) {
    if (const auto planar = PlanarCA::compile(ca)) {
      PlanarRow row = planar->from_cells(config.data(), n);
      PlanarRow next;
      MemoryCharge cells_charge(config.size() * sizeof(int32_t));
      // Row 0 is copied straight from the input; later rows are decoded over the same buffer, so a
      // sink that wants to keep a row must copy it.
      std::vector<int32_t> cells(config.begin(), config.end());
      if (!sink(0, RowView{n, nullptr, cells.data()})) return;
      for (uint64_t i = 1; i <= steps; ++i) {
        check_cancel();
        planar->step(row, next, cyclic);
        std::swap(row, next);
        planar->to_cells(row, cells.data());
        if (!sink(i, RowView{n, nullptr, cells.data()})) return;
      }
      return;
    }
  }
  IntRows rows(ca, config, cyclic);
  if (!sink(0, RowView{n, nullptr, rows.cells()})) return;
  for (uint64_t i = 1; i <= steps; ++i) {
    check_cancel();
    rows.step(rows.row());
    // cells() is read afresh for each view because the step has just swapped the buffers.
    if (!sink(i, RowView{n, nullptr, rows.cells()})) return;
  }
}

void orbit_ca_packed(const CA& ca, const uvector& config, int32_t steps, int cyclic,
                     PackedOrbit& orbit) {
  // clang-format off
  SYMDYN_CHECK(ca.k == 2, "orbit_ca_packed");
  // clang-format on
  std::vector<uint64_t>().swap(orbit.words_);  // the old rows' memory goes with their charge
  // The orbit is reset to empty before the early return, so negative steps or an empty
  // configuration leave no rows of an earlier orbit behind.
  orbit.charge_.set(0);
  orbit.n_ = 0;
  orbit.rows_ = 0;
  orbit.stride_ = 0;
  if (steps < 0 || config.empty()) return;
  // Each row starts on a word boundary: 100 cells take 2 words, so 9 steps make 10 rows, 20 words
  // and 160 bytes.
  const std::size_t stride = words_for(static_cast<int64_t>(config.size()));
  const uint64_t rows = static_cast<uint64_t>(steps) + 1;
  orbit.charge_.set(rows * stride * sizeof(uint64_t));
  // The zero fill matters, because the cell branch below only sets bits and never clears them.
  orbit.words_.assign(rows * stride, 0);
  orbit.n_ = static_cast<int64_t>(config.size());
  orbit.rows_ = rows;
  orbit.stride_ = stride;
  evolve_ca(ca, config, static_cast<uint64_t>(steps), cyclic != 0,
            [&orbit, stride](uint64_t i, const RowView& row) {
              uint64_t* out = orbit.words_.data() + i * stride;
              if (row.bits != nullptr) {
                // Row and orbit share the same cell count, so the packed row has exactly `stride`
                // words to copy.
                std::copy_n(row.bits->data(), stride, out);
              } else {
                for (int64_t j = 0; j < row.n; ++j) {
                  // Cell 70 lands in word 1, bit 6, the same layout as PackedRow, so both branches
                  // store identical rows.
                  if (row.cells[j] != 0) out[j >> 6] |= uint64_t{1} << (j & 63);
                }
              }
              // The sink never stops the evolution, so all steps + 1 rows get filled.
              return true;
            });
}

}  // namespace symdyn
