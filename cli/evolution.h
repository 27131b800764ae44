// The rows of an orbit, one after the other, for the commands that show or time them (evolve,
// draw): the library's row-at-a-time evolution, and for automata that it steps on int cells
// (more than two states) wide rows split between threads, each on its own stretch of cells.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <symdyn/capacked.h>
#include <symdyn/uvector.h>

#include "automaton.h"

namespace symdyn::cli {

/// Threads pay for themselves only on rows of at least this many cells per thread.
inline constexpr uint64_t kMinCellsPerJob = 1 << 14;

class Evolution {
 public:
  /// The orbit of `config` under `a`, with exactly orbit_ca's rows.
  Evolution(const Automaton& a, const uvector& config, bool cyclic);

  /// Computes `steps` steps on up to `jobs` threads. `row(t, view)` sees the row at time t
  /// for every t = 0 .. steps when `every_row` is set, else only at time `steps`; it runs on
  /// the calling thread, in order, and may throw (the run then stops).
  void run(uint64_t steps, unsigned jobs, bool every_row,
           const std::function<void(uint64_t, const RowView&)>& row);

 private:
  void run_in_stretches(uint64_t steps, unsigned jobs, bool every_row,
                        const std::function<void(uint64_t, const RowView&)>& row);
  void fill_pads(int32_t* row) const;

  const Automaton& a_;
  const uvector& config_;
  int32_t n_;
  uint32_t h_;
  int cyclic_;
};

}  // namespace symdyn::cli
