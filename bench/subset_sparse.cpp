// The subset table on an input that is already deterministic (n = 2^12 .. 2^16 states, n
// singleton subsets) and on "the m-th letter from the end" (up to 21 states, where every
// subset stays packed), against the former all-packed table (subset_reference.h) in the same
// run. ns_per_state and bytes_per_state are the table's; peak_rss_per_state is the peak
// resident memory of a child process that builds the table once, over the states;
// ratio_vs_dense is the reference's time over the table's. agrees: the same numbering.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <symdyn/fa.h>
#include <symdyn/subset.h>

#include "bench_machines.h"
#include "subset_reference.h"

namespace {

using symdyn::bench::DenseSubsetTable;
using symdyn::bench::deterministic_family;
using symdyn::bench::last_letters_nfa;

double seconds_since(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident bytes of a child process that runs `job`.
double peak_rss(const std::function<void()>& job) {
  const pid_t child = fork();
  if (child == 0) {
    job();
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024;
}

void run(benchmark::State& state, const symdyn::FA& M) {
  double mine = 0;
  uint64_t bytes = 0;
  int32_t subsets = 0;
  symdyn::uvector targets;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    symdyn::SubsetTable table(M);
    table.addSubset(M.initials);
    subsets = table.explore();
    mine += seconds_since(start);
    bytes = table.bytes();
    targets = table.targets();
  }
  mine /= static_cast<double>(state.iterations());
  // The reference: the median of three runs.
  std::vector<double> times;
  uint64_t reference_bytes = 0;
  bool agrees = true;
  for (int r = 0; r < 3; ++r) {
    const auto start = std::chrono::steady_clock::now();
    DenseSubsetTable reference(M);
    reference.add(M.initials);
    const int32_t count = reference.explore();
    times.push_back(seconds_since(start));
    reference_bytes = reference.bytes();
    agrees = agrees && count == subsets &&
             std::equal(targets.begin(), targets.end(), reference.targets().begin(),
                        reference.targets().end());
  }
  std::sort(times.begin(), times.end());
  const double rss = peak_rss([&M] {
    symdyn::SubsetTable table(M);
    table.addSubset(M.initials);
    benchmark::DoNotOptimize(table.explore());
  });
  const double reference_rss = peak_rss([&M] {
    DenseSubsetTable table(M);
    table.add(M.initials);
    benchmark::DoNotOptimize(table.explore());
  });
  const double per = static_cast<double>(subsets);
  state.counters["subsets"] = per;
  state.counters["agrees"] = agrees ? 1 : 0;
  state.counters["ns_per_state"] = mine * 1e9 / per;
  state.counters["reference_ns_per_state"] = times[1] * 1e9 / per;
  state.counters["bytes_per_state"] = static_cast<double>(bytes) / per;
  state.counters["reference_bytes_per_state"] = static_cast<double>(reference_bytes) / per;
  state.counters["peak_rss_per_state"] = rss / per;
  state.counters["reference_peak_rss_per_state"] = reference_rss / per;
  state.counters["ratio_vs_dense"] = times[1] / mine;
}

void BM_SparseSubsetsDeterministic(benchmark::State& state) {
  run(state, deterministic_family(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_SparseSubsetsDeterministic)
    ->RangeMultiplier(2)
    ->Range(1 << 12, 1 << 16)
    ->Unit(benchmark::kMillisecond);

void BM_SparseSubsetsLastLetters(benchmark::State& state) {
  run(state, last_letters_nfa(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_SparseSubsetsLastLetters)->DenseRange(12, 20, 4)->Unit(benchmark::kMillisecond);

}  // namespace
