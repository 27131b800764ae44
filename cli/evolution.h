// The rows of an orbit, one after the other, for the commands that show or time them (evolve,
// draw). Two padded rows are kept, so memory does not grow with the number of steps; wide
// rows are stepped by several threads, each on its own stretch of cells.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <symdyn/uvector.h>

#include "automaton.h"

namespace symdyn::cli {

/// Threads pay for themselves only on rows of at least this many cells per thread.
inline constexpr uint64_t kMinCellsPerJob = 1 << 14;

class Evolution {
 public:
  /// The orbit of `config` under `a`, with exactly orbit_ca's rows.
  Evolution(const Automaton& a, const uvector& config, bool cyclic);

  /// Computes `steps` steps on up to `jobs` threads. `row(t, cells)` sees the n cells at
  /// time t for every t = 0 .. steps when `every_row` is set, else only at time `steps`; it
  /// runs on the calling thread, in order, and may throw (the run then stops).
  void run(uint64_t steps, unsigned jobs, bool every_row,
           const std::function<void(uint64_t, const int32_t*)>& row);

 private:
  void step_all(const int32_t* src, int32_t* dst) const;
  void fill_pads(int32_t* row) const;

  const Automaton& a_;
  int32_t n_;
  uint32_t h_;
  int cyclic_;
  std::vector<int32_t> rows_;
};

}  // namespace symdyn::cli
