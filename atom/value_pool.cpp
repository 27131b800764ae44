// The cell store of ints and pairs. Cells on the free list are poisoned in sanitizer builds,
// so a use after release is reported although the cell never returns to the allocator.
#include <sanitizer/asan_interface.h>

#include <new>

#include <symdyn/atom.h>

namespace symdyn {

constinit ValuePool value_pool;

void* ValuePool::get() {
  if (free_count_ == 0) refill();
  FreeCell* cell = ring_[top_];
  ASAN_UNPOISON_MEMORY_REGION(cell, cell_size);
  // The cell `window` places below the popped one becomes the deepest of the window.
  FreeCell* entering = cell->below;
  ring_[top_] = entering;
  top_ = (top_ - 1) & (window - 1);
  if (entering != nullptr) __builtin_prefetch(entering, 1);
  --free_count_;
  return cell;
}

void ValuePool::put(void* cell) noexcept {
  auto* free_cell = static_cast<FreeCell*>(cell);
  // The slot above the top holds the deepest cell of the window, which now drops out of it
  // and lies `window` places below the new top.
  std::size_t slot = (top_ + 1) & (window - 1);
  free_cell->below = ring_[slot];
  ring_[slot] = free_cell;
  top_ = slot;
  ++free_count_;
  ASAN_POISON_MEMORY_REGION(free_cell, cell_size);
}

void ValuePool::refill() {
  // The first cell of a block links the blocks, so they stay reachable for the leak checker.
  auto* block = static_cast<char*>(::operator new(cell_size*(cells_per_block + 1)));
  *reinterpret_cast<void**>(block) = blocks_;
  blocks_ = block;
  // Pushed from the back so that cells are handed out in address order.
  for (std::size_t i = cells_per_block; i >= 1; --i) put(block + i * cell_size);
  total_count_ += cells_per_block;
}

}  // namespace symdyn
