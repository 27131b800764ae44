// Exact and shortest synchronizing words: a breadth-first search over the sets of states.
#include <algorithm>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/fsm.h>
#include <symdyn/progress.h>
#include <symdyn/sync.h>

namespace symdyn {

namespace {

// Targets per (symbol, state) as bit sets when they fit in a quarter of the budget's room,
// else as lists; an image is the OR of its members' rows, or the union of their lists.
class SubsetSearch {
 public:
  // Transitions are grouped by counting into rows numbered symbol * n_ + state. The targets of row
  // r end up in targets_[start_[r]] up to, but not including, targets_[start_[r + 1]].
  explicit SubsetSearch(const SA& M)
      : n_(M.numStates()), k_(M.numSymbols()), words_((static_cast<size_t>(n_) + 63) / 64) {
    const size_t rows = static_cast<size_t>(n_) * k_;
    start_.assign(rows + 1, 0);
    // Counts go one slot late, so the running sum below turns them into row starts: counts 2, 0, 3
    // give 0, 2, 2, 5.
    for (const Transition& t : M.transitions)
      if (t.symbol >= 0 && static_cast<uint32_t>(t.symbol) < k_)
        ++start_[static_cast<size_t>(t.symbol) * n_ + t.source + 1];
    for (size_t i = 0; i < rows; ++i) start_[i + 1] += start_[i];
    targets_.resize(start_.back());
    std::vector<size_t> at(start_.begin(), start_.end() - 1);
    for (const Transition& t : M.transitions)
      if (t.symbol >= 0 && static_cast<uint32_t>(t.symbol) < k_)
        targets_[at[static_cast<size_t>(t.symbol) * n_ + t.source]++] = t.target;
    const uint64_t bitBytes = static_cast<uint64_t>(rows) * words_ * sizeof(uint64_t);
    // Above 64 MiB rowBits_ stays empty, which tells image() to walk the lists. 1000 states and 2
    // letters need 2000 rows of 16 words, 256000 bytes.
    if (bitBytes <= (uint64_t{64} << 20)) {
      charge_.set(bitBytes);
      rowBits_.assign(rows * words_, 0);
      for (size_t r = 0; r < rows; ++r)
        for (size_t e = start_[r]; e < start_[r + 1]; ++e)
          rowBits_[r * words_ + (targets_[e] >> 6)] |= uint64_t{1} << (targets_[e] & 63);
    }
  }

  // Breadth first from the set of all states, letters in order; the first set of one state
  // ends the search.
  size_t run(std::string& word) {
    word.clear();
    std::vector<uint64_t> all(words_, 0);
    for (uint32_t q = 0; q < n_; ++q) all[q >> 6] |= uint64_t{1} << (q & 63);
    if (single(all.data()) >= 0) return static_cast<size_t>(single(all.data()));
    // The -1 letter marks the root and ends the walk back below.
    append(all.data(), -1, -1);
    std::vector<uint64_t> T(words_);
    // The stored sets are themselves the queue: append() extends parent_ while head advances, so
    // sets are expanded in order of discovery.
    for (size_t head = 0; head < parent_.size(); ++head) {
      if ((head & 255) == 0) {
        check_cancel();
        charge_.set(bytes());
        report_progress("sync", "state sets", head);
      }
      for (uint32_t a = 0; a < k_; ++a) {
        image(head, a, T.data());
        if (find(T.data()) >= 0) continue;
        // Testing a set when it is first met, not when it is expanded, is enough for a shortest
        // word, since sets are met in order of word length.
        const int32_t one = single(T.data());
        if (one >= 0) {
          // Letters are collected from the last one back to the root, hence the reversal.
          word.assign(1, static_cast<char>('a' + a));
          for (size_t x = head; letter_[x] >= 0; x = static_cast<size_t>(parent_[x]))
            word.push_back(static_cast<char>('a' + letter_[x]));
          std::reverse(word.begin(), word.end());
          return static_cast<size_t>(one);
        }
        // An empty set has only empty images, so it can never lead to a single state.
        if (!empty(T.data())) append(T.data(), static_cast<int32_t>(head), static_cast<int32_t>(a));
      }
    }
    return SYNC_FAILED;
  }

 private:
  // The pointer lasts only until the next append(), which may reallocate sets_.
  const uint64_t* set(size_t i) const { return sets_.data() + i * words_; }

  void image(size_t i, uint32_t a, uint64_t* T) const {
    std::fill(T, T + words_, 0);
    const uint64_t* S = set(i);
    const size_t row = static_cast<size_t>(a) * n_;
    for (size_t w = 0; w < words_; ++w)
      for (uint64_t bits = S[w]; bits != 0; bits &= bits - 1) {
        const size_t p = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        if (!rowBits_.empty()) {
          const uint64_t* r = rowBits_.data() + (row + p) * words_;
          for (size_t v = 0; v < words_; ++v) T[v] |= r[v];
        } else {
          for (size_t e = start_[row + p]; e < start_[row + p + 1]; ++e)
            T[targets_[e] >> 6] |= uint64_t{1} << (targets_[e] & 63);
        }
      }
  }

  // The one member of a set of one state, else -1.
  int32_t single(const uint64_t* S) const {
    int32_t found = -1;
    for (size_t w = 0; w < words_; ++w) {
      if (S[w] == 0) continue;
      // x & (x - 1) clears the lowest set bit, so a nonzero result means two members or more: 6 &
      // 5 = 4.
      if ((S[w] & (S[w] - 1)) != 0 || found >= 0) return -1;
      found = static_cast<int32_t>(w * 64 + __builtin_ctzll(S[w]));
    }
    return found;
  }

  bool empty(const uint64_t* S) const {
    return std::all_of(S, S + words_, [](uint64_t x) { return x == 0; });
  }

  // Collisions cost only extra probes, because find() compares whole sets.
  uint64_t hash(const uint64_t* S) const {
    uint64_t h = 0x243F6A8885A308D3ull;
    for (size_t w = 0; w < words_; ++w) h = ((h ^ S[w]) * 0x9E3779B97F4A7C15ull) ^ (h >> 29);
    return h;
  }

  // Linear probing; the mask needs a power-of-two table, and the free slots that append()
  // maintains end the loop.
  int32_t find(const uint64_t* S) const {
    if (index_.empty()) return -1;
    const size_t mask = index_.size() - 1;
    for (size_t i = hash(S) & mask; index_[i] != 0; i = (i + 1) & mask)
      if (std::equal(S, S + words_, set(static_cast<size_t>(index_[i] - 1)))) return index_[i] - 1;
    return -1;
  }

  // Does not look for duplicates: the set must be new to the index and already stored in sets_.
  void file(int32_t entry) {
    const size_t mask = index_.size() - 1;
    size_t i = hash(set(static_cast<size_t>(entry))) & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = entry + 1;
  }

  void append(const uint64_t* S, int32_t parent, int32_t letter) {
    // Keeps the table at most 70% full: with 1024 slots the 717th set triggers growth, as 7170 >
    // 7168.
    if (10 * (parent_.size() + 1) > 7 * index_.size()) {
      const size_t grown = std::max<size_t>(1024, 2 * index_.size());
      charge_.set(bytes() + grown * sizeof(int32_t) + sets_.size() * sizeof(uint64_t));
      // Slots depend on the mask, so every stored set is filed again after growth.
      index_.assign(grown, 0);
      for (size_t e = 0; e < parent_.size(); ++e) file(static_cast<int32_t>(e));
    }
    // S must not point into sets_, which this insertion may move.
    sets_.insert(sets_.end(), S, S + words_);
    parent_.push_back(parent);
    letter_.push_back(letter);
    file(static_cast<int32_t>(parent_.size()) - 1);
  }

  uint64_t bytes() const {
    return (sets_.capacity() + rowBits_.capacity()) * sizeof(uint64_t) +
           (index_.capacity() + parent_.capacity() + letter_.capacity() + targets_.capacity()) *
               sizeof(int32_t);
  }

  uint32_t n_, k_;
  size_t words_;
  std::vector<size_t> start_;
  std::vector<int32_t> targets_;
  std::vector<uint64_t> rowBits_;
  std::vector<uint64_t> sets_;
  // index_ holds entry + 1, with 0 for a free slot; parent_ and letter_ run parallel to the sets.
  std::vector<int32_t> index_, parent_, letter_;
  MemoryCharge charge_;
};

bool usable(const SA& M) {
  // With 31 letters the last is 'a' + 30 = 127, the largest signed char.
  return M.numStates() > 0 && M.numSymbols() <= 31 && M.isEpsFree();
}

}  // namespace

bool is_complete_deterministic(const SA& M) {
  const uint32_t n = M.numStates(), k = M.numSymbols();
  std::vector<int32_t> target(static_cast<size_t>(n) * k, -1);
  for (const Transition& t : M.transitions) {
    if (t.symbol < 0 || static_cast<uint32_t>(t.symbol) >= k) return false;
    int32_t& slot = target[static_cast<size_t>(t.symbol) * n + t.source];
    // A repeated identical transition is accepted; a second, different target is not.
    if (slot >= 0 && slot != t.target) return false;
    slot = t.target;
  }
  return std::find(target.begin(), target.end(), -1) == target.end();
}

size_t synchronize_exact(const SA& M, std::string& word) {
  word.clear();
  if (!usable(M)) return SYNC_FAILED;
  // Greedy merging decides complete deterministic machines: a set never empties, so it
  // shrinks as long as two of its states can be merged.
  if (is_complete_deterministic(M)) return synchronize_fischer(M, word);
  // With missing or multiple transitions a set may vanish or grow, so the subsets are searched,
  // possibly exponentially many in the number of states.
  return synchronize_shortest(M, word);
}

size_t synchronize_shortest(const SA& M, std::string& word) {
  word.clear();
  if (!usable(M)) return SYNC_FAILED;
  SubsetSearch search(M);
  return search.run(word);
}

}  // namespace symdyn
