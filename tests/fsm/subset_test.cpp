#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/subset.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::ints;
using test_support::list;
using test_support::printed;
using test_support::set_of;

// The two-state machine of the examples: (0,0,0), (0,0,1), (1,1,0).
SA two_state() {
  return SA(2, 2, {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}});
}

// The walk goes from the leaf to the root, so position 2 is inserted before 0. In the second call
// 0 is already present and keeps its place, which gives {0, 2}.
TEST(SubsetTable, SetOfRebuildsMembersFromTheHighestPositionDown) {
  BitTrie trie(3);
  BitTrieNode* leaf = nullptr;
  ASSERT_EQ(trie.insert(uvector{1, 0, 1}, leaf), 0);
  IntSet out(3);
  SubsetTable::set_of(leaf, out);
  EXPECT_EQ(out.members(), (uvector{2, 0}));
  out.clear();
  out.insert(0);
  SubsetTable::set_of(leaf, out);  // not cleared first
  EXPECT_EQ(out.members(), (uvector{0, 2}));
}

// From {0}, a gives {0, 1} as number 1 and b gives the empty set as 2. From {0, 1}, a returns to 1
// and b to 0. The empty set is an ordinary subset that maps to itself, hence the last pair 2, 2.
TEST(SubsetTable, ExploreNumbersSubsetsInDiscoveryOrder) {
  SA M = two_state();
  SubsetTable table(M);
  EXPECT_EQ(table.addSubset(set_of(2, {0})), 0);
  EXPECT_EQ(table.explore(), 3);
  EXPECT_EQ(table.targets(), (uvector{1, 2, 1, 0, 2, 2}));
  IntSet S(2);
  table.subsetOf(table.discovered()[1], S);
  EXPECT_EQ(S.members(), (uvector{1, 0}));
  table.subsetOf(table.discovered()[2], S);
  EXPECT_TRUE(S.empty());
}

// The new subsets follow both starts: {1} yields the empty set as 2 and {0} yields {0, 1} as 3,
// four in total.
TEST(SubsetTable, RepeatedStartSubsetKeepsItsNumber) {
  SA M = two_state();
  SubsetTable table(M);
  EXPECT_EQ(table.addSubset(set_of(2, {1})), 0);
  EXPECT_EQ(table.addSubset(set_of(2, {0})), 1);
  EXPECT_EQ(table.addSubset(set_of(2, {1})), 0);
  EXPECT_EQ(table.discovered().size(), 2u);
  EXPECT_EQ(table.explore(), 4);
  // Every target names the position of the subset it reaches.
  IntSet S(2), T(2);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t a = 0; a < 2; ++a) {
      table.subsetOf(table.discovered()[i], S);
      table.subsetOf(table.discovered()[table.target(i, a)], T);
      // The image is recomputed straight from the transitions, so the check does not depend on
      // which numbers the table chose.
      IntSet image(2);
      for (int32_t p : S)
        for (const Transition& t : M.transitions)
          if (t.source == p && t.symbol == a) image.insert(t.target);
      EXPECT_TRUE(image == T) << i << " " << a;
    }
}

TEST(SubsetAutomaton, ExampleWithLabels) {
  SA M = two_state();
  SA R;
  // The start list holds state numbers counted from 1, so ints({1}) is the subset {0}.
  EXPECT_EQ(subset_automaton(M, R, list({ints({1})})), 3u);
  EXPECT_EQ(R.numStates(), 3u);
  EXPECT_EQ(R.numSymbols(), 2u);
  const std::vector<Transition> expected{{0, 0, 1}, {0, 1, 2}, {1, 0, 1},
                                         {1, 1, 0}, {2, 0, 2}, {2, 1, 2}};
  EXPECT_EQ(R.transitions, expected);
  EXPECT_EQ(printed(R.labels), "((1), (1, 2), nil)");
  EXPECT_EQ(R.flags().epsFree, 2);

  SA plain;
  // The last argument drops the labels and must leave the numbering and transitions as they were.
  subset_automaton(M, plain, list({ints({1})}), true);
  EXPECT_TRUE(plain.labels.is_nil());
  EXPECT_EQ(plain.transitions, expected);
}

TEST(SubsetAutomaton, LabelsComeFromTheMachinesLabels) {
  SA M = two_state();
  M.labels = list({UList("p"), UList("q")});
  SA R;
  subset_automaton(M, R, list({ints({2, 1})}));
  EXPECT_EQ(printed(R.labels), "((p, q), (p), nil)");
}

// Repeats are recognised as sets: (2, 2) equals (2), and (2, 1) equals (1, 2). Numbers are given
// to the distinct starts first, then to the empty set and {0} found from {1}.
TEST(SubsetAutomaton, StartSubsetsInOrderWithRepeatsIgnored) {
  SA M = two_state();
  SA once, twice;
  subset_automaton(M, once, list({ints({2}), ints({1, 2})}));
  subset_automaton(M, twice, list({ints({2}), ints({2, 2}), ints({2, 1}), ints({1, 2})}));
  EXPECT_EQ(once.transitions, twice.transitions);
  EXPECT_EQ(printed(once.labels), printed(twice.labels));
  EXPECT_EQ(printed(once.labels), "((2), (1, 2), nil, (1))");
}

// A list holding one empty list is one start subset and gives one state. An empty outer list has
// no start at all and gives an automaton without states.
TEST(SubsetAutomaton, EmptyStartSubsetMapsToItself) {
  SA M = two_state();
  SA R;
  EXPECT_EQ(subset_automaton(M, R, list({UList()})), 1u);
  EXPECT_EQ(R.transitions, (std::vector<Transition>{{0, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(printed(R.labels), "(nil)");
  EXPECT_EQ(subset_automaton(M, R, UList()), 0u);
  EXPECT_TRUE(R.transitions.empty());
}

// Without the closure the second label would be (2). State 0 has no epsilon move, so this case
// says nothing about closing a start subset.
TEST(SubsetAutomaton, EpsilonMovesAreClosedAfterSymbols) {
  // 0 -a-> 1 -eps-> 2: from {0} the letter reaches {1, 2}.
  SA M(3, 1, {{0, 0, 1}, {1, EPSILON, 2}});
  SA R;
  EXPECT_EQ(subset_automaton(M, R, list({ints({1})})), 3u);
  EXPECT_EQ(printed(R.labels), "((1), (2, 3), nil)");
}

// Each call ends the process with code 1, so EXPECT_EXIT runs it in a child and matches the
// message on stderr. For two states the valid numbers are 1 and 2; 0 and 3 test both ends.
TEST(SubsetAutomaton, BadStartSubsetsStopWithAnError) {
  SA M = two_state();
  SA R;
  EXPECT_EXIT(subset_automaton(M, R, list({list({UList("a")})})), testing::ExitedWithCode(1),
              "error: ivalue: wrong atom");
  EXPECT_EXIT(subset_automaton(M, R, list({ints({3})})), testing::ExitedWithCode(1),
              "error: subset_automaton: start state out of range");
  EXPECT_EXIT(subset_automaton(M, R, list({ints({0})})), testing::ExitedWithCode(1),
              "error: subset_automaton: start state out of range");
  EXPECT_EXIT(subset_automaton(M, R, list({UList(1)})), testing::ExitedWithCode(1),
              "error: subset_automaton: a start subset must be a list");
  EXPECT_EXIT(subset_automaton(M, R, UList(1)), testing::ExitedWithCode(1),
              "error: subset_automaton: start subsets must be a list");
}

// Only {0, 1} has the largest size. Its move under b leads to the smaller {0}, so that transition
// is left out and the loop under a remains.
TEST(MaxSubsetAutomaton, KeepsTheLargestSubsets) {
  SA M = two_state();
  SA R;
  EXPECT_EQ(max_subset_automaton(M, R), 1u);
  EXPECT_EQ(R.numStates(), 1u);
  EXPECT_EQ(R.transitions, (std::vector<Transition>{{0, 0, 0}}));
  EXPECT_EQ(printed(R.labels), "((1, 2))");
}

TEST(MaxSubsetAutomaton, SeveralLargestSubsetsInDiscoveryOrder) {
  // A permutation of three states plus a letter that merges: the largest subsets are the
  // singletons, numbered as discovered from {0}.
  SA M(3, 2, {{0, 0, 2}, {2, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  SA R;
  EXPECT_EQ(max_subset_automaton(M, R), 3u);
  EXPECT_EQ(printed(R.labels), "((1), (3), (2))");
  const std::vector<Transition> expected{{0, 0, 1}, {0, 1, 0}, {1, 0, 2},
                                         {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  EXPECT_EQ(R.transitions, expected);
  SA E;
  EXPECT_EQ(max_subset_automaton(SA(0, 2), E), 0u);
  EXPECT_EQ(E.numStates(), 0u);
}

// Breadth-first numbering of the subsets reachable from one start subset, on plain maps: a
// subset's number is its rank among the keys in the order they first reached the trie,
// keys entered beforehand by insert_set included.
struct ReferenceTable {
  std::map<std::vector<bool>, int32_t> trieNumber;
  std::vector<std::vector<bool>> discovered;
  std::vector<int32_t> targets;
};

// Queue and result are the same list: discovered grows while i walks it, so it is indexed afresh
// each time rather than held by reference across a push_back. Repeated keys in entered are
// harmless, since emplace leaves the first number in place.
ReferenceTable reference_explore(const SA& M, const std::vector<bool>& start,
                                 const std::vector<std::vector<bool>>& entered) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  const int32_t k = static_cast<int32_t>(M.numSymbols());
  ReferenceTable R;
  for (const auto& key : entered)
    R.trieNumber.emplace(key, static_cast<int32_t>(R.trieNumber.size()));
  R.trieNumber.emplace(start, static_cast<int32_t>(R.trieNumber.size()));
  R.discovered.push_back(start);
  for (size_t i = 0; i < R.discovered.size(); ++i)
    for (int32_t a = 0; a < k; ++a) {
      std::vector<bool> image(n, false);
      for (const Transition& t : M.transitions)
        if (t.symbol == a && R.discovered[i][t.source]) image[t.target] = true;
      // The size is read before the insertion, so a new key gets the next free rank and a known
      // key keeps its own.
      auto [it, added] = R.trieNumber.emplace(image, static_cast<int32_t>(R.trieNumber.size()));
      // A new subset is recorded by its position in discovered, a known one by its trie number.
      // The two agree if nothing was entered beforehand; after one entered key the start has
      // position 0 but number 1.
      if (added) {
        R.discovered.push_back(image);
        R.targets.push_back(static_cast<int32_t>(R.discovered.size()) - 1);
      } else {
        R.targets.push_back(it->second);
      }
    }
  return R;
}

IntSet to_set(const std::vector<bool>& bits) {
  IntSet S(static_cast<int32_t>(bits.size()));
  for (size_t p = 0; p < bits.size(); ++p)
    if (bits[p]) S.insert(static_cast<int32_t>(p));
  return S;
}

TEST(SubsetTable, ExploreMatchesAPlainBreadthFirstNumbering) {
  std::mt19937 rng(31);
  // A random machine on `used` states, spread over n states so that keys of several words
  // occur; tables with keys entered beforehand by insert_set, too.
  struct Case {
    int32_t n, used, k, entered;
  };
  // From 256 states on, short subsets are kept as member lists, long ones packed.
  for (const Case c :
       {Case{9, 9, 2, 0}, Case{12, 12, 3, 0}, Case{70, 10, 2, 0}, Case{130, 11, 2, 0},
        Case{9, 9, 2, 1}, Case{70, 10, 2, 2}, Case{300, 14, 2, 0}, Case{700, 12, 3, 2}}) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<int32_t> place(c.n);
      for (int32_t p = 0; p < c.n; ++p) place[p] = p;
      std::shuffle(place.begin(), place.end(), rng);
      SA M(c.n, c.k);
      for (int32_t p = 0; p < c.used; ++p)
        for (int32_t a = 0; a < c.k; ++a) {
          M.addTransition(place[p], a, place[rng() % c.used]);
          if (rng() % 4 == 0) M.addTransition(place[p], a, place[rng() % c.used]);
        }
      M.epsFree = 1;
      std::vector<bool> start(c.n, false);
      start[place[0]] = true;
      std::vector<std::vector<bool>> entered;
      SubsetTable table(M);
      for (int32_t e = 0; e < c.entered; ++e) {
        std::vector<bool> key(c.n, false);
        key[place[rng() % c.used]] = true;  // often reached, sometimes the start
        if (key == start) continue;
        BitTrieNode* leaf = nullptr;
        table.insert_set(to_set(key), leaf);
        entered.push_back(key);
      }
      table.addSubset(to_set(start));
      const ReferenceTable R = reference_explore(M, start, entered);
      ASSERT_EQ(table.explore(), static_cast<int32_t>(R.discovered.size()));
      EXPECT_EQ(table.targets(), uvector(R.targets.begin(), R.targets.end()));
      for (size_t i = 0; i < R.discovered.size(); ++i) {
        const BitTrieNode* leaf = table.discovered()[i];
        EXPECT_EQ(leaf->number, R.trieNumber.at(R.discovered[i]));
        IntSet S(c.n);
        SubsetTable::set_of(leaf, S);  // the trie path, read from the leaf up
        ASSERT_TRUE(S == to_set(R.discovered[i])) << c.n << " " << i;
        BitTrieNode* found = nullptr;
        EXPECT_EQ(table.insert_set(to_set(R.discovered[i]), found), 1);
        EXPECT_EQ(found, leaf);
      }
    }
  }
}

TEST(SubsetTable, PackedSubsetsOfALargeMachineDifferPastTheirFirstWord) {
  // 256 states: states 0 .. 9 loop on every letter, so every subset from {0 .. 9, 64} holds
  // them and is packed (8 members or more); the rest moves at random among 64 .. 79.
  std::mt19937 rng(32);
  const int32_t n = 256;
  for (int trial = 0; trial < 4; ++trial) {
    SA M(n, 2);
    for (int32_t a = 0; a < 2; ++a) {
      for (int32_t p = 0; p < 10; ++p) M.addTransition(p, a, p);
      for (int32_t p = 64; p < 80; ++p) {
        M.addTransition(p, a, 64 + static_cast<int32_t>(rng() % 16));
        if (rng() % 3 == 0) M.addTransition(p, a, 64 + static_cast<int32_t>(rng() % 16));
      }
    }
    M.epsFree = 1;
    std::vector<bool> start(n, false);
    for (int32_t p = 0; p < 10; ++p) start[p] = true;
    start[64] = true;
    const ReferenceTable R = reference_explore(M, start, {});
    SubsetTable table(M);
    table.addSubset(to_set(start));
    ASSERT_EQ(table.explore(), static_cast<int32_t>(R.discovered.size()));
    EXPECT_EQ(table.targets(), uvector(R.targets.begin(), R.targets.end()));
    IntSet S(n);
    for (size_t i = 0; i < R.discovered.size(); ++i) {
      table.subsetOf(static_cast<int32_t>(i), S);
      EXPECT_TRUE(S == to_set(R.discovered[i])) << i;
    }
  }
}

// The only letter takes {n-1} to the empty set, which then maps to itself, so both targets are 1.
TEST(SubsetTable, LongKeysNeedNoRecursion) {
  // A million states and no transitions: the keys of {n-1} and of the empty set are a
  // million positions long.
  const int32_t n = 1000000;
  SA M(n, 1);
  SubsetTable table(M);
  table.addSubset(set_of(n, {n - 1}));
  EXPECT_EQ(table.explore(), 2);
  IntSet S(n);
  table.subsetOf(table.discovered()[0], S);
  EXPECT_EQ(S.members(), (uvector{n - 1}));
  EXPECT_EQ(table.targets(), (uvector{1, 1}));
}

// The determinization as it was built on the trie: subsets numbered by a BitTrie in
// breadth-first order, images from the transitions of the epsilon-free equivalent.
DFA trie_determinization(const FA& input) {
  FA M;
  remove_epsilon(input, M);
  const int32_t n = static_cast<int32_t>(M.numStates());
  const int32_t k = static_cast<int32_t>(M.numSymbols());
  BitTrie trie(n);
  std::vector<uvector> discovered;
  uvector targets;
  // Returns the number of a key and queues it on first sight; insert reports a new key with 0.
  auto enter = [&](const uvector& key) {
    BitTrieNode* leaf = nullptr;
    if (trie.insert(key, leaf) == 0) discovered.push_back(key);
    return leaf->number;
  };
  uvector start(n, 0);
  for (int32_t s : M.initials) start[s] = 1;
  enter(start);
  for (size_t i = 0; i < discovered.size(); ++i)
    for (int32_t a = 0; a < k; ++a) {
      uvector image(n, 0);
      for (const Transition& t : M.transitions)
        if (t.symbol == a && discovered[i][t.source]) image[t.target] = 1;
      targets.push_back(enter(image));
    }
  const int32_t m = static_cast<int32_t>(discovered.size());
  DFA D(m, k);
  D.initial = 0;
  std::vector<UList> labels;
  for (int32_t i = 0; i < m; ++i) {
    UList members;
    // Adding to the front from the highest state down leaves the label in ascending order.
    for (int32_t p = n - 1; p >= 0; --p)
      if (discovered[i][p]) members = cons(UList(p + 1), members);
    labels.push_back(members);
    // A subset is final if it holds at least one final state; the contains test stops a second one
    // from entering it again.
    for (int32_t f : M.finals)
      if (discovered[i][f] && !D.finst.contains(i)) D.finst.insert(i);
    // targets holds one row per subset, the DFA table one run per letter. The run length m is
    // known only after the search, so the copy is made here.
    for (int32_t a = 0; a < k; ++a) D.trmat[a * m + i] = targets[i * k + a];
  }
  UList list;
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) list = cons(*it, list);
  D.labels = list;
  return D;
}

TEST(SubsetTable, PackedTableNumbersAsTheTrieDid) {
  // Random machines with epsilon moves, small and of 65 to 1000 states (several words per
  // subset; short subsets of the larger ones as member lists); the table never builds its
  // trie on this path.
  std::mt19937 rng(57);
  struct Case {
    int32_t n, k, trials;
  };
  for (const Case c : {Case{5, 2, 30}, Case{12, 3, 10}, Case{65, 2, 3}, Case{130, 2, 2},
                       Case{200, 3, 2}, Case{300, 2, 3}, Case{1000, 3, 2}}) {
    for (int trial = 0; trial < c.trials; ++trial) {
      FA M(c.n, c.k);
      const int32_t moves = c.n <= 12 ? 2 * c.n : c.n + 8;
      for (int32_t e = 0; e < moves; ++e) {
        const int32_t symbol = rng() % 6 == 0 ? EPSILON : static_cast<int32_t>(rng() % c.k);
        // Targets mostly among a few states, so that the subsets stay few but long.
        M.addTransition(rng() % c.n, symbol, rng() % std::min(c.n, 14));
      }
      M.initials.insert(static_cast<int32_t>(rng() % c.n));
      M.initials.insert(static_cast<int32_t>(rng() % c.n));
      M.finals.insert(static_cast<int32_t>(rng() % std::min(c.n, 14)));
      M.epsFree = 2;
      const DFA want = trie_determinization(M);
      DFA got;
      ASSERT_EQ(fa_to_dfa(M, got, false), want.numStates()) << c.n;
      EXPECT_TRUE(got == want) << c.n << " trial " << trial;
      EXPECT_EQ(printed(got.labels), printed(want.labels));
      EXPECT_EQ(got.finst.members(), want.finst.members());
    }
  }
}

// A deterministic input: a reads i -> i + 1, b reads i -> 2i (mod n); its subsets from {0} are
// the n singletons.
SA successor_and_double(int32_t n) {
  SA M(n, 2);
  for (int32_t i = 0; i < n; ++i) {
    M.addTransition(i, 0, (i + 1) % n);
    M.addTransition(i, 1, (2 * i) % n);
  }
  return M;
}

TEST(SubsetTable, StorageStaysNearOneBitPerStatePerSubset) {
  // An input that is already deterministic: n singletons of n bits each.
  const int32_t n = 1024;
  const SA M = successor_and_double(n);
  SubsetTable table(M);
  table.addSubset(set_of(n, {0}));
  ASSERT_EQ(table.explore(), n);
  EXPECT_LE(table.bytes(), static_cast<uint64_t>(n) * (n / 8 + 48) + 64 * 1024);
}

TEST(SubsetTable, ShortSubsetsCostTheirMembersNotTheStates) {
  // The deterministic input again, larger: each singleton is one member, not n bits, and
  // reads back as its member.
  const int32_t n = 1 << 13;
  const SA M = successor_and_double(n);
  SubsetTable table(M);
  table.addSubset(set_of(n, {0}));
  ASSERT_EQ(table.explore(), n);
  EXPECT_LE(table.bytes(), static_cast<uint64_t>(n) * 96 + (3u << 20));
  IntSet S(n), T(n);
  for (int32_t i = 0; i < n; ++i) {
    table.subsetOf(i, S);
    table.subsetOf(table.target(i, 0), T);
    ASSERT_EQ(table.subset_size(i), 1u);
    ASSERT_EQ(T.members(), (uvector{(S.members()[0] + 1) % n})) << i;
  }
}

// State 0 is in every subset, and state i is in it exactly if the i-th letter from the end was b,
// so each pattern of 30 letters gives its own subset.
TEST(SubsetTable, ExplorePastTheMemoryBudgetThrows) {
  // "The 30th letter from the end": 2^30 subsets, far past a limit of 4 MiB.
  const int32_t m = 30;
  SA M(m + 1, 2);
  M.addTransition(0, 0, 0);
  M.addTransition(0, 1, 0);
  M.addTransition(0, 1, 1);
  for (int32_t i = 1; i < m; ++i) {
    M.addTransition(i, 0, i + 1);
    M.addTransition(i, 1, i + 1);
  }
  set_memory_limit(4u << 20);
  {
    SubsetTable table(M);
    table.addSubset(set_of(m + 1, {0}));
    EXPECT_THROW(table.explore(), MemoryBudgetError);
  }
  // The limit outlives the table, so it is reset here or later tests in the same process would run
  // under 4 MiB.
  set_memory_limit(0);
  EXPECT_EQ(memory_in_use(), 0u);
}

}  // namespace
}  // namespace symdyn
