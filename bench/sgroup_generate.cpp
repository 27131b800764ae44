// Enumeration of the full transformation monoids T_6 and T_7 (46656 and 823543 elements) at
// the three detail levels: elements per second, and the peak resident memory of one run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <utility>

#include <symdyn/sgroup.h>

#include "bench_machines.h"

namespace {

using symdyn::generate;
using symdyn::SGroup;
using symdyn::SGroupBuilder;
using symdyn::uvector;
using symdyn::bench::full_monoid_generators;

// Peak resident set of a child that runs one generation, in MiB. Running it in a fresh
// process keeps the figure of one configuration apart from what earlier runs left behind.
double peak_mib(int32_t n, int detail) {
  static std::map<std::pair<int32_t, int>, double> cache;
  auto key = std::make_pair(n, detail);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  malloc_trim(0);  // the child starts from what the parent holds: give freed memory back first
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    {
      SGroupBuilder builder(n, 3, full_monoid_generators(n));
      SGroup sg;
      generate(builder, sg, detail);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    long kib = after.ru_maxrss;
    ssize_t written = write(fds[1], &kib, sizeof kib);
    _exit(written == static_cast<ssize_t>(sizeof kib) ? 0 : 1);
  }
  close(fds[1]);
  long kib = 0;
  ssize_t got = read(fds[0], &kib, sizeof kib);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double mib = got == static_cast<ssize_t>(sizeof kib) ? kib / 1024.0 : -1;
  cache[key] = mib;
  return mib;
}

void BM_GenerateFullMonoid(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int detail = static_cast<int>(state.range(1));
  const uvector table = full_monoid_generators(n);
  const double peak = peak_mib(n, detail);
  uint32_t size = 0;
  for (auto _ : state) {
    SGroupBuilder builder(n, 3, table);
    SGroup sg;
    size = generate(builder, sg, detail);
    benchmark::DoNotOptimize(sg.elements.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["elements"] = size;
  state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_GenerateFullMonoid)
    ->ArgNames({"n", "detail"})
    ->ArgsProduct({{6, 7}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
