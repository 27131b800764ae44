/*
 * Checks minimize against small automata worked by hand and against a slow reference that computes
 * the block numbers independently. The hand cases fix the numbering, the order inside labels and
 * the inputs that collapse to one state. The random cases run reference_blocks on the same DFA and
 * require the result to be its quotient under exactly that numbering, so a merely isomorphic
 * answer fails. Tables are stored letter by letter: the target of state p under letter a sits at a
 * * n + p. Generators have constant seeds, so a reported trial can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/fa.h>
#include <symdyn/minimize.h>

#include "fsm_fixtures.h"

namespace symdyn {
namespace {

using test_support::printed;

// The refinement exactly as stated step by step, on plain lists: blocks are split by
// walking their whole member list. The library's version must number blocks the same way.
std::vector<int32_t> reference_blocks(const DFA& D) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  const int32_t f = D.numFinal();
  std::vector<int32_t> block(n);
  std::vector<std::list<int32_t>> members(2);
  for (int32_t s = 0; s < n; ++s) {
    block[s] = D.finst.contains(s) ? 1 : 0;
    members[block[s]].push_back(s);
  }
  std::vector<std::vector<int32_t>> pred(static_cast<size_t>(n) * k);
  for (int32_t a = 0; a < k; ++a)
    for (int32_t p = 0; p < n; ++p) pred[a * n + D.trans(p, a)].push_back(p);
  std::vector<std::pair<int32_t, int32_t>> stack;
  // Counts, for each block, the letters it still has on the stack; the split step below reads it
  // to decide which half to push.
  std::vector<int32_t> pending(2, k);
  // E is the larger start block, with block 1 winning a tie. It is pushed first, so the smaller
  // block is popped first: n = 3 and f = 1 give E = 0 and block 1 goes first. The pop order
  // decides all later block numbers.
  const int32_t E = 2 * f >= n ? 1 : 0;
  for (int32_t a = 0; a < k; ++a) stack.emplace_back(E, a);
  for (int32_t a = 0; a < k; ++a) stack.emplace_back(1 - E, a);
  std::vector<char> marked(n, 0);
  while (!stack.empty()) {
    auto [B, a] = stack.back();
    stack.pop_back();
    --pending[B];
    std::vector<int32_t> markedStates, touched;
    std::vector<int32_t> count(members.size(), 0);
    // All predecessors are collected before any block is split, because B can be among the touched
    // blocks and its list must not change during this walk.
    for (int32_t s : members[B])
      for (int32_t p : pred[a * n + s]) {
        if (marked[p]) continue;
        marked[p] = 1;
        markedStates.push_back(p);
        if (count[block[p]]++ == 0) touched.push_back(block[p]);
      }
    // The backward order is part of the numbering, since each split takes the next free number.
    // Blocks created in this loop are not in touched, so count, sized at the pop, covers every X.
    for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
      const int32_t X = *it;
      if (count[X] == static_cast<int32_t>(members[X].size())) continue;
      const int32_t N = static_cast<int32_t>(members.size());
      members.emplace_back();
      pending.push_back(0);
      // Marked states, which lead into B, keep the old number X; the unmarked ones move to N in
      // their old order.
      for (auto m = members[X].begin(); m != members[X].end();) {
        if (marked[*m]) {
          ++m;
          continue;
        }
        block[*m] = N;
        members[N].push_back(*m);
        m = members[X].erase(m);
      }
      int32_t chosen = members[X].size() <= members[N].size() ? X : N;
      // Entries of X still on the stack now stand for its marked half only, so N has to be pushed
      // whatever its size. Otherwise the smaller half is enough, and a tie goes to X.
      if (pending[X] > 0) chosen = N;
      pending[chosen] = k;
      for (int32_t b = 0; b < k; ++b) stack.emplace_back(chosen, b);
    }
    for (int32_t p : markedStates) marked[p] = 0;
  }
  return block;
}

// Draws a complete DFA; n must be at least 1 for the remainders. The final set can come out empty
// or full, which callers have to handle.
DFA random_dfa(std::mt19937& rng, int32_t n, int32_t k, int32_t finalPercent) {
  DFA D(n, k);
  for (auto& t : D.trmat) t = static_cast<int32_t>(rng() % n);
  D.initial = static_cast<int32_t>(rng() % n);
  for (int32_t q = 0; q < n; ++q)
    if (static_cast<int32_t>(rng() % 100) < finalPercent) D.finst.insert(q);
  return D;
}

TEST(Minimize, NoFinalOrOnlyFinalStatesGiveOneState) {
  DFA none = make_dfa(3, 2, {1, 2, 0, 0, 0, 1}, 1, {});
  DFA out;
  EXPECT_EQ(minimize(none, out), 1u);
  EXPECT_EQ(out.trmat, (uvector{0, 0}));
  EXPECT_EQ(out.numFinal(), 0);
  EXPECT_TRUE(out.labels.is_nil());
  DFA all = make_dfa(3, 2, {1, 2, 0, 0, 0, 1}, 1, {2, 0, 1});
  EXPECT_EQ(minimize(all, out), 1u);
  EXPECT_EQ(out.finst.members(), (uvector{0}));
  EXPECT_EQ(out.minimal, 2);
}

TEST(Minimize, TwoStatesStayApart) {
  DFA D = make_dfa(2, 1, {1, 1}, 0, {1});
  DFA out;
  EXPECT_EQ(minimize(D, out), 2u);
  EXPECT_EQ(out.trmat, (uvector{1, 1}));
  EXPECT_EQ(out.initial, 0);
  EXPECT_EQ(out.finst.members(), (uvector{1}));
  EXPECT_EQ(out.accessible, 1);
  EXPECT_EQ(out.minimal, 1);
  EXPECT_EQ(out.epsFree, 2);
  EXPECT_EQ(out.deterministic, 2);
}

// Block 1 = {2} is popped first and marks 1 and 2. In block 0 = {0, 1} state 1 is marked and
// stays, while state 0 moves to the new block 2.
TEST(Minimize, ChainOfThreeIsRenumberedByBlockCreation) {
  DFA D = make_dfa(3, 1, {1, 2, 2}, 0, {2});
  DFA out;
  EXPECT_EQ(minimize(D, out), 3u);
  // Input states 0, 1, 2 become 2, 0, 1.
  EXPECT_EQ(out.trmat, (uvector{1, 1, 0}));
  EXPECT_EQ(out.initial, 2);
  EXPECT_EQ(out.finst.members(), (uvector{1}));
  EXPECT_EQ(printed(out.labels), "((2), (3), (1))");
}

TEST(Minimize, EquivalentStatesMergeAlsoWhenUnreachable) {
  // 0 -> 1 -> 1 with 1 final; 2 and 3 unreachable copies of 0 and 1.
  DFA D = make_dfa(4, 1, {1, 1, 3, 3}, 0, {3, 1});
  DFA out;
  EXPECT_EQ(minimize(D, out), 2u);
  EXPECT_EQ(out.trmat, (uvector{1, 1}));
  EXPECT_EQ(out.finst.members(), (uvector{1}));
  // Default labels are state numbers counted from 1, here with the higher member first: block 0
  // holds states 2 and 0, printed as (3, 1).
  EXPECT_EQ(printed(out.labels), "((3, 1), (4, 2))");

  D.labels = cons(UList("a"), cons(UList("b"), cons(UList("c"), cons(UList("d"), UList()))));
  minimize(D, out);
  EXPECT_EQ(printed(out.labels), "((c, a), (d, b))");
  minimize(D, out, true);
  EXPECT_TRUE(out.labels.is_nil());
}

TEST(Minimize, FinalStatesAreSortedAndBlocksFollowTheReference) {
  std::mt19937 rng(72);
  for (int trial = 0; trial < 310; ++trial) {
    // Mostly small automata; the last ones are large enough for long runs of splits.
    const int32_t n = trial < 300 ? 2 + static_cast<int32_t>(rng() % 40) : 3000;
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    DFA D = random_dfa(rng, n, k, 10 + static_cast<int32_t>(rng() % 80));
    // The reference starts with two blocks even if one is empty. With only final states it would
    // number everything 1 and the maximum plus one would be 2, not 1.
    if (D.numFinal() == 0 || D.numFinal() == n) continue;
    DFA out;
    const uint32_t m = minimize(D, out, true);
    const std::vector<int32_t> block = reference_blocks(D);
    ASSERT_EQ(m, static_cast<uint32_t>(*std::max_element(block.begin(), block.end()) + 1));
    // Checking every p, not one state per block, also shows that merged states agree on where they
    // go.
    for (int32_t a = 0; a < k; ++a)
      for (int32_t p = 0; p < n; ++p)
        ASSERT_EQ(out.trans(block[p], a), block[D.trans(p, a)]) << "trial " << trial;
    EXPECT_EQ(out.initial, block[D.initial]);
    uvector finals;
    // Several final states can share a block, and finst is in insertion order, so the expected
    // list is sorted and stripped of repeats.
    for (int32_t s : D.finst) finals.push_back(block[s]);
    std::sort(finals.begin(), finals.end());
    finals.erase(std::unique(finals.begin(), finals.end()), finals.end());
    EXPECT_EQ(out.finst.members(), finals) << "trial " << trial;
  }
}

TEST(Minimize, BlocksOfSubsetAutomataFollowTheReference) {
  // Subset automata split into many blocks, some of them large and taken again and again.
  std::mt19937 rng(73);
  for (int trial = 0; trial < 40; ++trial) {
    const int32_t n = 6 + static_cast<int32_t>(rng() % 9);
    const int32_t k = 2 + static_cast<int32_t>(rng() % 2);
    FA M(static_cast<uint32_t>(n), static_cast<uint32_t>(k));
    for (int32_t p = 0; p < n; ++p)
      for (int32_t a = 0; a < k; ++a) {
        M.addTransition(p, a, static_cast<int32_t>(rng() % n));
        if (rng() % 3 == 0) M.addTransition(p, a, static_cast<int32_t>(rng() % n));
      }
    M.epsFree = 1;
    M.initials.insert(0);
    for (int32_t q = 0; q < n; ++q)
      if (rng() % 3 == 0) M.finals.insert(q);
    DFA D;
    fa_to_dfa(M, D, true);
    if (D.numFinal() == 0 || D.numFinal() == static_cast<int32_t>(D.numStates())) continue;
    DFA out;
    minimize(D, out, true);
    const std::vector<int32_t> block = reference_blocks(D);
    for (int32_t a = 0; a < k; ++a)
      for (int32_t p = 0; p < static_cast<int32_t>(D.numStates()); ++p)
        ASSERT_EQ(out.trans(block[p], a), block[D.trans(p, a)]) << "trial " << trial;
    EXPECT_EQ(out.initial, block[D.initial]);
  }
}

// The reference is not used here: it walks the whole large block for each of about n splits, which
// is quadratic in n.
TEST(Minimize, MillionStateChainRunsWithoutRecursion) {
  // A chain 0 -> 1 -> ... -> n-1 -> n-1 with the last state final is its own minimal
  // automaton; every split peels one state off a large block.
  const int32_t n = 1000000;
  DFA D(n, 1);
  for (int32_t q = 0; q + 1 < n; ++q) D.trmat[q] = q + 1;
  D.trmat[n - 1] = n - 1;
  D.finst.insert(n - 1);
  DFA out;
  ASSERT_EQ(minimize(D, out, true), static_cast<uint32_t>(n));
  // Block 1 is the final state; every later block takes the next state down the chain.
  EXPECT_EQ(out.trans(1, 0), 1);
  EXPECT_EQ(out.finst.members(), (uvector{1}));
  // Again with labels: a million one-element label lists.
  DFA round;
  EXPECT_EQ(minimize(out, round), static_cast<uint32_t>(n));
  // Block 0 keeps the state that leads into the final one. In out that is state 0, so its label is
  // 1.
  EXPECT_EQ(printed(round.labels.car()), "(1)");
}

}  // namespace
}  // namespace symdyn
