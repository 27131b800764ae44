// Subset construction with the packed table against the same construction that also builds
// the trie of the subsets (the table's former layout), on an input that is already
// deterministic (n singletons are reachable, keys of n bits) and on "the m-th letter from
// the end" (2^m subsets of m+1 states). bytes_per_subset is the table's storage divided by
// the subsets; ratio_vs_trie is the trie path's time over the packed path's, measured in
// the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include <symdyn/fa.h>
#include <symdyn/subset.h>

#include "bench_machines.h"

namespace {

using symdyn::bench::deterministic_family;
using symdyn::bench::last_letters_nfa;

double seconds_of(const symdyn::FA& M, bool with_trie, uint64_t& bytes, int32_t& subsets) {
  const auto start = std::chrono::steady_clock::now();
  symdyn::SubsetTable table(M);
  table.addSubset(M.initials);
  subsets = table.explore();
  if (with_trie) benchmark::DoNotOptimize(table.discovered().data());
  bytes = table.bytes();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(benchmark::State& state, const symdyn::FA& M) {
  uint64_t bytes = 0, trie_bytes = 0;
  int32_t subsets = 0;
  double packed = 0, trie = 0;
  for (auto _ : state) packed += seconds_of(M, false, bytes, subsets);
  // The reference once per run (it is the slow one); its time per iteration.
  trie = seconds_of(M, true, trie_bytes, subsets);
  packed /= static_cast<double>(state.iterations());
  state.counters["subsets"] = subsets;
  state.counters["bytes_per_subset"] = static_cast<double>(bytes) / subsets;
  state.counters["trie_bytes_per_subset"] = static_cast<double>(trie_bytes) / subsets;
  state.counters["n/8"] = static_cast<double>(M.numStates()) / 8;
  state.counters["ratio_vs_trie"] = trie / packed;
}

void BM_SubsetsDeterministic(benchmark::State& state) {
  run(state, deterministic_family(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_SubsetsDeterministic)
    ->Arg(1 << 12)
    ->Arg(1 << 13)
    ->Arg(1 << 14)
    ->Unit(benchmark::kMillisecond);

void BM_SubsetsLastLetters(benchmark::State& state) {
  run(state, last_letters_nfa(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_SubsetsLastLetters)->DenseRange(12, 20, 4)->Unit(benchmark::kMillisecond);

}  // namespace
