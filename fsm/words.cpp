// Accessible part of a DFA and the listing of its accepted words by length.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/dfa.h>
#include <symdyn/graph.h>
#include <symdyn/intset.h>
#include <symdyn/words.h>

#include "label_vector.h"

namespace symdyn {

uint32_t accessible_part(const DFA& D, DFA& E, bool nolabels) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  // The reachable states in depth-first preorder from the initial state (an explicit-stack
  // search, so long chains of states cannot exhaust the call stack). No states, no start.
  IntSet order(n);
  if (n > 0) {
    Graph G;
    transitionGraph(D, G);
    G.reach(D.initial, order);
  }
  const int32_t m = order.size();
  uvector renumber(static_cast<size_t>(n), -1);
  for (int32_t i = 0; i < m; ++i) renumber[order[i]] = i;

  E.set(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  E.trmat.assign(static_cast<size_t>(m) * k, 0);
  E.finst.reset(m);
  E.accessible = 1;
  for (int32_t a = 0; a < k; ++a)
    for (int32_t i = 0; i < m; ++i)
      E.trmat[static_cast<size_t>(a) * m + i] = renumber[D.trans(order[i], a)];
  E.initial = 0;
  for (int32_t i = 0; i < m; ++i)
    if (D.finst.contains(order[i])) E.finst.insert(i);
  if (!nolabels) {
    const std::vector<UList> old = label_vector(D.stateLabels());
    UList labels;
    for (int32_t i = m - 1; i >= 0; --i) labels.push_front(label_at(old, order[i]));
    E.labels = labels;
  }
  return static_cast<uint32_t>(m);
}

UList accepted_words(const DFA& D, int32_t wordLength) {
  const bool all = wordLength < 0;
  // 64 bits: the magnitude of the most negative length does not fit in 32.
  const int64_t L = std::llabs(static_cast<long long>(wordLength));
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  const int32_t sink = find_sink(D);

  // The words of the current length, per state they lead to.
  std::vector<std::vector<std::string>> current(static_cast<size_t>(n)), next(current.size());
  // An automaton without states has no initial state and accepts nothing.
  if (n > 0) current[D.initial].emplace_back();

  // The per-length lists, shortest first; the outer list is built from them at the end.
  std::vector<UList> lists;
  if (all) {
    UList zero;
    if (n > 0 && D.finst.contains(D.initial)) zero.push_front(UList(""));
    lists.push_back(zero);
  }
  // The words of a length grow as k^length: each new one is charged to the budget (its
  // text, its place in a vector and its cell in the result), and the loop heeds cancellation.
  MemoryCharge charge;
  uint64_t made = 0;
  for (int64_t r = 1; r <= L; ++r) {
    for (auto& words : next) words.clear();
    // Words that reached the sink can never be accepted.
    if (sink >= 0) current[sink].clear();
    check_cancel();
    for (int32_t q = 0; q < n; ++q)
      for (int32_t a = 0; a < k; ++a) {
        std::vector<std::string>& target = next[D.trans(q, a)];
        const char letter = static_cast<char>('a' + a);
        // The last letter takes the words over; current[q] is not read again.
        const bool last = a + 1 == k;
        for (std::string& w : current[q]) {
          if ((++made & 0xffff) == 0) {
            check_cancel();
            charge.set(made * (2 * sizeof(std::string) + 64 + static_cast<uint64_t>(r)));
          }
          target.push_back(last ? std::move(w) : w);
          target.back().push_back(letter);
        }
      }
    if (all || r == L) {
      // Each word is put at the front, so a list holds its words in reverse collection order.
      UList words;
      for (const int32_t f : D.finst.members())
        for (const std::string& w : next[f]) words.push_front(UList(w));
      lists.push_back(words);
    }
    std::swap(current, next);
  }
  UList result;
  for (size_t i = lists.size(); i-- > 0;) result.push_front(lists[i]);
  return result;
}

}  // namespace symdyn
