// The width-5 census (two states, 2^32 rules): the census engine against a reference census
// written here from the textbook method, in the same run on the same threads. The reference
// tests the balance of blocks of 1, 2 and 3 cells by counting the images of every preimage
// block, and classifies the rules that pass by one depth-first search (strongly connected
// components) of the ordered pair graph of the de Bruijn graph. A fixed shard runs by
// default (rules 7 + 61 i, 2^26 of them, spread over the whole space); with
// SYMDYN_CENSUS_WHOLE=1 in the environment the whole census runs (all 2^32 rules).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <symdyn/census.h>

namespace {

using Counts = std::array<uint64_t, 4>;

namespace reference {

constexpr int kVertices = 16;  // words of 4 cells
constexpr int kPairs = kVertices * kVertices;

int entry(uint32_t rule, uint32_t window) {
  return static_cast<int>(rule >> (window & 31) & 1);
}

// Every block of m cells has exactly 16 preimages of m + 4 cells.
bool balanced(uint32_t rule, int m) {
  std::array<int, 8> count{};
  for (uint32_t x = 0; x < (1u << (m + 4)); ++x) {
    uint32_t y = 0;
    for (int i = 0; i < m; ++i) y = y * 2 + static_cast<uint32_t>(entry(rule, x >> (m - 1 - i)));
    if (++count[y] > kVertices) return false;
  }
  return true;
}

// The ordered pair graph: (p, q) -> (p', q') when windows p -> p' and q -> q' have one label.
int successors(uint32_t rule, int v, std::array<int, 4>& out) {
  const int p = v / kVertices, q = v % kVertices;
  int n = 0;
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) {
      const uint32_t e = static_cast<uint32_t>(2 * p + x), f = static_cast<uint32_t>(2 * q + y);
      if (entry(rule, e) == entry(rule, f)) out[n++] = static_cast<int>((e & 15) * 16 + (f & 15));
    }
  return n;
}

int pair_class(uint32_t rule) {
  // Tarjan's components by an explicit stack of (vertex, next successor).
  std::array<int, kPairs> index, low, comp, size{};
  std::array<bool, kPairs> on_stack{}, self_loop{};
  std::array<int, kPairs> stack, call_v, call_i;
  std::array<std::array<int, 4>, kPairs> succ;
  std::array<int, kPairs> degree;
  for (int v = 0; v < kPairs; ++v) {
    degree[v] = successors(rule, v, succ[v]);
    index[v] = -1;
  }
  int counter = 0, top = 0, comps = 0;
  for (int root = 0; root < kPairs; ++root) {
    if (index[root] >= 0) continue;
    int depth = 0;
    call_v[0] = root;
    call_i[0] = 0;
    index[root] = low[root] = counter++;
    stack[top++] = root;
    on_stack[root] = true;
    while (depth >= 0) {
      const int v = call_v[depth];
      if (call_i[depth] < degree[v]) {
        const int w = succ[v][call_i[depth]++];
        if (w == v) self_loop[v] = true;
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack[top++] = w;
          on_stack[w] = true;
          ++depth;
          call_v[depth] = w;
          call_i[depth] = 0;
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        int w;
        do {
          w = stack[--top];
          on_stack[w] = false;
          comp[w] = comps;
          ++size[comps];
        } while (w != v);
        ++comps;
      }
      if (--depth >= 0) low[call_v[depth]] = std::min(low[call_v[depth]], low[v]);
    }
  }
  const int c0 = comp[0];
  if (size[c0] > kVertices) return 0;
  const auto cyclic = [&](int v) { return comp[v] != c0 && (size[comp[v]] > 1 || self_loop[v]); };
  bool any = false;
  for (int v = 0; v < kPairs; ++v) any |= cyclic(v);
  if (!any) return 3;
  // Reached from the diagonal's component, or reaching it.
  std::array<std::array<int, 4>, kPairs> pred;
  std::array<int, kPairs> in_degree{};
  for (int u = 0; u < kPairs; ++u)
    for (int j = 0; j < degree[u]; ++j) pred[succ[u][j]][in_degree[succ[u][j]]++] = u;
  for (const bool forward : {true, false}) {
    std::array<bool, kPairs> seen{};
    std::array<int, kPairs> todo;
    int n = 0;
    for (int v = 0; v < kPairs; ++v)
      if (comp[v] == c0) seen[v] = true, todo[n++] = v;
    while (n > 0) {
      const int v = todo[--n];
      if (cyclic(v)) return 1;
      const int steps = forward ? degree[v] : in_degree[v];
      for (int j = 0; j < steps; ++j) {
        const int w = forward ? succ[v][j] : pred[v][j];
        if (!seen[w]) seen[w] = true, todo[n++] = w;
      }
    }
  }
  return 2;
}

int classify(uint32_t rule) {
  if (__builtin_popcount(rule) != kVertices) return 0;
  if (!balanced(rule, 2) || !balanced(rule, 3)) return 0;
  return pair_class(rule);
}

}  // namespace reference

// Classes of the rules first + stride i (i < count), on every core, in blocks from a counter.
template <class Classify>
Counts census(uint64_t first, uint64_t stride, uint64_t count, Classify make) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<uint64_t> next{0};
  std::vector<Counts> partial(threads, Counts{});
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      auto classify = make();
      constexpr uint64_t kBlock = 1 << 16;
      for (uint64_t start; (start = next.fetch_add(kBlock)) < count;) {
        const uint64_t end = std::min(count, start + kBlock);
        for (uint64_t i = start; i < end; ++i) ++partial[t][classify(first + stride * i)];
      }
    });
  }
  for (auto& thread : pool) thread.join();
  Counts total{};
  for (const Counts& c : partial)
    for (int i = 0; i < 4; ++i) total[i] += c[i];
  return total;
}

double seconds_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Width5CensusAgainstReference(benchmark::State& state) {
  const bool whole = std::getenv("SYMDYN_CENSUS_WHOLE") != nullptr;
  const uint64_t first = whole ? 0 : 7, stride = whole ? 1 : 61;
  const uint64_t count = whole ? uint64_t{1} << 32 : uint64_t{1} << 26;
  const auto make_reference = [] {
    return [](uint64_t rule) { return reference::classify(static_cast<uint32_t>(rule)); };
  };
  const auto make_engine = [] {
    return [engine = symdyn::CensusEngine(5, 2)](uint64_t rule) mutable {
      return engine.classify_binary(rule);
    };
  };
  std::vector<double> reference_times, engine_times;
  Counts reference_counts{}, engine_counts{};
  for (auto _ : state) {
    for (int round = 0; round < (whole ? 1 : 3); ++round) {
      reference_times.push_back(
          seconds_of([&] { reference_counts = census(first, stride, count, make_reference); }));
      engine_times.push_back(
          seconds_of([&] { engine_counts = census(first, stride, count, make_engine); }));
    }
  }
  if (reference_counts != engine_counts) state.SkipWithError("the classes differ");
  std::sort(reference_times.begin(), reference_times.end());
  std::sort(engine_times.begin(), engine_times.end());
  const double reference_s = reference_times[reference_times.size() / 2];
  const double engine_s = engine_times[engine_times.size() / 2];
  state.counters["rules"] = static_cast<double>(count);
  state.counters["threads"] = std::thread::hardware_concurrency();
  state.counters["reference_s"] = reference_s;
  state.counters["engine_s"] = engine_s;
  state.counters["engine/reference"] = engine_s / reference_s;
  for (int c = 0; c < 4; ++c) state.counters["class" + std::to_string(c)] = engine_counts[c];
}
BENCHMARK(BM_Width5CensusAgainstReference)->Iterations(1)->Unit(benchmark::kSecond);

// The three-state nearest-neighbour space (3^27 rules): only its 227873431500 rules balanced on
// single cells can be onto. A sample of 15 ranges of 2^22 ranks spread over them, on every
// core, and the time of the whole census that it implies.
void BM_ThreeStateBalancedCensusSample(benchmark::State& state) {
  const mpz_class total = symdyn::single_cell_balanced_rules(3, 3);
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  constexpr uint64_t kRange = uint64_t{1} << 22;
  std::vector<symdyn::ClassCounts> counts(threads);
  double seconds = 0;
  for (auto _ : state) {
    seconds = seconds_of([&] {
      std::vector<std::thread> pool;
      for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
          const mpz_class first = total * (t + 1) / (threads + 2);
          counts[t] = symdyn::balanced_rule_census(3, 3, first, kRange);
        });
      }
      for (auto& thread : pool) thread.join();
    });
  }
  symdyn::ClassCounts sum{};
  for (const auto& c : counts)
    for (int i = 0; i < 4; ++i) sum[i] += c[i];
  const double sampled = static_cast<double>(kRange) * threads;
  state.counters["sampled"] = sampled;
  state.counters["ns_per_rule_core"] = seconds * 1e9 * threads / sampled;
  state.counters["whole_census_h"] = seconds * total.get_d() / sampled / 3600;
  for (int c = 0; c < 4; ++c)
    state.counters["class" + std::to_string(c)] = static_cast<double>(sum[c]);
}
BENCHMARK(BM_ThreeStateBalancedCensusSample)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
