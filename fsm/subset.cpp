// Subset table and the subset automata built on it.
#include "subset.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "diagnostics.h"

namespace symdyn {

SubsetTable::SubsetTable(const SA& M)
    : n_(M.numStates()),
      k_(M.numSymbols()),
      trie_(static_cast<int32_t>(M.numStates())),
      key_(M.numStates(), 0) {
  // An epsilon move would index a list before the table; the epsilon-free equivalent reads
  // the same words after every symbol move.
  if (M.isEpsFree()) {
    M.successorTable(successorLists_);
  } else {
    SA closed;
    M.remove_epsilon(closed);
    closed.successorTable(successorLists_);
  }
}

int SubsetTable::insert_set(const IntSet& S, BitTrieNode*& leaf) {
  if (static_cast<uint32_t>(S.capacity()) == n_) {
    // Only the members' positions differ from the all-zero buffer.
    for (int32_t p : S) key_[p] = 1;
    const int found = trie_.insert(key_, leaf);
    for (int32_t p : S) key_[p] = 0;
    return found;
  }
  // A set of another capacity: positions beyond it count as absent.
  const int32_t cap = S.capacity();
  uvector key(n_, 0);
  for (uint32_t i = 0; i < n_; ++i)
    key[i] = static_cast<int32_t>(i) < cap && S.contains(static_cast<int32_t>(i)) ? 1 : 0;
  return trie_.insert(key, leaf);
}

void SubsetTable::set_of(const BitTrieNode* leaf, IntSet& out) {
  int32_t a = out.capacity() - 1;
  for (const BitTrieNode* node = leaf; node != nullptr && node->parent != nullptr;
       node = node->parent, --a)
    if (node->value != 0 && a >= 0 && !out.contains(a)) out.insert(a);
}

int32_t SubsetTable::addSubset(const IntSet& S) {
  BitTrieNode* leaf = nullptr;
  const int found = insert_set(S, leaf);
  // With keys of length 0 the trie reports every key present; the one (empty) subset still
  // has to be entered once.
  if (found && static_cast<size_t>(leaf->number) < discovered_.size()) return leaf->number;
  discovered_.push_back(leaf);
  return static_cast<int32_t>(discovered_.size()) - 1;
}

void SubsetTable::subsetOf(const BitTrieNode* entry, IntSet& out) const {
  out.clear();
  set_of(entry, out);
}

int32_t SubsetTable::explore() {
  IntSet S(static_cast<int32_t>(n_));
  IntSet T(static_cast<int32_t>(n_));
  // Resumes after the subsets explored by an earlier call.
  for (size_t i = k_ == 0 ? discovered_.size() : targets_.size() / k_; i < discovered_.size();
       ++i) {
    subsetOf(discovered_[i], S);
    for (uint32_t a = 0; a < k_; ++a) {
      T.clear();
      for (int32_t p : S)
        for (int32_t q : successorLists_[static_cast<size_t>(a) * n_ + p]) T.insert(q);
      BitTrieNode* leaf = nullptr;
      int32_t t;
      if (insert_set(T, leaf)) {
        t = leaf->number;
      } else {
        discovered_.push_back(leaf);
        t = static_cast<int32_t>(discovered_.size()) - 1;
      }
      targets_.push_back(t);
    }
  }
  return static_cast<int32_t>(discovered_.size());
}

namespace {

[[noreturn]] void fail(const std::string& message) {
  print_error(message);
  std::exit(1);
}

std::vector<UList> to_vector(const UList& list) {
  std::vector<UList> items;
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr()) items.push_back(rest.car());
  return items;
}

bool is_list(const UList& v) {
  return v.is_nil() || v.atom_type() == CONS;
}

// The list of `labels` of the members of `S`, which come in descending order; consing them
// yields ascending state order.
UList member_labels(const IntSet& S, const std::vector<UList>& labels) {
  UList list;
  for (int32_t p : S)
    list = cons(static_cast<size_t>(p) < labels.size() ? labels[p] : UList(), list);
  return list;
}

UList list_of(const std::vector<UList>& items) {
  UList list;
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = cons(*it, list);
  return list;
}

}  // namespace

uint32_t subset_automaton(const SA& M, SA& R, const UList& starts, bool nolabels) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  const uint32_t k = M.numSymbols();
  SubsetTable table(M);
  if (!is_list(starts)) fail("subset_automaton: start subsets must be a list");
  IntSet S(n);
  for (UList rest = starts; !rest.is_nil(); rest = rest.cdr()) {
    const UList subset = rest.car();
    if (!is_list(subset)) fail("subset_automaton: a start subset must be a list of states");
    S.clear();
    for (UList e = subset; !e.is_nil(); e = e.cdr()) {
      const int32_t state = e.car().ivalue();
      if (state < 1 || state > n) fail("subset_automaton: start state out of range");
      S.insert(state - 1);
    }
    table.addSubset(S);
  }
  const int32_t m = table.explore();

  UList labels;
  if (!nolabels) {
    const std::vector<UList> stateLabels = to_vector(M.stateLabels());
    std::vector<UList> subsetLabels;
    subsetLabels.reserve(m);
    for (int32_t i = 0; i < m; ++i) {
      table.subsetOf(table.discovered()[i], S);
      subsetLabels.push_back(member_labels(S, stateLabels));
    }
    labels = list_of(subsetLabels);
  }

  R.set(static_cast<uint32_t>(m), k, 2, 2, 2, 2, UList());
  R.transitions.clear();
  R.transitions.reserve(static_cast<size_t>(m) * k);
  for (int32_t i = 0; i < m; ++i)
    for (uint32_t a = 0; a < k; ++a)
      R.addTransition(i, static_cast<int32_t>(a), table.target(i, static_cast<int32_t>(a)));
  if (!nolabels) R.labels = labels;
  return static_cast<uint32_t>(m);
}

uint32_t max_subset_automaton(const SA& M, SA& R, bool nolabels) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  const uint32_t k = M.numSymbols();
  if (n == 0) {
    R.set(0, k, 2, 2, 2, 2, UList());
    R.transitions.clear();
    return 0;
  }
  SubsetTable table(M);
  IntSet S(n);
  S.insert(0);
  table.addSubset(S);
  const int32_t m = table.explore();

  uvector size(m);
  for (int32_t i = 0; i < m; ++i) {
    table.subsetOf(table.discovered()[i], S);
    size[i] = S.size();
  }
  const int32_t mx = *std::max_element(size.begin(), size.end());
  uvector renumber(m, -1);
  int32_t c = 0;
  for (int32_t i = 0; i < m; ++i)
    if (size[i] == mx) renumber[i] = c++;

  UList labels;
  if (!nolabels) {
    std::vector<UList> numbers(n);
    for (int32_t p = 0; p < n; ++p) numbers[p] = UList(p + 1);
    std::vector<UList> subsetLabels;
    subsetLabels.reserve(c);
    for (int32_t i = 0; i < m; ++i) {
      if (size[i] != mx) continue;
      table.subsetOf(table.discovered()[i], S);
      subsetLabels.push_back(member_labels(S, numbers));
    }
    labels = list_of(subsetLabels);
  }

  R.set(static_cast<uint32_t>(c), k, 2, 2, 2, 2, UList());
  R.transitions.clear();
  R.transitions.reserve(static_cast<size_t>(c) * k);
  for (int32_t i = 0; i < m; ++i) {
    if (size[i] != mx) continue;
    for (uint32_t a = 0; a < k; ++a) {
      const int32_t t = table.target(i, static_cast<int32_t>(a));
      if (size[t] == mx) R.addTransition(renumber[i], static_cast<int32_t>(a), renumber[t]);
    }
  }
  if (!nolabels) R.labels = labels;
  return static_cast<uint32_t>(c);
}

}  // namespace symdyn
