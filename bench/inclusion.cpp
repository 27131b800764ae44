// Language inclusion of random NFAs by the antichain search, against the classic route in the
// same run: determinize B completely, then search the pairs (state of A, state of B's DFA).
// Both answers: B = A with extra transitions (included), B = A without a random quarter of its
// final states (not included, as a rule). ratio_vs_determinize is the reference's time over the
// search's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_set>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/inclusion.h>

#include "bench_machines.h"

namespace {

using symdyn::bench::random_nfa;

// The reference: B's subset DFA, then the pairs reachable together.
bool included_by_determinizing(const symdyn::FA& A, const symdyn::FA& B) {
  symdyn::DFA D;
  symdyn::fa_to_dfa(B, D, true);
  const uint32_t m = D.numStates();
  std::unordered_set<uint64_t> seen;
  std::vector<std::pair<int32_t, int32_t>> queue;
  for (int32_t p : A.initials) {
    if (seen.insert(static_cast<uint64_t>(p) * m).second) queue.push_back({p, 0});
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const auto [p, d] = queue[head];
    if (A.finals.contains(p) && !D.finst.contains(d)) return false;
    for (const symdyn::Transition& t : A.transitions) {
      if (t.source != p) continue;
      const int32_t e = D.trans(d, t.symbol);
      if (seen.insert(static_cast<uint64_t>(t.target) * m + e).second)
        queue.push_back({t.target, e});
    }
  }
  return true;
}

double seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(benchmark::State& state, bool superset) {
  std::mt19937 rng(static_cast<uint32_t>(state.range(0)));
  const int32_t n = static_cast<int32_t>(state.range(0));
  const symdyn::FA A = random_nfa(n, rng);
  symdyn::FA B = A;
  if (superset) {
    for (int32_t e = 0; e < n / 4; ++e)
      B.addTransition(static_cast<int32_t>(rng() % n), static_cast<int32_t>(rng() % 2),
                      static_cast<int32_t>(rng() % n));
    B.sort();
  } else {
    B.finals.clear();
    for (int32_t f : A.finals)
      if (rng() % 4 != 0) B.finals.insert(f);
  }
  bool holds = false;
  size_t word = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const symdyn::LanguageAnswer answer = symdyn::fa_included(A, B);
    total += seconds(start);
    holds = answer.holds;
    word = answer.word.size();
  }
  const auto start = std::chrono::steady_clock::now();
  const bool reference = included_by_determinizing(A, B);
  const double reference_time = seconds(start);
  state.counters["included"] = holds ? 1 : 0;
  state.counters["agrees"] = holds == reference ? 1 : 0;
  state.counters["word_length"] = static_cast<double>(word);
  state.counters["ratio_vs_determinize"] =
      reference_time / (total / static_cast<double>(state.iterations()));
}

void BM_IncludedYes(benchmark::State& state) {
  run(state, true);
}
void BM_IncludedNo(benchmark::State& state) {
  run(state, false);
}
BENCHMARK(BM_IncludedYes)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncludedNo)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
