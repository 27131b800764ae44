/*
 * Checks the search for a word that drives a machine's states into a single one, along with the
 * pair automaton used to find it. The numbering of unordered pairs comes first, since those
 * numbers are the states of the pair automaton, whose transitions are compared next. Expected
 * words are then both compared and replayed from the full state set, so a table entry that doesn't
 * synchronize its machine fails too. The last tests cover machines with no such word, the symbol
 * limit and a machine without states.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <symdyn/fsm.h>
#include <symdyn/sync.h>

namespace symdyn {
namespace {

using Ts = std::vector<Transition>;

TEST(PairIndex, NumbersUnorderedPairsRowByRow) {
  const int n = 4;
  std::vector<int32_t> got;
  for (int lo = 0; lo < n; ++lo)
    for (int hi = lo; hi < n; ++hi) {
      EXPECT_EQ(pair_index(hi, lo, n), pair_index(lo, hi, n));
      got.push_back(pair_index(lo, hi, n));
    }
  std::vector<int32_t> expected(n * (n + 1) / 2);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int32_t>(i);
  EXPECT_EQ(got, expected);
  // With n = 4 the rows hold 0 to 3, 4 to 6, 7 to 8 and 9. Rows 1 and 2 start 1 and 2 places late,
  // hence the 3 taken off: 2 * 4 + 2 - 3 = 7.
  EXPECT_EQ(pair_index(2, 2, n), 2 * n + 2 - 3);
}

TEST(SyncPairAutomaton, BuildsPairsBySymbolWithDiagonals) {
  SA M(2, 2, Ts{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  SA P;
  EXPECT_EQ(sync_pair_automaton(M, P), 3u);
  EXPECT_EQ(P.numStates(), 3u);
  EXPECT_EQ(P.numSymbols(), 2u);
  // Pairs {0,0}, {0,1} and {1,1} are states 0, 1 and 2. Symbol 0 swaps the two states, so pair 0
  // goes to 2, 2 to 0, and 1 stays. The comparison is ordered: symbol 0 for every pair, then
  // symbol 1.
  EXPECT_EQ(P.transitions, (Ts{{0, 0, 2}, {1, 0, 1}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}));
  EXPECT_TRUE(P.labels.is_nil());
}

TEST(SyncPairAutomaton, StuckStateFollowsTheOther) {
  // State 1 has no transition: the pair {0,1} moves to the diagonal of 0's successor.
  SA M(2, 1, Ts{{0, 0, 0}});
  SA P;
  sync_pair_automaton(M, P);
  // Pair 2, {1,1}, has no state that can move, so it gets no transition.
  EXPECT_EQ(P.transitions, (Ts{{0, 0, 0}, {1, 0, 0}}));
}

struct SyncCase {
  const char* name;
  uint32_t n, k;
  Ts transitions;
  size_t state;
  std::string word;
};

class SynchronizeFischer : public ::testing::TestWithParam<SyncCase> {};

// In "three_states", aab is the shortest word merging 0 and 1. It takes {0,1,2} to {0,1}, and a
// second aab leaves {0}, which gives "aabaab".
TEST_P(SynchronizeFischer, FindsTheGreedyWordAndItsState) {
  const SyncCase& c = GetParam();
  SA M(c.n, c.k, c.transitions);
  // The junk must be gone even where the expected word is empty.
  std::string word = "junk";
  EXPECT_EQ(synchronize_fischer(M, word), c.state);
  EXPECT_EQ(word, c.word);
  EXPECT_EQ(M.transitions, c.transitions);  // the machine is not changed

  SA sorted(M);
  sorted.sort();
  ilist S, next;
  for (uint32_t q = 0; q < c.n; ++q) S.push_back(static_cast<int32_t>(q));
  for (char letter : word) {
    sorted.image(S, letter - 'a', next);
    S.swap(next);
  }
  EXPECT_EQ(S, ilist{static_cast<int32_t>(c.state)});
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SynchronizeFischer,
    ::testing::Values(SyncCase{"one_state", 1, 1, {{0, 0, 0}}, 0, ""},
                      SyncCase{
                          "two_states", 2, 2, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0, "b"},
                      SyncCase{"three_states",
                               3,
                               2,
                               {{0, 0, 1}, {1, 0, 2}, {2, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 0}},
                               0,
                               "aabaab"},
                      SyncCase{"four_state_cycle",
                               4,
                               2,
                               {{0, 0, 1},
                                {1, 0, 2},
                                {2, 0, 3},
                                {3, 0, 0},
                                {0, 1, 0},
                                {1, 1, 1},
                                {2, 1, 2},
                                {3, 1, 0}},
                               0,
                               "aaabaaabaaab"},
                      SyncCase{"partial", 2, 1, {{0, 0, 0}}, 0, "a"}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

// Each of these used to be a candidate for an endless search; returning at all is the point
// (a hang shows up as the test's time-out).
TEST(SynchronizeFischerFailure, ReturnsFailureValueOnNonSynchronizingMachines) {
  const std::vector<SA> machines = {
      // a permutation: two states never meet
      SA(2, 1, Ts{{0, 0, 1}, {1, 0, 0}}),
      // every pair merges in the pair automaton, yet the set {0, 1} maps onto itself
      SA(2, 1, Ts{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}),
      // two separate sinks
      SA(3, 1, Ts{{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}),
  };
  for (const SA& M : machines) {
    std::string word = "junk";
    EXPECT_EQ(synchronize_fischer(M, word), static_cast<size_t>(-1));
    EXPECT_EQ(word, "");
  }
}

TEST(SynchronizeFischerFailure, RefusesMoreThan31Symbols) {
  // One state needs no letters, so only the symbol count can cause this refusal.
  SA M(1, 32, Ts{{0, 31, 0}});
  std::string word = "junk";
  EXPECT_EQ(synchronize_fischer(M, word), SYNC_FAILED);
  EXPECT_EQ(word, "");
  SA ok(2, 31, Ts{{0, 30, 0}, {1, 30, 0}});
  EXPECT_EQ(synchronize_fischer(ok, word), 0u);
  // Symbol 30 is written as 'a' + 30 = 97 + 30 = 127.
  EXPECT_EQ(word, std::string(1, static_cast<char>(127)));
}

TEST(SynchronizeFischerDeathTest, MachineWithoutStatesStops) {
  SA empty;
  std::string word;
  // The pattern is a regular expression, hence the escaped brackets and dots.
  EXPECT_DEATH(synchronize_fischer(empty, word),
               "size_t synchronize_fischer\\(const class SA &, class string &\\): "
               "Assertion `S\\.size\\(\\)==1' failed\\.");
}

}  // namespace
}  // namespace symdyn
