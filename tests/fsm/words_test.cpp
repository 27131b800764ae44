/*
 * Checks two operations on deterministic automata: cutting one down to the states its initial
 * state reaches, and listing the words it accepts. Both are compared with small hand-worked
 * tables, where numbering and word order count. The listing is also compared with brute force on
 * random automata, by running every word up to a length through the transition matrix. Automata
 * without states are tried with both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/words.h>

#include "fsm_fixtures.h"

namespace symdyn {
namespace {

// The outer list of accepted_words as vectors of texts, shortest length first.
std::vector<std::vector<std::string>> word_lists(UList outer) {
  // An outer list that is nil gives no entries, while a nil inner list still gives an empty one.
  // The tables depend on that difference.
  std::vector<std::vector<std::string>> out;
  for (; !outer.is_nil(); outer = outer.cdr()) {
    out.emplace_back();
    for (UList inner = outer.car(); !inner.is_nil(); inner = inner.cdr())
      out.back().push_back(inner.car().svalue());
  }
  return out;
}

// Needs an automaton with at least one state and a word whose letters lie within its alphabet.
bool accepts(const DFA& D, const std::string& w) {
  int32_t q = D.initial;
  for (const char c : w) q = D.trans(q, c - 'a');
  return D.finst.contains(q);
}

TEST(DfaAccessiblePart, RenumbersInDepthFirstPreorder) {
  struct Case {
    const char* name;
    DFA D;
    uvector trmat;   // expected matrix of E
    uvector finals;  // expected final members of E
    const char* labels;
  };
  // Matrices are stored letter by letter: the targets of all states under a, then those under b.
  // With 4 states and 2 letters, entry 4 is the move of state 0 under b.
  const std::vector<Case> cases = {
      // 0 -> 2 -> 1 -> 1: old 2 becomes 1, old 1 becomes 2.
      {"chain", make_dfa(3, 1, {2, 1, 1}, 0, {1, 2}), {1, 2, 2}, {1, 2}, "(1, 3, 2)"},
      // Depth first, not breadth first: 0 -a-> 1 -a-> 3, 0 -b-> 2 gives 0, 1, 3, 2.
      {"depth before breadth",
       make_dfa(4, 2, {1, 3, 2, 3, 2, 1, 2, 3}, 0, {2}),
       {1, 2, 2, 3, 3, 1, 2, 3},
       {3},
       "(1, 2, 4, 3)"},
      // Initial 3, states 0 and 2 unreachable: 3 -> 1 -> 3.
      {"initial not 0", make_dfa(4, 1, {0, 3, 0, 1}, 3, {1, 0}), {1, 0}, {1}, "(4, 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DFA E;
    const uint32_t m = accessible_part(c.D, E, false);
    EXPECT_EQ(m, E.numStates());
    EXPECT_EQ(m * c.D.numSymbols(), c.trmat.size());
    EXPECT_EQ(E.trmat, c.trmat);
    // Final states are listed by new number. The first case holds old finals 1 and 2, which become
    // 2 and 1 but come out as {1, 2}.
    EXPECT_EQ(E.finst.members(), c.finals);
    EXPECT_EQ(E.initial, 0);
    EXPECT_EQ(E.accessible, 1);
    EXPECT_EQ(E.epsFree, 2);
    // Without labels of their own, states are labelled by their old number plus one, so old order
    // 0, 2, 1 prints as (1, 3, 2).
    EXPECT_EQ(printed(E.labels), c.labels);
    DFA bare;
    accessible_part(c.D, bare, true);
    EXPECT_TRUE(bare.labels.is_nil());
    // One side has labels and the other none, so this equality also shows that labels are not
    // compared.
    EXPECT_TRUE(bare == E);
  }
}

TEST(DfaAccessiblePart, KeepsTheLabelsOfLabelledStates) {
  DFA D = make_dfa(3, 1, {2, 1, 1}, 0, {});
  D.labels = cons(UList("x"), cons(UList("y"), cons(UList("z"), nil)));
  DFA E;
  accessible_part(D, E);
  // The states are visited as 0, 2, 1, and the labels move with them.
  EXPECT_EQ(printed(E.labels), "(x, z, y)");
}

TEST(DfaAccessiblePart, LongChainNeedsNoDeepRecursion) {
  const int n = 300000;
  uvector trmat(n);
  // Each state leads to the next and the last to itself, so preorder keeps the numbering and the
  // matrix must come back unchanged. One call frame per state could exhaust the stack here.
  for (int i = 0; i < n; ++i) trmat[i] = std::min(i + 1, n - 1);
  DFA D = make_dfa(n, 1, trmat, 0, {n - 1});
  DFA E;
  EXPECT_EQ(accessible_part(D, E, true), static_cast<uint32_t>(n));
  EXPECT_EQ(E.trmat, trmat);
}

TEST(DfaAccessiblePart, AutomatonWithoutStatesGivesNone) {
  DFA D;
  // E starts with states of its own, to show that the old contents are cleared.
  DFA E(2, 1);
  EXPECT_EQ(accessible_part(D, E), 0u);
  EXPECT_EQ(E.numStates(), 0u);
  EXPECT_TRUE(E.trmat.empty());
  EXPECT_EQ(E.finst.capacity(), 0);
}

TEST(AcceptedWords, ListsWordsInTheirOrder) {
  const DFA loop1 = make_dfa(1, 1, {0}, 0, {0});
  const DFA loop2 = make_dfa(1, 2, {0, 0}, 0, {0});
  // Words ending in b over two states (state 1 final), final set inserted as {1}.
  const DFA endsb = make_dfa(2, 2, {0, 0, 1, 1}, 0, {1});
  // No final state; state 1 is a sink.
  const DFA none = make_dfa(2, 2, {1, 1, 0, 1}, 0, {});
  struct Case {
    const char* name;
    const DFA& D;
    int32_t length;
    std::vector<std::vector<std::string>> lists;
  };
  // A positive length asks for that length alone, a negative one for every length from 0 up to its
  // absolute value, one inner list each. Within a list, words are ordered by their last letter
  // first, with b before a: bb, ab, ba, aa. A length with no accepted words keeps its empty list.
  const std::vector<Case> cases = {
      {"length 0 is the empty list", loop1, 0, {}},
      {"up to length 1", loop1, -1, {{""}, {"a"}}},
      {"two letters at length 2", loop2, 2, {{"bb", "ab", "ba", "aa"}}},
      {"up to length 2", loop2, -2, {{""}, {"b", "a"}, {"bb", "ab", "ba", "aa"}}},
      {"initial not final", endsb, -2, {{}, {"b"}, {"bb", "ab"}}},
      {"length 3 only", endsb, 3, {{"bbb", "abb", "bab", "aab"}}},
      {"no final state", none, -3, {{}, {}, {}, {}}},
      {"no final state, one length", none, 4, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(word_lists(accepted_words(c.D, c.length)), c.lists);
  }
  EXPECT_EQ(printed(accepted_words(loop2, 2)), "((bb, ab, ba, aa))");
}

TEST(AcceptedWords, AutomatonWithoutStatesAcceptsNothing) {
  const DFA D;
  EXPECT_EQ(word_lists(accepted_words(D, -2)), (std::vector<std::vector<std::string>>{{}, {}, {}}));
  EXPECT_EQ(word_lists(accepted_words(D, 2)), (std::vector<std::vector<std::string>>{{}}));
}

// Every listed word is accepted, listed once, and every accepted word is listed; the sink
// pruning must lose nothing.
TEST(AcceptedWords, MatchesSimulationOnRandomAutomata) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 5);
    const int k = 1 + static_cast<int>(rng() % 3);
    DFA D(n, k);
    for (auto& t : D.trmat) t = static_cast<int32_t>(rng() % n);
    // Often make state n-1 a sink, so that the pruning has work.
    if (rng() % 2)
      for (int a = 0; a < k; ++a) D.trans(n - 1, a) = n - 1;
    // State n-1 is never made final, so when it is a sink no accepted word passes through it. With
    // n = 1 nothing is accepted.
    for (int q = 0; q < n - 1; ++q)
      if (rng() % 2) D.finst.insert(q);
    D.initial = static_cast<int32_t>(rng() % n);
    const int maxlen = 6;
    const auto lists = word_lists(accepted_words(D, -maxlen));
    ASSERT_EQ(lists.size(), static_cast<size_t>(maxlen + 1));
    // Holds every word of the current length, accepted or not. With 3 letters it grows to 729
    // words at length 6.
    std::vector<std::string> all = {""};
    for (int len = 0; len <= maxlen; ++len) {
      std::vector<std::string> expected;
      for (const std::string& w : all)
        if (accepts(D, w)) expected.push_back(w);
      std::vector<std::string> got = lists[len];
      // Order is left to the table test above. Sorting keeps duplicates, so a word listed twice
      // still fails.
      std::sort(got.begin(), got.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(got, expected) << "trial " << trial << " length " << len;
      std::vector<std::string> longer;
      for (const std::string& w : all)
        for (int a = 0; a < k; ++a) longer.push_back(w + static_cast<char>('a' + a));
      all = std::move(longer);
    }
    const auto single = word_lists(accepted_words(D, maxlen));
    ASSERT_EQ(single.size(), 1u);
    // Not sorted here: both ways of asking must give the same order.
    EXPECT_EQ(single[0], lists[maxlen]);
  }
}

}  // namespace
}  // namespace symdyn
