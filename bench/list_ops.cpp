// Lists of a million ints: building, copying, sorting and releasing them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include <symdyn/atom.h>
#include <symdyn/listops.h>

namespace {

using symdyn::UList;

constexpr int n = 1000000;

// The fixed seed gives each run the same list to sort. Values lie in 0 .. 999999, and duplicates
// can occur.
UList random_ints(int count) {
  std::mt19937 rng(12345);
  UList out;
  for (int i = 0; i < count; ++i)
    out = symdyn::cons(UList(static_cast<int32_t>(rng() % 1000000)), std::move(out));
  return out;
}

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    UList l = symdyn::one_to(n);
    benchmark::DoNotOptimize(l.get());
    state.PauseTiming();
    // Emptying l while the clock is stopped keeps the release of its cells out of the build time;
    // left to the end of the loop body, it would run after ResumeTiming and be counted.
    l = UList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

void BM_Copy(benchmark::State& state) {
  // One source serves all iterations, so its own construction is not timed.
  UList src = symdyn::one_to(n);
  for (auto _ : state) {
    UList dup = src.copy();
    benchmark::DoNotOptimize(dup.get());
    state.PauseTiming();
    dup = UList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

void BM_SortValues(benchmark::State& state) {
  UList src = random_ints(n);
  for (auto _ : state) {
    UList sorted = symdyn::sort_values(src);
    benchmark::DoNotOptimize(sorted.get());
    state.PauseTiming();
    sorted = UList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortValues)->Unit(benchmark::kMillisecond);

void BM_Release(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    UList l = symdyn::one_to(n);
    state.ResumeTiming();
    // The list was built under the paused clock, so this release is the work measured; l is
    // already empty when its destructor runs.
    l = UList();
    benchmark::DoNotOptimize(l.get());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond);

}  // namespace
