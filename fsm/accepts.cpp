// The membership test: the set of states a word can reach, one symbol at a time, with the
// empty-word moves closed after every step.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <symdyn/accepts.h>
#include <symdyn/budget.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/fsm.h>
#include <symdyn/intset.h>

namespace symdyn {

namespace {

// The transitions grouped by source (counting sort, storage order kept inside a source).
struct BySource {
  std::vector<size_t> start;  // n + 1 offsets
  std::vector<Transition> moves;

  explicit BySource(const SA& M) : start(M.numStates() + 1, 0), moves(M.transitions.size()) {
    for (const Transition& t : M.transitions) ++start[static_cast<size_t>(t.source) + 1];
    for (size_t q = 0; q < M.numStates(); ++q) start[q + 1] += start[q];
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (const Transition& t : M.transitions) moves[next[t.source]++] = t;
  }
};

// Adds to `list` every state its members reach by empty-word moves (an explicit stack).
void close(const BySource& g, std::vector<int32_t>& list, std::vector<char>& member) {
  std::vector<int32_t> stack(list);
  while (!stack.empty()) {
    const int32_t p = stack.back();
    stack.pop_back();
    for (size_t i = g.start[p]; i < g.start[p + 1]; ++i) {
      const Transition& t = g.moves[i];
      if (t.symbol == EPSILON && !member[t.target]) {
        member[t.target] = 1;
        list.push_back(t.target);
        stack.push_back(t.target);
      }
    }
  }
}

// Marks the states reached from `from` by `word`; none when the word cannot be read.
std::vector<char> reached(const SA& M, const std::vector<int32_t>& from,
                          const std::vector<int32_t>& word) {
  const size_t n = M.numStates();
  const BySource g(M);
  std::vector<char> member(n, 0);
  std::vector<int32_t> current;
  for (int32_t q : from)
    if (!member[q]) {
      member[q] = 1;
      current.push_back(q);
    }
  close(g, current, member);
  std::vector<int32_t> next;
  for (int32_t a : word) {
    check_cancel();
    for (int32_t q : current) member[q] = 0;
    next.clear();
    for (int32_t p : current)
      for (size_t i = g.start[p]; i < g.start[p + 1]; ++i) {
        const Transition& t = g.moves[i];
        if (t.symbol == a && !member[t.target]) {
          member[t.target] = 1;
          next.push_back(t.target);
        }
      }
    close(g, next, member);
    current.swap(next);
    if (current.empty()) break;
  }
  return member;
}

}  // namespace

bool sa_accepts(const SA& M, const std::vector<int32_t>& word) {
  std::vector<int32_t> all(M.numStates());
  for (size_t q = 0; q < all.size(); ++q) all[q] = static_cast<int32_t>(q);
  for (char m : reached(M, all, word))
    if (m) return true;
  return false;
}

bool fa_accepts(const FA& A, const std::vector<int32_t>& word) {
  const std::vector<int32_t> from(A.initials.begin(), A.initials.end());
  const std::vector<char> member = reached(A, from, word);
  for (int32_t f : A.finals)
    if (member[f]) return true;
  return false;
}

bool dfa_accepts(const DFA& D, const std::vector<int32_t>& word) {
  if (D.numStates() == 0) return false;
  int32_t q = D.initial;
  for (int32_t a : word) q = D.trans(q, a);
  return D.finst.contains(q);
}

}  // namespace symdyn
