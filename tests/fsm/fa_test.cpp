/*
 * Exercises nondeterministic automata with epsilon moves: the record itself, its constructions
 * from other machines, determinization and the counting of reachable subsets. The fixed examples
 * compare exact transition vectors, member orders and state numbers, so a changed traversal order
 * fails them even if the language stays the same. The random tests compare independent
 * computations instead: the subset counters with each other and with fa_to_dfa, and the DFAs
 * before and after minimize with a direct simulation of the NFA. Both acceptance helpers list
 * words in the same order, which is what lets their results be compared entry by entry.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/fa.h>
#include <symdyn/minimize.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::printed;
using test_support::set_of;

// The two-state automaton of the examples: (0,0,0), (0,0,1), (1,1,0), initial {0}, final {1}.
FA two_state() {
  return FA(2, 2, {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}}, set_of(2, {0}), set_of(2, {1}));
}

TEST(FaRecord, ConstructionsSizeTheSetsAndSettleEpsFree) {
  FA empty(3, 2);
  EXPECT_EQ(empty.initials.capacity(), 3);
  EXPECT_EQ(empty.finals.capacity(), 3);
  // Flags have three values: 1 yes, 0 no, 2 not known. Without a transition list the constructor
  // leaves 2; given one, it settles the flag.
  EXPECT_EQ(empty.epsFree, 2);
  FA withEps(2, 1, {{0, EPSILON, 1}});
  EXPECT_EQ(withEps.epsFree, 0);
  EXPECT_EQ(withEps.initials.capacity(), 2);
  FA copy(two_state());
  EXPECT_EQ(copy.epsFree, 1);
  EXPECT_EQ(copy.numInitial(), 1);
  EXPECT_EQ(copy.numFinal(), 1);
  EXPECT_TRUE(copy == two_state());
}

TEST(FaRecord, EqualityComparesTransitionsInOrderAndStatesAsSets) {
  FA A(3, 1, {{0, 0, 1}, {1, 0, 2}}, set_of(3, {0, 1}), set_of(3, {2}));
  FA B(3, 1, {{0, 0, 1}, {1, 0, 2}}, set_of(3, {1, 0}), set_of(3, {2}));
  // Labels take no part in equality, and neither does the insertion order of the initial states,
  // {0, 1} against {1, 0}.
  B.labels = UList(4);
  EXPECT_TRUE(A == B);
  FA C(3, 1, {{1, 0, 2}, {0, 0, 1}}, set_of(3, {0, 1}), set_of(3, {2}));
  EXPECT_FALSE(A == C);
  FA D(3, 1, {{0, 0, 1}, {1, 0, 2}}, set_of(3, {0}), set_of(3, {2}));
  EXPECT_FALSE(A == D);
  FA E(3, 1, {{0, 0, 1}, {1, 0, 2}}, set_of(3, {0, 1}), set_of(3, {1}));
  EXPECT_FALSE(A == E);
}

TEST(FaRecord, ReverseKeepsPositionsAndSwapsInitialAndFinal) {
  FA A(3, 2, {{2, 1, 0}, {0, 0, 1}, {1, EPSILON, 2}}, set_of(3, {2, 0}), set_of(3, {1}));
  const FA original = A;
  // Each transition swaps source and target in its own slot: {2, 1, 0} becomes {0, 1, 2} and stays
  // first. Nothing is sorted, so a second call restores the exact original vectors.
  A.reverse();
  EXPECT_EQ(A.transitions, (std::vector<Transition>{{0, 1, 2}, {1, 0, 0}, {2, EPSILON, 1}}));
  EXPECT_EQ(A.initials.members(), (uvector{1}));
  EXPECT_EQ(A.finals.members(), (uvector{2, 0}));
  A.reverse();
  EXPECT_EQ(A.transitions, original.transitions);
  EXPECT_EQ(A.initials.members(), original.initials.members());
  EXPECT_EQ(A.finals.members(), original.finals.members());
}

TEST(FaConstruction, FromSaMakesEveryStateInitialAndFinal) {
  SA M(3, 2, {{2, 0, 1}, {0, 1, 2}, {0, 0, 1}}, 2, 0, 1, 2);
  M.labels = UList(9);
  FA F;
  // The transitions come out in natural order although M lists them unsorted, and M's labels are
  // not carried over. The deterministic flag is 1 with three initial states, so it says nothing
  // about how many there are.
  fa_from_sa(M, F);
  EXPECT_EQ(F.numStates(), 3u);
  EXPECT_EQ(F.transitions, (std::vector<Transition>{{0, 0, 1}, {0, 1, 2}, {2, 0, 1}}));
  EXPECT_EQ(F.initials.members(), (uvector{0, 1, 2}));
  EXPECT_EQ(F.finals.members(), (uvector{0, 1, 2}));
  EXPECT_TRUE(F.labels.is_nil());
  const MachineFlags f = F.flags();
  EXPECT_EQ(f.epsFree, 1);
  EXPECT_EQ(f.accessible, 0);
  EXPECT_EQ(f.deterministic, 1);
  EXPECT_EQ(f.minimal, 2);
}

TEST(FaConstruction, AccessiblePartRenumbersInStateOrder) {
  FA M(4, 1, {{2, 0, 3}, {3, 0, 2}, {0, 0, 2}}, set_of(4, {2}), set_of(4, {3, 0}));
  FA R;
  // From initial state 2 only 2 and 3 are reached. State 0 leads into 2 but is not reachable, so
  // its move and its final mark go. Then 2 becomes 0 and 3 becomes 1, and the labels keep the old
  // numbers counted from 1, hence (3, 4).
  EXPECT_EQ(accessible_part(M, R), 2u);
  EXPECT_EQ(R.numStates(), 2u);
  EXPECT_EQ(R.transitions, (std::vector<Transition>{{0, 0, 1}, {1, 0, 0}}));
  EXPECT_EQ(R.initials.members(), (uvector{0}));
  EXPECT_EQ(R.finals.members(), (uvector{1}));
  EXPECT_EQ(R.finals.capacity(), 2);
  EXPECT_EQ(R.accessible, 1);
  EXPECT_EQ(printed(R.labels), "(3, 4)");
  accessible_part(M, R, true);
  EXPECT_TRUE(R.labels.is_nil());
  accessible_part(R, R);  // in place
  EXPECT_EQ(R.transitions, (std::vector<Transition>{{0, 0, 1}, {1, 0, 0}}));
}

TEST(FaConstruction, RemoveEpsilonClosesTargetsAndInitialStates) {
  FA M(3, 1, {{0, EPSILON, 1}, {1, 0, 2}}, set_of(3, {0}), set_of(3, {2}));
  FA R;
  // The epsilon move 0 to 1 turns into a second initial state, so the move from 1 to 2 still
  // starts a run. The final states need no change.
  remove_epsilon(M, R);
  EXPECT_EQ(R.transitions, (std::vector<Transition>{{1, 0, 2}}));
  EXPECT_EQ(R.initials.members(), (uvector{0, 1}));
  EXPECT_EQ(R.finals.members(), (uvector{2}));
  EXPECT_EQ(R.epsFree, 1);

  // Closures follow the epsilon moves depth first in transition order.
  FA N(4, 1, {{0, 0, 1}, {1, EPSILON, 3}, {1, EPSILON, 2}, {3, EPSILON, 0}}, set_of(4, {2}),
       set_of(4, {0}));
  // The move into 1 is repeated for the closure of 1, in the order 1, 3, 0, 2: state 3 is followed
  // to 0 before the second epsilon move of 1 is taken. A breadth-first closure would give 1, 3, 2,
  // 0.
  remove_epsilon(N, R);
  EXPECT_EQ(R.transitions, (std::vector<Transition>{{0, 0, 1}, {0, 0, 3}, {0, 0, 0}, {0, 0, 2}}));
  EXPECT_EQ(R.initials.members(), (uvector{2}));

  FA free = two_state();
  free.labels = UList(1);
  // A machine already known to be free of epsilon moves is passed on whole, labels included.
  remove_epsilon(free, R);
  EXPECT_TRUE(R == free);
  EXPECT_EQ(printed(R.labels), "1");
}

TEST(Determinize, ExampleSubsetsAndLabels) {
  DFA D;
  EXPECT_EQ(fa_to_dfa(two_state(), D), 3u);
  // The matrix is grouped by symbol: entry a * 3 + q is the target of state q under a. The subsets
  // are numbered as they are found, {0}, {0,1}, empty, so symbol 0 gives 1, 1, 2 and symbol 1
  // gives 2, 0, 2.
  EXPECT_EQ(D.trmat, (uvector{1, 1, 2, 2, 0, 2}));
  EXPECT_EQ(D.initial, 0);
  EXPECT_EQ(D.finst.members(), (uvector{1}));
  EXPECT_EQ(printed(D.labels), "((1), (1, 2), nil)");
  const MachineFlags f = D.flags();
  EXPECT_EQ(f.epsFree, 1);
  EXPECT_EQ(f.accessible, 1);
  EXPECT_EQ(f.deterministic, 1);
  EXPECT_EQ(f.minimal, 2);
  fa_to_dfa(two_state(), D, true);
  EXPECT_TRUE(D.labels.is_nil());
}

TEST(Determinize, NoInitialStateGivesTheEmptySubsetOnly) {
  FA M(2, 2, {{0, 0, 1}});
  M.finals.insert(1);
  DFA D;
  // The start subset is empty and loops on both letters. It contains no final state, so the mark
  // on state 1 has no effect.
  EXPECT_EQ(fa_to_dfa(M, D), 1u);
  EXPECT_EQ(D.trmat, (uvector{0, 0}));
  EXPECT_EQ(D.numFinal(), 0);
  EXPECT_EQ(printed(D.labels), "(nil)");

  DFA Z;
  EXPECT_EQ(fa_to_dfa(FA(0, 1), Z), 1u);
  EXPECT_EQ(Z.trmat, (uvector{0}));
}

TEST(Determinize, SaToDfaStartsFromAllStates) {
  // The machine (0,0,1), (1,1,0): subsets {0,1}, {1}, {0}, empty.
  SA M(2, 2, {{0, 0, 1}, {1, 1, 0}});
  DFA D;
  EXPECT_EQ(sa_to_dfa(M, D), 4u);
  EXPECT_EQ(D.trmat, (uvector{1, 3, 1, 3, 2, 2, 3, 3}));
  // Every nonempty subset is final, so the DFA accepts exactly the words that can be read
  // somewhere in M; the empty subset, number 3, is the dead state.
  EXPECT_EQ(D.finst.members(), (uvector{0, 1, 2}));
  EXPECT_EQ(sa_subset_count(M), 4u);
}

TEST(SubsetCount, BothMethodsAgree) {
  EXPECT_EQ(subset_count(two_state()), 3u);
  EXPECT_EQ(subset_count_trie(two_state()), 3u);
  EXPECT_EQ(subset_count_masks(two_state()), 3u);
  EXPECT_EQ(subset_count_masks(FA(0, 2)), 1u);
  EXPECT_EQ(subset_count_trie(FA(0, 2)), 1u);

  std::mt19937 rng(6);
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 16);
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    const int32_t density = 1 + static_cast<int32_t>(rng() % 3);
    FA M(n, k);
    // Draws may repeat a transition, so the counters also meet duplicates.
    for (int32_t i = 0; i < density * n; ++i) M.addTransition(rng() % n, rng() % k, rng() % n);
    // Setting the flag by hand is valid because the symbols are drawn from 0 to k-1 and are never
    // EPSILON.
    M.epsFree = 1;
    for (int32_t q = 0; q < n; ++q)
      if (rng() % 3 == 0) M.initials.insert(q);
    const uint32_t masks = subset_count_masks(M);
    EXPECT_EQ(masks, subset_count_trie(M)) << "trial " << trial;
    EXPECT_EQ(masks, subset_count(M));
    DFA D;
    EXPECT_EQ(masks, fa_to_dfa(M, D, true));
  }
}

TEST(SubsetCount, EpsilonMovesAreRemovedFirst) {
  FA M(3, 1, {{0, EPSILON, 1}, {1, 0, 2}}, set_of(3, {0}), set_of(3, {2}));
  DFA D;
  const uint32_t m = fa_to_dfa(M, D);
  EXPECT_EQ(m, 3u);  // {0,1}, {2}, empty
  EXPECT_EQ(subset_count(M), m);
  EXPECT_EQ(subset_count_trie(M), m);
}

TEST(SubsetCount, SeventeenStatesGoThroughTheTable) {
  // "The 5th letter from the end is b" over 17 states: 0 loops, 0 -b-> 1, i -> i+1.
  FA M(17, 2);
  M.addTransition(0, 0, 0);
  M.addTransition(0, 1, 0);
  M.addTransition(0, 1, 1);
  for (int32_t i = 1; i < 16; ++i) {
    M.addTransition(i, 0, i + 1);
    M.addTransition(i, 1, i + 1);
  }
  M.initials.insert(0);
  M.finals.insert(16);
  // State j from 1 to 16 is in the current subset exactly when the j-th letter from the end was b,
  // and state 0 is always there. Each choice of the 16 upper states is therefore reached, which
  // makes 2^16 = 65536 subsets; the empty one is not among them.
  EXPECT_EQ(subset_count(M), 65536u);
  DFA D;
  EXPECT_EQ(fa_to_dfa(M, D, true), 65536u);
}

// ---- Property: determinization then minimisation keeps the language ----

// Acceptance of every word up to length `maxLen` by direct simulation of the NFA with
// epsilon closures, words enumerated in length-lexicographic order.
std::vector<char> nfa_acceptance(const FA& M, int maxLen) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  const int32_t k = static_cast<int32_t>(M.numSymbols());
  auto close = [&](std::vector<char> S) {
    // Passes repeat until one adds nothing, since a transition early in the list may start from a
    // state that a later one added. Entries only change from 0 to 1, so the loop ends.
    for (bool grew = true; grew;) {
      grew = false;
      for (const Transition& t : M.transitions)
        if (t.symbol == EPSILON && S[t.source] && !S[t.target]) S[t.target] = grew = true;
    }
    return S;
  };
  std::vector<char> start(n, 0);
  for (int32_t s : M.initials) start[s] = 1;
  // One state set per word of the current length, in word order. Equal sets must not be merged,
  // because each position stands for a word: with k = 3 and maxLen = 8 the result has 1 + 3 + ...
  // + 3^8 = 9841 entries.
  std::vector<std::vector<char>> level{close(start)};
  std::vector<char> accepted;
  for (int len = 0; len <= maxLen; ++len) {
    std::vector<std::vector<char>> next;
    for (const auto& S : level) {
      bool acc = false;
      for (int32_t f : M.finals) acc = acc || S[f];
      accepted.push_back(acc);
      if (len == maxLen) continue;
      for (int32_t a = 0; a < k; ++a) {
        std::vector<char> T(n, 0);
        for (const Transition& t : M.transitions)
          if (t.symbol == a && S[t.source]) T[t.target] = 1;
        next.push_back(close(T));
      }
    }
    level = std::move(next);
  }
  return accepted;
}

// Follows one state per word and expands letters in the same order as nfa_acceptance, so index i
// means the same word in both results. D needs a valid initial state.
std::vector<char> dfa_acceptance(const DFA& D, int maxLen) {
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  std::vector<int32_t> level{D.initial};
  std::vector<char> accepted;
  for (int len = 0; len <= maxLen; ++len) {
    std::vector<int32_t> next;
    for (int32_t q : level) {
      accepted.push_back(D.finst.contains(q));
      if (len == maxLen) continue;
      for (int32_t a = 0; a < k; ++a) next.push_back(D.trans(q, a));
    }
    level = std::move(next);
  }
  return accepted;
}

// Number of classes of equivalent states (Moore's refinement until stable).
int32_t equivalence_classes(const DFA& D) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  std::vector<int32_t> cls(n);
  for (int32_t q = 0; q < n; ++q) cls[q] = D.finst.contains(q);
  // The signature starts with the state's own class, so a round can split classes but never join
  // them. An unchanged count thus means an unchanged partition. The start value -1 matches no
  // count, which forces at least two rounds.
  for (int32_t count = -1;;) {
    std::map<std::vector<int32_t>, int32_t> ids;
    std::vector<int32_t> next(n);
    for (int32_t q = 0; q < n; ++q) {
      std::vector<int32_t> sig{cls[q]};
      for (int32_t a = 0; a < k; ++a) sig.push_back(cls[D.trans(q, a)]);
      // A signature seen before keeps its number; a new one gets the count of those found so far,
      // so the classes are numbered 0, 1, 2 without gaps.
      next[q] = ids.emplace(sig, static_cast<int32_t>(ids.size())).first->second;
    }
    cls = next;
    if (static_cast<int32_t>(ids.size()) == count) return count;
    count = static_cast<int32_t>(ids.size());
  }
}

TEST(MinimizeProperty, DeterminizedAndMinimizedAutomatonKeepsTheLanguage) {
  std::mt19937 rng(66);
  const int maxLen = 8;
  for (int trial = 0; trial < 150; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 8);
    const int32_t k = 2 + static_cast<int32_t>(rng() % 2);
    FA M(n, k);
    const int32_t moves = static_cast<int32_t>(rng() % (2 * n * k + 1));
    for (int32_t i = 0; i < moves; ++i) M.addTransition(rng() % n, rng() % k, rng() % n);
    const int32_t eps = static_cast<int32_t>(rng() % (n + 1));
    // Epsilon moves are mixed in here, so epsFree is not forced to 1 as in the subset count test.
    for (int32_t i = 0; i < eps; ++i) M.addTransition(rng() % n, EPSILON, rng() % n);
    for (int32_t q = 0; q < n; ++q) {
      if (rng() % 3 == 0) M.initials.insert(q);
      if (rng() % 3 == 0) M.finals.insert(q);
    }
    DFA D, E;
    fa_to_dfa(M, D);
    const uint32_t m = minimize(D, E);
    ASSERT_EQ(m, E.numStates());
    EXPECT_EQ(dfa_acceptance(D, maxLen), nfa_acceptance(M, maxLen)) << "trial " << trial;
    EXPECT_EQ(dfa_acceptance(E, maxLen), nfa_acceptance(M, maxLen)) << "trial " << trial;
    // Agreement on short words alone would also pass for a DFA with spare states. As many classes
    // as states means that no two states of E could be merged.
    EXPECT_EQ(equivalence_classes(E), static_cast<int32_t>(m)) << "trial " << trial;
    EXPECT_LE(m, D.numStates());
  }
}

}  // namespace
}  // namespace symdyn
