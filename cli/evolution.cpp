#include "evolution.h"

#include <algorithm>
#include <barrier>
#include <exception>
#include <thread>

#include <symdyn/budget.h>
#include <symdyn/caevol.h>

namespace symdyn::cli {

Evolution::Evolution(const Automaton& a, const uvector& config, bool cyclic)
    : a_(a),
      n_(static_cast<int32_t>(config.size())),
      h_(a.half()),
      cyclic_(cyclic ? 1 : 0),
      rows_(2 * (config.size() + 2 * a.half()), 0) {
  init_row_ca(rows_.data(), config, a.ca.width, cyclic_);
}

void Evolution::step_all(const int32_t* src, int32_t* dst) const {
  // A cyclic row shorter than the half width copies part of its left pad from itself: it
  // starts zeroed, as orbit_ca's rows do.
  std::fill_n(dst, h_, 0);
  step_ca(src, dst, a_.table, n_, a_.ca.width, a_.ca.k, a_.table_entries(), cyclic_);
}

void Evolution::fill_pads(int32_t* row) const {
  // Rows stepped in stretches are at least kMinCellsPerJob long, far longer than the pads:
  // the pads are the plain wrap-around (or zeros, which they already are).
  if (cyclic_ == 0) return;
  const auto n = static_cast<std::size_t>(n_);
  std::copy_n(row + h_, h_, row + h_ + n);
  std::copy_n(row + n, h_, row);
}

void Evolution::run(uint64_t steps, unsigned jobs, bool every_row,
                    const std::function<void(uint64_t, const int32_t*)>& row) {
  const std::size_t padded = rows_.size() / 2;
  int32_t* rows[2] = {rows_.data(), rows_.data() + padded};
  int flag = 0;
  if (every_row || steps == 0) row(0, rows[0] + h_);
  const uint64_t n = static_cast<uint64_t>(n_);
  jobs = static_cast<unsigned>(std::min<uint64_t>(jobs, n / kMinCellsPerJob));
  if (jobs <= 1) {
    for (uint64_t t = 1; t <= steps; ++t) {
      check_cancel();
      step_all(rows[flag], rows[flag ^ 1]);
      flag ^= 1;
      if (every_row || t == steps) row(t, rows[flag] + h_);
    }
    return;
  }

  // Thread i steps cells [begin(i), begin(i+1)) from the shared source row into a private
  // padded row and copies them into the destination; between steps the calling thread (which
  // is thread 0) fills the pads and hands the row on.
  const auto begin = [&](unsigned i) { return n * i / jobs; };
  std::barrier sync(static_cast<std::ptrdiff_t>(jobs));
  bool stop = false;
  std::exception_ptr failure;
  const auto stretch = [&](unsigned i, std::vector<int32_t>& local, const int32_t* src,
                           int32_t* dst) {
    const uint64_t lo = begin(i);
    const auto count = static_cast<int32_t>(begin(i + 1) - lo);
    step_ca(src + lo, local.data(), a_.table, count, a_.ca.width, a_.ca.k, a_.table_entries(), 0);
    std::copy_n(local.data() + h_, count, dst + h_ + lo);
  };
  const auto worker = [&](unsigned i) {
    std::vector<int32_t> local(static_cast<std::size_t>(begin(i + 1) - begin(i)) + 2 * h_, 0);
    int f = 0;
    for (uint64_t t = 1; t <= steps; ++t) {
      stretch(i, local, rows[f], rows[f ^ 1]);
      sync.arrive_and_wait();  // the row is complete
      sync.arrive_and_wait();  // the calling thread has used it
      if (stop) return;
      f ^= 1;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < jobs; ++i) threads.emplace_back(worker, i);
  std::vector<int32_t> local(static_cast<std::size_t>(begin(1)) + 2 * h_, 0);
  for (uint64_t t = 1; t <= steps && !stop; ++t) {
    stretch(0, local, rows[flag], rows[flag ^ 1]);
    sync.arrive_and_wait();
    flag ^= 1;
    try {
      fill_pads(rows[flag]);
      if (every_row || t == steps) row(t, rows[flag] + h_);
      check_cancel();
    } catch (...) {
      failure = std::current_exception();
      stop = true;
    }
    sync.arrive_and_wait();
  }
  for (auto& th : threads) th.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace symdyn::cli
