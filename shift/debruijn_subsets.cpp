// The subset automaton of a de Bruijn semiautomaton on packed subsets. Arc e of the rule's
// table leaves state e / k, enters state e mod N (N = T / k states) and reads the rule's
// value on e, as debruijn_sa builds it.
#include "debruijn_subsets.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <symdyn/bitwords.h>
#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/dfa.h>
#include <symdyn/progress.h>
#include <symdyn/uvector.h>

namespace symdyn {

namespace {

// Subsets are kept in blocks of this many; a block never moves.
constexpr size_t kBlockSets = size_t{1} << 14;
constexpr uint64_t kFirstSlots = 1024;

class PackedSubsets {
 public:
  explicit PackedSubsets(size_t words) : words_(words) {}

  size_t count() const { return count_; }
  const uint64_t* at(size_t i) const {
    return blocks_[i / kBlockSets].get() + (i % kBlockSets) * words_;
  }

  /// The number of `set` (hashed as `hash`), entered as the next one when it is new.
  uint32_t find_or_add(const uint64_t* set, uint64_t hash) {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    size_t i = hash & mask;
    for (; slots_[i].entry_plus_one != 0; i = (i + 1) & mask)
      if (slots_[i].tag == tag &&
          std::memcmp(at(slots_[i].entry_plus_one - 1), set, words_ * sizeof(uint64_t)) == 0)
        return slots_[i].entry_plus_one - 1;
    if (count_ % kBlockSets == 0) {
      charge_.set(bytes() + kBlockSets * words_ * sizeof(uint64_t));
      blocks_.emplace_back(new uint64_t[kBlockSets * words_]);
    }
    std::memcpy(blocks_.back().get() + (count_ % kBlockSets) * words_, set,
                words_ * sizeof(uint64_t));
    const uint32_t number = static_cast<uint32_t>(count_++);
    slots_[i] = {tag, number + 1};
    hashes_.push_back(hash);
    // At most 70 per cent full.
    if (10 * count_ > 7 * slots_.size()) grow();
    return number;
  }

  void prepare() { grow(); }
  uint64_t bytes() const {
    return blocks_.size() * kBlockSets * words_ * sizeof(uint64_t) +
           slots_.capacity() * sizeof(Slot) + hashes_.capacity() * sizeof(uint64_t);
  }
  void charge(uint64_t extra) { charge_.set(bytes() + extra); }

  uint64_t hash(const uint64_t* set) const { return hash_words(set, words_); }

 private:
  struct Slot {
    uint32_t tag;
    uint32_t entry_plus_one;
  };

  void grow() {
    const size_t size = std::max<size_t>(kFirstSlots, 2 * slots_.size());
    charge_.set(bytes() + size * sizeof(Slot));
    slots_.assign(size, Slot{0, 0});
    const size_t mask = size - 1;
    for (size_t e = 0; e < count_; ++e) {
      size_t i = hashes_[e] & mask;
      while (slots_[i].entry_plus_one != 0) i = (i + 1) & mask;
      slots_[i] = {static_cast<uint32_t>(hashes_[e] >> 32), static_cast<uint32_t>(e + 1)};
    }
  }

  size_t words_;
  size_t count_ = 0;
  std::vector<std::unique_ptr<uint64_t[]>> blocks_;
  std::vector<Slot> slots_;
  std::vector<uint64_t> hashes_;
  MemoryCharge charge_;
};

// The successors of packed subsets under each letter.
class Successors {
 public:
  explicit Successors(const CA& rule) {
    const int32_t T = table_size(rule);
    k_ = rule.k;
    n_ = static_cast<uint32_t>(T) / k_;
    words_ = (n_ + 63) / 64;
    rule_table(rule, table_);
    // Word at a time on two letters; the arc sets of letter 0 (letter 1 is the rest).
    doubling_ = k_ == 2;
    if (doubling_) {
      const size_t arc_words = (2 * static_cast<size_t>(n_) + 63) / 64;
      zero_arcs_.assign(arc_words, 0);
      for (int32_t e = 0; e < T; ++e)
        if (table_[e] == 0) zero_arcs_[e >> 6] |= uint64_t{1} << (e & 63);
      arcs_.assign(arc_words, 0);
    }
  }

  uint32_t states() const { return n_; }
  uint32_t letters() const { return k_; }
  size_t words() const { return words_; }

  /// Writes the k successors of S, `words()` words each, one after the other into `out`.
  void images(const uint64_t* S, uint64_t* out) {
    std::fill(out, out + static_cast<size_t>(k_) * words_, 0);
    if (doubling_) {
      images_doubled(S, out);
      return;
    }
    for (size_t w = 0; w < words_; ++w)
      for (uint64_t x = S[w]; x != 0; x &= x - 1) {
        const uint32_t v = static_cast<uint32_t>(w * 64 + __builtin_ctzll(x));
        for (uint32_t b = 0; b < k_; ++b) {
          const uint32_t e = v * k_ + b, u = e % n_;
          out[static_cast<size_t>(table_[e]) * words_ + (u >> 6)] |= uint64_t{1} << (u & 63);
        }
      }
  }

 private:
  void images_doubled(const uint64_t* S, uint64_t* out) {
    uint64_t* zero = out;
    uint64_t* one = out + words_;
    if (n_ <= 32) {
      // One word of arcs: the low n bits enter states 0 .. n-1 from the lower half of the
      // states, the high n bits from the upper half.
      const uint64_t arcs = spread_bits(S[0]),
                     mask = n_ == 32 ? ~0ull : (uint64_t{1} << 2 * n_) - 1;
      const uint64_t low = n_ == 32 ? 0xFFFFFFFFull : (uint64_t{1} << n_) - 1;
      const uint64_t a0 = arcs & zero_arcs_[0], a1 = arcs & ~zero_arcs_[0] & mask;
      zero[0] = (a0 & low) | a0 >> n_;
      one[0] = (a1 & low) | a1 >> n_;
      return;
    }
    for (size_t w = 0; w < words_; ++w) {
      arcs_[2 * w] = spread_bits(S[w]);
      arcs_[2 * w + 1] = spread_bits(S[w] >> 32);
    }
    const uint64_t* z = zero_arcs_.data();
    const uint64_t* a = arcs_.data();
    for (size_t w = 0; w < words_; ++w) {
      const size_t h = w + words_;
      zero[w] = (a[w] & z[w]) | (a[h] & z[h]);
      one[w] = (a[w] & ~z[w]) | (a[h] & ~z[h]);
    }
  }

  uint32_t k_ = 0, n_ = 0;
  size_t words_ = 0;
  uvector table_;
  bool doubling_ = false;
  std::vector<uint64_t> zero_arcs_, arcs_;
};

}  // namespace

uint32_t debruijn_subset_dfa(const CA& rule, DFA& D) {
  Successors succ(rule);
  const uint32_t n = succ.states(), k = succ.letters();
  const size_t words = succ.words();
  PackedSubsets table(words);
  table.prepare();
  std::vector<uint64_t> start(words, 0);
  for (uint32_t p = 0; p < n; ++p) start[p >> 6] |= uint64_t{1} << (p & 63);
  table.find_or_add(start.data(), table.hash(start.data()));

  // The targets, subset-major; the subsets found are the breadth-first queue.
  std::vector<int32_t> targets;
  std::vector<uint64_t> images(static_cast<size_t>(k) * words);
  for (size_t i = 0; i < table.count(); ++i) {
    if (i % 1024 == 0) {
      check_cancel();
      report_progress("subsets", "subsets", table.count());
      table.charge(targets.capacity() * sizeof(int32_t));
    }
    succ.images(table.at(i), images.data());
    for (uint32_t a = 0; a < k; ++a) {
      const uint64_t* T = images.data() + static_cast<size_t>(a) * words;
      targets.push_back(static_cast<int32_t>(table.find_or_add(T, table.hash(T))));
    }
  }
  const uint32_t m = static_cast<uint32_t>(table.count());
  memory_check(static_cast<uint64_t>(m) * std::max<uint32_t>(k, 1) * sizeof(int32_t));
  D.reset(m, k, 2, 2, 2, 2, UList());
  D.initial = 0;
  D.epsFree = 1;
  D.accessible = 1;
  D.deterministic = 1;
  for (uint32_t i = 0; i < m; ++i) {
    const uint64_t* S = table.at(i);
    if (std::any_of(S, S + words, [](uint64_t w) { return w != 0; }))
      D.finst.insert(static_cast<int32_t>(i));
    for (uint32_t a = 0; a < k; ++a)
      D.trmat[static_cast<size_t>(a) * m + i] = targets[static_cast<size_t>(i) * k + a];
  }
  return m;
}

}  // namespace symdyn
