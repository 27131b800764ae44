// The Fischer automaton of the de Bruijn automaton of width-7 two-state rules (64 states), and
// the listing of all accepted words up to length 16 of two-letter automata.
#include <benchmark/benchmark.h>

#include <random>

#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/dfa.h>
#include <symdyn/fischer.h>
#include <symdyn/fsm.h>
#include <symdyn/words.h>

namespace {

using namespace symdyn;

// Fixed pseudo-random width-7 rules: 128 table digits each.
CA width7_rule(unsigned seed) {
  std::mt19937 gen(seed);
  uvector table(128);
  for (int32_t& d : table) d = static_cast<int32_t>(gen() & 1u);
  mpz_class rule;
  from_digits(table, rule, 2);
  return CA(7, 2, rule);
}

void BM_FischerDeBruijnWidth7(benchmark::State& state) {
  SA M;
  debruijn_sa(width7_rule(static_cast<unsigned>(state.range(0))), M);
  const bool nolabels = state.range(1) != 0;
  FischerSizes sizes{};
  for (auto _ : state) {
    SA R;
    sizes = fischer_automaton(M, R, nolabels);
    benchmark::DoNotOptimize(R.transitions.data());
  }
  state.counters["subset"] = sizes.subset;
  state.counters["minimal"] = sizes.minimal;
  state.counters["fischer"] = sizes.result;
}
BENCHMARK(BM_FischerDeBruijnWidth7)
    ->ArgNames({"seed", "nolabels"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// Two letters: every word (range 0), or the words without two b's in a row, whose third
// state is a sink (range 1).
DFA two_letter_dfa(bool golden) {
  DFA D;
  if (!golden) {
    one_state_dfa(2, true, D);
    return D;
  }
  D = DFA(3, 2);
  D.trmat = {0, 0, 2, 1, 2, 2};
  D.finst.insert(0);
  D.finst.insert(1);
  return D;
}

void BM_AcceptedWordsUpTo16(benchmark::State& state) {
  const DFA D = two_letter_dfa(state.range(0) != 0);
  int64_t words = 0;
  for (auto _ : state) {
    const UList lists = accepted_words(D, -16);
    words = 0;
    for (UList l = lists; !l.is_nil(); l = l.cdr())
      for (UList w = l.car(); !w.is_nil(); w = w.cdr()) ++words;
  }
  state.counters["words"] = static_cast<double>(words);
  state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(BM_AcceptedWordsUpTo16)->ArgName("sink")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
