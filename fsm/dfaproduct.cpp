// Products of DFAs over the pairs reachable together, and the left quotient built on them.
#include <cstddef>

#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/dfa.h>
#include <symdyn/dfaproduct.h>
#include <symdyn/fa.h>

#include "label_vector.h"

namespace symdyn {

ProductExplorer::ProductExplorer(const DFA& A, const DFA& B)
    : matA_(A.trmat),
      matB_(B.trmat),
      nA_(static_cast<int32_t>(A.numStates())),
      nB_(static_cast<int32_t>(B.numStates())),
      k_(static_cast<int32_t>(A.numSymbols())),
      initA_(A.initial),
      initB_(B.initial) {
  // B is read with A's letters; with fewer of them its matrix would be read past its end.
  // clang-format off
  SYMDYN_CHECK(B.numSymbols() >= A.numSymbols(), "ProductExplorer::ProductExplorer(const DFA &, const DFA &)");
  // clang-format on
}

int32_t ProductExplorer::find(int32_t p, int32_t q) const {
  const auto it = table_.find(key(p, q));
  return it == table_.end() ? -1 : it->second;
}

int32_t ProductExplorer::number(int32_t p, int32_t q) {
  const auto [it, added] = table_.try_emplace(key(p, q), size());
  if (added) queue_.emplace_back(p, q);
  return it->second;
}

int32_t ProductExplorer::explore() {
  if (explored_) return size();
  explored_ = true;
  // Without states there is no initial pair, hence no pair at all.
  if (nA_ == 0 || nB_ == 0) return 0;
  number(initA_, initB_);
  // The queue grows during the walk; index it, since appending may move its storage.
  MemoryCharge charge;
  for (size_t i = 0; i < queue_.size(); ++i) {
    if ((i & 4095) == 0) {
      check_cancel();
      // A pair costs its queue entry, its table entry and its k successors.
      charge.set(queue_.size() * (8 + 48 + 4 * static_cast<uint64_t>(k_)));
    }
    const auto [p, q] = queue_[i];
    for (int32_t a = 0; a < k_; ++a)
      succ_.push_back(
          number(matA_[static_cast<size_t>(a) * nA_ + p], matB_[static_cast<size_t>(a) * nB_ + q]));
  }
  return size();
}

uint32_t dfa_product(const DFA& A, const DFA& B, DFA& P, bool intersect, bool nolabels) {
  ProductExplorer X(A, B);
  const int32_t m = X.explore();
  const int32_t k = X.numSymbols();
  P.set(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  P.trmat.assign(static_cast<size_t>(m) * k, 0);
  const uvector& succ = X.successors();
  for (int32_t i = 0; i < m; ++i)
    for (int32_t a = 0; a < k; ++a)
      P.trmat[static_cast<size_t>(a) * m + i] = succ[static_cast<size_t>(i) * k + a];
  P.initial = 0;
  // Walking the pairs in number order gives the final states already sorted.
  P.finst.reset(m);
  const auto& pairs = X.pairs();
  for (int32_t i = 0; i < m; ++i) {
    const bool fa = A.finst.contains(pairs[i].first);
    const bool fb = B.finst.contains(pairs[i].second);
    if (intersect ? (fa && fb) : (fa || fb)) P.finst.insert(i);
  }
  if (!nolabels) {
    const std::vector<UList> la = label_vector(A.stateLabels());
    const std::vector<UList> lb = label_vector(B.stateLabels());
    UList labels;
    for (int32_t i = m - 1; i >= 0; --i)
      labels.push_front(
          cons(label_at(la, pairs[i].first), cons(label_at(lb, pairs[i].second), nil)));
    P.labels = labels;
  }
  return static_cast<uint32_t>(m);
}

uint32_t left_quotient(const DFA& A, const DFA& B, FA& R) {
  ProductExplorer X(A, B);
  X.explore();
  const int32_t nB = static_cast<int32_t>(B.numStates());
  const int32_t k = static_cast<int32_t>(A.numSymbols());
  std::vector<Transition> trans;
  trans.reserve(static_cast<size_t>(nB) * k);
  for (int32_t p = 0; p < nB; ++p)
    for (int32_t a = 0; a < k; ++a) trans.push_back({p, a, B.trans(p, a)});
  IntSet initials(nB);
  for (const auto& [p, q] : X.pairs())
    if (A.finst.contains(p)) initials.insert(q);
  R.assign(static_cast<uint32_t>(nB), static_cast<uint32_t>(k), trans, initials, B.finst, 2, 2, 2,
           2, UList());
  return static_cast<uint32_t>(nB);
}

}  // namespace symdyn
