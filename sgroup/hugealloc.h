// An allocator for the large tables of the walk: blocks of a huge page or more are laid on
// huge pages where the system offers them, which saves most page faults and address-
// translation misses of a table read at random.
#pragma once

#include <cstddef>

#include "arena_block.h"

namespace symdyn {

template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_arena_block(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { free_arena_block(p); }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace symdyn
