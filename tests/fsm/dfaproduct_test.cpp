#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/dfaproduct.h>
#include <symdyn/fa.h>

#include "fsm_fixtures.h"

namespace symdyn {
namespace {

using Word = std::vector<int32_t>;

bool accepts(const DFA& D, const Word& w) {
  int32_t q = D.initial;
  for (const int32_t a : w) q = D.trans(q, a);
  return D.finst.contains(q);
}

// Runs the FA on w from all its initial states at once.
bool accepts(const FA& R, const Word& w) {
  std::set<int32_t> S(R.initials.begin(), R.initials.end());
  for (const int32_t a : w) {
    std::set<int32_t> T;
    for (const Transition& t : R.transitions)
      if (t.symbol == a && S.count(t.source)) T.insert(t.target);
    S = std::move(T);
  }
  for (const int32_t q : S)
    if (R.finals.contains(q)) return true;
  return false;
}

// All words over k letters of length 0 .. maxlen.
std::vector<Word> words_upto(int k, int maxlen) {
  std::vector<Word> all = {{}}, layer = {{}};
  for (int len = 1; len <= maxlen; ++len) {
    std::vector<Word> longer;
    for (const Word& w : layer)
      for (int a = 0; a < k; ++a) {
        longer.push_back(w);
        longer.back().push_back(a);
      }
    all.insert(all.end(), longer.begin(), longer.end());
    layer = std::move(longer);
  }
  return all;
}

DFA random_dfa(std::mt19937& rng, int k) {
  const int n = 1 + static_cast<int>(rng() % 4);
  DFA D(n, k);
  for (auto& t : D.trmat) t = static_cast<int32_t>(rng() % n);
  for (int q = 0; q < n; ++q)
    if (rng() % 2) D.finst.insert(q);
  D.initial = static_cast<int32_t>(rng() % n);
  return D;
}

// Two states counting the a's modulo 2 (initial 1, final 0), and three counting the b's up
// to 2 (final when exactly one b was read).
const DFA parity = make_dfa(2, 2, {1, 0, 0, 1}, 1, {0});
const DFA oneb = make_dfa(3, 2, {0, 1, 2, 1, 2, 2}, 0, {1});

TEST(DfaProduct, NumbersPairsBreadthFirstFromTheInitialPair) {
  DFA P;
  EXPECT_EQ(dfa_product(parity, oneb, P, true, false), 6u);
  // Pairs in discovery order: (1,0) (0,0) (1,1) (0,1) (1,2) (0,2).
  EXPECT_EQ(printed(P.labels), "((2, 1), (1, 1), (2, 2), (1, 2), (2, 3), (1, 3))");
  EXPECT_EQ(P.trmat, (uvector{1, 0, 3, 2, 5, 4, 2, 3, 4, 5, 4, 5}));
  EXPECT_EQ(P.initial, 0);
  EXPECT_EQ(P.finst.members(), (uvector{3}));
  EXPECT_EQ(P.flags().accessible, 2);
  EXPECT_EQ(P.flags().minimal, 2);

  DFA U;
  dfa_product(parity, oneb, U, false, true);
  EXPECT_TRUE(U.labels.is_nil());
  EXPECT_EQ(U.trmat, P.trmat);
  EXPECT_EQ(U.finst.members(), (uvector{1, 2, 3, 5}));
}

TEST(DfaProduct, WithAnEverywhereAcceptingFactor) {
  DFA all;
  one_state_dfa(2, true, all);
  // B's states 1 and 2 reachable from its initial 1; state 0 is not.
  const DFA B = make_dfa(3, 2, {0, 2, 1, 0, 1, 1}, 1, {2});
  DFA I, U;
  EXPECT_EQ(dfa_product(all, B, I, true), 2u);
  EXPECT_EQ(printed(I.labels), "((1, 2), (1, 3))");
  EXPECT_EQ(I.trmat, (uvector{1, 0, 0, 0}));
  EXPECT_EQ(I.finst.members(), (uvector{1}));
  dfa_product(all, B, U, false);
  EXPECT_EQ(U.finst.members(), (uvector{0, 1}));
}

TEST(DfaProduct, OfAnAutomatonWithItselfHasItsReachableStates) {
  const DFA D = make_dfa(4, 1, {1, 2, 1, 0}, 0, {2});
  for (const bool intersect : {true, false}) {
    DFA P;
    EXPECT_EQ(dfa_product(D, D, P, intersect, true), 3u);
    for (const Word& w : words_upto(1, 6)) EXPECT_EQ(accepts(P, w), accepts(D, w));
  }
}

TEST(DfaProduct, AutomatonWithoutStatesGivesNoPairs) {
  const DFA empty(0, 2);
  DFA P(3, 2);
  EXPECT_EQ(dfa_product(empty, oneb, P), 0u);
  EXPECT_EQ(P.numStates(), 0u);
  EXPECT_TRUE(P.trmat.empty());
  EXPECT_TRUE(P.labels.is_nil());
  FA R;
  EXPECT_EQ(left_quotient(oneb, empty, R), 0u);
  EXPECT_EQ(R.numInitial(), 0);
}

TEST(DfaProductDeathTest, SecondAutomatonWithFewerLettersIsRejected) {
  const DFA one_letter = make_dfa(1, 1, {0}, 0, {0});
  DFA P;
  FA R;
  EXPECT_DEATH(dfa_product(parity, one_letter, P), "B.numSymbols\\(\\) >= A.numSymbols\\(\\)");
  EXPECT_DEATH(left_quotient(parity, one_letter, R), "ProductExplorer");
  // Extra letters of B are simply not read.
  EXPECT_EQ(dfa_product(one_letter, parity, P), 2u);
  EXPECT_EQ(P.numSymbols(), 1u);
}

TEST(LeftQuotient, BuildsBOnTheStatesReachedThroughA) {
  // L(A) = the empty word only.
  const DFA eps = make_dfa(2, 2, {1, 1, 1, 1}, 0, {0});
  FA R;
  EXPECT_EQ(left_quotient(eps, oneb, R), 3u);
  EXPECT_EQ(R.initials.members(), (uvector{0}));
  EXPECT_EQ(R.finals.members(), oneb.finst.members());
  EXPECT_EQ(R.finals.capacity(), 3);
  const std::vector<Transition> trans = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1},
                                         {1, 1, 2}, {2, 0, 2}, {2, 1, 2}};
  EXPECT_EQ(R.transitions, trans);
  EXPECT_EQ(R.numSymbols(), 2u);
  EXPECT_TRUE(R.labels.is_nil());
  EXPECT_EQ(R.flags().epsFree, 2);
  EXPECT_EQ(R.flags().accessible, 2);

  DFA nothing;
  one_state_dfa(2, false, nothing);
  EXPECT_EQ(left_quotient(nothing, oneb, R), 3u);
  EXPECT_EQ(R.numInitial(), 0);
  for (const Word& w : words_upto(2, 4)) EXPECT_FALSE(accepts(R, w));

  // Pairs (1,0) (0,0) (1,1) (0,1) (1,2) (0,2): A's final state 0 meets B's 0, 1, 2 in turn.
  EXPECT_EQ(left_quotient(parity, oneb, R), 3u);
  EXPECT_EQ(R.initials.members(), (uvector{0, 1, 2}));
}

// The product accepts the intersection or the union of the two languages, and the quotient
// accepts v exactly when some u of L(A) has u v in L(B).
TEST(DfaProduct, MatchesSimulationOnRandomPairs) {
  std::mt19937 rng(11);
  const int k = 2;
  const std::vector<Word> words = words_upto(k, 8);
  for (int trial = 0; trial < 150; ++trial) {
    const DFA A = random_dfa(rng, k);
    const DFA B = random_dfa(rng, k);
    DFA I, U;
    dfa_product(A, B, I, true, true);
    dfa_product(A, B, U, false, true);
    ASSERT_LE(I.numStates(), A.numStates() * B.numStates());
    for (const Word& w : words) {
      const bool a = accepts(A, w), b = accepts(B, w);
      ASSERT_EQ(accepts(I, w), a && b) << "trial " << trial;
      ASSERT_EQ(accepts(U, w), a || b) << "trial " << trial;
    }

    // The states B is in after the words u of L(A), u up to length 16, pair by pair.
    std::set<std::pair<int32_t, int32_t>> layer = {{A.initial, B.initial}};
    std::set<int32_t> after_a;
    for (int len = 0; len <= 16; ++len) {
      std::set<std::pair<int32_t, int32_t>> next;
      for (const auto& [p, q] : layer) {
        if (A.finst.contains(p)) after_a.insert(q);
        for (int a = 0; a < k; ++a) next.insert({A.trans(p, a), B.trans(q, a)});
      }
      layer = std::move(next);
    }
    FA R;
    EXPECT_EQ(left_quotient(A, B, R), B.numStates());
    for (const Word& v : words) {
      bool expected = false;
      for (const int32_t q0 : after_a) {
        int32_t q = q0;
        for (const int32_t a : v) q = B.trans(q, a);
        expected = expected || B.finst.contains(q);
      }
      ASSERT_EQ(accepts(R, v), expected) << "trial " << trial;
    }
  }
}

}  // namespace
}  // namespace symdyn
