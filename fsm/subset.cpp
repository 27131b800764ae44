// Subset table and the subset automata built on it.
#include "subset.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "diagnostics.h"

namespace symdyn {

namespace {

// Subsets looked up together in one batch of explore: about this many keys, whatever k is.
constexpr size_t kBatchKeys = 64;
// Levels of the trie descended for a whole batch at once; see explore_batch.
constexpr uint32_t kInterleavedLevels = 32;

}  // namespace

SubsetTable::SubsetTable(const SA& M)
    : n_(M.numStates()),
      k_(M.numSymbols()),
      trie_(static_cast<int32_t>(M.numStates())),
      key_(M.numStates(), 0),
      words_((static_cast<size_t>(M.numStates()) + 63) / 64) {
  // An epsilon move would index a list before the table; the epsilon-free equivalent reads
  // the same words after every symbol move.
  if (M.isEpsFree()) {
    M.successorTable(successorLists_);
  } else {
    SA closed;
    M.remove_epsilon(closed);
    closed.successorTable(successorLists_);
  }
  succ_start_.assign(successorLists_.size() + 1, 0);
  for (size_t i = 0; i < successorLists_.size(); ++i)
    succ_start_[i + 1] = succ_start_[i] + successorLists_[i].size();
  succ_.reserve(succ_start_.back());
  for (const ilist& list : successorLists_) succ_.insert(succ_.end(), list.begin(), list.end());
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

void SubsetTable::record_set(const uint64_t* set) {
  sets_.insert(sets_.end(), set, set + words_);
}

int32_t SubsetTable::addSubset(const IntSet& S) {
  BitTrieNode* leaf = nullptr;
  const int found = insert_set(S, leaf);
  // With keys of length 0 the trie reports every key present; the one (empty) subset still
  // has to be entered once.
  if (found && static_cast<size_t>(leaf->number) < discovered_.size()) return leaf->number;
  discovered_.push_back(leaf);
  // The set as the trie keeps it: the members below n.
  std::vector<uint64_t> set(words_, 0);
  for (int32_t p : S)
    if (p >= 0 && static_cast<uint32_t>(p) < n_) set[p >> 6] |= uint64_t{1} << (p & 63);
  record_set(set.data());
  return static_cast<int32_t>(discovered_.size()) - 1;
}

void SubsetTable::subsetOf(const BitTrieNode* entry, IntSet& out) const {
  out.clear();
  // A discovered subset is read from its flat copy, highest member first as from the trie.
  if (entry != nullptr && static_cast<uint32_t>(out.capacity()) == n_ && entry->number >= 0) {
    const size_t i = static_cast<size_t>(entry->number);
    if (i < discovered_.size() && discovered_[i] == entry) {
      const uint64_t* set = set_at(i);
      for (size_t w = words_; w-- > 0;) {
        for (uint64_t x = set[w]; x != 0;) {
          const int b = 63 - __builtin_clzll(x);
          out.insert(static_cast<int32_t>(w * 64 + b));
          x &= ~(uint64_t{1} << b);
        }
      }
      return;
    }
  }
  set_of(entry, out);
}

// The images of discovered subsets first .. first+count-1 under every symbol are formed as bit
// sets and looked up in the trie together, the descents of all of them interleaved level by
// level so that their memory loads overlap. Then, in the order of explore, an image found
// present keeps that leaf (the trie only grows, so it stays present) and any other is
// inserted, which also finds it when an earlier image of the batch added it.
void SubsetTable::explore_batch(size_t first, size_t count) {
  const size_t keys = count * k_;
  std::vector<uint64_t> images(keys * words_, 0);
  for (size_t c = 0; c < count; ++c) {
    const uint64_t* S = set_at(first + c);
    for (uint32_t a = 0; a < k_; ++a) {
      uint64_t* T = images.data() + (c * k_ + a) * words_;
      const size_t row = static_cast<size_t>(a) * n_;
      for (size_t w = 0; w < words_; ++w) {
        for (uint64_t x = S[w]; x != 0; x &= x - 1) {
          const size_t p = w * 64 + static_cast<size_t>(__builtin_ctzll(x));
          for (size_t e = succ_start_[row + p]; e < succ_start_[row + p + 1]; ++e)
            T[succ_[e] >> 6] |= uint64_t{1} << (succ_[e] & 63);
        }
      }
    }
  }

  // Near the root the paths of different subsets part and lie anywhere in memory: there the
  // descents go level by level over the whole batch. Deeper down a path mostly runs along a
  // chain of nodes created together by one insertion, which lie one after the other; there
  // each key is followed on its own, the next node predicted to be the following one in
  // memory so that its load need not wait for the pointer.
  std::vector<const BitTrieNode*> at(keys, trie_.root);
  const uint32_t shared = std::min<uint32_t>(n_, kInterleavedLevels);
  for (uint32_t pos = 0; pos < shared; ++pos) {
    const size_t w = pos >> 6;
    const uint64_t bit = uint64_t{1} << (pos & 63);
    for (size_t q = 0; q < keys; ++q) {
      const BitTrieNode* node = at[q];
      if (node == nullptr) continue;
      const BitTrieNode* child = (images[q * words_ + w] & bit) != 0 ? node->child1 : node->child0;
      at[q] = child;
      if (child != nullptr) {
        __builtin_prefetch(child);
        __builtin_prefetch(child + 2);  // the next line of a chain
      }
    }
  }
  for (size_t q = 0; q < keys && shared < n_; ++q) {
    const uint64_t* T = images.data() + q * words_;
    const BitTrieNode* node = at[q];
    for (uint32_t pos = shared; node != nullptr && pos < n_; ++pos) {
      const BitTrieNode* child =
          ((T[pos >> 6] >> (pos & 63)) & 1) != 0 ? node->child1 : node->child0;
      const BitTrieNode* next = node + 1;
      if (child == next) {
        // Keeps the compiler from using the loaded pointer, equal as it is, instead of next.
        asm("" : "+r"(next));
        node = next;
      } else {
        node = child;
      }
    }
    at[q] = node;
  }

  for (size_t q = 0; q < keys; ++q) {
    int32_t t;
    if (at[q] != nullptr) {
      t = at[q]->number;
    } else {
      const uint64_t* T = images.data() + q * words_;
      for (size_t w = 0; w < words_; ++w)
        for (uint64_t x = T[w]; x != 0; x &= x - 1) key_[w * 64 + __builtin_ctzll(x)] = 1;
      BitTrieNode* leaf = nullptr;
      const int found = trie_.insert(key_, leaf);
      for (size_t w = 0; w < words_; ++w)
        for (uint64_t x = T[w]; x != 0; x &= x - 1) key_[w * 64 + __builtin_ctzll(x)] = 0;
      if (found) {
        t = leaf->number;
      } else {
        discovered_.push_back(leaf);
        record_set(T);
        t = static_cast<int32_t>(discovered_.size()) - 1;
      }
    }
    targets_.push_back(t);
  }
}

int32_t SubsetTable::explore() {
  if (k_ == 0) return static_cast<int32_t>(discovered_.size());
  const size_t batch = std::max<size_t>(1, kBatchKeys / k_);
  // Resumes after the subsets explored by an earlier call. Subsets found during the walk are
  // explored in their turn: discovered_ is the breadth-first queue.
  for (size_t i = targets_.size() / k_; i < discovered_.size();) {
    const size_t count = std::min(batch, discovered_.size() - i);
    explore_batch(i, count);
    i += count;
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
