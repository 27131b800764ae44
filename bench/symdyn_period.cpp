// The symdyn command's two long runs: the constant-memory period search (steps per second,
// and the single-cell orbits of rule 30 on rings of 1 to 42 cells) and classify --all over
// the 65536 rules of width 4, through the library calls the subcommands make; and the period
// search on one word against a hand-written one-word kernel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// The one-word reference: Brent's search on a ring of n cells of rule 90 written out by
// hand, the step being the rotations and one XOR under the ring's mask, and nothing else on
// the loop but the comparison. Returns (transient, period).
PackedResult brent_rule90_ring(uint64_t x0, int n) {
  const uint64_t mask = symdyn::cell_mask(n);
  const auto step = [n, mask](uint64_t x) {
    return (((x << 1) | (x >> (n - 1))) ^ ((x >> 1) | (x << (n - 1)))) & mask;
  };
  uint64_t power = 1;
  uint64_t period = 1;
  uint64_t tortoise = x0;
  uint64_t hare = step(x0);
  while (tortoise != hare) {
    if (power == period) {
      tortoise = hare;
      power <<= 1;
      period = 0;
    }
    hare = step(hare);
    ++period;
  }
  tortoise = x0;
  hare = x0;
  for (uint64_t i = 0; i < period; ++i) hare = step(hare);
  uint64_t transient = 0;
  while (tortoise != hare) {
    tortoise = step(tortoise);
    hare = step(hare);
    ++transient;
  }
  return {transient, period};
}

// The library's search (as `symdyn period 90 N --cyclic` runs it) against the hand-written
// kernel, rule 90 from one live cell on rings of 46 to 58 cells: the medians of five runs of
// each and their ratio (the goal: at most 1.1).
void BM_PeriodRule90AgainstKernel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const symdyn::CA ca(3, 2, 90);
  symdyn::uvector config(static_cast<std::size_t>(n), 0);
  config[0] = 1;
  PackedResult library;
  PackedResult kernel;
  double library_s = 0;
  double kernel_s = 0;
  for (auto _ : state) {
    std::vector<double> lib_times;
    std::vector<double> ker_times;
    for (int run = 0; run < 5; ++run) {
      auto start = std::chrono::steady_clock::now();
      kernel = brent_rule90_ring(1, n);
      benchmark::DoNotOptimize(kernel);
      ker_times.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      start = std::chrono::steady_clock::now();
      library = symdyn::ca_transient_period(ca, config, true);
      benchmark::DoNotOptimize(library);
      lib_times.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(lib_times.begin(), lib_times.end());
    std::sort(ker_times.begin(), ker_times.end());
    library_s = lib_times[2];
    kernel_s = ker_times[2];
  }
  if (!(library == kernel)) {
    std::fprintf(stderr, "rule 90 on %d cells: the library and the kernel disagree\n", n);
    std::abort();
  }
  state.counters["period"] = static_cast<double>(library.period);
  state.counters["library_s"] = library_s;
  state.counters["kernel_s"] = kernel_s;
  state.counters["library/kernel"] = library_s / kernel_s;
}
BENCHMARK(BM_PeriodRule90AgainstKernel)
    ->DenseRange(46, 58)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
