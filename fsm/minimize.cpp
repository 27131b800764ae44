// Hopcroft-style refinement with a stack of (block, letter) splitters and per-block pending
// counts. The order in which blocks are created fixes the numbering of the result, so every
// step keeps the member order of the blocks exactly.
#include "minimize.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace symdyn {

namespace {

// Each block's members are kept in a list in member order; a block refers to its list, so a
// split can hand the list of the larger part over to the new block instead of renumbering
// its states, and a split costs the number of marked states rather than the size of the
// block. A list is a vector of states in order; a state that leaves a list stays behind as a
// stale entry (its `list` no longer names the list) until the list is compacted, since
// unlinking from a linked list would make every walk chase pointers through memory. Each
// state keeps a stamp that increases along every list, which restores member order for the
// marked states taken out of a list.
class Refinement {
 public:
  explicit Refinement(const DFA& D)
      : D_(D), n_(static_cast<int32_t>(D.numStates())), k_(static_cast<int32_t>(D.numSymbols())) {}

  int32_t run();
  int32_t block_of(int32_t s) const { return block_of_list_[states_[s].list]; }

 private:
  struct State {
    int32_t list;   // the list holding the state
    int32_t stamp;  // increases along the list
    int32_t marked;
  };
  struct List {
    uvector items;  // members in order, with stale entries of states that left
    int32_t live;   // number of members
  };
  struct Block {
    int32_t list;
    int32_t pending;  // its (block, letter) pairs on the stack
    int32_t run;      // start of its marks in `marks_` once they are sorted
  };
  struct Mark {
    int32_t block;
    int32_t stamp;
    int32_t state;
  };

  void build_predecessors();
  void start_lists();
  int32_t new_list();
  void compact(int32_t list);
  void sort_marks();
  void push_block(int32_t b);
  void refine(int32_t B, int32_t a);
  void split(int32_t X);

  const DFA& D_;
  int32_t n_;
  int32_t k_;

  // The states p with trans(p, a) = s, increasing, are
  // pred_[pred_start_[s*k+a] .. pred_start_[s*k+a+1]).
  std::vector<int32_t> pred_start_;
  std::vector<int32_t> pred_;

  std::vector<State> states_;
  std::vector<List> lists_;
  std::vector<Block> blocks_;
  // Read for every predecessor visited, so kept apart from the larger records.
  std::vector<int32_t> block_of_list_;
  std::vector<int32_t> marked_count_;  // per block: its states marked in the current pass

  // The current pass: the states marked, in marking order until `sort_marks`, and the blocks
  // touched, in order of first touch.
  std::vector<Mark> marks_;
  bool marks_sorted_ = false;
  uvector preds_;  // the predecessors to visit in the current pass, in order
  std::vector<int32_t> touched_;
  std::vector<std::pair<int32_t, int32_t>> stack_;
};

void Refinement::build_predecessors() {
  const std::size_t nk = static_cast<std::size_t>(n_) * k_;
  pred_start_.assign(nk + 1, 0);
  for (int32_t a = 0; a < k_; ++a)
    for (int32_t p = 0; p < n_; ++p)
      ++pred_start_[static_cast<std::size_t>(D_.trans(p, a)) * k_ + a + 1];
  for (std::size_t i = 0; i < nk; ++i) pred_start_[i + 1] += pred_start_[i];
  pred_.resize(nk);
  std::vector<int32_t> fill(pred_start_.begin(), pred_start_.end() - 1);
  for (int32_t a = 0; a < k_; ++a)
    for (int32_t p = 0; p < n_; ++p)
      pred_[fill[static_cast<std::size_t>(D_.trans(p, a)) * k_ + a]++] = p;
}

int32_t Refinement::new_list() {
  lists_.push_back({uvector(), 0});
  block_of_list_.push_back(-1);
  return static_cast<int32_t>(lists_.size()) - 1;
}

// Drops the stale entries, keeping the order of the members.
void Refinement::compact(int32_t list) {
  uvector& items = lists_[list].items;
  std::size_t kept = 0;
  for (int32_t s : items)
    if (states_[s].list == list) items[kept++] = s;
  items.resize(kept);
}

void Refinement::start_lists() {
  states_.assign(n_, {0, 0, 0});
  // At most n blocks, one list each; reserving keeps references into the lists stable.
  lists_.reserve(static_cast<std::size_t>(n_) + 2);
  blocks_.reserve(static_cast<std::size_t>(n_) + 2);
  block_of_list_.reserve(static_cast<std::size_t>(n_) + 2);
  marked_count_.reserve(static_cast<std::size_t>(n_) + 2);
  for (int32_t b = 0; b < 2; ++b) {
    blocks_.push_back({new_list(), 0, 0});
    marked_count_.push_back(0);
    block_of_list_[b] = b;
  }
  for (int32_t s = 0; s < n_; ++s) {
    const int32_t l = D_.finst.contains(s) ? 1 : 0;
    states_[s] = {l, s, 0};
    lists_[l].items.push_back(s);
    ++lists_[l].live;
  }
}

void Refinement::push_block(int32_t b) {
  blocks_[b].pending = k_;
  for (int32_t a = 0; a < k_; ++a) stack_.emplace_back(b, a);
}

// Groups the marks by block, each block's in member order, and notes where each run starts.
void Refinement::sort_marks() {
  std::sort(marks_.begin(), marks_.end(), [](const Mark& x, const Mark& y) {
    return x.block != y.block ? x.block < y.block : x.stamp < y.stamp;
  });
  for (std::size_t i = 0; i < marks_.size(); ++i)
    if (i == 0 || marks_[i].block != marks_[i - 1].block)
      blocks_[marks_[i].block].run = static_cast<int32_t>(i);
  marks_sorted_ = true;
}

void Refinement::refine(int32_t B, int32_t a) {
  marks_.clear();
  marks_sorted_ = false;
  touched_.clear();
  // The predecessors are gathered first and then marked in the same order; the loads of
  // the marking loop are then independent of each other and can be fetched ahead.
  preds_.clear();
  const int32_t lb = blocks_[B].list;
  constexpr std::size_t ahead = 16;
  const uvector& items = lists_[lb].items;
  for (std::size_t j = 0; j < items.size(); ++j) {
    if (j + ahead < items.size()) {
      __builtin_prefetch(&states_[items[j + ahead]]);
      __builtin_prefetch(&pred_start_[static_cast<std::size_t>(items[j + ahead]) * k_ + a]);
    }
    const int32_t s = items[j];
    if (states_[s].list != lb) continue;
    const std::size_t slot = static_cast<std::size_t>(s) * k_ + a;
    for (int32_t i = pred_start_[slot]; i < pred_start_[slot + 1]; ++i) preds_.push_back(pred_[i]);
  }
  for (std::size_t i = 0; i < preds_.size(); ++i) {
    if (i + ahead < preds_.size()) __builtin_prefetch(&states_[preds_[i + ahead]]);
    const int32_t p = preds_[i];
    State& sp = states_[p];
    if (sp.marked) continue;
    sp.marked = 1;
    const int32_t X = block_of_list_[sp.list];
    if (marked_count_[X]++ == 0) touched_.push_back(X);
    marks_.push_back({X, sp.stamp, p});
  }
  for (auto it = touched_.rbegin(); it != touched_.rend(); ++it)
    if (marked_count_[*it] < lists_[blocks_[*it].list].live) split(*it);
  for (const Mark& m : marks_) states_[m.state].marked = 0;
  for (int32_t X : touched_) marked_count_[X] = 0;
}

// The marked states stay in X, the unmarked ones form the new block N, both in their order
// in X. Only the smaller part is moved to a fresh list.
void Refinement::split(int32_t X) {
  const int32_t N = static_cast<int32_t>(blocks_.size());
  const int32_t old = blocks_[X].list;
  const int32_t marked = marked_count_[X];
  const int32_t unmarked = lists_[old].live - marked;
  const int32_t fresh = new_list();
  blocks_.push_back({-1, 0, 0});
  marked_count_.push_back(0);
  List& from = lists_[old];
  List& to = lists_[fresh];
  if (marked <= unmarked) {
    if (!marks_sorted_) sort_marks();
    const int32_t run = blocks_[X].run;
    for (int32_t i = run; i < run + marked; ++i) {
      const int32_t p = marks_[i].state;
      states_[p].list = fresh;
      to.items.push_back(p);
    }
    to.live = marked;
    from.live = unmarked;
    if (from.items.size() > 2 * static_cast<std::size_t>(from.live)) compact(old);
    blocks_[X].list = fresh;
    block_of_list_[fresh] = X;
    blocks_[N].list = old;
    block_of_list_[old] = N;
  } else {
    std::size_t kept = 0;
    for (int32_t s : from.items) {
      State& st = states_[s];
      if (st.list != old) continue;
      if (st.marked) {
        from.items[kept++] = s;
      } else {
        st.list = fresh;
        to.items.push_back(s);
      }
    }
    from.items.resize(kept);
    from.live = marked;
    to.live = unmarked;
    blocks_[N].list = fresh;
    block_of_list_[fresh] = N;
  }
  int32_t chosen;
  if (blocks_[X].pending > 0)
    chosen = N;
  else
    chosen = marked <= unmarked ? X : N;
  push_block(chosen);
}

int32_t Refinement::run() {
  build_predecessors();
  start_lists();
  const int32_t f = D_.numFinal();
  const int32_t E = 2 * static_cast<int64_t>(f) >= n_ ? 1 : 0;
  push_block(E);
  push_block(1 - E);
  while (!stack_.empty()) {
    const auto [B, a] = stack_.back();
    stack_.pop_back();
    --blocks_[B].pending;
    refine(B, a);
  }
  return static_cast<int32_t>(blocks_.size());
}

}  // namespace

uint32_t minimize(const DFA& D, DFA& out, bool nolabels) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  const int32_t f = D.numFinal();
  if (f == 0 || f == n) {
    one_state_dfa(k, f != 0, out);
    return 1;
  }

  std::vector<int32_t> block(n);
  int32_t m;
  {
    Refinement r(D);
    m = r.run();
    for (int32_t s = 0; s < n; ++s) block[s] = r.block_of(s);
  }

  out.reset(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  uvector finals;
  {
    IntSet seen(m);
    for (int32_t s : D.finst)
      if (seen.insert(block[s])) finals.push_back(block[s]);
  }
  std::sort(finals.begin(), finals.end());
  for (int32_t b : finals) out.finst.insert(b);
  for (int32_t a = 0; a < k; ++a)
    for (int32_t p = 0; p < n; ++p) out.trans(block[p], a) = block[D.trans(p, a)];
  out.initial = block[D.initial];

  if (!nolabels) {
    std::vector<UList> source;
    source.reserve(n);
    for (UList l = D.stateLabels(); !l.is_nil(); l = l.cdr()) source.push_back(l.car());
    source.resize(n);  // a short label list leaves the missing states with nil
    // Consing in increasing state order puts the highest member first.
    std::vector<UList> members(m);
    for (int32_t s = 0; s < n; ++s) members[block[s]] = cons(source[s], members[block[s]]);
    UList result;
    for (int32_t b = m - 1; b >= 0; --b) result = cons(members[b], result);
    out.labels = result;
  }
  out.accessible = 1;
  out.minimal = 1;
  return static_cast<uint32_t>(m);
}

}  // namespace symdyn
