// Shared parts of the Python module: the Python classes of the library values, the
// conversions between Python objects and values, and the argument checks that stand in for the
// library's own stops (print_error + exit, failed checks), so that a bad argument raises a
// Python exception instead of ending the interpreter.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include <symdyn/atom.h>
#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/sgroup.h>

namespace symdyn::python {

namespace py = pybind11;

// ---- Python classes ------------------------------------------------------------------------

/// Base of every Python object that stands for a library value; `v` is its handle.
struct Value {
  explicit Value(UList value) : v(std::move(value)) {}
  virtual ~Value() = default;

  // An object made by `cls.__new__(cls)` alone never runs a constructor, yet pybind11 hands its
  // methods storage taken from here. Zeroed, that storage holds a null handle, which `held`
  // refuses, instead of whatever the allocator left there.
  static void* operator new(std::size_t size) {
    void* storage = ::operator new(size);
    std::memset(storage, 0, size);
    return storage;
  }
  static void operator delete(void* storage) noexcept { ::operator delete(storage); }

  UList v;
};

/// The handle of a value object; TypeError for an object whose __init__ never ran.
const UList& held(const Value& self);

struct CAValue : Value {
  using Value::Value;
};
struct SAValue : Value {
  using Value::Value;
};
struct FAValue : Value {
  using Value::Value;
};
struct DFAValue : Value {
  using Value::Value;
};
struct SGroupValue : Value {
  using Value::Value;
};
struct GraphValue : Value {
  using Value::Value;
};
struct IntArrValue : Value {
  using Value::Value;
};
struct FunctionValue : Value {
  using Value::Value;
};

// ---- Conversions ---------------------------------------------------------------------------

/// The value of a Python object: None -> nil, int -> int (a big integer outside 32 bits),
/// str -> text, list/tuple -> list (nested ones too), a library value -> itself, any other
/// callable -> a function value. Anything else raises TypeError.
UList to_value(py::handle object);
/// The Python object of a value: the inverse of `to_value`; lists become Python lists (an
/// improper tail becomes one more element, as list_length counts it).
py::object to_python(const UList& value);
/// As above, for a value given up by the caller: when the conversion is broken off (Ctrl-C),
/// the value is dropped on a helper thread, so the interrupt comes through at once.
py::object to_python(UList&& value);
/// The str of a text: bytes that are not UTF-8 become surrogate escapes, as a str given for a
/// text value brings them in. The C-string form stops at the first NUL, as a text value does.
py::str text_object(const std::string& text);
py::str text_object(const char* text);
/// A Python int of any size from a GMP number.
py::object int_from_mpz(mpz_srcptr number);
/// The GMP number of a Python int (raises TypeError for other objects).
mpz_class mpz_from_int(py::handle object);

/// The Python callable behind a function value made from one; None for any other value.
py::object python_callable(const UList& function);
/// Raises the first error of a Python callable that ran inside a library call, if any.
void rethrow_callback_error();

// ---- Checks --------------------------------------------------------------------------------

/// TypeError carrying the message of the typed accessor of `tag`, the library's own text.
[[noreturn]] void wrong_class(int tag);
/// Raises TypeError unless `x` is of class `tag` (INT and STRING included).
void need_class(const UList& x, int tag);
/// An optional int argument: nil or an int.
void need_optional_int(const UList& x);
/// ValueError with the given message.
[[noreturn]] void value_error(const std::string& message);

/// The typed arguments, class-checked and checked for the data every algorithm relies on
/// (states, symbols and matrix entries in range, set capacities equal to the state count).
const CA& ca_arg(const UList& x);
const SA& sa_arg(const UList& x);
const FA& fa_arg(const UList& x);
const DFA& dfa_arg(const UList& x);
const SGroup& sg_arg(const UList& x);
const Graph& graph_arg(const UList& x);
/// Checks the held machine of an SA, FA or DFA value; other values pass.
void check_machine(const UList& x);

/// ValueError with `problem` unless it is empty (the answer of a preconditions.h question).
void raise_problem(const std::string& problem);

// ---- The GIL and Ctrl-C ---------------------------------------------------------------------

/// While it lives, this thread's cancellation poll asks Python for signals (taking the GIL
/// for a moment).
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
};

/// Asks Python at once whether a signal handler raised (taking the GIL); for a system call
/// that a signal broke off. The exception is kept for `raise_interrupt`.
bool signal_arrived();

/// Raises the exception that a signal handler raised while the library ran (KeyboardInterrupt
/// for Ctrl-C); a bare KeyboardInterrupt when the library was cancelled otherwise.
[[noreturn]] void raise_interrupt();

/// Keeps this thread's GIL through a library call until the library's first cancellation
/// poll after 50 microseconds, which hands it back for the rest of the call: a short call never
/// pays for a GIL hand-off between threads (which costs more than the call), a longer one lets
/// the other threads run. Ends with the GIL held again, taken back through a short spin when
/// other threads pass it on the same way.
class GilLease {
 public:
  GilLease();
  ~GilLease();
  GilLease(const GilLease&) = delete;
  GilLease& operator=(const GilLease&) = delete;

  /// The innermost lease of this thread, or null.
  static GilLease* current();
  bool handed_back() const { return saved_ != nullptr; }
  /// Releases the GIL until the lease ends.
  void hand_back();

 private:
  PyThreadState* saved_ = nullptr;
  GilLease* outer_;
};

/// Runs the library call `f` with signals watched (the library's check_cancel() polls, a signal
/// handler's exception ends the call and is raised here) under a GilLease: other Python threads
/// run once the call has lasted. `f` must not touch Python objects (values from Python
/// callables take the GIL themselves).
template <class F>
auto released(F&& f) -> decltype(f()) {
  SignalWatch watch;
  try {
    GilLease lease;
    return f();
  } catch (const Cancelled&) {
    raise_interrupt();
  }
}

/// As `released`, but with the GIL released at once: for calls that may wait (a system call on
/// a pipe), which must never wait holding it.
template <class F>
auto released_now(F&& f) -> decltype(f()) {
  SignalWatch watch;
  try {
    py::gil_scoped_release nogil;
    return f();
  } catch (const Cancelled&) {
    raise_interrupt();
  }
}

// ---- Memory ----------------------------------------------------------------------------------

/// Holds a reserve that the first allocation the system refuses gets back (so that the
/// MemoryError can still be made), and installs that as the new-handler.
void arm_memory_reserve();

/// After a MemoryError: gives freed memory back to the system and takes the reserve again.
void after_memory_error();

/// Takes the reserve again when a refusal used it (cheap otherwise): at the start of calls.
void rearm_memory_reserve();

// ---- Standard output -----------------------------------------------------------------------

/// Runs `f` with std::cout redirected into a buffer, then writes what the library printed to
/// Python's sys.stdout, so that notebooks and captured test output see it.
template <class F>
void print_through_python(F&& f) {
  std::ostringstream captured;
  {
    struct Restore {
      std::streambuf* saved;
      ~Restore() { std::cout.rdbuf(saved); }
    } restore{std::cout.rdbuf(captured.rdbuf())};
    f();
  }
  py::module_::import("sys").attr("stdout").attr("write")(text_object(captured.str()));
}

// ---- Registration --------------------------------------------------------------------------

void register_values(py::module_& m);
void register_ops(py::module_& m);
void register_listops(py::module_& m);
void register_io(py::module_& m);
void register_ops_fsm_more(py::module_& m);
void register_sg_more(py::module_& m);
void register_language(py::module_& m);
void register_accepts(py::module_& m);
void register_sg_export(py::module_& m);
void register_palette(py::module_& m);
void register_progress(py::module_& m);
void register_ca_more(py::module_& m);
void register_shift(py::module_& m);

}  // namespace symdyn::python
