// The plain breadth-first antichain search: every set of B a dense bit set, and every new pair
// compared with every kept pair of its state of A. The reference for the indexed search.
#include <algorithm>

#include <symdyn/budget.h>
#include <symdyn/progress.h>

#include "inclusion_parts.h"
#include "inclusion_search.h"

namespace symdyn {

namespace {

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

}  // namespace

LanguageAnswer plain_inclusion(const FA& A, const FA& B, bool shortest) {
  InclusionSearch search(A, B, shortest);
  return search.run();
}

}  // namespace symdyn
