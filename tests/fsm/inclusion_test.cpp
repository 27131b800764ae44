#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/inclusion.h>
#include <symdyn/minimize.h>

#include "fsm_fixtures.h"

namespace symdyn {
namespace {

using Word = std::vector<int32_t>;

// Runs an FA on a word directly: the set of states, closed under epsilon moves after each
// step.
bool accepts(const FA& M, const Word& word) {
  std::set<int32_t> S(M.initials.begin(), M.initials.end());
  auto close = [&M](std::set<int32_t>& X) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const Transition& t : M.transitions)
        if (t.symbol == EPSILON && X.count(t.source) && X.insert(t.target).second) grew = true;
    }
  };
  close(S);
  for (int32_t a : word) {
    std::set<int32_t> T;
    for (const Transition& t : M.transitions)
      if (t.symbol == a && S.count(t.source)) T.insert(t.target);
    close(T);
    S.swap(T);
  }
  for (int32_t q : S)
    if (M.finals.contains(q)) return true;
  return false;
}

bool accepts(const DFA& D, const Word& word) {
  int32_t q = D.initial;
  for (int32_t a : word) q = D.trans(q, a);
  return D.finst.contains(q);
}

FA random_fa(std::mt19937& rng, int32_t n, int32_t k, bool epsilon) {
  FA M(n, k);
  const int32_t moves = n * k + static_cast<int32_t>(rng() % n);
  for (int32_t e = 0; e < moves; ++e) {
    const int32_t symbol = epsilon && rng() % 8 == 0 ? EPSILON : static_cast<int32_t>(rng() % k);
    M.addTransition(rng() % n, symbol, rng() % n);
  }
  M.initials.insert(static_cast<int32_t>(rng() % n));
  if (rng() % 3 == 0) M.initials.insert(static_cast<int32_t>(rng() % n));
  for (int32_t q = 0; q < n; ++q)
    if (rng() % 3 == 0) M.finals.insert(q);
  M.epsFree = 2;
  return M;
}

DFA random_dfa(std::mt19937& rng, int32_t n, int32_t k) {
  DFA D(n, k);
  for (int32_t& t : D.trmat) t = static_cast<int32_t>(rng() % n);
  D.initial = static_cast<int32_t>(rng() % n);
  for (int32_t q = 0; q < n; ++q)
    if (rng() % 2 == 0) D.finst.insert(q);
  return D;
}

// Every word of length 0 .. 8 in length order, letters in order.
std::vector<Word> all_words(int32_t k) {
  std::vector<Word> words{{}};
  for (size_t i = 0; words.back().size() < 8 || i < words.size(); ++i) {
    if (words[i].size() == 8) break;
    for (int32_t a = 0; a < k; ++a) {
      Word w = words[i];
      w.push_back(a);
      words.push_back(w);
    }
  }
  return words;
}

// The length of the shortest word accepted by `in` and not by `out`, or -1 up to length 8.
template <class In, class Out>
int shortest_difference(const In& in, const Out& out, const std::vector<Word>& words) {
  for (const Word& w : words)
    if (accepts(in, w) && !accepts(out, w)) return static_cast<int>(w.size());
  return -1;
}

TEST(Inclusion, AgreesWithAllWordsUpToLengthEight) {
  std::mt19937 rng(2024);
  for (int32_t k : {1, 2}) {
    const std::vector<Word> words = all_words(k);
    for (int trial = 0; trial < 150; ++trial) {
      const FA A = random_fa(rng, 1 + static_cast<int32_t>(rng() % 4), k, true);
      // B often a little larger than A, so that inclusion holds now and then.
      FA B = random_fa(rng, 1 + static_cast<int32_t>(rng() % 4), k, true);
      if (trial % 3 == 0) B = A, B.finals.insert(static_cast<int32_t>(rng() % B.numStates()));
      const int shortest = shortest_difference(A, B, words);
      for (bool want_shortest : {false, true}) {
        const LanguageAnswer got = fa_included(A, B, want_shortest);
        if (got.holds) {
          EXPECT_EQ(shortest, -1) << trial;
          continue;
        }
        EXPECT_TRUE(accepts(A, got.word) && !accepts(B, got.word)) << trial;
        if (want_shortest && shortest >= 0) {
          EXPECT_EQ(got.word.size(), size_t(shortest));
        }
        if (want_shortest && shortest < 0) {
          EXPECT_GT(got.word.size(), 8u);
        }
      }
      const LanguageAnswer eq = fa_equivalent(A, B, true);
      const int back = shortest_difference(B, A, words);
      if (eq.holds) {
        EXPECT_TRUE(shortest < 0 && back < 0);
      } else {
        EXPECT_NE(accepts(A, eq.word), accepts(B, eq.word));
        const int best = shortest < 0 ? back : back < 0 ? shortest : std::min(shortest, back);
        if (best >= 0) {
          EXPECT_EQ(eq.word.size(), size_t(best));
        }
      }
    }
  }
}

TEST(Inclusion, DfaEquivalenceAgreesWithAllWordsUpToLengthEight) {
  std::mt19937 rng(77);
  const std::vector<Word> words = all_words(2);
  int equal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const DFA A = random_dfa(rng, 1 + static_cast<int32_t>(rng() % 4), 2);
    DFA B = random_dfa(rng, 1 + static_cast<int32_t>(rng() % 4), 2);
    if (trial % 2 == 0) minimize(A, B, true);  // the same language, other states
    const int forth = shortest_difference(A, B, words);
    const int back = shortest_difference(B, A, words);
    const int best = forth < 0 ? back : back < 0 ? forth : std::min(forth, back);
    for (bool want_shortest : {false, true}) {
      const LanguageAnswer got = dfa_equivalent(A, B, want_shortest);
      // Two DFAs of at most 4 states that differ, differ on a word shorter than 8.
      ASSERT_EQ(got.holds, best < 0) << trial;
      if (got.holds) continue;
      EXPECT_NE(accepts(A, got.word), accepts(B, got.word));
      if (want_shortest) {
        EXPECT_EQ(got.word.size(), size_t(best));
      }
    }
    equal += best < 0;
  }
  EXPECT_GT(equal, 90);
}

// A random NFA over k letters with `branch` moves per state and letter on average, so that the
// sets of the other machine range from empty to dense.
FA random_branching_fa(std::mt19937& rng, int32_t n, int32_t k, int32_t branch) {
  FA M(n, k);
  for (int32_t p = 0; p < n; ++p)
    for (int32_t a = 0; a < k; ++a)
      for (int32_t e = static_cast<int32_t>(rng() % (2 * branch + 1)); e > 0; --e)
        M.addTransition(p, a, static_cast<int32_t>(rng() % n));
  M.initials.insert(static_cast<int32_t>(rng() % n));
  for (int32_t q = 0; q < n; ++q)
    if (rng() % 4 != 0) M.finals.insert(q);
  M.epsFree = 2;
  return M;
}

// B derived from A so that inclusion holds about half the time: A with moves added, or A
// with a final state dropped.
FA near_copy(std::mt19937& rng, const FA& A, int32_t nB) {
  FA B = random_branching_fa(rng, nB, static_cast<int32_t>(A.numSymbols()), 1);
  if (rng() % 2 == 0 || nB < static_cast<int32_t>(A.numStates())) return B;
  FA C(nB, A.numSymbols(), A.transitions, A.initials, A.finals);
  for (const Transition& t : B.transitions)
    if (rng() % 4 == 0) C.addTransition(t.source, t.symbol, t.target);
  C.initials = IntSet(nB);
  C.finals = IntSet(nB);
  for (int32_t q : A.initials) C.initials.insert(q);
  for (int32_t q : A.finals)
    if (rng() % 6 != 0) C.finals.insert(q);
  return C;
}

TEST(Inclusion, DefaultSearchAnswersAsThePlainOneAndShortestWordsAreItsWords) {
  // Small machines (sets of one word, lists up to two states) and larger ones (lists and bit
  // sets of several words), epsilon moves among the small ones.
  std::mt19937 rng(30);
  int no = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const bool large = trial % 4 == 3;
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    const int32_t nA =
        large ? 20 + static_cast<int32_t>(rng() % 40) : 1 + static_cast<int32_t>(rng() % 8);
    const int32_t nB =
        large ? 64 + static_cast<int32_t>(rng() % 140) : 1 + static_cast<int32_t>(rng() % 10);
    const FA A =
        large ? random_branching_fa(rng, nA, k, 1 + trial % 3) : random_fa(rng, nA, k, true);
    const FA B = near_copy(rng, A, std::max(nA, nB));
    const LanguageAnswer plain = fa_included_plain(A, B);
    const LanguageAnswer got = fa_included(A, B);
    ASSERT_EQ(got.holds, plain.holds) << trial;
    if (!got.holds) {
      EXPECT_TRUE(accepts(A, got.word) && !accepts(B, got.word)) << trial;
      ++no;
    }
    const LanguageAnswer shortest = fa_included(A, B, true);
    EXPECT_EQ(shortest.holds, plain.holds) << trial;
    EXPECT_EQ(shortest.word, fa_included_plain(A, B, true).word) << trial;
  }
  EXPECT_GT(no, 100);
  EXPECT_LT(no, 300);
}

TEST(Inclusion, EqualityByItsSubsetAutomataAnswersAsTheInclusions) {
  std::mt19937 rng(31);
  int equal = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t k = 1 + static_cast<int32_t>(rng() % 2);
    const FA A = random_fa(rng, 1 + static_cast<int32_t>(rng() % 6), k, true);
    FA B = A;
    if (trial % 2 == 0) {
      // The same language: the minimal DFA.
      DFA D, M;
      fa_to_dfa(A, D, true);
      minimize(D, M, true);
      fa_from_dfa(M, B);
    } else {
      B = near_copy(rng, A, static_cast<int32_t>(A.numStates()));
    }
    for (bool want_shortest : {false, true}) {
      const LanguageAnswer got = fa_equivalent(A, B, want_shortest);
      const LanguageAnswer both = fa_equivalent_by_inclusions(A, B, want_shortest);
      ASSERT_EQ(got.holds, both.holds) << trial;
      if (got.holds) continue;
      EXPECT_NE(accepts(A, got.word), accepts(B, got.word)) << trial;
      if (want_shortest) {
        EXPECT_EQ(got.word.size(), both.word.size()) << trial;
      }
    }
    equal += fa_equivalent(A, B).holds;
  }
  EXPECT_GT(equal, 140);
}

TEST(Inclusion, DeepCounterexampleInALargeDeterministicMachine) {
  // "The 10th letter from the end is b" in its subset DFA less one final subset: a word that
  // leads there has at least 10 letters; the plain search agrees.
  const FA nfa = last_letters(10);
  DFA D;
  fa_to_dfa(nfa, D, true);
  FA all, less;
  fa_from_dfa(D, all);
  less = all;
  less.finals = IntSet(static_cast<int32_t>(D.numStates()));
  const int32_t dropped = all.finals.members()[all.finals.size() / 2];
  for (int32_t q : all.finals)
    if (q != dropped) less.finals.insert(q);
  const LanguageAnswer got = fa_included(nfa, less);
  ASSERT_FALSE(got.holds);
  EXPECT_GE(got.word.size(), 10u);
  EXPECT_TRUE(accepts(nfa, got.word) && !accepts(less, got.word));
  EXPECT_FALSE(fa_included_plain(nfa, less).holds);
  EXPECT_TRUE(fa_included(nfa, all).holds);
  EXPECT_TRUE(fa_equivalent(all, nfa).holds);
  const LanguageAnswer differ = fa_equivalent(less, nfa, true);
  ASSERT_FALSE(differ.holds);
  EXPECT_EQ(differ.word.size(), fa_included_plain(nfa, less, true).word.size());
}

TEST(Inclusion, EdgeCases) {
  // No initial state: the empty language is included in everything, and everything that
  // accepts a word is not included in it.
  FA none(2, 1);
  FA loop(1, 1, {{0, 0, 0}});
  loop.initials.insert(0);
  loop.finals.insert(0);
  EXPECT_TRUE(fa_included(none, loop).holds);
  const LanguageAnswer no = fa_included(loop, none);
  EXPECT_FALSE(no.holds);
  EXPECT_TRUE(no.word.empty());
  EXPECT_EQ(word_text(no.word), "0");
  EXPECT_EQ(word_text({0, 1, 0}), "aba");
  // A DFA without states accepts nothing.
  EXPECT_TRUE(dfa_equivalent(DFA(0, 1), DFA(0, 1)).holds);
  DFA one;
  one_state_dfa(1, false, one);
  EXPECT_TRUE(dfa_equivalent(DFA(0, 1), one).holds);
}

TEST(Inclusion, ChargesTheMemoryBudget) {
  // "The 16th letter from the end is b" as its subset DFA A (2^16 states) against the NFA B:
  // every state of A meets its own set of B, none subsumes another, and 2^16 pairs do not
  // fit in 1 MiB.
  const int32_t m = 16;
  const FA B = last_letters(m);
  DFA D;
  ASSERT_EQ(fa_to_dfa(B, D, true), 1u << m);
  FA A;
  fa_from_dfa(D, A);
  set_memory_limit(1u << 20);
  EXPECT_THROW(fa_included(A, B), MemoryBudgetError);
  set_memory_limit(0);
  EXPECT_EQ(memory_in_use(), 0u);
  EXPECT_TRUE(fa_included(A, B).holds);
}

}  // namespace
}  // namespace symdyn
