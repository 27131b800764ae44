// The D-class structure from the orbits against the layout of level 2 (which enumerates every
// element), on the full transformation monoids T_6 .. T_10 and on random sets of two maps on
// 8 points; and the enumeration of T_8 at level 0, packed against the trie. Each benchmark
// times its reference once in the same run and reports `ratio` = reference / this.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>

#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>

#include "bench_machines.h"

namespace {

using symdyn::SGroup;
using symdyn::SGroupBuilder;
using symdyn::uvector;
using symdyn::bench::full_monoid_generators;

// Two random maps on 8 points, one of them a permutation, so that the semigroup is large
// enough to matter and small enough for level 2.
uvector random_pair(int seed) {
  std::mt19937 rng(seed);
  uvector table(16);
  for (int p = 0; p < 8; ++p) table[p] = p;
  std::shuffle(table.begin(), table.begin() + 8, rng);
  for (int p = 8; p < 16; ++p) table[p] = static_cast<int32_t>(rng() % 8);
  return table;
}

double seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double level_two_seconds(int32_t n, int32_t k, const uvector& table) {
  return seconds([&] {
    SGroupBuilder builder(n, k, table);
    SGroup sg;
    symdyn::generate(builder, sg, 2);
    benchmark::DoNotOptimize(sg.dclasses.data());
  });
}

void run_structure(benchmark::State& state, int32_t n, int32_t k, const uvector& table,
                   bool reference) {
  const double ref = reference ? level_two_seconds(n, k, table) : 0;
  double total = 0;
  symdyn::SGStructure s;
  for (auto _ : state) {
    total += seconds([&] { symdyn::sg_structure(n, k, table, s); });
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["size"] = s.size.get_d();
  state.counters["dclasses"] = static_cast<double>(s.dclasses.size());
  if (reference) {
    state.counters["level2_ms"] = ref * 1e3;
    state.counters["ratio"] = ref / mean;
  }
}

// Level 2 on T_8 and beyond would take minutes and gigabytes: no reference there.
void BM_StructureFullMonoid(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  run_structure(state, n, 3, full_monoid_generators(n), n <= 7);
}
BENCHMARK(BM_StructureFullMonoid)->DenseRange(6, 10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StructureRandomDegree8(benchmark::State& state) {
  run_structure(state, 8, 2, random_pair(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_StructureRandomDegree8)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// T_8 at level 0: the packed store against the trie.
void BM_EnumerateT8LevelZero(benchmark::State& state) {
  const uvector table = full_monoid_generators(8);
  auto run = [&](SGroupBuilder::Store store) {
    return seconds([&] {
      SGroupBuilder builder(8, 3, table, store);
      SGroup sg;
      symdyn::generate(builder, sg, 0);
      benchmark::DoNotOptimize(sg.elements.data());
    });
  };
  const double ref = run(SGroupBuilder::Store::kTrie);
  double total = 0;
  for (auto _ : state) total += run(SGroupBuilder::Store::kAuto);
  state.counters["trie_ms"] = ref * 1e3;
  state.counters["ratio"] = ref / (total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EnumerateT8LevelZero)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
