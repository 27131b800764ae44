// A hint that memory is about to be written in full: the system maps its pages in one call
// instead of taking one page fault per page as they are first written.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace symdyn {

/// Maps the whole pages inside [start, start + bytes) for writing, if the system can; short
/// ranges are left to the page faults. Only a hint: nothing is written, failure is ignored.
inline void prefault_pages(void* start, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || bytes < 16 * page) return;
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (from + page - 1) / page * page;
  const std::uintptr_t last = (from + bytes) / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

/// v.resize(n, value), with the pages of the new elements mapped in one go.
template <class Vector>
void resize_prefaulted(Vector& v, std::size_t n, const typename Vector::value_type& value = {}) {
  if (n > v.size()) {
    v.reserve(n);
    prefault_pages(v.data() + v.size(), (n - v.size()) * sizeof(typename Vector::value_type));
  }
  v.resize(n, value);
}

/// Makes room for `more` further elements at the end of `v`, at least doubling its capacity
/// as push_back would; the part of the new buffer that is filled at once (the old elements)
/// or next (the `more`) has its pages mapped in one go.
template <class Vector>
void reserve_prefaulted(Vector& v, std::size_t more) {
  const std::size_t needed = v.size() + more;
  if (needed <= v.capacity()) return;
  Vector bigger;
  bigger.reserve(std::max(needed, 2 * v.capacity()));
  prefault_pages(bigger.data(), needed * sizeof(typename Vector::value_type));
  bigger.insert(bigger.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(bigger);
}

}  // namespace symdyn
