// The GIL lease of library calls: held while a call is short, handed back once it lasts, and
// taken back through a short spin, so that threads running many such calls pass the GIL on
// among themselves without waiting in the kernel.
#include <atomic>
#include <chrono>
#include <thread>

#include "binding.h"

namespace symdyn::python {

namespace {

thread_local GilLease* innermost = nullptr;

// How long a call keeps the GIL before it hands it back at its next cancellation poll. A
// hand-off between threads costs a few microseconds (most of it Python's own data moving
// between cores), and a call that hands back holds the GIL this long all the same: far longer
// than the hand-off, and short enough that calls of a fraction of a millisecond run side by
// side.
constexpr std::chrono::microseconds kLeaseTime{50};
// How long a call that has ended spins for the gate before it waits for the GIL in the kernel.
constexpr std::chrono::microseconds kSpinTime{50};

// The thread that holds the GIL after taking it back through `take_back`, or null when it
// gave the GIL up again: the threads that wait to take it back spin while this is set, and
// the first to swap in its own token goes next. A hint, never a lock: the GIL is the lock, a
// thread that took the GIL otherwise leaves a stale token, and a spin that lasts past
// kSpinTime waits in the kernel as Python's own threads do.
alignas(64) std::atomic<const void*> gate{nullptr};

struct GateToken {
  // A thread that ends holding the gate frees it.
  ~GateToken() {
    const void* me = this;
    gate.compare_exchange_strong(me, nullptr);
  }
};
thread_local GateToken token;

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

// Releases the GIL (and the gate, if this thread holds it).
PyThreadState* give_up() {
  PyThreadState* saved = PyEval_SaveThread();
  const void* me = &token;
  gate.compare_exchange_strong(me, nullptr, std::memory_order_release, std::memory_order_relaxed);
  return saved;
}

// Takes the GIL back: spins until the gate is free and swaps in this thread's token (the GIL
// is then free or about to be), else, past kSpinTime, waits for the GIL and then takes the
// gate over.
void take_back(PyThreadState* saved) {
  const void* me = &token;
  const auto start = std::chrono::steady_clock::now();
  bool passed = false;
  for (unsigned spins = 1;; ++spins) {
    const void* free = nullptr;
    if (gate.load(std::memory_order_relaxed) == nullptr &&
        gate.compare_exchange_weak(free, me, std::memory_order_acquire,
                                   std::memory_order_relaxed)) {
      passed = true;
      break;
    }
    cpu_relax();
    if (spins % 64 == 0 && std::chrono::steady_clock::now() - start > kSpinTime) break;
  }
  PyEval_RestoreThread(saved);
  if (!passed) gate.store(me, std::memory_order_relaxed);
}

}  // namespace

GilLease::GilLease() : outer_(innermost) {
  innermost = this;
  poll_cancel_after(kLeaseTime);
}

GilLease::~GilLease() {
  if (saved_ != nullptr) take_back(saved_);
  innermost = outer_;
}

GilLease* GilLease::current() {
  return innermost;
}

void GilLease::hand_back() {
  if (saved_ == nullptr) saved_ = give_up();
}

}  // namespace symdyn::python
