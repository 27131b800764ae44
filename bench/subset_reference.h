// The subset table as it was before short subsets were kept as member lists: every subset a
// bit set of n/64 words, hashed over all its words, looked up in an open-addressing index.
// The reference the subset benchmarks measure the library's table against, in the same run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <symdyn/bitwords.h>
#include <symdyn/fa.h>

namespace symdyn::bench {

// Numbers the subsets of states reachable in an automaton, in order of discovery. add() stores the
// seeds, then explore() expands stored subsets by number and appends each unseen image, so the
// arena of sets doubles as the work queue. The index maps a set's hash back to its number. Add the
// seeds before the single explore() run, which starts at subset 0 and appends to targets_.
class DenseSubsetTable {
 public:
  explicit DenseSubsetTable(const SA& M)
      : n_(M.numStates()),
        k_(M.numSymbols()),
        words_((static_cast<size_t>(M.numStates()) + 63) / 64),
        sets_per_block_(std::max<size_t>(1, kBlockWords / std::max<size_t>(1, words_))) {
    std::vector<ilist> lists;
    M.successorTable(lists);
    // Prefix sums flatten the lists: the successors of p under letter a lie in succ_ from start_[a
    // * n + p] up to the next entry. The extra last entry closes the final list.
    start_.assign(lists.size() + 1, 0);
    for (size_t i = 0; i < lists.size(); ++i) start_[i + 1] = start_[i] + lists[i].size();
    for (const ilist& list : lists) succ_.insert(succ_.end(), list.begin(), list.end());
  }

  void add(const IntSet& S) {
    std::vector<uint64_t> set(words_, 0);
    for (int32_t p : S) set[static_cast<size_t>(p) >> 6] |= uint64_t{1} << (p & 63);
    if (find(set.data(), hash(set.data())) < 0) append(set.data(), hash(set.data()));
  }

  // Breadth first over the subsets, in batches of 256 images as the table did.
  int32_t explore() {
    const size_t batch = std::max<size_t>(1, 256 / std::max<uint32_t>(1, k_));
    std::vector<uint64_t> images;
    // count_ grows inside the loop as images are appended, so it ends once no stored subset is
    // left unexpanded.
    for (size_t i = 0; i < count_;) {
      const size_t count = std::min(batch, count_ - i);
      images.assign(count * k_ * words_, 0);
      for (size_t c = 0; c < count; ++c) {
        const uint64_t* S = at(i + c);
        for (uint32_t a = 0; a < k_; ++a) {
          uint64_t* T = images.data() + (c * k_ + a) * words_;
          const size_t row = static_cast<size_t>(a) * n_;
          for (size_t w = 0; w < words_; ++w)
            for (uint64_t x = S[w]; x != 0; x &= x - 1) {
              const size_t p = w * 64 + static_cast<size_t>(__builtin_ctzll(x));
              for (size_t e = start_[row + p]; e < start_[row + p + 1]; ++e)
                T[succ_[e] >> 6] |= uint64_t{1} << (succ_[e] & 63);
            }
        }
      }
      // Images are taken by subset, then by letter, so the batch size does not affect the
      // numbering, and subset i under letter a leads to targets_[i * k + a].
      for (size_t q = 0; q < count * k_; ++q) {
        const uint64_t* T = images.data() + q * words_;
        const uint64_t h = hash(T);
        int32_t t = find(T, h);
        if (t < 0) {
          t = static_cast<int32_t>(count_);
          append(T, h);
        }
        targets_.push_back(t);
      }
      i += count;
    }
    return static_cast<int32_t>(count_);
  }

  const std::vector<int32_t>& targets() const { return targets_; }
  uint64_t bytes() const {
    // Sets are counted as stored, not by the blocks allocated for them.
    return count_ * words_ * sizeof(uint64_t) + index_.capacity() * sizeof(Slot) +
           targets_.capacity() * sizeof(int32_t) +
           (succ_.capacity() + start_.capacity() * 2) * sizeof(int32_t);
  }

 private:
  static constexpr size_t kBlockWords = size_t{1} << 17;
  // The tag is the hash's upper half; entry_plus_one is 0 in a free slot.
  struct Slot {
    uint32_t tag;
    int32_t entry_plus_one;
  };

  const uint64_t* at(size_t i) const {
    return arena_[i / sets_per_block_].get() + (i % sets_per_block_) * words_;
  }
  uint64_t hash(const uint64_t* set) const { return hash_words(set, words_); }
  // Returns the subset's number or -1. The probe stops because enter() always leaves free slots; a
  // matching tag only filters, and the full comparison decides.
  int32_t find(const uint64_t* set, uint64_t h) const {
    if (index_.empty()) return -1;
    const size_t mask = index_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot slot = index_[i];
      if (slot.entry_plus_one == 0) return -1;
      if (slot.tag == static_cast<uint32_t>(h >> 32)) {
        const uint64_t* other = at(static_cast<size_t>(slot.entry_plus_one - 1));
        if (std::equal(set, set + words_, other)) return slot.entry_plus_one - 1;
      }
    }
  }
  void enter(int32_t entry, uint64_t h) {
    // Keeps the load within 7/10: 1024 slots take 716 entries, and the next one doubles the table.
    // The size stays a power of two, as the mask requires.
    if (10 * (indexed_ + 1) > 7 * index_.size()) {
      std::vector<Slot> old;
      old.swap(index_);
      index_.assign(std::max<size_t>(1024, 2 * old.size()), Slot{0, 0});
      indexed_ = 0;
      // Slots keep only half the hash, so it is recomputed from the stored words.
      for (const Slot& s : old)
        if (s.entry_plus_one != 0)
          enter(s.entry_plus_one - 1, hash(at(static_cast<size_t>(s.entry_plus_one - 1))));
    }
    const size_t mask = index_.size() - 1;
    size_t i = h & mask;
    while (index_[i].entry_plus_one != 0) i = (i + 1) & mask;
    index_[i] = {static_cast<uint32_t>(h >> 32), entry + 1};
    ++indexed_;
  }
  // Does not look for duplicates: call it only after find() has returned -1.
  void append(const uint64_t* set, uint64_t h) {
    const size_t block = count_ / sets_per_block_;
    if (block == arena_.size())
      arena_.emplace_back(new uint64_t[std::max<size_t>(1, sets_per_block_ * words_)]);
    std::copy(set, set + words_, arena_[block].get() + (count_ % sets_per_block_) * words_);
    enter(static_cast<int32_t>(count_), h);
    ++count_;
  }

  uint32_t n_, k_;
  size_t words_, sets_per_block_;
  size_t count_ = 0;
  std::vector<size_t> start_;
  std::vector<int32_t> succ_, targets_;
  std::vector<std::unique_ptr<uint64_t[]>> arena_;
  std::vector<Slot> index_;
  size_t indexed_ = 0;
};

}  // namespace symdyn::bench
