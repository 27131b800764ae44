// One step of an elementary rule on long rows: the library's packed engine (PackedCA::step,
// which orbit_ca, evolve_ca and the orbit search run on) and the 32-bit rows of step_ca,
// both against a minimal bit-sliced kernel written here, timed in the same run. Each figure
// is the median of several repetitions, since the machine is shared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/capacked.h>

namespace {

using symdyn::CA;

// The reference: 64 cells per word, the rule as a formula of the left, centre and right
// words, zero cells outside a row of n cells held between two zero words. It is built for
// each instruction set here and run on the widest that the CPU has, as a build for this very
// machine would run it; the library's default build has to match it by its own choice of
// kernels at run time.
#define SYMDYN_REFERENCE_KERNEL                                                          \
  template <int Rule>                                                                    \
  inline uint64_t formula(uint64_t l, uint64_t c, uint64_t r) {                          \
    if constexpr (Rule == 90) return l ^ r;                                              \
    if constexpr (Rule == 30) return l ^ (c | r);                                        \
    if constexpr (Rule == 110) return (c ^ r) | (c & ~l);                                \
  }                                                                                      \
  template <int Rule>                                                                    \
  void step(const uint64_t* x, uint64_t* y, std::size_t words, uint64_t last_mask) {     \
    for (std::size_t i = 0; i < words; ++i) {                                            \
      const uint64_t c = x[i];                                                           \
      y[i] = formula<Rule>((c << 1) | (x[i - 1] >> 63), c, (c >> 1) | (x[i + 1] << 63)); \
    }                                                                                    \
    y[words - 1] &= last_mask;                                                           \
  }

namespace portable_reference {
SYMDYN_REFERENCE_KERNEL
}  // namespace portable_reference

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SYMDYN_WIDE_REFERENCE 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2_reference {
SYMDYN_REFERENCE_KERNEL
}  // namespace avx2_reference
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq,avx2,prefer-vector-width=512")
namespace avx512_reference {
SYMDYN_REFERENCE_KERNEL
}  // namespace avx512_reference
#pragma GCC pop_options
#endif

using ReferenceStep = void (*)(const uint64_t*, uint64_t*, std::size_t, uint64_t);

// The reference built for the widest instruction set of this CPU, and that set's name.
template <int Rule>
std::pair<ReferenceStep, const char*> widest_reference() {
#if SYMDYN_WIDE_REFERENCE
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")) {
    return {&avx512_reference::step<Rule>, "avx512"};
  }
  if (__builtin_cpu_supports("avx2")) return {&avx2_reference::step<Rule>, "avx2"};
#endif
  return {&portable_reference::step<Rule>, "portable"};
}

template <int Rule>
void reference_step(const uint64_t* x, uint64_t* y, std::size_t words, uint64_t last_mask) {
  static const ReferenceStep step = widest_reference<Rule>().first;
  step(x, y, words, last_mask);
}

using Clock = std::chrono::steady_clock;

template <class F>
double median_seconds(F&& run, int repetitions) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <int Rule>
void BM_StepAgainstReference(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::size_t words = static_cast<std::size_t>((n + 63) / 64);
  const uint64_t last_mask = symdyn::cell_mask(static_cast<int>((n - 1) % 64 + 1));
  // About 2*10^8 cell updates per repetition of the packed forms, 2*10^7 of step_ca.
  const int64_t steps = std::max<int64_t>(1, 200'000'000 / n);
  const int64_t int_steps = std::max<int64_t>(1, steps / 10);
  constexpr int kRepetitions = 5;

  symdyn::PackedRow start(n);
  start.set(n / 2, true);
  std::vector<uint64_t> ref_a(words + 2, 0);
  std::vector<uint64_t> ref_b(words + 2, 0);
  std::copy_n(start.data(), words, ref_a.data() + 1);
  const symdyn::PackedCA engine(CA(3, 2, Rule));

  symdyn::uvector table;
  symdyn::rule_table(CA(3, 2, Rule), table);
  std::vector<int32_t> rows(2 * static_cast<std::size_t>(n + 2), 0);
  symdyn::init_row_ca(rows.data(), start.cells(), 3, 0);

  // The engine on the kernels it chooses by itself, then forced onto each set the CPU has.
  const symdyn::PackedSimd chosen = symdyn::packed_simd();
  const symdyn::PackedSimd sets[] = {chosen, symdyn::PackedSimd::kPortable,
                                     symdyn::PackedSimd::kAvx2, symdyn::PackedSimd::kAvx512};
  double engine_s[4] = {0, 0, 0, 0};
  double reference_s = 0;
  double step_ca_s = 0;
  for (auto _ : state) {
    reference_s = median_seconds(
        [&] {
          for (int64_t t = 0; t < steps; ++t) {
            reference_step<Rule>(ref_a.data() + 1, ref_b.data() + 1, words, last_mask);
            ref_a.swap(ref_b);
          }
        },
        kRepetitions);
    for (int k = 0; k < 4; ++k) {
      if (!symdyn::set_packed_simd(sets[k])) continue;
      symdyn::PackedRow a = start;
      symdyn::PackedRow b(n);
      int64_t taken = 0;
      engine_s[k] = median_seconds(
          [&] {
            for (int64_t t = 0; t < steps; ++t) {
              engine.step(a.data(), b.data(), n, false);
              std::swap(a, b);
            }
            taken += steps;
          },
          kRepetitions);
      // The reference has taken as many steps from the same row.
      if (taken != steps * kRepetitions ||
          !std::equal(a.data(), a.data() + words, ref_a.data() + 1)) {
        std::fprintf(stderr, "rule %d, %lld cells, %s: the engine and the reference disagree\n",
                     Rule, static_cast<long long>(n), symdyn::packed_simd_name(sets[k]));
        std::abort();
      }
    }
    symdyn::set_packed_simd(chosen);
    step_ca_s = median_seconds(
        [&] {
          int flag = 0;
          for (int64_t t = 0; t < int_steps; ++t) {
            symdyn::step_ca(rows.data(), rows.data() + n + 2, flag, table, static_cast<int32_t>(n),
                            3, 2, 8, 0);
            flag ^= 1;
          }
          benchmark::DoNotOptimize(rows.data());
        },
        kRepetitions);
  }
  const double cells = static_cast<double>(n) * static_cast<double>(steps);
  state.counters["engine_Gcell/s"] = cells / engine_s[0] / 1e9;
  state.counters["reference_Gcell/s"] = cells / reference_s / 1e9;
  state.counters["step_ca_Gcell/s"] =
      static_cast<double>(n) * static_cast<double>(int_steps) / step_ca_s / 1e9;
  // The goal: at most 1.2, the engine on its own choice against the widest reference.
  state.counters["engine/reference"] = engine_s[0] / reference_s;
  for (int k = 1; k < 4; ++k) {
    if (engine_s[k] > 0) {
      state.counters[std::string(symdyn::packed_simd_name(sets[k])) + "/reference"] =
          engine_s[k] / reference_s;
    }
  }
  state.SetLabel(std::string("engine ") + symdyn::packed_simd_name(chosen) + ", reference " +
                 widest_reference<Rule>().second);
}

#define SYMDYN_STEP_BENCH(rule)            \
  BENCHMARK(BM_StepAgainstReference<rule>) \
      ->ArgName("cells")                   \
      ->Arg(10'000)                        \
      ->Arg(100'000)                       \
      ->Arg(1'000'000)                     \
      ->Iterations(1)                      \
      ->Unit(benchmark::kMillisecond)

SYMDYN_STEP_BENCH(90);
SYMDYN_STEP_BENCH(30);
SYMDYN_STEP_BENCH(110);

// More states on 32-bit rows: step_ca (the window value slides) against the remainder form
// of step_ca_reference, on a table size that is not a power of two.
void BM_ThreeStatesAgainstReference(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const uint32_t width = static_cast<uint32_t>(state.range(1));
  const CA ca(width, 3, mpz_class("123456789012345678901234567890"));
  symdyn::uvector table;
  symdyn::rule_table(ca, table);
  const int32_t T = static_cast<int32_t>(table.size());
  const std::size_t padded = static_cast<std::size_t>(n) + 2 * (width / 2);
  std::vector<int32_t> src(padded, 0);
  for (std::size_t j = 0; j < padded; ++j) src[j] = static_cast<int32_t>(j * 7 % 3);
  std::vector<int32_t> dst(padded, 0);
  const int64_t steps = std::max<int64_t>(1, 20'000'000 / n);
  double fast_s = 0;
  double reference_s = 0;
  for (auto _ : state) {
    reference_s = median_seconds(
        [&] {
          for (int64_t t = 0; t < steps; ++t) {
            symdyn::step_ca_reference(src.data(), dst.data(), table, n, width, 3, T, 1);
          }
          benchmark::DoNotOptimize(dst.data());
        },
        5);
    fast_s = median_seconds(
        [&] {
          for (int64_t t = 0; t < steps; ++t) {
            symdyn::step_ca(src.data(), dst.data(), table, n, width, 3, T, 1);
          }
          benchmark::DoNotOptimize(dst.data());
        },
        5);
  }
  const double cells = static_cast<double>(n) * static_cast<double>(steps);
  state.counters["step_ca_Gcell/s"] = cells / fast_s / 1e9;
  state.counters["reference_Gcell/s"] = cells / reference_s / 1e9;
  state.counters["reference/step_ca"] = reference_s / fast_s;
}
BENCHMARK(BM_ThreeStatesAgainstReference)
    ->ArgNames({"cells", "width"})
    ->Args({1'000'000, 3})
    ->Args({1'000'000, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A long diagram through evolve_ca, one row at a time (10^6 cells x 10^4 steps of rule 30,
// fixed boundary), against the reference kernel taking the same number of steps.
void BM_EvolveAgainstReference(benchmark::State& state) {
  const int64_t n = state.range(0);
  const uint64_t steps = static_cast<uint64_t>(state.range(1));
  const std::size_t words = static_cast<std::size_t>((n + 63) / 64);
  const uint64_t last_mask = symdyn::cell_mask(static_cast<int>((n - 1) % 64 + 1));
  symdyn::uvector start(static_cast<std::size_t>(n), 0);
  start[static_cast<std::size_t>(n / 2)] = 1;
  int64_t population = 0;
  double evolve_s = 0;
  double reference_s = 0;
  for (auto _ : state) {
    evolve_s = median_seconds(
        [&] {
          symdyn::evolve_ca(CA(3, 2, 30), start, steps, false,
                            [&](uint64_t t, const symdyn::RowView& row) {
                              if (t == steps) population = row.bits->population();
                              return true;
                            });
        },
        3);
    reference_s = median_seconds(
        [&] {
          std::vector<uint64_t> a(words + 2, 0);
          std::vector<uint64_t> b(words + 2, 0);
          a[1 + static_cast<std::size_t>(n / 2) / 64] = uint64_t{1} << (n / 2 % 64);
          for (uint64_t t = 0; t < steps; ++t) {
            reference_step<30>(a.data() + 1, b.data() + 1, words, last_mask);
            a.swap(b);
          }
          benchmark::DoNotOptimize(a.data());
        },
        3);
  }
  state.counters["population"] = static_cast<double>(population);
  state.counters["evolve_s"] = evolve_s;
  state.counters["evolve/reference"] = evolve_s / reference_s;
}
BENCHMARK(BM_EvolveAgainstReference)
    ->ArgNames({"cells", "steps"})
    ->Args({1'000'000, 10'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// More states through evolve_ca (bit planes where the rule compiles small enough) against the
// 32-bit rows of orbit_ca_reference: 10^5 cells, 100 steps.
void BM_FewStatesEvolveAgainstReference(benchmark::State& state) {
  const uint32_t k = static_cast<uint32_t>(state.range(0));
  const uint32_t width = static_cast<uint32_t>(state.range(1));
  const CA ca(width, k, mpz_class("98765432109876543210987654321098765432109876543210"));
  symdyn::uvector start(100'000);
  for (std::size_t j = 0; j < start.size(); ++j) start[j] = static_cast<int32_t>(j * 7 % k);
  constexpr uint64_t kSteps = 100;
  int64_t live = 0;
  double evolve_s = 0;
  double reference_s = 0;
  for (auto _ : state) {
    evolve_s = median_seconds(
        [&] {
          symdyn::evolve_ca(ca, start, kSteps, true, [&](uint64_t t, const symdyn::RowView& row) {
            if (t == kSteps)
              live = std::count_if(row.cells, row.cells + row.n, [](int32_t c) { return c != 0; });
            return true;
          });
        },
        3);
    reference_s = median_seconds(
        [&] {
          symdyn::uvector orbit;
          symdyn::orbit_ca_reference(ca, start, static_cast<int32_t>(kSteps), 1, orbit);
          benchmark::DoNotOptimize(orbit.data());
        },
        3);
  }
  const double cells = static_cast<double>(start.size()) * kSteps;
  state.counters["live"] = static_cast<double>(live);
  state.counters["evolve_Gcell/s"] = cells / evolve_s / 1e9;
  state.counters["reference/evolve"] = reference_s / evolve_s;
}
BENCHMARK(BM_FewStatesEvolveAgainstReference)
    ->ArgNames({"k", "width"})
    ->Args({3, 3})
    ->Args({4, 3})
    ->Args({3, 5})
    ->Args({8, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
