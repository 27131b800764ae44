// The state-transition statistics of a ring (symdyn basins) on 2^24 .. 2^32 configurations,
// against a plain walk that steps one configuration at a time cell by cell and keeps the
// whole graph in arrays (13 bytes per configuration, so it runs up to 2^26 unless
// SYMDYN_BENCH_REFERENCE_CELLS says more), and against peeling the trees in rounds to the
// end (walk_below 0, the path before the walks down the trees; rounds_s, run after the new
// path unless SYMDYN_BENCH_ROUNDS_FIRST=1). The counters give the times and their ratios;
// the statistics are compared whenever two run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caring.h>

namespace {

using namespace symdyn;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One configuration at a time: its cells, each new cell from its window, into arrays of
// images, preimage counts, colours and depths.
BasinStats plain_walk(int rule, uint32_t n) {
  const uint64_t states = uint64_t{1} << n;
  std::vector<uint32_t> image(states), in(states, 0), depth(states, 0);
  std::vector<uint8_t> colour(states, 0);
  for (uint64_t x = 0; x < states; ++x) {
    uint64_t y = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t l = x >> ((i + n - 1) % n) & 1, c = x >> i & 1, r = x >> ((i + 1) % n) & 1;
      y |= static_cast<uint64_t>(rule >> (l * 4 + c * 2 + r) & 1) << i;
    }
    image[x] = static_cast<uint32_t>(y);
    ++in[y];
  }
  BasinStats s;
  s.states = states;
  for (uint64_t x = 0; x < states; ++x) ++s.indegree[in[x]];
  s.garden_of_eden = s.indegree.count(0) ? s.indegree[0] : 0;
  std::vector<uint32_t> path;
  for (uint64_t x = 0; x < states; ++x) {
    path.clear();
    uint32_t y = static_cast<uint32_t>(x);
    while (colour[y] == 0) {
      colour[y] = 1;
      path.push_back(y);
      y = image[y];
    }
    std::size_t tree = path.size();
    if (colour[y] == 1) {
      tree = static_cast<std::size_t>(std::find(path.begin(), path.end(), y) - path.begin());
      ++s.cycles[path.size() - tree];
      s.cyclic += path.size() - tree;
      for (std::size_t i = tree; i < path.size(); ++i) colour[path[i]] = 2;
    }
    for (std::size_t i = tree; i-- > 0;) {
      depth[path[i]] = depth[image[path[i]]] + 1;
      colour[path[i]] = 2;
      s.max_transient = std::max<uint64_t>(s.max_transient, depth[path[i]]);
    }
  }
  return s;
}

// Elementary rules by number; -1 is a width-5 rule drawn once (its number fixed here).
CA bench_rule(int rule) {
  if (rule >= 0) return CA(3, 2, rule);
  CA ca(5, 2, 0);
  ca.rule = 2914322361u;
  return ca;
}

void BM_RingBasins(benchmark::State& state) {
  const int rule = static_cast<int>(state.range(0));
  const auto n = static_cast<uint32_t>(state.range(1));
  const CA ca = bench_rule(rule);
  const char* limit = std::getenv("SYMDYN_BENCH_REFERENCE_CELLS");
  const uint32_t reference_cells = limit != nullptr ? static_cast<uint32_t>(std::atoi(limit)) : 26;
  const char* order = std::getenv("SYMDYN_BENCH_ROUNDS_FIRST");
  const bool rounds_first = order != nullptr && std::string(order) == "1";
  double fast = 0, plain = 0, rounds = 0;
  bool same = true;
  const auto agree = [](const BasinStats& r, const BasinStats& s) {
    return r.indegree == s.indegree && r.cycles == s.cycles && r.max_transient == s.max_transient &&
           r.cyclic == s.cyclic;
  };
  for (auto _ : state) {
    // The run that comes second tends to find huge pages ready: SYMDYN_BENCH_ROUNDS_FIRST=1
    // gives that advantage to the new path, so both orders can be measured.
    BasinStats s, r;
    const auto time_rounds = [&]() {
      const auto start = std::chrono::steady_clock::now();
      ring_basins(ca, n, 0, r, 0);
      rounds = seconds_since(start);
    };
    if (rounds_first) time_rounds();
    auto start = std::chrono::steady_clock::now();
    ring_basins(ca, n, 0, s);
    fast = seconds_since(start);
    if (!rounds_first) time_rounds();
    same = same && agree(r, s);
    if (rule >= 0 && n <= reference_cells) {
      start = std::chrono::steady_clock::now();
      const BasinStats walked = plain_walk(rule, n);
      plain = seconds_since(start);
      same = same && agree(walked, s);
    }
    state.counters["max_transient"] = static_cast<double>(s.max_transient);
  }
  if (!same) state.SkipWithError("the statistics differ from a reference");
  state.counters["basins_s"] = fast;
  state.counters["rounds_s"] = rounds;
  state.counters["rounds_ratio"] = rounds / fast;
  state.counters["cores"] = std::thread::hardware_concurrency();
  if (plain > 0) {
    state.counters["plain_walk_s"] = plain;
    state.counters["ratio"] = plain / fast;
  }
}
BENCHMARK(BM_RingBasins)
    ->ArgsProduct({{110, 30, 90, 54, -1}, {24, 26, 28, 30, 32}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
