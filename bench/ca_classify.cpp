// Classification speed: every width-4 two-state rule, and the pair-graph test on the de Bruijn
// automaton of one width-9 rule (256 states, 32896 pairs).
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/fsm.h>
#include <symdyn/pair.h>

namespace {

using namespace symdyn;

void BM_ClassifyAllWidth4Rules(benchmark::State& state) {
  std::array<int, 4> counts{};
  for (auto _ : state) {
    counts = {};
    for (int r = 0; r < 65536; ++r) ++counts[classify_ca(CA(4, 2, r))];
    benchmark::DoNotOptimize(counts);
  }
  state.SetItemsProcessed(state.iterations() * 65536);
  for (int c = 0; c < 4; ++c) state.counters["class" + std::to_string(c)] = counts[c];
}
BENCHMARK(BM_ClassifyAllWidth4Rules)->Unit(benchmark::kMillisecond);

// A fixed pseudo-random width-9 rule: 512 table digits.
CA width9_rule() {
  std::mt19937 gen(2024);
  uvector table(512);
  for (int32_t& d : table) d = static_cast<int32_t>(gen() & 1u);
  mpz_class rule;
  from_digits(table, rule, 2);
  return CA(9, 2, rule);
}

void BM_PairGraphClassWidth9(benchmark::State& state) {
  SA M;
  debruijn_sa(width9_rule(), M);
  int result = -1;
  for (auto _ : state) {
    result = pair_graph_class(M);
    benchmark::DoNotOptimize(result);
  }
  state.counters["class"] = result;
  state.counters["states"] = M.numStates();
}
BENCHMARK(BM_PairGraphClassWidth9)->Unit(benchmark::kMillisecond);

// The same on a one-to-one width-9 rule (a shift), which never leaves the diagonal early.
void BM_PairGraphClassWidth9Shift(benchmark::State& state) {
  uvector table(512);
  for (int32_t e = 0; e < 512; ++e) table[e] = e & 1;
  mpz_class rule;
  from_digits(table, rule, 2);
  SA M;
  debruijn_sa(CA(9, 2, rule), M);
  int result = -1;
  for (auto _ : state) {
    result = pair_graph_class(M);
    benchmark::DoNotOptimize(result);
  }
  state.counters["class"] = result;
}
BENCHMARK(BM_PairGraphClassWidth9Shift)->Unit(benchmark::kMillisecond);

}  // namespace
