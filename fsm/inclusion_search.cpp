// The antichain search over pairs (state p of A, set S of states of B) with sets held in the
// cheaper of two forms and the antichains indexed, so that a new pair is compared only with
// the kept pairs that can hold or lie inside its set.
#include "inclusion_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/progress.h>

#include "inclusion_parts.h"

namespace symdyn {

namespace {

bool bit(const uint64_t* bits, int32_t i) {
  return (bits[static_cast<size_t>(i) >> 6] >> (i & 63) & 1) != 0;
}

// Open addressing from a 64-bit key to the head of a list of nodes and the list's length.
class ListHeads {
 public:
  struct Slot {
    uint64_t key;
    int32_t head;
    int32_t count;
  };
  static constexpr uint64_t kEmpty = ~uint64_t{0};

  Slot* find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = spread(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return &slots_[i];
      if (slots_[i].key == kEmpty) return nullptr;
    }
  }
  // The slot of `key`, entered with an empty list when absent. Invalidates earlier slots.
  Slot& at(uint64_t key) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t i = spread(key) & mask_;
    while (slots_[i].key != key && slots_[i].key != kEmpty) i = (i + 1) & mask_;
    if (slots_[i].key == kEmpty) {
      slots_[i] = {key, -1, 0};
      ++used_;
    }
    return slots_[i];
  }
  size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  static size_t spread(uint64_t key) {
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key ^ key >> 31);
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, 2 * old.size()), Slot{kEmpty, -1, 0});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.key == kEmpty) continue;
      size_t i = spread(s.key) & mask_;
      while (slots_[i].key != kEmpty) i = (i + 1) & mask_;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

class IndexedSearch {
 public:
  IndexedSearch(const FA& A, const FA& B, bool shortest)
      : A_(A),
        b_initials_(B.initials.begin(), B.initials.end()),
        succA_(A),
        succB_(B),
        shortest_(shortest),
        nB_(B.numStates()),
        words_((static_cast<size_t>(B.numStates()) + 63) / 64),
        sparse_max_(2 * words_),
        dense_lists_(A.numStates()),
        sparse_members_(A.numStates()) {
    final_b_.assign(words_, 0);
    for (int32_t f : B.finals) final_b_[static_cast<size_t>(f) >> 6] |= uint64_t{1} << (f & 63);
    mark_.assign(words_, 0);
    distances_to_finals(A);
    if (!shortest_) live_states(B);
    if (words_ <= kRowWords) {
      // Successor rows as bit sets (the states of B that reach no final state left out).
      row_bits_.assign(static_cast<size_t>(succB_.k) * nB_ * words_, 0);
      for (uint32_t a = 0; a < succB_.k; ++a)
        for (uint32_t q = 0; q < nB_; ++q)
          for (const int32_t* r = succB_.begin(static_cast<int32_t>(q), a);
               r != succB_.end(static_cast<int32_t>(q), a); ++r)
            if (live_.empty() || live_[*r])
              row_bits_[(static_cast<size_t>(a) * nB_ + q) * words_ + (*r >> 6)] |= uint64_t{1}
                                                                                    << (*r & 63);
    }
  }

  LanguageAnswer run() {
    for (int32_t q : b_initials_) take(q);
    finish_set();
    for (int32_t p : A_.initials) {
      if (dist_[p] < 0) continue;  // no word from p is accepted
      if (A_.finals.contains(p) && !meets_final()) return {false, {}};
      if (!shortest_ && elems_.empty()) return {false, path_to_final(p)};
      add(p, -1, -1, 0);
    }
    clear_set();
    size_t expanded = 0;
    for (int32_t x; (x = next()) >= 0;) {
      if ((expanded++ & 1023) == 0) {
        check_cancel();
        charge_.set(bytes());
        report_progress("inclusion", "state sets", expanded - 1);
      }
      for (uint32_t a = 0; a < succA_.k; ++a) {
        const int32_t* first = succA_.begin(state_[x], a);
        const int32_t* last = succA_.end(state_[x], a);
        if (first == last) continue;
        post(x, a);
        const bool rejects = !meets_final();
        for (const int32_t* p = first; p != last; ++p) {
          if (dist_[*p] < 0) continue;
          if (rejects && A_.finals.contains(*p)) {
            clear_set();
            return {false, word_of(parent_, letter_, x, static_cast<int32_t>(a))};
          }
          if (!shortest_ && elems_.empty()) {
            // B is left without a state that reaches a final one: any word A accepts from p.
            std::vector<int32_t> word = word_of(parent_, letter_, x, static_cast<int32_t>(a));
            const std::vector<int32_t> rest = path_to_final(*p);
            word.insert(word.end(), rest.begin(), rest.end());
            clear_set();
            return {false, word};
          }
          add(*p, x, static_cast<int32_t>(a), depth_[x] + 1);
          if (dead_[x]) break;  // pruned by its own successor; its pairs are covered
        }
        clear_set();
        if (dead_[x] && !shortest_) break;
      }
    }
    return {true, {}};
  }

 private:
  // The distance of every state of A to a final state (-1: none reachable), and the first
  // step of a shortest such path.
  void distances_to_finals(const FA& A) {
    const uint32_t n = A.numStates();
    dist_.assign(n, -1);
    step_letter_.assign(n, -1);
    step_state_.assign(n, -1);
    std::vector<size_t> start(static_cast<size_t>(n) + 1, 0);
    for (const Transition& t : A.transitions) ++start[static_cast<size_t>(t.target) + 1];
    for (uint32_t q = 0; q < n; ++q) start[q + 1] += start[q];
    std::vector<size_t> at(start.begin(), start.end() - 1);
    std::vector<int32_t> into(A.transitions.size());  // transitions by target
    for (size_t i = 0; i < A.transitions.size(); ++i)
      into[at[static_cast<size_t>(A.transitions[i].target)]++] = static_cast<int32_t>(i);
    std::vector<int32_t> queue;
    for (int32_t f : A.finals) {
      dist_[f] = 0;
      queue.push_back(f);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
      const int32_t q = queue[head];
      for (size_t e = start[q]; e < start[q + 1]; ++e) {
        const Transition& t = A.transitions[into[e]];
        if (dist_[t.source] >= 0) continue;
        dist_[t.source] = dist_[q] + 1;
        step_letter_[t.source] = t.symbol;
        step_state_[t.source] = q;
        queue.push_back(t.source);
      }
    }
    buckets_.resize(queue.empty() ? 1 : static_cast<size_t>(dist_[queue.back()]) + 1);
    bucket_head_.assign(buckets_.size(), 0);
  }

  // The states of B from which a final state is reachable.
  void live_states(const FA& B) {
    const uint32_t n = B.numStates();
    live_.assign(n, 0);
    // The sources of the moves into each state, as one flat array.
    std::vector<size_t> start(static_cast<size_t>(n) + 1, 0);
    for (const Transition& t : B.transitions) ++start[static_cast<size_t>(t.target) + 1];
    for (uint32_t q = 0; q < n; ++q) start[q + 1] += start[q];
    std::vector<size_t> at(start.begin(), start.end() - 1);
    std::vector<int32_t> sources(B.transitions.size());
    for (const Transition& t : B.transitions) sources[at[t.target]++] = t.source;
    std::vector<int32_t> queue;
    for (int32_t f : B.finals) {
      live_[f] = 1;
      queue.push_back(f);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
      const int32_t q = queue[head];
      for (size_t e = start[q]; e < start[q + 1]; ++e)
        if (!live_[sources[e]]) {
          live_[sources[e]] = 1;
          queue.push_back(sources[e]);
        }
    }
  }

  std::vector<int32_t> path_to_final(int32_t p) const {
    std::vector<int32_t> word;
    for (; dist_[p] > 0; p = step_state_[p]) word.push_back(step_letter_[p]);
    return word;
  }

  // The next node to expand: breadth first for a shortest word, else the oldest of those
  // nearest to a final state of A (first come, first served within a distance: fewer pairs
  // than the most recent first when the whole antichain has to be gone through).
  int32_t next() {
    if (shortest_) {
      while (head_ < state_.size() && dead_[head_]) ++head_;
      return head_ < state_.size() ? static_cast<int32_t>(head_++) : -1;
    }
    for (;;) {
      while (lowest_ < buckets_.size() && bucket_head_[lowest_] == buckets_[lowest_].size()) {
        // A bucket gone through is emptied for the nodes still to come to it.
        buckets_[lowest_].clear();
        bucket_head_[lowest_] = 0;
        ++lowest_;
      }
      if (lowest_ == buckets_.size()) return -1;
      const int32_t x = buckets_[lowest_][bucket_head_[lowest_]++];
      if (!dead_[x]) return x;
    }
  }

  // --- the set being formed: elems_ (sorted when sparse) and its bits in mark_ ---
  void take(int32_t r) {
    if (!live_.empty() && !live_[r]) return;
    uint64_t& w = mark_[static_cast<size_t>(r) >> 6];
    const uint64_t b = uint64_t{1} << (r & 63);
    if ((w & b) == 0) {
      w |= b;
      elems_.push_back(r);
    }
  }
  void finish_set() {
    if (elems_.size() <= sparse_max_) std::sort(elems_.begin(), elems_.end());
  }
  void clear_set() {
    for (int32_t r : elems_) mark_[static_cast<size_t>(r) >> 6] = 0;
    elems_.clear();
  }
  bool sparse(size_t size) const { return size <= sparse_max_; }
  bool meets_final() const {
    for (int32_t r : elems_)
      if (bit(final_b_.data(), r)) return true;
    return false;
  }

  template <class F>
  void for_each_member(int32_t x, F&& f) const {
    const size_t size = static_cast<size_t>(size_[x]);
    if (sparse(size)) {
      const int32_t* s = sparse_.data() + offset_[x];
      for (size_t i = 0; i < size; ++i) f(s[i]);
      return;
    }
    const uint64_t* d = dense_.data() + offset_[x];
    for (size_t w = 0; w < words_; ++w)
      for (uint64_t bits = d[w]; bits != 0; bits &= bits - 1)
        f(static_cast<int32_t>(w * 64 + __builtin_ctzll(bits)));
  }

  // The states of B reached from node x's set by symbol a, as the set being formed.
  void post(int32_t x, uint32_t a) {
    if (a >= succB_.k) return;
    if (!row_bits_.empty()) {
      // A few words per set: the union of the members' successor rows, then the members
      // read off in increasing order.
      for_each_member(x, [this, a](int32_t q) {
        const uint64_t* row = row_bits_.data() + (static_cast<size_t>(a) * nB_ + q) * words_;
        for (size_t w = 0; w < words_; ++w) mark_[w] |= row[w];
      });
      for (size_t w = 0; w < words_; ++w)
        for (uint64_t bits = mark_[w]; bits != 0; bits &= bits - 1)
          elems_.push_back(static_cast<int32_t>(w * 64 + __builtin_ctzll(bits)));
      return;
    }
    for_each_member(x, [this, a](int32_t q) {
      for (const int32_t* r = succB_.begin(q, a); r != succB_.end(q, a); ++r) take(*r);
    });
    finish_set();
  }

  // Whether node y's set lies inside the set being formed.
  bool inside_current(int32_t y) const {
    const size_t size = static_cast<size_t>(size_[y]);
    if (size > elems_.size()) return false;
    if (sparse(size)) {
      const int32_t* s = sparse_.data() + offset_[y];
      for (size_t i = 0; i < size; ++i)
        if (!bit(mark_.data(), s[i])) return false;
      return true;
    }
    const uint64_t* d = dense_.data() + offset_[y];
    for (size_t w = 0; w < words_; ++w)
      if ((d[w] & ~mark_[w]) != 0) return false;
    return true;
  }

  // Whether the set being formed lies inside node y's set.
  bool holds_current(int32_t y) const {
    const size_t size = static_cast<size_t>(size_[y]);
    if (size < elems_.size()) return false;
    if (sparse(size)) {
      const int32_t* s = sparse_.data() + offset_[y];
      return std::includes(s, s + size, elems_.begin(), elems_.end());
    }
    return inside_bits(dense_.data() + offset_[y]);
  }

  uint64_t key(int32_t p, int32_t e) const {
    return static_cast<uint64_t>(p) * (static_cast<uint64_t>(nB_) + 1) + static_cast<uint64_t>(e);
  }

  // Visits the live nodes of a list, unlinking the dead ones on the way; stops when `f`
  // returns true and then returns true.
  template <class F>
  bool scan(ListHeads::Slot* slot, F&& f) {
    if (slot == nullptr) return false;
    int32_t* link = &slot->head;
    while (*link >= 0) {
      const int32_t e = *link;
      const int32_t node = entry_node_[e];
      if (dead_[node]) {
        *link = entry_next_[e];
        --slot->count;
        continue;
      }
      if (f(node)) return true;
      link = &entry_next_[e];
    }
    return false;
  }

  void link(ListHeads& heads, uint64_t k, int32_t node) {
    ListHeads::Slot& slot = heads.at(k);
    entry_node_.push_back(node);
    entry_next_.push_back(slot.head);
    slot.head = static_cast<int32_t>(entry_node_.size()) - 1;
    ++slot.count;
  }

  // Whether a kept pair of state p has its set inside the set being formed. A sparse set
  // inside it has its least member in it; sparse sets are listed by their least member (nB
  // for the empty set).
  bool dominated(int32_t p) {
    // The sparse sets of p one by one when they are fewer than the members to look up.
    std::vector<int32_t>& few = sparse_members_[p];
    if (few.size() <= elems_.size()) {
      if (any_inside(few)) return true;
    } else {
      auto inside = [this](int32_t y) { return inside_current(y); };
      if (scan(by_least_.find(key(p, static_cast<int32_t>(nB_))), inside)) return true;
      for (int32_t e : elems_)
        if (scan(by_least_.find(key(p, e)), inside)) return true;
    }
    if (sparse(elems_.size())) return false;  // a dense set is larger
    return any_dense_inside(p);
  }

  // Whether a dense set of p lies inside the set being formed.
  bool any_dense_inside(int32_t p) const {
    const DenseList& list = dense_lists_[p];
    const uint64_t* d = list.words.data();
    for (size_t i = 0; i < list.ids.size(); ++i, d += words_) {
      size_t w = 0;
      while (w < words_ && (d[w] & ~mark_[w]) == 0) ++w;
      if (w == words_) return true;
    }
    return false;
  }

  // Whether the set being formed lies inside the bit set d.
  bool inside_bits(const uint64_t* d) const {
    if (sparse(elems_.size())) {
      for (int32_t r : elems_)
        if (!bit(d, r)) return false;
      return true;
    }
    for (size_t w = 0; w < words_; ++w)
      if ((mark_[w] & ~d[w]) != 0) return false;
    return true;
  }

  // Whether a live node of `nodes` has its set inside the set being formed; drops the dead
  // ones passed on the way.
  bool any_inside(std::vector<int32_t>& nodes) const {
    size_t kept = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const int32_t y = nodes[i];
      if (dead_[y]) continue;
      nodes[kept++] = y;
      if (inside_current(y)) {
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(kept),
                    nodes.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return true;
      }
    }
    nodes.resize(kept);
    return false;
  }

  // Drops the kept pairs of state p whose sets hold the set being formed (for a shortest
  // word only those of the same depth, which are not yet expanded: a shallower one may
  // still lead to a shorter word).
  void drop_larger(int32_t p, int32_t depth) {
    auto drop = [this, depth](int32_t y) {
      if ((!shortest_ || depth_[y] == depth) && holds_current(y)) dead_[y] = 1;
      return false;
    };
    if (elems_.empty()) {
      // Every set holds the empty set (searched so only for a shortest word).
      for (int32_t y : sparse_members_[p])
        if (!dead_[y]) drop(y);
    } else if (sparse(elems_.size())) {
      // A sparse set that holds this one is on the list of each of its members: the
      // shortest list.
      ListHeads::Slot* best = nullptr;
      for (int32_t e : elems_) {
        ListHeads::Slot* slot = holding_.find(key(p, e));
        if (slot == nullptr) {
          best = nullptr;
          break;
        }
        if (best == nullptr || slot->count < best->count) best = slot;
      }
      scan(best, drop);
    }
    // The dense sets, kept beside their nodes in the order they came, the dropped ones
    // taken out at once.
    DenseList& list = dense_lists_[p];
    size_t kept = 0;
    for (size_t i = 0; i < list.ids.size(); ++i) {
      const int32_t y = list.ids[i];
      const uint64_t* d = list.words.data() + i * words_;
      if (inside_bits(d) && (!shortest_ || depth_[y] == depth)) {
        dead_[y] = 1;
        continue;
      }
      if (kept != i) {
        list.ids[kept] = y;
        std::copy(d, d + words_, list.words.data() + kept * words_);
      }
      ++kept;
    }
    list.ids.resize(kept);
    list.words.resize(kept * words_);
  }

  // Enters (p, the set being formed) unless a kept pair of p has a set inside it.
  void add(int32_t p, int32_t parent, int32_t letter, int32_t depth) {
    if (dominated(p)) return;
    drop_larger(p, depth);
    const int32_t node = static_cast<int32_t>(state_.size());
    const size_t size = elems_.size();
    if (sparse(size)) {
      offset_.push_back(sparse_.size());
      sparse_.insert(sparse_.end(), elems_.begin(), elems_.end());
      link(by_least_, key(p, size == 0 ? static_cast<int32_t>(nB_) : elems_.front()), node);
      for (int32_t e : elems_) link(holding_, key(p, e), node);
      sparse_members_[p].push_back(node);
      ++listed_;
    } else {
      offset_.push_back(dense_.size());
      dense_.insert(dense_.end(), mark_.begin(), mark_.end());
      dense_lists_[p].ids.push_back(node);
      dense_lists_[p].words.insert(dense_lists_[p].words.end(), mark_.begin(), mark_.end());
      listed_ += 1 + 2 * words_;
    }
    size_.push_back(static_cast<int32_t>(size));
    state_.push_back(p);
    parent_.push_back(parent);
    letter_.push_back(letter);
    depth_.push_back(depth);
    dead_.push_back(0);
    if (!shortest_) {
      const size_t d = static_cast<size_t>(dist_[p]);
      buckets_[d].push_back(node);
      ++listed_;
      lowest_ = std::min(lowest_, d);
    }
  }

  uint64_t bytes() const {
    uint64_t total =
        sparse_.capacity() * sizeof(int32_t) + dense_.capacity() * sizeof(uint64_t) +
        offset_.capacity() * sizeof(size_t) +
        (size_.capacity() + state_.capacity() + parent_.capacity() + letter_.capacity() +
         depth_.capacity() + entry_node_.capacity() + entry_next_.capacity()) *
            sizeof(int32_t) +
        dead_.capacity() + by_least_.bytes() + holding_.bytes() +
        row_bits_.capacity() * sizeof(uint64_t);
    // The lists per state and per distance, counted by their entries (twice, for the room
    // of growing vectors) rather than walked.
    total += 2 * listed_ * sizeof(int32_t) +
             (dense_lists_.size() * 2 + sparse_members_.size() + buckets_.size()) *
                 sizeof(std::vector<int32_t>);
    return total;
  }

  const FA& A_;
  std::vector<int32_t> b_initials_;
  Successors succA_, succB_;
  bool shortest_;
  uint32_t nB_;
  size_t words_;
  size_t sparse_max_;  // sets of up to this many states are sorted lists, larger ones bit sets
  std::vector<uint64_t> final_b_;
  std::vector<char> live_;  // states of B that reach a final state (empty: all kept)
  std::vector<int32_t> dist_, step_letter_, step_state_;

  std::vector<uint64_t> mark_;
  std::vector<int32_t> elems_;
  static constexpr size_t kRowWords = 8;  // sets of B up to this many words formed by rows
  std::vector<uint64_t> row_bits_;        // per (symbol, state of B): its successors

  // The nodes: their sets in sparse_ or dense_ from offset_.
  std::vector<int32_t> sparse_;
  std::vector<uint64_t> dense_;
  std::vector<size_t> offset_;
  std::vector<int32_t> size_, state_, parent_, letter_, depth_;
  std::vector<char> dead_;

  // The antichains: sparse sets listed by (state, least member) and by (state, member);
  // dense sets per state.
  ListHeads by_least_, holding_;
  std::vector<int32_t> entry_node_, entry_next_;
  // Per state its dense sets (copies of theirs, side by side for the scans) and its sparse
  // nodes.
  struct DenseList {
    std::vector<int32_t> ids;
    std::vector<uint64_t> words;
  };
  std::vector<DenseList> dense_lists_;
  std::vector<std::vector<int32_t>> sparse_members_;

  size_t head_ = 0;  // breadth first: the next node
  // Best first: the nodes by distance of their state of A to a final state, each bucket a
  // queue read from bucket_head_.
  std::vector<std::vector<int32_t>> buckets_;
  std::vector<size_t> bucket_head_;
  size_t lowest_ = 0;
  uint64_t listed_ = 0;  // entries ever put on the per-state lists and on buckets_
  MemoryCharge charge_;
};

}  // namespace

LanguageAnswer indexed_inclusion(const FA& A, const FA& B, bool shortest) {
  IndexedSearch search(A, B, shortest);
  return search.run();
}

}  // namespace symdyn
