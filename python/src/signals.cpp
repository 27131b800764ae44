// Ctrl-C during a library call. Python runs its signal handlers only between bytecodes of the
// main thread, so a call that runs for seconds would hold them back; instead the library's
// check_cancel() asks Python now and then (rate-limited by the library) through this poll.
#include <optional>
#include <utility>

#include "binding.h"

namespace symdyn::python {

namespace {

// The exception a signal handler raised during this thread's current call.
thread_local std::optional<py::error_already_set> signal_error;
// Released calls may nest (a Python callable called by the library calls it again): the
// outermost one sets and clears the poll.
thread_local int watch_depth = 0;

bool poll_signals() {
  // A call that still holds its GIL lease asks at once, then lets the other threads run.
  GilLease* lease = GilLease::current();
  if (lease != nullptr && !lease->handed_back()) {
    const bool raised = PyErr_CheckSignals() != 0;
    if (raised) signal_error.emplace();
    lease->hand_back();
    return raised;
  }
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() == 0) return false;
  signal_error.emplace();  // takes the raised exception out of the interpreter
  return true;
}

}  // namespace

bool signal_arrived() {
  return poll_signals();
}

SignalWatch::SignalWatch() {
  rearm_memory_reserve();
  if (watch_depth++ == 0) set_cancel_poll(&poll_signals);
}

SignalWatch::~SignalWatch() {
  if (--watch_depth == 0) set_cancel_poll(nullptr);
}

void raise_interrupt() {
  if (signal_error) {
    py::error_already_set error = std::move(*signal_error);
    signal_error.reset();
    throw error;
  }
  PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

}  // namespace symdyn::python
