// Memory blocks for the tries' node arenas.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "prefault.h"

namespace symdyn {

/// A block of `bytes` bytes, to be released with free_arena_block. Blocks of a huge page or
/// more start on a huge-page boundary and are marked for huge pages, so that a trie spread
/// over many megabytes costs few page faults and few address-translation misses. Allocation
/// failure throws std::bad_alloc, as operator new would.
inline void* allocate_arena_block(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{1} << 21;
  void* block = nullptr;
  if (bytes >= kHugePage) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    block = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);  // only a hint
#endif
  } else {
    // An arena fills its blocks one after the other: the pages of a block are all written.
    block = std::malloc(bytes);
    if (block != nullptr) prefault_pages(block, bytes);
  }
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

inline void free_arena_block(void* block) noexcept {
  std::free(block);
}

}  // namespace symdyn
