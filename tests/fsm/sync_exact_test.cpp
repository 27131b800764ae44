#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include <symdyn/budget.h>
#include <symdyn/fsm.h>
#include <symdyn/sync.h>

namespace symdyn {
namespace {

using States = std::set<int32_t>;

States image_of(const SA& M, const States& S, const std::string& word) {
  States current = S;
  for (char c : word) {
    States next;
    for (const Transition& t : M.transitions)
      if (t.symbol == c - 'a' && current.count(t.source)) next.insert(t.target);
    current.swap(next);
  }
  return current;
}

States all_states(const SA& M) {
  States S;
  for (uint32_t q = 0; q < M.numStates(); ++q) S.insert(static_cast<int32_t>(q));
  return S;
}

// The length of a shortest word taking all states to one, or -1: breadth first over sets.
int brute_force_shortest(const SA& M) {
  std::map<States, int> depth{{all_states(M), 0}};
  std::vector<States> queue{all_states(M)};
  for (size_t head = 0; head < queue.size(); ++head) {
    const States S = queue[head];
    if (S.size() == 1) return depth[S];
    for (uint32_t a = 0; a < M.numSymbols(); ++a) {
      States T = image_of(M, S, std::string(1, static_cast<char>('a' + a)));
      if (T.empty() || depth.count(T)) continue;
      depth[T] = depth[S] + 1;
      queue.push_back(T);
    }
  }
  return -1;
}

// The Černý automaton: a turns the n states around a cycle, b sends state n-1 to 0 and fixes
// the others. Its shortest synchronizing words have (n-1)^2 letters.
SA cerny(int32_t n) {
  SA M(n, 2);
  for (int32_t q = 0; q < n; ++q) {
    M.addTransition(q, 0, (q + 1) % n);
    M.addTransition(q, 1, q == n - 1 ? 0 : q);
  }
  M.sort();
  return M;
}

TEST(SyncExact, ShortestWordsOfTheCernyFamily) {
  for (int32_t n = 2; n <= 7; ++n) {
    const SA M = cerny(n);
    std::string word;
    const size_t state = synchronize_shortest(M, word);
    ASSERT_NE(state, SYNC_FAILED) << n;
    EXPECT_EQ(word.size(), static_cast<size_t>((n - 1) * (n - 1))) << n;
    EXPECT_EQ(image_of(M, all_states(M), word), (States{static_cast<int32_t>(state)}));
    // Complete and deterministic: --exact answers with the greedy word.
    std::string exact, greedy;
    EXPECT_EQ(synchronize_exact(M, exact), synchronize_fischer(M, greedy));
    EXPECT_EQ(exact, greedy);
  }
  std::string word;
  EXPECT_EQ(synchronize_shortest(cerny(4), word), 0u);
  EXPECT_EQ(word, "baaabaaab");
}

TEST(SyncExact, AgreesWithABruteForceSearchOnSmallMachines) {
  std::mt19937 rng(11);
  int synchronizing = 0, greedy_missed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 5);
    const int32_t k = 1 + static_cast<int32_t>(rng() % 2);
    SA M(n, k);
    // Partial and nondeterministic: each (state, letter) gets 0, 1 or 2 targets.
    for (int32_t q = 0; q < n; ++q)
      for (int32_t a = 0; a < k; ++a)
        for (uint32_t c = rng() % 4; c > 0 && c < 3; --c) M.addTransition(q, a, rng() % n);
    M.sort();
    const int want = brute_force_shortest(M);
    for (auto search : {synchronize_exact, synchronize_shortest}) {
      std::string word;
      const size_t state = search(M, word);
      ASSERT_EQ(state != SYNC_FAILED, want >= 0) << trial;
      if (state == SYNC_FAILED) {
        EXPECT_EQ(word, "");
        continue;
      }
      EXPECT_EQ(image_of(M, all_states(M), word), (States{static_cast<int32_t>(state)}));
      if (search == synchronize_shortest || !is_complete_deterministic(M)) {
        EXPECT_EQ(word.size(), static_cast<size_t>(want)) << trial;
      }
    }
    std::string greedy;
    synchronizing += want >= 0;
    greedy_missed += want >= 0 && synchronize_fischer(M, greedy) == SYNC_FAILED;
  }
  EXPECT_GT(synchronizing, 50);
  EXPECT_GT(greedy_missed, 0);  // the machines the greedy method gives up on are there
}

TEST(SyncExact, RepeatedTransitionsDoNotSquareThePairAutomaton) {
  // Three states, 20000 copies of one transition: the same word as with one copy.
  SA once(3, 2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {2, 0, 1}, {2, 1, 0}});
  SA many = once;
  for (int i = 0; i < 20000; ++i) many.addTransition(1, 0, 1);
  many.sort();
  std::string a, b;
  set_memory_limit(64u << 20);
  EXPECT_EQ(synchronize_fischer(many, a), synchronize_fischer(once, b));
  set_memory_limit(0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, "a");
}

TEST(SyncExact, SubsetSearchStopsAtTheMemoryBudget) {
  // "The 20th letter from the end" beside a state that never leaves: no word synchronizes,
  // and about 2^20 sets are reachable from the set of all states.
  const int32_t m = 20;
  SA M(m + 2, 2, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {m + 1, 0, m + 1}, {m + 1, 1, m + 1}});
  for (int32_t i = 1; i < m; ++i) {
    M.addTransition(i, 0, i + 1);
    M.addTransition(i, 1, i + 1);
  }
  M.sort();
  std::string word;
  set_memory_limit(1u << 20);
  EXPECT_THROW(synchronize_shortest(M, word), MemoryBudgetError);
  set_memory_limit(0);
  EXPECT_EQ(memory_in_use(), 0u);
}

}  // namespace
}  // namespace symdyn
