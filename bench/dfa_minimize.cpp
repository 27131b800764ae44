// Determinization of an NFA with about 10^5 reachable subsets, and minimisation of a random
// complete DFA of a million states over two letters. Rates are states built (subsets) or
// states minimised per second; peak_rss_MB is the process's peak resident memory so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/minimize.h>

#include "bench_machines.h"

namespace {

using symdyn::bench::last_letters_nfa;

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FaToDfa(benchmark::State& state) {
  const symdyn::FA M = last_letters_nfa(17);
  uint32_t subsets = 0;
  for (auto _ : state) {
    symdyn::DFA D;
    subsets = symdyn::fa_to_dfa(M, D, true);
    benchmark::DoNotOptimize(D.trmat.data());
  }
  state.counters["subsets"] = subsets;
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.SetItemsProcessed(state.iterations() * subsets);
}
BENCHMARK(BM_FaToDfa)->Unit(benchmark::kMillisecond);

constexpr int32_t kStates = 1000000;

const symdyn::DFA& random_dfa() {
  static const symdyn::DFA dfa = [] {
    symdyn::DFA D(kStates, 2);
    std::mt19937 gen(7);
    std::uniform_int_distribution<int32_t> state(0, kStates - 1);
    for (int32_t& t : D.trmat) t = state(gen);
    for (int32_t q = 0; q < kStates; ++q)
      if (gen() & 1u) D.finst.insert(q);
    return D;
  }();
  return dfa;
}

void BM_MinimizeRandom(benchmark::State& state) {
  const symdyn::DFA& D = random_dfa();
  uint32_t classes = 0;
  for (auto _ : state) {
    symdyn::DFA out;
    classes = symdyn::minimize(D, out, true);
    benchmark::DoNotOptimize(out.trmat.data());
  }
  state.counters["classes"] = classes;
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.SetItemsProcessed(state.iterations() * kStates);
}
BENCHMARK(BM_MinimizeRandom)->Unit(benchmark::kMillisecond);

// A chain 0 -> 1 -> ... -> n-1 with the last state final: every split takes one state off a
// large block, the case where splitting must not cost the size of the block.
void BM_MinimizeChain(benchmark::State& state) {
  symdyn::DFA D(kStates, 1);
  for (int32_t q = 0; q + 1 < kStates; ++q) D.trmat[q] = q + 1;
  D.trmat[kStates - 1] = kStates - 1;
  D.finst.insert(kStates - 1);
  for (auto _ : state) {
    symdyn::DFA out;
    benchmark::DoNotOptimize(symdyn::minimize(D, out, true));
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.SetItemsProcessed(state.iterations() * kStates);
}
BENCHMARK(BM_MinimizeChain)->Unit(benchmark::kMillisecond);

}  // namespace
