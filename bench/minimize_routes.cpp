// Minimisation of random NFAs whose minimal DFA is small while their subset automaton is
// large: `minimize_auto` (which probes both subset constructions and here takes Brzozowski's
// route) against the subset construction plus partition refinement, in the same run.
// ratio_vs_hopcroft is the reference's time over auto's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include <symdyn/fa.h>
#include <symdyn/minimize.h>

#include "bench_machines.h"

namespace {

// n states over two letters, each (state, letter) with one random target and, half of the
// time, a second; one initial state; about three quarters of the states final. Seeds picked
// for 6*10^4 (n = 100), 4*10^5 (150) and 1.9*10^6 (200) subsets, minimal DFAs of 3, 9 and
// 12 states.
symdyn::FA random_nfa(int32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  return symdyn::bench::random_nfa(n, rng);
}

double seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MinimizeAuto(benchmark::State& state) {
  const symdyn::FA M =
      random_nfa(static_cast<int32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  symdyn::DFA out;
  symdyn::MinimizeRoute route = symdyn::MinimizeRoute::hopcroft;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    symdyn::minimize_auto(M, out, &route);
    total += seconds(start);
  }
  const auto start = std::chrono::steady_clock::now();
  symdyn::DFA determinized, minimal;
  const uint32_t subsets = symdyn::fa_to_dfa(M, determinized, true);
  symdyn::minimize(determinized, minimal, true);
  const double reference = seconds(start);
  state.counters["subsets"] = subsets;
  state.counters["minimal"] = out.numStates();
  state.counters["brzozowski"] = route == symdyn::MinimizeRoute::brzozowski ? 1 : 0;
  state.counters["ratio_vs_hopcroft"] =
      reference / (total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MinimizeAuto)
    ->Args({100, 1})
    ->Args({150, 3})
    ->Args({200, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
