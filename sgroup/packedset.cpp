#include "packedset.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SYMDYN_X86 1
#endif

namespace symdyn {

namespace {

Packed compose_portable(const Packed& t, const Packed& g) {
  Packed u;
  for (int p = 0; p < 16; ++p) u.b[p] = g.b[t.b[p] & 15];
  return u;
}

#ifdef SYMDYN_X86
// SSSE3 is not part of the x86-64 baseline the library is built for, so the shuffle is
// compiled for it alone and chosen at run time.
__attribute__((target("ssse3"))) Packed compose_shuffle(const Packed& t, const Packed& g) {
  const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(g.b));
  const __m128i i = _mm_load_si128(reinterpret_cast<const __m128i*>(t.b));
  Packed u;
  _mm_store_si128(reinterpret_cast<__m128i*>(u.b), _mm_shuffle_epi8(a, i));
  return u;
}

// Read once at start-up; a product formed before then takes the loop, with the same result.
const bool kHasShuffle = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#else
const bool kHasShuffle = false;
#endif

}  // namespace

Packed pack(const int32_t* t, int32_t n) {
  Packed u;
  for (int32_t p = 0; p < 16; ++p) u.b[p] = static_cast<uint8_t>(p < n ? t[p] : p);
  return u;
}

Packed compose(const Packed& t, const Packed& g) {
#ifdef SYMDYN_X86
  if (kHasShuffle) return compose_shuffle(t, g);
#endif
  return compose_portable(t, g);
}

bool packed_compose_uses_shuffle() {
  return kHasShuffle;
}

namespace {

size_t direct_bytes(int32_t n) {
  return (size_t{1} << (3 * n)) * sizeof(int32_t);
}

}  // namespace

PackedSet::PackedSet(int32_t n, bool direct) : n_(n), width_(n <= 8 ? 1 : 2), shift_(64 - 10) {
  for (int p = 0; p < 16; ++p) pad_.b[p] = static_cast<uint8_t>(p < n ? 0 : p);
  if (direct && n <= kMaxDirectDegree) {
    direct_ = true;
    try {
      memory_check(direct_bytes(n));
    } catch (const MemoryBudgetError&) {
      direct_ = false;  // a tight budget: the hash table grows with the elements instead
    }
  }
  if (direct_)
    map_numbers();
  else
    slots_.assign(size_t{1} << 10, {0, -1});
  charge();
}

PackedSet::~PackedSet() {
  unmap_numbers();
}

void PackedSet::map_numbers() {
  const size_t bytes = direct_bytes(n_);
  // Anonymous pages read as zero and cost nothing until written.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(block, bytes, MADV_HUGEPAGE);  // only a hint
#endif
  numbers_ = static_cast<int32_t*>(block);
}

void PackedSet::unmap_numbers() {
  if (numbers_ != nullptr) munmap(numbers_, direct_bytes(n_));
  numbers_ = nullptr;
}

int32_t PackedSet::insert_direct(const Packed& t, bool& added) {
  if (numbers_ == nullptr) [[unlikely]] {
    memory_check(direct_bytes(n_));
    map_numbers();
    for (int32_t e = 0; e < count(); ++e) numbers_[code(at(e), n_)] = e + 1;
    charge();
  }
  int32_t& slot = numbers_[code(t, n_)];
  if (slot != 0) {
    added = false;
    return slot - 1;
  }
  added = true;
  const int32_t number = count();
  uint64_t word;
  std::memcpy(&word, t.b, 8);
  if (words_.size() == words_.capacity()) {
    // Doubling: the old and the new block live side by side for a moment.
    memory_check(words_.capacity() * 2 * sizeof(uint64_t) + 1024);
    words_.push_back(word);
    charge();
  } else {
    words_.push_back(word);
  }
  slot = number + 1;
  return number;
}

uint64_t PackedSet::hash(const Packed& t) {
  uint64_t lo, hi;
  std::memcpy(&lo, t.b, 8);
  std::memcpy(&hi, t.b + 8, 8);
  uint64_t h = lo * 0x9e3779b97f4a7c15ULL ^ (hi + 0x632be59bd9b4e019ULL) * 0xc2b2ae3d27d4eb4fULL;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 32);
}

int32_t PackedSet::insert(const Packed& t, uint64_t h, bool& added) {
  if (direct_) return insert_direct(t, added);
  if (slots_.empty()) [[unlikely]] {
    size_t size = size_t{1} << 10;
    while (size < 2 * static_cast<size_t>(count()) + 2) size *= 2;
    rebuild_index(size);
  }
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = static_cast<uint32_t>(h);
  for (size_t s = h >> shift_;; s = (s + 1) & mask) {
    Slot& slot = slots_[s];
    if (slot.number < 0) {
      added = true;
      const int32_t number = count();
      const bool full = words_.size() == words_.capacity();
      // Doubling: the old and the new block live side by side for a moment.
      if (full) memory_check(words_.capacity() * 2 * sizeof(uint64_t) + 1024);
      uint64_t half[2];
      std::memcpy(half, t.b, 16);
      words_.push_back(half[0]);
      if (width_ == 2) words_.push_back(half[1]);
      slot = {tag, number};
      // At most half full, so a probe stays short.
      if (2 * static_cast<size_t>(number + 1) > slots_.size())
        grow();
      else if (full)
        charge();
      return number;
    }
    if (slot.tag == tag && equal(slot.number, t)) {
      added = false;
      return slot.number;
    }
  }
}

void PackedSet::grow() {
  rebuild_index(slots_.size() * 2);
}

void PackedSet::release_index() {
  unmap_numbers();
  std::vector<Slot, HugePageAllocator<Slot>>().swap(slots_);
  charge();
}

void PackedSet::rebuild_index(size_t size) {
  memory_check(size * sizeof(Slot));
  // The index is made again from the elements alone: the old one goes first, so that its
  // pages serve the new one instead of both being held at once.
  release_index();
  std::vector<Slot, HugePageAllocator<Slot>> bigger(size, {0, -1});
  shift_ = 64 - std::countr_zero(size);
  const size_t mask = bigger.size() - 1;
  // In element order: the elements are read in sequence, only the slots at random, and
  // those are fetched a few elements ahead.
  constexpr int32_t kAhead = 16;
  uint64_t ring[kAhead];
  const int32_t m = count();
  for (int32_t e = 0; e < std::min(m, kAhead); ++e) {
    ring[e] = hash(at(e));
    __builtin_prefetch(&bigger[ring[e] >> shift_]);
  }
  for (int32_t e = 0; e < m; ++e) {
    const uint64_t h = ring[e % kAhead];
    if (e + kAhead < m) {
      ring[e % kAhead] = hash(at(e + kAhead));
      __builtin_prefetch(&bigger[ring[e % kAhead] >> shift_]);
    }
    size_t s = h >> shift_;
    while (bigger[s].number >= 0) s = (s + 1) & mask;
    bigger[s] = {static_cast<uint32_t>(h), e};
  }
  slots_.swap(bigger);
  charge();
}

void PackedSet::charge() {
  charge_.set(slots_.capacity() * sizeof(Slot) + words_.capacity() * sizeof(uint64_t) +
              (numbers_ != nullptr ? direct_bytes(n_) : 0));
}

}  // namespace symdyn
