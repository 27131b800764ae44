// Transformations of at most 16 points packed into 16 bytes, numbered densely in order of
// first insertion (as the symbol trie numbers them), with an open-addressing hash table on the
// packed form. One product t·g is a single byte shuffle: byte p of the result is g[t[p]].
// On at most 8 points an element is a number below 8^n (3 bits per image), and the look-up
// is a direct-indexed array of 8^n numbers instead of the hash table: zero pages mapped
// lazily, so that a small semigroup touches only a few of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <symdyn/budget.h>

#include "hugealloc.h"

namespace symdyn {

/// Bytes 0 .. n-1: the images; bytes n .. 15: their own index, so that products keep them.
struct alignas(16) Packed {
  uint8_t b[16];
  bool operator==(const Packed& o) const { return std::memcmp(b, o.b, 16) == 0; }
};

/// Packs n images (n <= 16).
Packed pack(const int32_t* t, int32_t n);
/// t·g: t first, then g.
Packed compose(const Packed& t, const Packed& g);
/// True when this build composes with the byte shuffle instruction of the processor; false
/// when it takes the portable loop (no SSSE3 at run time, or another architecture).
bool packed_compose_uses_shuffle();

class PackedSet {
 public:
  static constexpr int32_t kMaxDegree = 16;

  static constexpr int32_t kMaxDirectDegree = 8;

  /// `direct`: index by the packed number when n <= kMaxDirectDegree and the 4 * 8^n bytes
  /// fit the memory budget; otherwise (or when false) by hashing.
  explicit PackedSet(int32_t n, bool direct = true);
  PackedSet(const PackedSet&) = delete;
  PackedSet& operator=(const PackedSet&) = delete;
  ~PackedSet();

  bool direct() const { return direct_; }
  static uint64_t hash(const Packed& t);
  /// The number below 8^n of an element on at most 8 points: image p in bits 3p .. 3p+2.
  static uint32_t code(const Packed& t, int32_t n) {
    uint64_t x;
    std::memcpy(&x, t.b, 8);
    x &= n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
    x = (x | x >> 5) & 0x003f003f003f003fULL;
    x = (x | x >> 10) & 0x00000fff00000fffULL;
    return static_cast<uint32_t>((x | x >> 20) & 0xffffff);
  }
  /// What `insert` and the prefetches take: the code when direct, else the hash.
  uint64_t key(const Packed& t) const { return direct_ ? code(t, n_) : hash(t); }
  /// Fetches the slot of a key ahead of `insert`.
  void prefetch(uint64_t h) const {
    if (direct_)
      __builtin_prefetch(&numbers_[h]);
    else
      __builtin_prefetch(&slots_[(h >> shift_)]);
  }
  /// Once the slot of a hash has arrived: fetches the element it holds, if the tag matches,
  /// so that `insert` finds both in cache.
  void prefetch_element(uint64_t h) const {
    if (direct_) return;
    const Slot& slot = slots_[h >> shift_];
    if (slot.number >= 0 && slot.tag == static_cast<uint32_t>(h))
      __builtin_prefetch(&words_[static_cast<size_t>(slot.number) * width_]);
  }
  /// The number of t, adding it when absent (then `added` is set). `h` is key(t); a direct
  /// set computes the code itself.
  int32_t insert(const Packed& t, uint64_t h, bool& added);
  /// Frees the hash index once no more elements are looked up, so that what is built from
  /// the elements next can use its memory; a later `insert` builds it again.
  void release_index();
  int32_t count() const { return static_cast<int32_t>(words_.size() / width_); }
  Packed at(int32_t e) const {
    Packed u = pad_;
    std::memcpy(u.b, &words_[static_cast<size_t>(e) * width_], 8 * width_);
    return u;
  }
  /// Writes element e's n images as ints.
  void unpack(int32_t e, int32_t* out) const {
    const auto* b = reinterpret_cast<const uint8_t*>(&words_[static_cast<size_t>(e) * width_]);
    for (int32_t p = 0; p < n_; ++p) out[p] = b[p];
  }

 private:
  struct Slot {
    uint32_t tag;    // the low half of the hash
    int32_t number;  // -1: empty
  };
  void grow();
  void rebuild_index(size_t size);
  void charge();
  void map_numbers();
  void unmap_numbers();
  int32_t insert_direct(const Packed& t, bool& added);

  bool equal(int32_t e, const Packed& t) const {
    return std::memcmp(&words_[static_cast<size_t>(e) * width_], t.b, 8 * width_) == 0;
  }

  int32_t n_;
  // Up to 8 points an element keeps its first 8 bytes only: the rest are the fixed padding.
  size_t width_;  // words per element
  Packed pad_;    // bytes p >= n hold p, as every product keeps them
  int shift_;     // slot of a hash: its top bits
  bool direct_ = false;
  // Direct: element number + 1 at each code, 0 when absent; null while released.
  int32_t* numbers_ = nullptr;
  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  std::vector<uint64_t, HugePageAllocator<uint64_t>> words_;
  MemoryCharge charge_;
};

}  // namespace symdyn
