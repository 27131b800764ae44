// Inclusion with a deep counterexample: the NFA of "the m-th letter from the end is a" in its
// minimal DFA (2^m states) with one final state removed, and the equality of that minimal DFA
// and the NFA, for m = 12 .. 16. The default searches against the plain breadth-first
// antichain search (for the equality, two of them), in the same run. The reference runs in a child
// process stopped after SYMDYN_BENCH_CAP seconds (default 20); a stopped case prints
// reference_capped = 1 and its ratio is a lower bound (the cap over the default's time).
// shortest_ms: one run of the breadth-first search for a shortest word (--shortest).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/inclusion.h>
#include <symdyn/minimize.h>

#include "bench_machines.h"

namespace {

double seconds_since(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cap_seconds() {
  const char* text = std::getenv("SYMDYN_BENCH_CAP");
  const double cap = text != nullptr ? std::atof(text) : 20.0;
  return cap > 0 ? cap : 20.0;
}

// The cap, said once before the table.
const bool kCapNote = [] {
  std::fprintf(stderr,
               "reference: the plain breadth-first search (for the equality, two), in a child "
               "process stopped after %g s per case (SYMDYN_BENCH_CAP); a stopped case has "
               "reference_capped=1 and its ratio is a lower bound\n",
               cap_seconds());
  return true;
}();

// "The m-th letter from the end is a": states 0 .. m.
symdyn::FA nth_from_end(int32_t m) {
  return symdyn::bench::last_letters_nfa(m, 0);
}

struct Family {
  symdyn::FA nfa, dfa, dfa_less;  // the NFA, its minimal DFA, and that DFA less a final state
};

Family family(int32_t m) {
  Family f;
  f.nfa = nth_from_end(m);
  symdyn::DFA subsets, minimal;
  symdyn::fa_to_dfa(f.nfa, subsets, true);
  symdyn::minimize(subsets, minimal, true);
  symdyn::fa_from_dfa(minimal, f.dfa);
  f.dfa_less = f.dfa;
  int32_t last = -1;
  for (int32_t q : f.dfa.finals) last = std::max(last, q);
  f.dfa_less.finals = symdyn::IntSet(static_cast<int32_t>(f.dfa.numStates()));
  for (int32_t q : f.dfa.finals)
    if (q != last) f.dfa_less.finals.insert(q);
  return f;
}

// Runs `job` in a child process; its time in seconds, or -1 when it passed the cap and was
// stopped.
double capped_seconds(const std::function<void()>& job) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    job();
    _exit(0);
  }
  const double cap = cap_seconds();
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return seconds_since(start);
    if (seconds_since(start) > cap) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void report(benchmark::State& state, double total, double reference, bool holds, bool agrees) {
  const double mine = total / static_cast<double>(state.iterations());
  state.counters["holds"] = holds ? 1 : 0;
  state.counters["agrees"] = agrees ? 1 : 0;
  state.counters["reference_capped"] = reference < 0 ? 1 : 0;
  state.counters["reference_s"] = reference < 0 ? cap_seconds() : reference;
  state.counters["ratio_vs_breadth_first"] = (reference < 0 ? cap_seconds() : reference) / mine;
}

void BM_DeepInclusion(benchmark::State& state) {
  const Family f = family(static_cast<int32_t>(state.range(0)));
  double total = 0;
  symdyn::LanguageAnswer answer;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    answer = symdyn::fa_included(f.nfa, f.dfa_less);
    total += seconds_since(start);
  }
  // The word must be one of A that B rejects; the reference agrees when it says no too.
  const auto start = std::chrono::steady_clock::now();
  const symdyn::LanguageAnswer check = symdyn::fa_included(f.nfa, f.dfa_less, true);
  state.counters["shortest_ms"] = seconds_since(start) * 1e3;
  state.counters["shortest_length"] = static_cast<double>(check.word.size());
  const bool agrees = !answer.holds && !check.holds;
  const double reference = capped_seconds(
      [&f] { benchmark::DoNotOptimize(symdyn::fa_included_plain(f.nfa, f.dfa_less)); });
  state.counters["word_length"] = static_cast<double>(answer.word.size());
  report(state, total, reference, answer.holds, agrees);
}
BENCHMARK(BM_DeepInclusion)->DenseRange(12, 16)->Unit(benchmark::kMillisecond);

void BM_DeepEquality(benchmark::State& state) {
  const Family f = family(static_cast<int32_t>(state.range(0)));
  double total = 0;
  symdyn::LanguageAnswer answer;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    answer = symdyn::fa_equivalent(f.dfa, f.nfa);
    total += seconds_since(start);
  }
  // The reference: the two plain inclusions.
  const double reference = capped_seconds([&f] {
    benchmark::DoNotOptimize(symdyn::fa_included_plain(f.dfa, f.nfa));
    benchmark::DoNotOptimize(symdyn::fa_included_plain(f.nfa, f.dfa));
  });
  report(state, total, reference, answer.holds, answer.holds);
}
BENCHMARK(BM_DeepEquality)->DenseRange(12, 16)->Unit(benchmark::kMillisecond);

}  // namespace
