// The symdyn command's two long runs: the constant-memory period search (steps per second,
// and the single-cell orbits of rule 30 on rings of 1 to 42 cells) and classify --all over
// the 65536 rules of width 4, through the library calls the subcommands make.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <symdyn/ca.h>
#include <symdyn/capacked.h>
#include <symdyn/debruijn.h>

namespace {

using symdyn::packed_transient_period;
using symdyn::PackedResult;

// Steps that Brent's search takes for a result: the hare's run up to the meeting in the
// first power-of-two window that holds both the transient and the period, then the period
// and twice the transient to locate the first repetition.
uint64_t search_steps(const PackedResult& r) {
  uint64_t power = 1;
  while (power - 1 < r.transient || power < r.period) power <<= 1;
  return power - 1 + r.period + r.period + 2 * r.transient;
}

void BM_PeriodRule30Ring(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PackedResult r;
  for (auto _ : state) {
    r = packed_transient_period(30, true, 1, n);
    benchmark::DoNotOptimize(r);
  }
  state.counters["period"] = static_cast<double>(r.period);
  state.counters["transient"] = static_cast<double>(r.transient);
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(search_steps(r)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeriodRule30Ring)->Arg(24)->Arg(32)->Arg(37)->Unit(benchmark::kMillisecond);

// The period goal: every ring from 1 to 42 cells, one live cell, in well under a minute.
void BM_PeriodRule30Rings1To42(benchmark::State& state) {
  uint64_t steps = 0;
  for (auto _ : state) {
    steps = 0;
    for (int n = 1; n <= 42; ++n) {
      const PackedResult r = packed_transient_period(30, true, 1, n);
      benchmark::DoNotOptimize(r);
      steps += search_steps(r);
    }
  }
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeriodRule30Rings1To42)->Iterations(1)->Unit(benchmark::kSecond);

// Rule 45 from one cell on a ring: another rule's folded step, and a long period.
void BM_PeriodRule45Ring(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PackedResult r;
  for (auto _ : state) {
    r = packed_transient_period(45, true, 1, n);
    benchmark::DoNotOptimize(r);
  }
  state.counters["period"] = static_cast<double>(r.period);
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(search_steps(r)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeriodRule45Ring)->Arg(21)->Arg(25)->Unit(benchmark::kMillisecond);

// classify --all --width 4: class and balance of every rule of width 4 over 2 states.
void BM_ClassifyAllWidth4(benchmark::State& state) {
  constexpr unsigned long kRules = 1ul << 16;
  for (auto _ : state) {
    symdyn::CA ca(4, 2, 0);
    int sum = 0;
    for (unsigned long rule = 0; rule < kRules; ++rule) {
      ca.rule = rule;
      sum += symdyn::classify_ca(ca) + symdyn::balanced_ca(ca, 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rules/s"] = benchmark::Counter(static_cast<double>(kRules),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ClassifyAllWidth4)->Unit(benchmark::kMillisecond);

}  // namespace
