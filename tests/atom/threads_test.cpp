// Values in several threads: independent computations give the results they give alone, and
// handles on one shared value may be copied and dropped in several threads at once. The
// ThreadSanitizer build (make test-tsan) runs these to find races the results would not show.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/ioatom.h>
#include <symdyn/listops.h>
#include <symdyn/ops.h>
#include <symdyn/values.h>

namespace symdyn {
namespace {

UList ints(const std::vector<int>& xs) {
  UList out;
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) out = cons(UList(*it), out);
  return out;
}

// The SA "seed-th letter from the end is a" over {a, b}: its subset automaton has 2^(seed+1)
// states, so the subset table, the minimisation and the bit-mask subset count all do work.
UList nth_from_end(int seed) {
  SA m(static_cast<uint32_t>(seed + 2), 2);
  m.transitions.push_back({0, 0, 0});
  m.transitions.push_back({0, 1, 0});
  m.transitions.push_back({0, 0, 1});
  for (int q = 1; q <= seed; ++q) {
    m.transitions.push_back({q, 0, q + 1});
    m.transitions.push_back({q, 1, q + 1});
  }
  return UList(new SAAtom(m));
}

// One whole computation over fresh values; its answer as text.
std::string work(int seed) {
  std::ostringstream out;
  UList sorted = sort_values(reverse_list(one_to(2000 + seed)));
  out << list_length(sorted) << ' ' << printed_form(pick_elements(sorted, ints({1, 2, 3})));
  UList copies = sorted.copy();
  out << ' ' << equal(copies, sorted);

  const UList sa = nth_from_end(seed % 6 + 3);
  out << ' ' << printed_form(minimizeFSM(sa, UList(1)));
  out << ' ' << printed_form(subsetCountFSM(sa));
  std::ostringstream file;
  write_atom_raw(file, dfaFSM(sa, UList(1)), true);
  std::istringstream back(file.str());
  out << ' ' << printed_form(read_atom_raw(back));

  // The full transformation monoid of 3 points: a cycle, a transposition and a merge.
  const UList sg = makeSG(ints({3, 3, 1, 2, 0, 1, 0, 2, 0, 0, 2}), UList(2));
  out << ' ' << printed_form(sizeOf(sg)) << ' ' << list_length(dClassListSG(sg));
  out << ' ' << printed_form(sccGraph(graphFSM(sa)));
  return out.str();
}

TEST(Threads, IndependentComputationsGiveTheirSingleThreadResults) {
  constexpr int kThreads = 4;
  std::vector<std::string> alone;
  for (int t = 0; t < kThreads; ++t) alone.push_back(work(t));
  std::vector<std::string> together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &together] {
      for (int round = 0; round < 3; ++round) together[t] = work(t);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(together, alone);
}

TEST(Threads, HandlesOnOneValueAreCopiedAndDroppedInParallel) {
  const UList shared = one_to(100);
  const UList machine = nth_from_end(4);
  const std::string minimal = printed_form(minimizeFSM(machine, UList(1)));
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        UList a = shared;
        UList b = a.cdr();
        UList c = machine;
      }
      // Operations only read their inputs, so one machine serves several threads.
      seen[t] = printed_form(minimizeFSM(machine, UList(1)));
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(seen, std::vector<std::string>(4, minimal));
  EXPECT_EQ(ref_count_of(shared), 1);
  EXPECT_EQ(ref_count_of(shared.cdr()), 2);
  EXPECT_EQ(ref_count_of(machine), 1);
}

TEST(Threads, CellsReleasedInAnotherThreadAndCellsOfEndedThreadsAreReused) {
  // A list built here and released in another thread joins that thread's pool.
  UList list = one_to(5000);
  std::thread([moved = std::move(list)]() mutable {
    const std::size_t before = value_pool.free_cells();
    moved = UList();
    EXPECT_EQ(value_pool.free_cells(), before + 10000);
  }).join();
  // The ended thread's free cells serve the next thread that needs cells: it takes no block.
  std::thread([] {
    UList fresh = one_to(4000);
    EXPECT_EQ(value_pool.total_cells(), 0u);
  }).join();
}

}  // namespace
}  // namespace symdyn
