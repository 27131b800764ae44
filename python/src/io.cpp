// Value files, the orbit functions of the evolution code, and the library's time switch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/caevol.h>
#include <symdyn/dot.h>
#include <symdyn/ioatom.h>
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// A configuration: a sequence of ints, or a text of digits such as "00100".
uvector configuration_of(py::handle h) {
  uvector cells;
  if (PyUnicode_Check(h.ptr())) {
    for (char c : std::string(py::str(h))) {
      if (c < '0' || c > '9') value_error("a configuration text holds digits only");
      cells.push_back(c - '0');
    }
    return cells;
  }
  // A configuration longer than the budget holds (range(10**12)) ends with a MemoryError, and
  // Ctrl-C ends a long walk.
  MemoryCharge charge;
  for (py::handle x : py::iter(h)) {
    if (cells.size() == cells.capacity()) {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      charge.set((2 * cells.capacity() + 16) * sizeof(int32_t));
    }
    if (!PyIndex_Check(x.ptr())) throw py::type_error("a configuration holds ints");
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(x.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0 || v < INT32_MIN || v > INT32_MAX)
      value_error("a cell value must fit in 32 bits");
    cells.push_back(static_cast<int32_t>(v));
  }
  return cells;
}

// An int argument in lo .. hi (numpy integers too); outside, the commands' own message for a
// number out of range, and TypeError for what is no int.
int64_t number_arg(py::handle h, const char* what, int64_t lo, int64_t hi) {
  if (!PyIndex_Check(h.ptr()) || PyBool_Check(h.ptr()))
    throw py::type_error(std::string(what) + ": expected an int, got " +
                         std::string(py::str(py::type::of(h).attr("__name__"))));
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(h.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow != 0 || v < lo || v > hi)
    value_error(number_range_problem(what, std::string(py::str(index)), lo, hi));
  return v;
}

// The bytes of a file name: a str (encoded as the file system wants, surrogate escapes
// included), bytes or an os.PathLike; any other value is the library's "svalue: wrong atom".
// A NUL would cut the name short in the system call, so it is refused as Python's open() does.
std::string file_name(py::handle h) {
  if (PyUnicode_Check(h.ptr()) || PyBytes_Check(h.ptr()) || py::hasattr(h, "__fspath__")) {
    const std::string name = py::bytes(py::module_::import("os").attr("fsencode")(h));
    if (name.find('\0') != std::string::npos) value_error("embedded null byte");
    return name;
  }
  throw py::type_error("svalue: wrong atom");
}

// OSError(errno, message, filename); with the errno the right subclass (FileNotFoundError, ...).
// The name may be any bytes: the message shows them escaped, the filename is the str Python
// itself would give for them.
[[noreturn]] void os_error(int error, const std::string& message, const std::string& name) {
  py::object oserror = py::module_::import("builtins").attr("OSError");
  py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
      message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
  if (!text) throw py::error_already_set();
  py::object filename = py::module_::import("os").attr("fsdecode")(py::bytes(name));
  PyErr_SetObject(oserror.ptr(), py::make_tuple(error, text, filename).ptr());
  throw py::error_already_set();
}

// The library's message for a file it cannot open, with the system's reason.
[[noreturn]] void cannot_open(const char* who, const std::string& name, int error) {
  os_error(error, std::string(who) + ":  cannot open " + name + " (" + std::strerror(error) + ")",
           name);
}

// Closes a descriptor however the read ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a file for reading, in a call without the GIL: opening a pipe waits for a writer. An
// open that a signal breaks off asks Python at once and is retried unless a handler raised.
// -1 and the errno in `error` when it fails.
int open_for_reading(const std::string& path, int& error) {
  while (true) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    error = errno;
    if (error != EINTR) return -1;
    if (signal_arrived()) throw Cancelled();
  }
}

// A read-only stream buffer on a descriptor. A read that a signal breaks off asks Python at
// once: when a handler raised, the stream ends there and `interrupted()` tells the caller.
// Any other failed read ends the stream with its errno in `error()`.
class SignalAwareFileBuf : public std::streambuf {
 public:
  explicit SignalAwareFileBuf(int fd) : fd_(fd), chunk_(1 << 16) {}
  bool interrupted() const { return interrupted_; }
  int error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (!interrupted_ && error_ == 0) {
      const ssize_t got = ::read(fd_, chunk_.data(), chunk_.size());
      if (got > 0) {
        setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        return traits_type::to_int_type(*gptr());
      }
      if (got == 0) break;
      if (errno != EINTR) {
        error_ = errno;
      } else if (signal_arrived()) {
        interrupted_ = true;
      }
    }
    return traits_type::eof();
  }

 private:
  int fd_;
  std::vector<char> chunk_;
  bool interrupted_ = false;
  int error_ = 0;
};

}  // namespace

void register_io(py::module_& m) {
  m.def(
      "read_atom",
      [](PathHint name) -> ValueFileHint {
        const std::string path = file_name(name);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
          cannot_open("read_atom", path, EISDIR);
        // The reader reads the file itself, without the GIL: a file without end (/dev/zero)
        // ends at the reader's bounds, and Ctrl-C breaks off a read that waits (a pipe).
        int open_error = 0;
        Descriptor file{released_now([&] { return open_for_reading(path, open_error); })};
        if (file.fd < 0) cannot_open("read_atom", path, open_error);
        SignalAwareFileBuf buffer(file.fd);
        std::istream in(&buffer);
        // The checked reader reports a number out of range like any other malformed input, so
        // a bad file becomes a ValueError with the reader's message instead of a stop.
        std::string error;
        const UList value = released_now([&] { return read_atom_checked(in, path, error); });
        if (buffer.interrupted()) raise_interrupt();
        if (buffer.error() != 0)
          os_error(buffer.error(),
                   "read_atom: cannot read " + path + " (" + std::strerror(buffer.error()) + ")",
                   path);
        if (!error.empty()) value_error(error);
        raise_problem(value_file_problem(value, path));
        return to_python(value);
      },
      py::arg("name"),
      "The SA, FA, DFA or CA of a value file.\n\n"
      "Raises:\n    OSError: the file cannot be opened or read.\n"
      "    ValueError: the file is malformed (the reader's message), holds none of the four "
      "values, or is an SA or FA too large for what it holds (the messages of the symdyn "
      "commands).\n"
      "    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the read.");
  m.def(
      "write_atom",
      [](AnyHint value, TargetHint file) {
        UList v = to_value(value);
        UList s;
        std::string path;
        if (py::isinstance<py::list>(file) || py::isinstance<py::tuple>(file)) {
          py::sequence items = file.object;
          if (items.size() == 0) throw py::type_error("svalue: wrong atom");
          path = file_name(items[0]);
          UList flag = items.size() > 1 ? to_value(items[1]) : UList();
          need_class(flag, INT);
          s = cons(UList(path), cons(flag, UList()));
        } else {
          path = file_name(file);
          s = UList(path);
        }
        // Through a temporary file: a failed write leaves an earlier file intact and reports
        // the system's own reason (ENOSPC: "No space left on device").
        const bool nolabels = s.atom_type() == STRING || s.cdr().car().ivalue() != 0;
        const WriteOutcome outcome = write_atom_file(v, path, nolabels);
        if (outcome.unsafe) os_error(outcome.errnum, outcome.message, path);
        if (!outcome.opened) cannot_open("write_atom", path, outcome.errnum);
        if (outcome.errnum != 0) os_error(outcome.errnum, outcome.message, path);
      },
      py::arg("value"), py::arg("file"),
      "Writes the file form of an SA, FA, DFA or CA (else the printed form); `file` is a "
      "name (no labels) or [name, flag] (flag 0 writes the labels).");

  m.def(
      "transient_periodic_ca",
      [](CAHint ca, ConfigHint config, IntHint bound_arg, BoolHint cyclic_arg) -> PairHint {
        const auto bound = static_cast<int32_t>(number_arg(bound_arg, "bound", 0, INT32_MAX));
        const int32_t cyclic = py::bool_(cyclic_arg.object) ? 1 : 0;
        UList X = to_value(ca);
        const CA& x = ca_arg(X);
        const uvector cells = configuration_of(config);
        raise_problem(transient_periodic_problem(x, cells, bound));
        int32_t trans = 0, per = 0;
        released([&] { transient_periodic_ca(trans, per, x, cells, bound, cyclic); });
        return py::make_tuple(trans, per);
      },
      py::arg("ca"), py::arg("config"), py::arg("bound") = py::int_(16384),
      py::arg("cyclic") = py::int_(0),
      "(transient, period) of the orbit of config (ints or a text like '00100') under a "
      "2-state CA; (0, 0) when nothing repeats within bound steps.");
  m.def(
      "orbit_ca",
      [](CAHint ca, ConfigHint config, IntHint steps_arg, BoolHint cyclic_arg) -> RowsHint {
        const auto steps = static_cast<int32_t>(number_arg(steps_arg, "steps", 0, INT32_MAX));
        const int32_t cyclic = py::bool_(cyclic_arg.object) ? 1 : 0;
        UList X = to_value(ca);
        const CA& x = ca_arg(X);
        const uvector cells = configuration_of(config);
        raise_problem(orbit_problem(x, cells, steps));
        uvector orbit;
        released([&] { orbit_ca(x, cells, steps, cyclic, orbit); });
        py::list rows;
        const size_t n = cells.size();
        for (size_t i = 0; n != 0 && i < orbit.size(); i += n) {
          if (PyErr_CheckSignals() != 0) throw py::error_already_set();
          py::list row;
          for (size_t j = 0; j < n; ++j) row.append(orbit[i + j]);
          rows.append(row);
        }
        return rows;
      },
      py::arg("ca"), py::arg("config"), py::arg("steps"), py::arg("cyclic") = py::int_(0),
      "The configurations at times 0 .. steps, one list of cells each.");

  m.def(
      "_number_arg",
      [](IntHint value, const std::string& what, int64_t lo, int64_t hi) -> IntHint {
        return py::int_(number_arg(value, what.c_str(), lo, hi));
      },
      py::arg("value"), py::arg("what"), py::arg("lo"), py::arg("hi"),
      "value as an int in lo .. hi, else the commands' ValueError for a number out of range.");
  m.def(
      "_dot_text", [](py::object value) { return text_object(dot_text(to_value(value))); },
      py::arg("value"), "The DOT drawing of an SA, FA, DFA, CA or Graph; '' for other values.");

  m.def(
      "set_memory_limit", [](uint64_t bytes) { set_memory_limit(bytes); }, py::arg("bytes"),
      "Sets the memory budget of the library's growing structures in bytes (0: the default, "
      "80% of the machine's memory or SYMDYN_MAX_MEMORY); a call that would pass it raises "
      "MemoryError.");
  m.def("memory_limit", &memory_limit, "The memory budget in bytes.");

  m.def("_get_report_time", [] { return report_time; });
  m.def("_set_report_time", [](bool on) { report_time = on; });
}

}  // namespace symdyn::python
