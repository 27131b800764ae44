// Language inclusion by antichains of (state, set of states) pairs, and equivalence of DFAs by
// merging the states reached together.
#include <algorithm>
#include <numeric>
#include <unordered_set>

#include <symdyn/budget.h>
#include <symdyn/inclusion.h>
#include <symdyn/progress.h>

namespace symdyn {

namespace {

// The successors of an epsilon-free machine per (state, symbol), as flat arrays.
struct Successors {
  uint32_t n = 0, k = 0;
  std::vector<size_t> start;  // of list a*n + p
  std::vector<int32_t> targets;

  explicit Successors(const FA& M) : n(M.numStates()), k(M.numSymbols()) {
    start.assign(static_cast<size_t>(n) * k + 1, 0);
    for (const Transition& t : M.transitions)
      ++start[static_cast<size_t>(t.symbol) * n + t.source + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    targets.resize(start.back());
    std::vector<size_t> at(start.begin(), start.end() - 1);
    for (const Transition& t : M.transitions)
      targets[at[static_cast<size_t>(t.symbol) * n + t.source]++] = t.target;
  }
  const int32_t* begin(int32_t p, uint32_t a) const {
    return targets.data() + start[static_cast<size_t>(a) * n + p];
  }
  const int32_t* end(int32_t p, uint32_t a) const {
    return targets.data() + start[static_cast<size_t>(a) * n + p + 1];
  }
};

const FA& epsilon_free(const FA& M, FA& scratch) {
  if (M.isEpsFree()) return M;
  remove_epsilon(M, scratch);
  return scratch;
}

// The word of a search node: the letters on its parent chain, first letter first.
std::vector<int32_t> word_of(const std::vector<int32_t>& parent, const std::vector<int32_t>& letter,
                             int32_t node, int32_t last) {
  std::vector<int32_t> word;
  if (last >= 0) word.push_back(last);
  for (int32_t x = node; x >= 0 && letter[x] >= 0; x = parent[x]) word.push_back(letter[x]);
  std::reverse(word.begin(), word.end());
  return word;
}

// The search over pairs (state p of A, set S of states of B). A pair fails when p is final
// and S holds no final state: the word that led there is in L(A) and not in L(B).
class InclusionSearch {
 public:
  InclusionSearch(const FA& A, const FA& B, bool shortest)
      : A_(A),
        B_(B),
        succA_(A),
        succB_(B),
        shortest_(shortest),
        words_((static_cast<size_t>(B.numStates()) + 63) / 64),
        minimal_(A.numStates()) {
    finalB_.assign(words_, 0);
    for (int32_t f : B.finals) finalB_[static_cast<size_t>(f) >> 6] |= uint64_t{1} << (f & 63);
  }

  LanguageAnswer run() {
    std::vector<uint64_t> S(words_, 0);
    for (int32_t q : B_.initials) S[static_cast<size_t>(q) >> 6] |= uint64_t{1} << (q & 63);
    for (int32_t p : A_.initials) {
      if (A_.finals.contains(p) && !meets_final(S.data())) return {false, {}};
      add(p, S.data(), -1, -1, 0);
    }
    std::vector<uint64_t> T(words_);
    for (size_t head = 0; head < state_.size(); ++head) {
      if ((head & 1023) == 0) {
        check_cancel();
        charge_.set(bytes());
        report_progress("inclusion", "state sets", head);
      }
      if (dead_[head]) continue;
      const int32_t x = static_cast<int32_t>(head);
      for (uint32_t a = 0; a < succA_.k; ++a) {
        const int32_t* first = succA_.begin(state_[head], a);
        const int32_t* last = succA_.end(state_[head], a);
        if (first == last) continue;
        post(x, a, T.data());
        const bool rejects = !meets_final(T.data());
        for (const int32_t* p = first; p != last; ++p) {
          if (rejects && A_.finals.contains(*p))
            return {false, word_of(parent_, letter_, x, static_cast<int32_t>(a))};
          add(*p, T.data(), x, static_cast<int32_t>(a), depth_[head] + 1);
          if (dead_[head]) break;  // pruned by its own successor; its pairs are covered
        }
        if (dead_[head] && !shortest_) break;
      }
    }
    return {true, {}};
  }

 private:
  const uint64_t* set(size_t node) const { return sets_.data() + node * words_; }

  bool meets_final(const uint64_t* S) const {
    for (size_t w = 0; w < words_; ++w)
      if ((S[w] & finalB_[w]) != 0) return true;
    return false;
  }

  // The states of B reached from node x's set by symbol a.
  void post(int32_t x, uint32_t a, uint64_t* T) const {
    std::fill(T, T + words_, 0);
    if (a >= succB_.k) return;  // a letter B does not have
    const uint64_t* S = set(static_cast<size_t>(x));
    for (size_t w = 0; w < words_; ++w)
      for (uint64_t bits = S[w]; bits != 0; bits &= bits - 1) {
        const int32_t q = static_cast<int32_t>(w * 64 + __builtin_ctzll(bits));
        for (const int32_t* r = succB_.begin(q, a); r != succB_.end(q, a); ++r)
          T[static_cast<size_t>(*r) >> 6] |= uint64_t{1} << (*r & 63);
      }
  }

  bool subset_of(const uint64_t* X, const uint64_t* Y) const {
    for (size_t w = 0; w < words_; ++w)
      if ((X[w] & ~Y[w]) != 0) return false;
    return true;
  }

  // Enters (p, S) unless a pair (p, S') with S' inside S is known; pairs (p, S'') with S''
  // holding S are dropped (for a shortest word only those of the same depth, which are not
  // yet expanded: a shallower one may still lead to a shorter word).
  void add(int32_t p, const uint64_t* S, int32_t parent, int32_t letter, int32_t depth) {
    std::vector<int32_t>& mins = minimal_[static_cast<size_t>(p)];
    for (int32_t y : mins)
      if (subset_of(set(static_cast<size_t>(y)), S)) return;
    size_t kept = 0;
    for (int32_t y : mins) {
      if (subset_of(S, set(static_cast<size_t>(y))) && (!shortest_ || depth_[y] == depth)) {
        dead_[y] = 1;
      } else {
        mins[kept++] = y;
      }
    }
    mins.resize(kept);
    const int32_t node = static_cast<int32_t>(state_.size());
    mins.push_back(node);
    sets_.insert(sets_.end(), S, S + words_);
    state_.push_back(p);
    parent_.push_back(parent);
    letter_.push_back(letter);
    depth_.push_back(depth);
    dead_.push_back(0);
  }

  uint64_t bytes() const {
    return sets_.capacity() * sizeof(uint64_t) +
           (state_.capacity() + parent_.capacity() + letter_.capacity() + depth_.capacity() +
            state_.size()) *
               sizeof(int32_t) +
           dead_.capacity();
  }

  const FA& A_;
  const FA& B_;
  Successors succA_, succB_;
  bool shortest_;
  size_t words_;
  std::vector<uint64_t> finalB_;
  std::vector<std::vector<int32_t>> minimal_;  // per state of A: its undominated nodes
  std::vector<uint64_t> sets_;
  std::vector<int32_t> state_, parent_, letter_, depth_;
  std::vector<char> dead_;
  MemoryCharge charge_;
};

// Union-find over the states of A followed by those of B.
struct Classes {
  std::vector<int32_t> up;
  explicit Classes(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  int32_t find(int32_t x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
};

}  // namespace

LanguageAnswer fa_included(const FA& A, const FA& B, bool shortest) {
  FA a, b;
  InclusionSearch search(epsilon_free(A, a), epsilon_free(B, b), shortest);
  return search.run();
}

LanguageAnswer fa_equivalent(const FA& A, const FA& B, bool shortest) {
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
