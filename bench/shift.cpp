// Shifts, each against a reference in the same run (ratio = reference time / ours):
// - the images of rule 126 for steps 1..5 against the hand composition of the existing
//   operations (compose, de Bruijn, Fischer automaton, shortest inclusion counterexample);
// - the images of all 256 elementary rules for steps 1..4 on every core, against the hand
//   composition on the same cores;
// - entropy and p_1 .. p_100 of a 10,946-state one-to-one presentation (the 19-block graph
//   of the golden mean shift), against power iteration and traces of A^n, n <= 10, walked on
//   that graph itself.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/fa.h>
#include <symdyn/fischer.h>
#include <symdyn/inclusion.h>
#include <symdyn/shift.h>
#include <symdyn/shiftimage.h>
#include <symdyn/shiftinvariants.h>

namespace {

using namespace symdyn;

double seconds_since(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The rows by hand: every step composed from the rule afresh, its Fischer automaton, and a
// shortest block of the previous step's image that this one lacks. Returns a checksum.
uint64_t hand_composition(const CA& ca, uint32_t steps) {
  uint64_t sum = 0;
  FA previous;
  fa_from_sa(full_shift(ca.k).graph, previous);
  for (uint32_t t = 1; t <= steps; ++t) {
    CA composed = ca;
    for (uint32_t i = 1; i < t; ++i) {
      CA next;
      compose_ca(composed, ca, next);
      composed = next;
    }
    SA M, R;
    debruijn_sa(composed, M);
    const FischerSizes sizes = fischer_automaton(M, R, true);
    FA current;
    fa_from_sa(M, current);
    const LanguageAnswer lost = fa_included(previous, current, true);
    sum += sizes.subset + sizes.minimal + sizes.result + R.numTransitions() +
           (lost.holds ? 0 : lost.word.size());
    previous = std::move(current);
  }
  return sum;
}

uint64_t library_rows(const CA& ca, uint32_t steps) {
  uint64_t sum = 0;
  for (const ImageStep& s : image_steps(ca, steps))
    sum += s.subset + s.minimal + s.fischer + s.arcs + s.excluded;
  return sum;
}

void BM_Image126Steps5(benchmark::State& state) {
  const CA ca(3, 2, 126);
  double ours = 0;
  uint64_t a = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    a = library_rows(ca, 5);
    ours += seconds_since(start);
  }
  const auto start = std::chrono::steady_clock::now();
  const uint64_t b = hand_composition(ca, 5);
  const double reference = seconds_since(start);
  state.counters["agrees"] = a == b ? 1 : 0;
  state.counters["ratio_vs_hand"] = reference / (ours / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Image126Steps5)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

// The 256 rules over the cores, each thread taking the next rule.
template <class F>
uint64_t over_rules(unsigned threads, F f) {
  std::atomic<int> next{0};
  std::atomic<uint64_t> sum{0};
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i)
    pool.emplace_back([&] {
      for (int r; (r = next++) < 256;) sum += f(CA(3, 2, r), 4);
    });
  for (auto& t : pool) t.join();
  return sum;
}

void BM_ImageAllRulesSteps4(benchmark::State& state) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  double ours = 0;
  uint64_t a = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    a = over_rules(threads, library_rows);
    ours += seconds_since(start);
  }
  const auto start = std::chrono::steady_clock::now();
  const uint64_t b = over_rules(threads, hand_composition);
  const double reference = seconds_since(start);
  state.counters["threads"] = threads;
  state.counters["agrees"] = a == b ? 1 : 0;
  state.counters["ratio_vs_hand"] = reference / (ours / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ImageAllRulesSteps4)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

// The m-block graph of the golden mean shift: states are the blocks of m letters without
// two adjacent 1s, an arc u -> v labelled by v's last letter when u's tail is v's head.
SA golden_blocks(uint32_t m) {
  std::vector<uint32_t> blocks;
  for (uint32_t w = 0; w < (1u << m); ++w)
    if ((w & (w >> 1)) == 0) blocks.push_back(w);
  std::vector<int32_t> index(1u << m, -1);
  for (size_t i = 0; i < blocks.size(); ++i) index[blocks[i]] = static_cast<int32_t>(i);
  SA G(static_cast<uint32_t>(blocks.size()), 2);
  for (size_t i = 0; i < blocks.size(); ++i)
    for (uint32_t a = 0; a < 2; ++a) {
      const uint32_t v = ((blocks[i] << 1) | a) & ((1u << m) - 1);
      if (index[v] >= 0 && ((blocks[i] & 1) == 0 || a == 0))
        G.addTransition(static_cast<int32_t>(i), static_cast<int32_t>(a), index[v]);
    }
  G.sort();
  return G;
}

void BM_EntropyAndPeriodicPoints(benchmark::State& state) {
  const SA G = golden_blocks(19);
  double ours = 0;
  std::vector<mpz_class> p;
  double h = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ShiftAnalysis A(sofic_shift(G));
    h = A.entropy();
    p = A.periodic_points(100);
    ours += seconds_since(start);
  }
  // The reference: power iteration and closed walks from every state of the graph itself.
  const auto start = std::chrono::steady_clock::now();
  const uint32_t n = G.numStates();
  std::vector<double> x(n, 1), y(n);
  double root = 0;
  for (int step = 0; step < 2000; ++step) {
    std::fill(y.begin(), y.end(), 0);
    for (const Transition& t : G.transitions) y[t.source] += x[t.target];
    double top = 0;
    for (const double v : y) top = std::max(top, v);
    root = top;
    for (uint32_t i = 0; i < n; ++i) x[i] = y[i] / top;
  }
  std::vector<uint64_t> traces(10, 0);
  std::vector<uint64_t> u(n), v(n);
  for (uint32_t s = 0; s < n; ++s) {
    std::fill(u.begin(), u.end(), 0);
    u[s] = 1;
    for (int k = 0; k < 10; ++k) {
      std::fill(v.begin(), v.end(), 0);
      for (const Transition& t : G.transitions) v[t.target] += u[t.source];
      u.swap(v);
      traces[k] += u[s];
    }
  }
  const double reference = seconds_since(start);
  bool agrees = std::fabs(std::log(root) - h) < 1e-9;
  for (int k = 0; k < 10; ++k) agrees = agrees && p[k] == traces[k];
  state.counters["states"] = n;
  state.counters["agrees"] = agrees ? 1 : 0;
  state.counters["ratio_vs_walks"] = reference / (ours / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EntropyAndPeriodicPoints)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
