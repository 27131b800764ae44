/*
 * Checks the product of two machines, the automaton of unordered state pairs and the
 * classification built on pairs, each on machines small enough to list every expected transition.
 */
#include <gtest/gtest.h>

#include <vector>

#include <symdyn/fsm.h>
#include <symdyn/pair.h>

namespace symdyn {
namespace {

using Ts = std::vector<Transition>;

// Pair (p, q) gets number p * 2 + q, so (0, 1) moving to (1, 1) is 1 to 3. R starts with unrelated
// content to show that it is replaced.
TEST(Product, RunsBothMachinesInLockstep) {
  SA A(2, 1, Ts{{0, 0, 1}});
  SA B(2, 1, Ts{{1, 0, 1}, {0, 0, 0}});
  SA R(9, 9, Ts{{5, 5, 5}});
  EXPECT_EQ(product(A, B, R), 4u);
  EXPECT_EQ(R.numStates(), 4u);
  EXPECT_EQ(R.numSymbols(), 1u);
  EXPECT_EQ(R.transitions, (Ts{{0, 0, 2}, {1, 0, 3}}));
}

// Pairs are numbered {0,0}, {0,1}, {1,1}, giving n(n+1)/2 = 3 states for n = 2. Swapping 0 and 1
// exchanges the two diagonal pairs and fixes {0,1}.
TEST(PairAutomaton, PairsMoveWhenBothStatesDo) {
  SA M(2, 1, Ts{{0, 0, 1}, {1, 0, 0}});
  SA P;
  EXPECT_EQ(pair_automaton(M, P), 3u);
  EXPECT_EQ(P.transitions, (Ts{{0, 0, 2}, {1, 0, 1}, {2, 0, 0}}));

  SA onlyB(2, 2, Ts{{1, 1, 0}, {0, 1, 1}});
  pair_automaton(onlyB, P);
  EXPECT_EQ(P.numSymbols(), 2u);
  EXPECT_EQ(P.transitions, (Ts{{0, 1, 2}, {1, 1, 1}, {2, 1, 0}}));

  SA partial(2, 1, Ts{{0, 0, 0}});  // no completion for the stuck state 1
  pair_automaton(partial, P);
  EXPECT_EQ(P.transitions, (Ts{{0, 0, 0}}));
}

// In the permutation {0,1} never reaches the diagonal; in the second case all pairs lie in one
// component; a single state has no off-diagonal pair.
TEST(PairGraphClass, ClassifiesByComponentsOfThePairGraph) {
  struct Case {
    uint32_t n;
    Ts transitions;
    int expected;
  };
  const std::vector<Case> cases = {
      {2, {{0, 0, 1}, {1, 0, 0}}, 2},                        // permutation
      {2, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, 0},  // everything to everything
      {1, {{0, 0, 0}}, 3},
      // the off-diagonal loop at {0,1} feeds the diagonal
      {2, {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}, {1, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    SA M(c.n, 2, c.transitions);
    EXPECT_EQ(pair_graph_class(M), c.expected) << "machine with " << c.n << " states";
  }
}

}  // namespace
}  // namespace symdyn
