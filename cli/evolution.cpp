#include "evolution.h"

#include <algorithm>
#include <barrier>
#include <exception>
#include <optional>
#include <thread>

#include <symdyn/budget.h>
#include <symdyn/caevol.h>

#include "parallel.h"

namespace symdyn::cli {

Evolution::Evolution(const Automaton& a, const uvector& config, bool cyclic)
    : a_(a),
      config_(config),
      n_(static_cast<int32_t>(config.size())),
      h_(a.half()),
      cyclic_(cyclic ? 1 : 0) {}

void Evolution::run(uint64_t steps, unsigned jobs, bool every_row,
                    const std::function<void(uint64_t, const RowView&)>& row) {
  const uint64_t n = static_cast<uint64_t>(n_);
  jobs = static_cast<unsigned>(std::min<uint64_t>(jobs, n / kMinCellsPerJob));
  // Packed rows step 64 cells per word operation: a row of a million cells takes a few
  // microseconds, too little to share out between threads step by step.
  if (jobs <= 1 || PackedCA::supports(a_.ca)) {
    evolve_ca(a_.ca, config_, steps, cyclic_ != 0, [&](uint64_t t, const RowView& view) {
      if (every_row || t == steps) row(t, view);
      return true;
    });
    return;
  }
  run_in_stretches(steps, jobs, every_row, row);
}

void Evolution::fill_pads(int32_t* row) const {
  // Rows stepped in stretches are at least kMinCellsPerJob long, far longer than the pads:
  // the pads are the plain wrap-around (or zeros, which they already are).
  if (cyclic_ == 0) return;
  const auto n = static_cast<std::size_t>(n_);
  std::copy_n(row + h_, h_, row + h_ + n);
  std::copy_n(row + n, h_, row);
}

void Evolution::run_in_stretches(uint64_t steps, unsigned jobs, bool every_row,
                                 const std::function<void(uint64_t, const RowView&)>& row) {
  const std::size_t padded = config_.size() + 2 * h_;
  MemoryCharge charge(2 * padded * sizeof(int32_t));
  std::vector<int32_t> storage(2 * padded, 0);
  int32_t* rows[2] = {storage.data(), storage.data() + padded};
  init_row_ca(rows[0], config_, a_.ca.width, cyclic_);
  const auto view = [&](const int32_t* r) { return RowView{n_, nullptr, r + h_}; };
  if (every_row || steps == 0) row(0, view(rows[0]));

  // Thread i steps cells [begin(i), begin(i+1)) from the shared source row into a private
  // padded row and copies them into the destination; between steps the calling thread (which
  // is thread 0) fills the pads and hands the row on.
  const uint64_t n = static_cast<uint64_t>(n_);
  const auto begin = [&](unsigned i) { return n * i / jobs; };
  // The threads are made before the stretches are cut: the barrier and the stretches are
  // sized for the threads that run, so a thread the system refused leaves no one waiting.
  std::optional<std::barrier<>> barrier;
  bool stop = false;
  std::exception_ptr failure;
  const auto stretch = [&](unsigned i, std::vector<int32_t>& local, const int32_t* src,
                           int32_t* dst) {
    const uint64_t lo = begin(i);
    const auto count = static_cast<int32_t>(begin(i + 1) - lo);
    step_ca(src + lo, local.data(), a_.table, count, a_.ca.width, a_.ca.k, a_.table_entries(), 0);
    std::copy_n(local.data() + h_, count, dst + h_ + lo);
  };
  const auto local_row = [&](unsigned i) {
    return std::vector<int32_t>(static_cast<std::size_t>(begin(i + 1) - begin(i)) + 2 * h_, 0);
  };
  const auto worker = [&](unsigned i) {
    std::barrier<>& sync = *barrier;
    std::vector<int32_t> local = local_row(i);
    int f = 0;
    for (uint64_t t = 1; t <= steps; ++t) {
      stretch(i, local, rows[f], rows[f ^ 1]);
      sync.arrive_and_wait();  // the row is complete
      sync.arrive_and_wait();  // the calling thread has used it
      if (stop) return;
      f ^= 1;
    }
  };
  Crew crew;
  const unsigned helpers = crew.keep_of(crew.start(jobs - 1, [&](unsigned i) { worker(i + 1); }));
  jobs = helpers + 1;
  barrier.emplace(static_cast<std::ptrdiff_t>(jobs));
  std::vector<int32_t> local = local_row(0);  // before the helpers wait for this thread
  crew.go(helpers);
  std::barrier<>& sync = *barrier;
  int flag = 0;
  for (uint64_t t = 1; t <= steps && !stop; ++t) {
    stretch(0, local, rows[flag], rows[flag ^ 1]);
    sync.arrive_and_wait();
    flag ^= 1;
    try {
      fill_pads(rows[flag]);
      if (every_row || t == steps) row(t, view(rows[flag]));
      check_cancel();
    } catch (...) {
      failure = std::current_exception();
      stop = true;
    }
    sync.arrive_and_wait();
  }
  crew.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace symdyn::cli
