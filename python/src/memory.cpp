// Running out of memory in the binding: a MemoryError, never an abort. The library's budget
// stops most growth before it happens; what the system still refuses (an address-space limit)
// is std::bad_alloc, which may strike while pybind11 itself formats a message outside any
// handler. A reserve held from the start is given back on the first refusal, so that such a
// message can still be made and the error reach Python; it is taken again afterwards.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "binding.h"

namespace symdyn::python {

namespace {

constexpr std::size_t kReserve = std::size_t{8} << 20;
// Atomic: threads that run out of memory at once must not both free it.
std::atomic<void*> reserve{nullptr};

// Takes the reserve again unless it is held (a racing thread's copy is freed).
void take_reserve() {
  if (reserve.load() != nullptr) return;
  void* block = std::malloc(kReserve);
  void* none = nullptr;
  if (!reserve.compare_exchange_strong(none, block)) std::free(block);
}

// A refused allocation where Python is at hand: a std::bad_alloc that is also the Python
// MemoryError, so that pybind11 reports it where it catches only Python errors (the repr of
// the arguments in its "incompatible function arguments" message) instead of letting it leave
// through the interpreter's C frames.
struct OutOfMemory : std::bad_alloc, py::error_already_set {
  const char* what() const noexcept override { return std::bad_alloc::what(); }
};

thread_local bool refusing = false;

// operator new calls this when the system refuses memory; a return tries again.
void give_back_reserve() {
  if (void* block = reserve.exchange(nullptr)) {
    std::free(block);
    return;
  }
  // The GIL is held only where Python objects may be touched; the error's own small
  // allocations come from the reserve just given back (and a second refusal among them is a
  // plain std::bad_alloc).
  if (refusing || PyGILState_Check() == 0) throw std::bad_alloc();
  refusing = true;
  struct Clear {
    ~Clear() { refusing = false; }
  } clear;
  PyErr_NoMemory();
  throw OutOfMemory();
}

}  // namespace

void rearm_memory_reserve() {
  take_reserve();
}

void arm_memory_reserve() {
  take_reserve();
  std::set_new_handler(&give_back_reserve);
}

void after_memory_error() {
  // What the failed call freed goes back to the system, so that the process's size is what
  // it was before the call.
  (void)malloc_trim(0);
  arm_memory_reserve();
}

}  // namespace symdyn::python
