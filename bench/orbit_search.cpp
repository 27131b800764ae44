// Transient and period search of elementary automata from a one-point seed, and the bare
// update loop on a long configuration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include <symdyn/bittrie.h>
#include <symdyn/ca.h>
#include <symdyn/caevol.h>

namespace {

using symdyn::BitTrie;
using symdyn::BitTrieNode;
using symdyn::CA;
using symdyn::uvector;

// n must be at least 1, since the write to n / 2 needs a cell; for n = 64 the live cell is number
// 32.
uvector middle_seed(std::size_t n) {
  uvector c(n, 0);
  c[n / 2] = 1;
  return c;
}

// The figure is the highest of the process's whole life so far, so a later benchmark cannot report
// less than an earlier one.
double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// Repeats the search outside the timed loop with a trie of its own, to count steps and nodes.
struct SearchSize {
  int64_t steps = 0;
  std::size_t nodes = 0;
};

SearchSize measure(const CA& ca, const uvector& start, int32_t bound, int cyclic) {
  uvector table;
  symdyn::rule_table(ca, table);
  const int32_t n = static_cast<int32_t>(start.size());
  // Width 3 needs 3 / 2 = 1 pad cell on each side, hence n + 2 here and cells that start at row +
  // 1.
  const std::size_t padded = start.size() + 2;
  std::vector<int32_t> rows(2 * padded, 0);
  int32_t* row[2] = {rows.data(), rows.data() + padded};
  symdyn::init_row_ca(row[0], start, 3, cyclic);
  BitTrie trie(n);
  BitTrieNode* leaf = nullptr;
  trie.insert(row[0] + 1, leaf);
  SearchSize size;
  int flag = 0;
  for (int32_t i = 1; i <= bound; ++i) {
    // flag names the row read and flag ^ 1 the row written. The literals 3, 2 and 8 are width,
    // states and table size 2^3, so the function fits only automata of that shape.
    symdyn::step_ca(row[0], row[1], flag, table, n, 3, 2, 8, cyclic);
    size.steps = i;
    // A configuration already stored makes insert return true and ends the search; steps was set
    // before, so the repeating step is counted. Without a repeat, steps ends at bound.
    if (trie.insert(row[flag ^ 1] + 1, leaf)) break;
    flag ^= 1;
  }
  size.nodes = trie.node_count();
  return size;
}

void BM_TransientPeriodSearch(benchmark::State& state) {
  const CA ca(3, 2, static_cast<int>(state.range(0)));
  const uvector start = middle_seed(static_cast<std::size_t>(state.range(1)));
  const int32_t bound = static_cast<int32_t>(state.range(2));
  int32_t trans = 0;
  int32_t per = 0;
  for (auto _ : state) {
    symdyn::transient_periodic_ca(trans, per, ca, start, bound, 1);
    benchmark::DoNotOptimize(trans);
    benchmark::DoNotOptimize(per);
  }
  // These steps run up to the first repeat, or to bound, as measure counts them; they are not
  // counted inside the timed search.
  const SearchSize size = measure(ca, start, bound, 1);
  state.counters["trans"] = trans;
  state.counters["per"] = per;
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(size.steps) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["trie_nodes"] = static_cast<double>(size.nodes);
  state.counters["trie_MB"] =
      static_cast<double>(size.nodes * sizeof(BitTrieNode)) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_TransientPeriodSearch)
    ->ArgNames({"rule", "cells", "bound"})
    ->Args({30, 64, 200000})
    ->Args({110, 64, 200000})
    ->Args({30, 1024, 10000})
    ->Args({110, 1024, 10000})
    ->Unit(benchmark::kMillisecond);

void BM_StepMillionCells(benchmark::State& state) {
  const std::size_t n = 1000000;
  uvector table;
  symdyn::rule_table(CA(3, 2, static_cast<int>(state.range(0))), table);
  std::vector<int32_t> rows(2 * (n + 2), 0);
  int32_t* row[2] = {rows.data(), rows.data() + n + 2};
  symdyn::init_row_ca(row[0], middle_seed(n), 3, 1);
  int flag = 0;
  for (auto _ : state) {
    // Each iteration steps the row that the previous one wrote, so the configuration keeps
    // evolving; the cyclic step also refills the pads that the next one reads.
    symdyn::step_ca(row[0], row[1], flag, table, static_cast<int32_t>(n), 3, 2, 8, 1);
    flag ^= 1;
    benchmark::ClobberMemory();
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepMillionCells)->ArgName("rule")->Arg(30)->Arg(110)->Unit(benchmark::kMicrosecond);

}  // namespace
