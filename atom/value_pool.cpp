// The cell store of ints and pairs, one per thread. Cells on the free list are poisoned in
// sanitizer builds, so a use after release is reported although the cell never returns to the
// allocator.
#include <sanitizer/asan_interface.h>

#include <mutex>
#include <new>

#include <symdyn/atom.h>

namespace symdyn {

constinit thread_local ValuePool value_pool;

namespace {

// What outlives the threads: every block ever taken (linked through its first word, so the
// leak checker sees them reachable) and the free cells of threads that have ended (linked
// through their first word). Touched once per block or per thread, so one lock is enough.
constinit std::mutex shared_mutex;
constinit void* all_blocks = nullptr;
constinit void* orphan_cells = nullptr;

// Gives the thread's free cells away when the thread ends. `done` keeps a pool used during the
// thread's last destructors from making it again.
struct DonateAtExit {
  ~DonateAtExit() {
    done = true;
    value_pool.donate_free_cells();
  }
  static thread_local bool done;
};
thread_local bool DonateAtExit::done = false;

void*& link_of(void* cell) {
  return *static_cast<void**>(cell);
}

}  // namespace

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
  if (!donation_arranged_) [[unlikely]]
    arrange_donation();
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

// The first cell a thread's pool holds makes the thread give its cells away when it ends.
void ValuePool::arrange_donation() noexcept {
  donation_arranged_ = true;
  if (DonateAtExit::done) return;
  static thread_local DonateAtExit donate;
  (void)donate;
}

void ValuePool::refill() {
  void* orphans = nullptr;
  char* block = nullptr;
  {
    std::lock_guard<std::mutex> lock(shared_mutex);
    if (orphan_cells != nullptr) {
      orphans = orphan_cells;
      orphan_cells = nullptr;
    } else {
      block = static_cast<char*>(::operator new(cell_size*(cells_per_block + 1)));
      link_of(block) = all_blocks;
      all_blocks = block;
    }
  }
  while (orphans != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(orphans, cell_size);
    void* next = link_of(orphans);
    put(orphans);
    orphans = next;
  }
  if (block == nullptr) return;
  // Pushed from the back so that cells are handed out in address order.
  for (std::size_t i = cells_per_block; i >= 1; --i) put(block + i * cell_size);
  total_count_ += cells_per_block;
}

void ValuePool::donate_free_cells() noexcept {
  if (free_count_ == 0) return;
  void* chain = nullptr;
  void* last = nullptr;
  while (free_count_ != 0) {
    void* cell = get();
    link_of(cell) = chain;
    if (chain == nullptr) last = cell;
    chain = cell;
  }
  std::lock_guard<std::mutex> lock(shared_mutex);
  link_of(last) = orphan_cells;
  orphan_cells = chain;
}

}  // namespace symdyn
