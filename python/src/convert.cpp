// Python objects <-> values. Nested lists are converted with explicit stacks, so deeply
// nested data cannot exhaust the C++ stack.
#include <gmp.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/function.h>
#include <symdyn/values.h>

#include "binding.h"

namespace symdyn::python {

namespace {

// The first error raised by a Python callable during this thread's library call; the library
// cannot carry an exception through its frames, so the body answers nil and the binding
// raises afterwards.
thread_local std::optional<py::error_already_set> pending_error;

// A function body that calls a Python callable with the converted arguments.
class PythonBody : public FunctionBody {
 public:
  explicit PythonBody(py::object callable) : callable_(std::move(callable)) {}
  // The library may drop the last value of this body in a call that runs without the GIL.
  ~PythonBody() override {
    py::gil_scoped_acquire gil;
    // The reference must go while the GIL is held. The member's own destructor runs after this
    // body, when `gil` is already released, and then finds an empty object with nothing to drop.
    callable_ = py::object();
  }

  // Each call takes the GIL: the library may call it from a call that released it.
  UList call() override {
    py::gil_scoped_acquire gil;
    return invoke(py::tuple(0));
  }
  UList call(UList a) override {
    // Taken before the arguments are converted, since `to_python` already creates Python objects.
    py::gil_scoped_acquire gil;
    return invoke(py::make_tuple(to_python(a)));
  }
  UList call(UList a, UList b) override {
    py::gil_scoped_acquire gil;
    return invoke(py::make_tuple(to_python(a), to_python(b)));
  }
  UList call(UList a, UList b, UList c) override {
    py::gil_scoped_acquire gil;
    return invoke(py::make_tuple(to_python(a), to_python(b), to_python(c)));
  }

 private:
  // Expects the GIL to be held by the caller. Python errors and C++ exceptions alike end up in
  // `pending_error`, and the library sees nil; `rethrow_callback_error` raises the stored error
  // later.
  UList invoke(const py::tuple& args) {
    if (pending_error) return UList();  // once one call failed, the rest are skipped
    try {
      // The conversion of the result stands inside the try as well, so a callable that returns
      // something without a matching value is reported like one that raised.
      return to_value(callable_(*args));
    } catch (py::error_already_set& e) {
      pending_error.emplace(std::move(e));
    } catch (py::builtin_exception& e) {
      // A `py::type_error` from `to_value` is a plain C++ exception that Python does not know of
      // yet. `set_error` makes it Python's current error, which the default-constructed
      // `error_already_set` then picks up. This handler must stay before the one for
      // `std::exception`, which would catch it too and turn it into a RuntimeError.
      e.set_error();
      pending_error.emplace();
    } catch (const std::exception& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
      pending_error.emplace();
    }
    return UList();
  }

  py::object callable_;

 public:
  const py::object& callable() const { return callable_; }
};

// The number of required positional parameters (0 .. 3), 1 when it cannot be told.
int32_t arity_of_callable(py::handle callable) {
  try {
    py::object inspect = py::module_::import("inspect");
    py::object parameter = inspect.attr("Parameter");
    py::object empty = parameter.attr("empty");
    py::object positional_only = parameter.attr("POSITIONAL_ONLY");
    py::object positional = parameter.attr("POSITIONAL_OR_KEYWORD");
    py::object signature = inspect.attr("signature")(callable);
    int32_t count = 0;
    for (py::handle p : signature.attr("parameters").attr("values")()) {
      py::object kind = p.attr("kind");
      // Parameters with a default, keyword-only ones and `*args` do not count: `def f(a, b=1, *c)`
      // gives 1.
      if ((kind.equal(positional_only) || kind.equal(positional)) &&
          p.attr("default").ptr() == empty.ptr())
        ++count;
    }
    // Capped because `PythonBody` has call forms for three arguments at most.
    return count > 3 ? 3 : count;
  } catch (py::error_already_set&) {
    return 1;
  }
}

UList function_value(py::handle callable) {
  std::string name = "function";
  if (py::hasattr(callable, "__name__")) {
    // Encoded as texts are, so that any str name (surrogate escapes too) is taken.
    py::object bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(
        py::str(callable.attr("__name__")).ptr(), "utf-8", "surrogateescape"));
    if (!bytes) throw py::error_already_set();
    name = py::bytes(bytes);
  }
  const int32_t arity = arity_of_callable(callable);
  // Borrowing adds a reference of its own, so the callable lives as long as the body even if
  // Python code drops it.
  auto* body = new PythonBody(py::reinterpret_borrow<py::object>(callable));
  return UList(new Function(body, arity, name.c_str()));
}

UList text_value(py::handle object) {
  py::object bytes = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(object.ptr(), "utf-8", "surrogateescape"));
  if (!bytes) throw py::error_already_set();
  char* data = nullptr;
  Py_ssize_t size = 0;
  PyBytes_AsStringAndSize(bytes.ptr(), &data, &size);
  // The C-string length stops at the first NUL: "ab", NUL, "c" measures 2 against a size of 4 and
  // is refused, where it would otherwise be cut short silently.
  if (std::char_traits<char>::length(data) != static_cast<size_t>(size))
    value_error("a text value cannot hold a NUL character");
  return UList(std::string(data, static_cast<size_t>(size)));
}

UList int_value(py::handle object) {
  // Accepts any object with `__index__`, not just int; True becomes 1.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // -1 is also an ordinary result, so only a pending Python error marks a failure.
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  // The overflow flag has to be tested along with the range: for 2**70 the call returns -1 with
  // the flag set, and the range test alone would accept that as the int -1.
  if (overflow == 0 && v >= INT32_MIN && v <= INT32_MAX) return UList(static_cast<int32_t>(v));
  const mpz_class big = mpz_from_int(index);
  return UList(new IntegerAtom(big.get_mpz_t()));
}

// The library value that `object` stands for, or null for other objects. The type record of
// Value is looked up once it exists (callers hold the GIL): a lookup by C++ type hashes the
// type's name, on every argument.
const Value* value_object(py::handle object) {
  static const py::detail::type_info* value_type = nullptr;
  if (value_type == nullptr) value_type = py::detail::get_type_info(typeid(Value));
  if (value_type == nullptr) return nullptr;  // before the classes exist, no object is a value
  py::detail::type_caster_generic caster(value_type);
  if (!caster.load(object, false)) return nullptr;
  return static_cast<const Value*>(caster.value);
}

UList leaf_to_value(py::handle object) {
  if (object.is_none()) return UList();
  if (const Value* value = value_object(object)) return held(*value);
  if (PyUnicode_Check(object.ptr())) return text_value(object);
  // A numpy array is taken as the nested list of its entries wherever a list is, a numpy
  // scalar as the Python number it holds.
  if (py::hasattr(object, "__array_interface__") && py::hasattr(object, "tolist")) {
    py::object plain = object.attr("tolist")();
    if (!py::hasattr(plain, "__array_interface__")) return to_value(plain);
  }
  if (PyIndex_Check(object.ptr())) return int_value(object);
  if (PyCallable_Check(object.ptr())) return function_value(object);
  throw py::type_error("cannot make a symdyn value of a Python " +
                       std::string(py::str(py::type::of(object).attr("__name__"))));
}

bool is_sequence(py::handle object) {
  return PyList_Check(object.ptr()) || PyTuple_Check(object.ptr());
}

py::object leaf_to_python(const UList& value) {
  switch (value.atom_type()) {
    case NIL:
      return py::none();
    case INT:
      return py::int_(value.ivalue());
    case STRING: {
      const auto* text = static_cast<const StringAtom*>(value.get());
      return text_object(std::string(text->text(), text->size()));
    }
    case INTEGER:
      return int_from_mpz(integer_value(value));
    case INTARR:
      return py::cast(IntArrValue(value));
    case SAA:
      return py::cast(SAValue(value));
    case FAA:
      return py::cast(FAValue(value));
    case DFAA:
      return py::cast(DFAValue(value));
    case CAA:
      return py::cast(CAValue(value));
    case SGA:
      return py::cast(SGroupValue(value));
    case GRAPH:
      return py::cast(GraphValue(value));
    case FUNC:
      return py::cast(FunctionValue(value));
    default:
      throw py::type_error("a value of unknown class");
  }
}

}  // namespace

py::str text_object(const std::string& text) {
  PyObject* s =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

py::str text_object(const char* text) {
  return text_object(std::string(text));
}

mpz_class mpz_from_int(py::handle object) {
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
  if (!index) throw py::error_already_set();
  // A number of one machine word is read at once: the bytes below make Python objects.
  int overflow = 0;
  const long word = PyLong_AsLongAndOverflow(index.ptr(), &overflow);
  if (overflow == 0) {
    if (word == -1 && PyErr_Occurred()) throw py::error_already_set();
    return mpz_class(word);
  }
  // Through bytes rather than decimal text: Python limits int/str conversions of long numbers.
  const bool negative = PyObject_RichCompareBool(index.ptr(), py::int_(0).ptr(), Py_LT) == 1;
  py::object magnitude =
      negative ? py::reinterpret_steal<py::object>(PyNumber_Negative(index.ptr())) : index;
  const size_t bits = magnitude.attr("bit_length")().cast<size_t>();
  const size_t size = (bits + 7) / 8;
  py::bytes bytes = magnitude.attr("to_bytes")(size, "little");
  const std::string data = bytes;
  mpz_class number;
  mpz_import(number.get_mpz_t(), data.size(), -1, 1, 0, 0, data.data());
  if (negative) number = -number;
  return number;
}

py::object int_from_mpz(mpz_srcptr number) {
  if (mpz_fits_slong_p(number) != 0) {
    PyObject* word = PyLong_FromLong(mpz_get_si(number));
    if (word == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(word);
  }
  const size_t size = (mpz_sizeinbase(number, 2) + 7) / 8;
  std::string data(size, '\0');
  size_t written = 0;
  mpz_export(data.data(), &written, -1, 1, 0, 0, number);
  data.resize(written);
  py::object magnitude = py::int_(0).attr("from_bytes")(py::bytes(data), "little");
  if (mpz_sgn(number) < 0)
    return py::reinterpret_steal<py::object>(PyNumber_Negative(magnitude.ptr()));
  return magnitude;
}

py::object python_callable(const UList& function) {
  if (function.atom_type() != FUNC) return py::none();
  // A function whose body is of another class gives a null pointer here, hence None.
  const auto* body =
      dynamic_cast<const PythonBody*>(static_cast<const Function*>(function.get())->body);
  return body == nullptr ? py::none() : body->callable();
}

// Has to run on the thread that made the library call, because `pending_error` is thread-local,
// and with the GIL held.
void rethrow_callback_error() {
  if (!pending_error) return;
  py::error_already_set error = std::move(*pending_error);
  // Cleared before the throw: while an error is stored, `invoke` skips every callable on this
  // thread, so a leftover would silence later calls.
  pending_error.reset();
  throw error;
}

UList to_value(py::handle object) {
  if (!is_sequence(object)) return leaf_to_value(object);
  struct Frame {
    py::object sequence;
    Py_ssize_t next;
    std::vector<UList> items;
  };
  std::unordered_set<PyObject*> open{object.ptr()};
  std::vector<Frame> stack;
  stack.push_back({py::reinterpret_borrow<py::object>(object), 0, {}});
  // A conversion broken off (Ctrl-C, a bad item) leaves the values made so far: long ones
  // are dropped on a helper thread.
  struct Aside {
    std::vector<Frame>& stack;
    ~Aside() {
      for (Frame& frame : stack)
        if (frame.items.size() >= (1 << 14)) release_aside(std::move(frame.items));
    }
  } aside{stack};
  uint64_t steps = 0;
  while (true) {
    Frame& top = stack.back();
    const Py_ssize_t size = PySequence_Size(top.sequence.ptr());
    if (size < 0) throw py::error_already_set();
    // The value of a sequence takes a cell per item: one that cannot fit is not begun (a
    // range of 10**12), and Ctrl-C ends a long conversion.
    if (top.next == 0 && size > 0)
      memory_check(static_cast<uint64_t>(size) * (sizeof(UList) + ValuePool::cell_size));
    if ((++steps & 0xffff) == 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (top.next < size) {
      py::object item =
          py::reinterpret_steal<py::object>(PySequence_GetItem(top.sequence.ptr(), top.next++));
      if (!item) throw py::error_already_set();
      if (!is_sequence(item)) {
        top.items.push_back(leaf_to_value(item));
        continue;
      }
      if (!open.insert(item.ptr()).second)
        value_error("a list that contains itself cannot become a value");
      stack.push_back({std::move(item), 0, {}});
      continue;
    }
    UList list;
    for (auto it = top.items.rbegin(); it != top.items.rend(); ++it)
      list = cons(std::move(*it), std::move(list));
    open.erase(top.sequence.ptr());
    stack.pop_back();
    if (stack.empty()) return list;
    stack.back().items.push_back(std::move(list));
  }
}

py::object to_python(const UList& value) {
  if (value.atom_type() != CONS) return leaf_to_python(value);
  struct Frame {
    UList rest;
    py::list out;
  };
  // The lists made here hold no cycles, yet every few hundred of them start a collection that
  // walks all the lists made so far: seconds on millions of them, with no signal check in
  // between. The collector waits until the result is whole.
  struct CollectorPause {
#if PY_VERSION_HEX >= 0x030A0000
    const int was_enabled = PyGC_Disable();
    ~CollectorPause() {
      if (was_enabled) PyGC_Enable();
    }
#endif
  } pause;
  std::vector<Frame> stack;
  stack.push_back({value, py::list()});
  uint64_t steps = 0;
  while (true) {
    Frame& top = stack.back();
    if ((++steps & 0xffff) == 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (top.rest.atom_type() == CONS) {
      UList head = top.rest.car();
      top.rest = top.rest.cdr();
      if (head.atom_type() == CONS) {
        stack.push_back({std::move(head), py::list()});
      } else {
        top.out.append(leaf_to_python(head));
      }
      continue;
    }
    // An improper tail counts as one more element, as list_length counts it.
    if (!top.rest.is_nil()) top.out.append(leaf_to_python(top.rest));
    py::list done = std::move(top.out);
    stack.pop_back();
    if (stack.empty()) return done;
    stack.back().out.append(std::move(done));
  }
}

py::object to_python(UList&& value) {
  try {
    return to_python(static_cast<const UList&>(value));
  } catch (...) {
    release_aside(std::move(value));
    throw;
  }
}

}  // namespace symdyn::python
