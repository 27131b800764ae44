#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/fischer.h>
#include <symdyn/fsm.h>
#include <symdyn/sync.h>

#include "fsm_fixtures.h"

namespace symdyn {

void PrintTo(const FischerSizes& s, std::ostream* os) {
  *os << "(" << s.subset << ", " << s.minimal << ", " << s.result << ")";
}

namespace {

TEST(FischerAutomaton, KeepsTheComponentAboveTheDeadState) {
  // Subsets {0,1} {1} {0} {} are all distinct; {{0},{1}} is the only component with all its
  // exits into the dead state's.
  const SA M(2, 2, {{0, 0, 1}, {1, 1, 0}});
  SA R;
  EXPECT_EQ(fischer_automaton(M, R, false), (FischerSizes{4, 4, 2}));
  const std::vector<Transition> trans = {{0, 0, 1}, {1, 1, 0}};
  EXPECT_EQ(R.transitions, trans);
  EXPECT_EQ(R.numStates(), 2u);
  EXPECT_EQ(R.numSymbols(), 2u);
  EXPECT_EQ(R.epsFree, 1);
  // One label per state: the minimal automaton's class of subset-automaton labels.
  EXPECT_EQ(printed(R.labels), "(((1)), ((2)))");

  SA bare;
  EXPECT_EQ(fischer_automaton(M, bare, true), (FischerSizes{4, 4, 2}));
  EXPECT_EQ(bare.transitions, trans);
  EXPECT_TRUE(bare.labels.is_nil());
  EXPECT_EQ(M.transitions, (std::vector<Transition>{{0, 0, 1}, {1, 1, 0}}));
}

TEST(FischerAutomaton, WithoutDeadStateTakesAComponentWithoutExits) {
  struct Case {
    const char* name;
    SA M;
    FischerSizes sizes;
    std::vector<Transition> trans;
  };
  const std::vector<Case> cases = {
      {"one state looping on every letter",
       SA(1, 2, {{0, 0, 0}, {0, 1, 0}}),
       {1, 1, 1},
       {{0, 0, 0}, {0, 1, 0}}},
      // Every word is readable (the full shift) although M has two states.
      {"two states, full shift",
       SA(2, 2, {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}}),
       {3, 1, 1},
       {{0, 0, 0}, {0, 1, 0}}},
      {"no letters", SA(2, 0), {1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SA R;
    EXPECT_EQ(fischer_automaton(c.M, R, true), c.sizes);
    EXPECT_EQ(R.transitions, c.trans);
  }
}

TEST(FischerAutomaton, MachineWithoutStatesGivesNone) {
  const SA M(0, 2);
  SA R(3, 1, {{0, 0, 1}});
  EXPECT_EQ(fischer_automaton(M, R, false), (FischerSizes{1, 1, 0}));
  EXPECT_EQ(R.numStates(), 0u);
  EXPECT_TRUE(R.transitions.empty());
  EXPECT_TRUE(R.labels.is_nil());
}

// Reads `word` from all states of R, as synchronize_fischer defines it.
ilist read_all(const SA& R, const std::string& word) {
  ilist S;
  for (uint32_t q = 0; q < R.numStates(); ++q) S.push_back(static_cast<int32_t>(q));
  for (const char c : word) {
    ilist T;
    R.image(S, c - 'a', T);
    S = T;
  }
  return S;
}

// The Fischer automaton comes out deterministic, in natural order, and synchronizing: the
// word found for it takes every state to the returned one.
TEST(FischerAutomaton, IsSynchronizingOnRandomMachines) {
  std::mt19937 rng(3);
  int nonempty = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t n = 1 + rng() % 5;
    const uint32_t k = 1 + rng() % 2;
    SA M(n, k);
    for (uint32_t p = 0; p < n; ++p)
      for (uint32_t a = 0; a < k; ++a)
        for (int t = 0; t < 2; ++t)
          if (rng() % 3 == 0) M.addTransition(p, a, static_cast<int32_t>(rng() % n));
    SA R;
    const FischerSizes sizes = fischer_automaton(M, R, true);
    ASSERT_EQ(sizes.result, R.numStates());
    ASSERT_LE(sizes.minimal, sizes.subset);
    ASSERT_LE(sizes.result, sizes.minimal);
    ASSERT_TRUE(std::is_sorted(R.transitions.begin(), R.transitions.end())) << trial;
    for (size_t i = 1; i < R.transitions.size(); ++i)
      ASSERT_FALSE(R.transitions[i].source == R.transitions[i - 1].source &&
                   R.transitions[i].symbol == R.transitions[i - 1].symbol);
    if (R.numStates() == 0) continue;
    ++nonempty;
    std::string word;
    const size_t state = synchronize_fischer(R, word);
    ASSERT_NE(state, SYNC_FAILED) << "trial " << trial;
    EXPECT_EQ(read_all(R, word), ilist{static_cast<int32_t>(state)}) << "trial " << trial;
  }
  EXPECT_GT(nonempty, 200);
}

}  // namespace
}  // namespace symdyn
