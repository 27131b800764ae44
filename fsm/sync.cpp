#include <algorithm>
#include <deque>
#include <unordered_map>

#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/fsm.h>
#include <symdyn/progress.h>
#include <symdyn/sync.h>

#include "symbol_runs.h"

namespace symdyn {

int32_t pair_index(int32_t i, int32_t j, int32_t n) {
  const int64_t lo = std::min(i, j), hi = std::max(i, j);
  return static_cast<int32_t>(lo * n + hi - lo * (lo + 1) / 2);
}

uint32_t sync_pair_automaton(const SA& M, SA& P) {
  const int32_t n = static_cast<int32_t>(M._n);
  const uint32_t k = M._k;
  const uint32_t N = pair_count(M._n, "sync_pair_automaton");
  const std::vector<Transition> T = sorted_by_symbol(M.transitions);
  const std::vector<size_t> run = symbol_runs(T, k);

  // States without an a-transition, ascending: the gaps between the distinct sources of the
  // run of a.
  std::vector<uvector> missing(k);
  size_t total = 0;
  for (uint32_t a = 0; a < k; ++a) {
    const size_t cnt = run[a + 1] - run[a];
    if (cnt == 0) continue;
    int32_t next = 0;
    for (size_t i = run[a]; i < run[a + 1]; ++i) {
      for (; next < T[i].source; ++next) missing[a].push_back(next);
      next = std::max(next, T[i].source + 1);
    }
    for (; next < n; ++next) missing[a].push_back(next);
    total += cnt * (cnt + 1) / 2 + cnt * missing[a].size();
  }

  memory_check(total * sizeof(Transition));
  std::vector<Transition> result;
  result.reserve(total);
  for (uint32_t a = 0; a < k; ++a) {
    const int32_t sym = static_cast<int32_t>(a);
    for (size_t i = run[a]; i < run[a + 1]; ++i) {
      for (size_t j = i; j < run[a + 1]; ++j)
        result.push_back({pair_index(T[i].source, T[j].source, n), sym,
                          pair_index(T[i].target, T[j].target, n)});
      // A pair whose other state is stuck follows the surviving state.
      const int32_t diagonal = pair_index(T[i].target, T[i].target, n);
      for (int32_t m : missing[a]) result.push_back({pair_index(T[i].source, m, n), sym, diagonal});
    }
  }
  P.set(N, k, 2, 2, 2, 2, UList());
  P.transitions = std::move(result);
  return N;
}

namespace {

// The greedy phase is a function of the current set alone, so a set that comes back means it
// never ends (only possible on nondeterministic machines). Brent's method finds that with one
// stored set.
class RepeatDetector {
 public:
  bool seen_again(const ilist& S) {
    if (S == mark_) return true;
    if (++steps_ == limit_) {
      mark_ = S;
      steps_ = 0;
      limit_ *= 2;
    }
    return false;
  }

 private:
  ilist mark_;
  uint64_t steps_ = 0, limit_ = 1;
};

}  // namespace

size_t synchronize_fischer(const SA& M, std::string& word) {
  word.clear();
  const int32_t n = static_cast<int32_t>(M._n);
  const uint32_t k = M._k;
  // Letters are the characters 'a' + s, which a signed char holds for s <= 30 only.
  if (n > 0 && k > 31) return SYNC_FAILED;

  // image() looks transitions up by binary search; work on a sorted copy when needed. A
  // repeated transition changes neither an image nor the set of pair moves (hence no merging
  // word), but it squares the pair automaton's size: the copy keeps one of each.
  const bool sorted = std::is_sorted(M.transitions.begin(), M.transitions.end());
  const bool distinct = sorted && std::adjacent_find(M.transitions.begin(), M.transitions.end()) ==
                                      M.transitions.end();
  SA sortedCopy;
  if (!distinct) {
    sortedCopy.set(M._n, M._k, 2, 2, 2, 2, UList());
    sortedCopy.transitions = M.transitions;
    sortedCopy.sort(false);
    auto& ts = sortedCopy.transitions;
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
  }
  const SA& machine = distinct ? M : sortedCopy;

  ilist S;
  if (n > 0) {
    SA P;
    sync_pair_automaton(machine, P);
    P.reverse();

    std::unordered_map<int32_t, std::string> merging(100);
    std::deque<int32_t> queue;
    for (int32_t u = 0; u < n; ++u) {
      merging.emplace(pair_index(u, u, n), std::string());
      queue.push_back(pair_index(u, u, n));
    }
    ilist pred;
    MemoryCharge charge;
    uint64_t letters = 0;
    for (size_t step = 0; !queue.empty(); ++step) {
      if ((step & 1023) == 0) {
        check_cancel();
        charge.set(merging.size() * 64 + letters);
        report_progress("sync", "pairs", step);
      }
      const int32_t x = queue.front();
      queue.pop_front();
      for (uint32_t a = 0; a < k; ++a) {
        P.successors(x, static_cast<int32_t>(a), pred);
        for (int32_t s : pred) {
          if (merging.count(s)) continue;
          std::string w = static_cast<char>('a' + a) + merging.find(x)->second;
          letters += w.size();
          merging.emplace(s, std::move(w));
          queue.push_back(s);
        }
      }
    }

    for (int32_t q = 0; q < n; ++q) S.push_back(q);
    RepeatDetector repeat;
    ilist next;
    while (S.size() >= 2) {
      auto second = std::next(S.begin());
      auto found = merging.find(pair_index(S.front(), *second, n));
      if (found == merging.end()) {
        word.clear();
        return SYNC_FAILED;
      }
      const std::string& w = found->second;
      word += w;
      for (char letter : w) {
        machine.image(S, static_cast<signed char>(letter) - 97, next);
        S.swap(next);
      }
      if (repeat.seen_again(S)) {
        word.clear();
        return SYNC_FAILED;
      }
    }
  }
  // clang-format off
  SYMDYN_CHECK(S.size()==1, "size_t synchronize_fischer(const class SA &, class string &)");
  // clang-format on
  return static_cast<size_t>(S.front());
}

}  // namespace symdyn
