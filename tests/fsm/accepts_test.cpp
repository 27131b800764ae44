#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <symdyn/accepts.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/fsm.h>

namespace symdyn {
namespace {

using Word = std::vector<int32_t>;

// A cycle of empty-word moves 0 -> 1 -> 2 -> 0, letter 0 from 2 to 3, letter 1 looping on 3.
FA epsilon_cycle() {
  const std::vector<Transition> moves = {
      {0, EPSILON, 1}, {1, EPSILON, 2}, {2, EPSILON, 0}, {2, 0, 3}, {3, 1, 3}};
  FA A(4, 2, moves);
  A.initials.insert(0);
  A.finals.insert(3);
  return A;
}

TEST(Accepts, EmptyWordMovesAreClosedBeforeAndAfterEveryLetter) {
  const FA A = epsilon_cycle();
  EXPECT_FALSE(fa_accepts(A, {}));
  EXPECT_TRUE(fa_accepts(A, {0}));
  EXPECT_TRUE(fa_accepts(A, {0, 1, 1}));
  EXPECT_FALSE(fa_accepts(A, {1}));
  EXPECT_FALSE(fa_accepts(A, {0, 0}));
  // Read as a semiautomaton, a word needs a path from anywhere to anywhere.
  EXPECT_TRUE(sa_accepts(A, {1, 1}));
  EXPECT_FALSE(sa_accepts(A, {1, 0}));
  EXPECT_TRUE(sa_accepts(A, {}));
}

TEST(Accepts, MachinesWithoutStatesAcceptNothing) {
  EXPECT_FALSE(sa_accepts(SA(0, 2), {}));
  EXPECT_FALSE(fa_accepts(FA(0, 2), {}));
  EXPECT_FALSE(dfa_accepts(DFA(0, 2), {}));
}

TEST(Accepts, ADfaRunsFromItsInitialState) {
  DFA D(2, 1);  // letter 0 swaps the two states
  D.trans(0, 0) = 1;
  D.trans(1, 0) = 0;
  D.initial = 1;
  D.finst.insert(0);
  EXPECT_FALSE(dfa_accepts(D, {}));
  EXPECT_TRUE(dfa_accepts(D, {0}));
  EXPECT_FALSE(dfa_accepts(D, Word(10, 0)));
}

}  // namespace
}  // namespace symdyn
