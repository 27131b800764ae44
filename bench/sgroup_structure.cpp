// The D-class structure from the orbits against the layout of level 2 (which enumerates every
// element), on the full transformation monoids T_6 .. T_10 and on random sets of two maps on
// 8 points; and the enumeration of T_8 at level 0, packed against the trie. Each benchmark
// times its reference once in the same run and reports `ratio` = reference / this.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <vector>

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

// The random generators of the peer comparison (bench/compare/compare.py): k maps on 8
// points of rank 6 or 7, drawn with its splitmix64 generator, so that both use the same
// inputs (k = 4 and seed 1 give its 673304 elements).
uvector comparison_generators(int32_t k, uint64_t seed) {
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  const auto next = [&state] {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  uvector table;
  while (table.size() < static_cast<std::size_t>(8 * k)) {
    uvector g(8);
    uint32_t seen = 0;
    for (auto& v : g) {
      v = static_cast<int32_t>(next() % 8);
      seen |= 1u << v;
    }
    const int rank = __builtin_popcount(seen);
    if (rank >= 6 && rank < 8) table.insert(table.end(), g.begin(), g.end());
  }
  return table;
}

// D-classes with the orbits' entries looked up by packed words against the string keys they
// replaced: 8 random maps of degree 8 (seed 8) and the comparison's 4 maps with seed 1. Medians of
// five alternating runs; the same listing from both (the goal: at most 0.6).
void BM_StructureAgainstStringKeys(benchmark::State& state) {
  const auto k = static_cast<int32_t>(state.range(0));
  const uvector table = comparison_generators(k, static_cast<uint64_t>(state.range(1)));
  std::vector<double> direct, strings;
  symdyn::SGStructure a, b;
  for (auto _ : state) {
    for (int run = 0; run < 5; ++run) {
      strings.push_back(seconds([&] { symdyn::sg_structure_reference(8, k, table, b); }));
      direct.push_back(seconds([&] { symdyn::sg_structure(8, k, table, a); }));
    }
  }
  std::ostringstream la, lb;
  symdyn::print_structure(la, a);
  symdyn::print_structure(lb, b);
  if (la.str() != lb.str()) {
    std::fprintf(stderr, "the two lookups give different D-classes\n");
    std::abort();
  }
  std::sort(direct.begin(), direct.end());
  std::sort(strings.begin(), strings.end());
  const double d = direct[direct.size() / 2];
  const double r = strings[strings.size() / 2];
  state.counters["size"] = a.size.get_d();
  state.counters["dclasses"] = static_cast<double>(a.dclasses.size());
  state.counters["direct_ms"] = d * 1e3;
  state.counters["strings_ms"] = r * 1e3;
  state.counters["direct/strings"] = d / r;
}
BENCHMARK(BM_StructureAgainstStringKeys)
    ->ArgNames({"maps", "seed"})
    ->Args({8, 8})
    ->Args({4, 1})
    ->Iterations(1)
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
      benchmark::DoNotOptimize(sg.elements.size());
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
