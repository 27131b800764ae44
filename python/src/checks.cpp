// The argument checks of the module. The library stops the process on a value of the wrong
// class and on a failed precondition; from Python both must become exceptions, so the class
// is checked here and the library's preconditions are asked before it is called. Machines are
// also checked for the invariants the algorithms rely on without testing them, since a machine
// read from a file or built by hand may break them.
#include <string>

#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"

namespace symdyn::python {

void wrong_class(int tag) {
  switch (tag) {
    case INT:
      throw py::type_error("ivalue: wrong atom");
    case STRING:
      throw py::type_error("svalue: wrong atom");
    case INTARR:
      throw py::type_error("IntArrAtom: wrong atom type");
    case INTEGER:
      throw py::type_error("IntegerAtom: wrong atom type");
    case SAA:
      throw py::type_error("SAAtom: wrong atom type");
    case FAA:
      throw py::type_error("FAAtom: wrong atom type");
    case DFAA:
      throw py::type_error("DFAAtom: wrong atom type");
    case CAA:
      throw py::type_error("CAAtom: wrong atom type");
    case SGA:
      throw py::type_error("SGAtom: wrong atom type");
    case GRAPH:
      throw py::type_error("GraphAtom: wrong atom type");
    default:
      throw py::type_error("wrong atom type");
  }
}

const UList& held(const Value& self) {
  if (self.v.get() == nullptr)
    throw py::type_error("this symdyn object is not initialised: it was made by __new__ alone");
  return self.v;
}

void need_class(const UList& x, int tag) {
  if (x.atom_type() != tag) wrong_class(tag);
}

void need_optional_int(const UList& x) {
  if (!x.is_nil()) need_class(x, INT);
}

void value_error(const std::string& message) {
  // A message may quote bytes that are not UTF-8 (a letter of a word, a file name); they are
  // shown escaped rather than lose the whole message.
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()),
                                        "backslashreplace");
  if (text == nullptr) throw py::error_already_set();
  PyErr_SetObject(PyExc_ValueError, text);
  Py_DECREF(text);
  throw py::error_already_set();
}

void raise_problem(const std::string& problem) {
  if (!problem.empty()) value_error(problem);
}

const CA& ca_arg(const UList& x) {
  need_class(x, CAA);
  return ca_value(x);
}

const SA& sa_arg(const UList& x) {
  need_class(x, SAA);
  const SA& M = sa_value(x);
  raise_problem(sa_problem(M));
  return M;
}

const FA& fa_arg(const UList& x) {
  need_class(x, FAA);
  const FA& M = fa_value(x);
  raise_problem(fa_problem(M));
  return M;
}

const DFA& dfa_arg(const UList& x) {
  need_class(x, DFAA);
  const DFA& D = dfa_value(x);
  raise_problem(dfa_problem(D));
  return D;
}

const SGroup& sg_arg(const UList& x) {
  need_class(x, SGA);
  return sg_value(x);
}

const Graph& graph_arg(const UList& x) {
  need_class(x, GRAPH);
  const Graph& G = graph_value(x);
  raise_problem(graph_problem(G));
  return G;
}

void check_machine(const UList& x) {
  raise_problem(machine_problem(x));
}

}  // namespace symdyn::python
