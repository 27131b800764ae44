// Language inclusion by antichains of (state, set of states) pairs, and equivalence by merging
// the states of two DFAs reached together.
#include <algorithm>
#include <numeric>
#include <unordered_set>

#include <symdyn/budget.h>
#include <symdyn/inclusion.h>
#include <symdyn/progress.h>
#include <symdyn/subset.h>

#include "inclusion_parts.h"
#include "inclusion_search.h"

namespace symdyn {

namespace {

const FA& epsilon_free(const FA& M, FA& scratch) {
  if (M.isEpsFree()) return M;
  remove_epsilon(M, scratch);
  return scratch;
}

// Union-find over the states of A followed by those of B.
struct Classes {
  std::vector<int32_t> up;
  explicit Classes(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  int32_t find(int32_t x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
};

// The subset automaton of table's machine M (epsilon-free) from its initial states.
void dfa_of_table(const FA& M, const SubsetTable& table, DFA& D) {
  const int32_t m = table.size();
  const uint32_t k = M.numSymbols();
  D.reset(static_cast<uint32_t>(m), k, 1, 1, 1, 2, UList());
  D.initial = 0;
  const size_t words = (static_cast<size_t>(M.numStates()) + 63) / 64;
  std::vector<uint64_t> final_bits(words, 0);
  for (int32_t p : M.finals) final_bits[static_cast<size_t>(p) >> 6] |= uint64_t{1} << (p & 63);
  for (int32_t i = 0; i < m; ++i) {
    if (table.subset_meets(i, final_bits.data())) D.finst.insert(i);
    for (uint32_t a = 0; a < k; ++a)
      D.trmat[static_cast<size_t>(a) * m + i] = table.target(i, static_cast<int32_t>(a));
  }
}

// Explores table's subsets while they are at most `limit` and take at most `max_bytes`;
// whether it got to the end.
bool explore_small(SubsetTable& table, size_t limit, uint64_t max_bytes) {
  for (size_t step = 4096;; step *= 2) {
    const size_t now = std::min(step, limit);
    if (table.explore_within(now) >= 0) return true;
    if (now == limit || table.bytes() > max_bytes) return false;
  }
}

// Both subset automata, when each has at most `limit` states and a small table.
bool small_subset_dfas(const FA& A, const FA& B, size_t limit, DFA& DA, DFA& DB) {
  const uint64_t max_bytes = std::min<uint64_t>(uint64_t{256} << 20, memory_limit() / 8);
  SubsetTable forth(A), back(B);
  forth.addSubset(A.initials);
  back.addSubset(B.initials);
  if (!explore_small(forth, limit, max_bytes) || !explore_small(back, limit, max_bytes))
    return false;
  dfa_of_table(A, forth, DA);
  dfa_of_table(B, back, DB);
  return true;
}

}  // namespace

LanguageAnswer fa_included(const FA& A, const FA& B, bool shortest) {
  FA a, b;
  return indexed_inclusion(epsilon_free(A, a), epsilon_free(B, b), shortest);
}

LanguageAnswer fa_included_plain(const FA& A, const FA& B, bool shortest) {
  FA a, b;
  return plain_inclusion(epsilon_free(A, a), epsilon_free(B, b), shortest);
}

LanguageAnswer fa_equivalent(const FA& A, const FA& B, bool shortest) {
  FA a, b;
  const FA& plainA = epsilon_free(A, a);
  const FA& plainB = epsilon_free(B, b);
  // Two small subset automata are compared directly: near-linear in their states, where the
  // two antichain searches may go through as many pairs each. The probe stops at a size in
  // proportion to the machines, or at an eighth of the memory budget (256 MiB at most).
  const size_t limit = 4 * (static_cast<size_t>(A.numStates()) + B.numStates()) + 4096;
  DFA DA, DB;
  if (small_subset_dfas(plainA, plainB, limit, DA, DB)) return dfa_equivalent(DA, DB, shortest);
  return fa_equivalent_by_inclusions(plainA, plainB, shortest);
}

LanguageAnswer fa_equivalent_by_inclusions(const FA& A, const FA& B, bool shortest) {
  LanguageAnswer forth = fa_included(A, B, shortest);
  if (!forth.holds && !shortest) return forth;
  LanguageAnswer back = fa_included(B, A, shortest);
  if (forth.holds) return back;
  if (back.holds || forth.word.size() <= back.word.size()) return forth;
  return back;
}

LanguageAnswer dfa_equivalent(const DFA& A, const DFA& B, bool shortest) {
  const int32_t nA = static_cast<int32_t>(A.numStates());
  const int32_t nB = static_cast<int32_t>(B.numStates());
  const uint32_t k = A.numSymbols();
  if (nA == 0 || nB == 0) {
    // A DFA without states accepts nothing; compare with the other side's emptiness.
    FA a, b;
    fa_from_dfa(A, a);
    fa_from_dfa(B, b);
    return fa_equivalent(a, b, shortest);
  }
  auto final_in = [](const DFA& D, int32_t q) { return D.finst.contains(q); };
  if (final_in(A, A.initial) != final_in(B, B.initial)) return {false, {}};
  std::vector<int32_t> pa{A.initial}, pb{B.initial}, parent{-1}, letter{-1};
  Classes classes(shortest ? 0 : static_cast<size_t>(nA) + nB);
  std::unordered_set<uint64_t> seen;
  if (shortest) {
    seen.insert(static_cast<uint64_t>(A.initial) * nB + B.initial);
  } else {
    classes.up[classes.find(A.initial)] = classes.find(nA + B.initial);
  }
  MemoryCharge charge;
  for (size_t head = 0; head < pa.size(); ++head) {
    if ((head & 1023) == 0) {
      check_cancel();
      charge.set(pa.capacity() * 16 + seen.size() * 32 + classes.up.capacity() * 4);
      report_progress("equivalence", "state pairs", head);
    }
    for (uint32_t a = 0; a < k; ++a) {
      const int32_t p = A.trans(pa[head], static_cast<int32_t>(a));
      const int32_t q = B.trans(pb[head], static_cast<int32_t>(a));
      if (shortest) {
        if (!seen.insert(static_cast<uint64_t>(p) * nB + q).second) continue;
      } else {
        const int32_t x = classes.find(p), y = classes.find(nA + q);
        if (x == y) continue;
        classes.up[x] = y;
      }
      if (final_in(A, p) != final_in(B, q))
        return {false,
                word_of(parent, letter, static_cast<int32_t>(head), static_cast<int32_t>(a))};
      pa.push_back(p);
      pb.push_back(q);
      parent.push_back(static_cast<int32_t>(head));
      letter.push_back(static_cast<int32_t>(a));
    }
  }
  return {true, {}};
}

std::string word_text(const std::vector<int32_t>& word) {
  if (word.empty()) return "0";
  std::string text;
  for (int32_t s : word) text += static_cast<char>('a' + s);
  return text;
}

}  // namespace symdyn
