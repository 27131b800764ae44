// The argument checks of the module. The library stops the process on a value of the wrong
// class and on the failed preconditions its Parts name; from Python both must become
// exceptions, so every check runs before the library is called. Machines are also checked for
// the invariants the algorithms rely on without testing them (states, symbols and matrix
// entries in range), since a machine read from a file or built by hand may break them.
#include <cstdint>
#include <limits>
#include <string>

#include <symdyn/values.h>

#include "binding.h"

namespace symdyn::python {

namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

std::string triple(const Transition& t) {
  return "(" + std::to_string(t.source + 1) + "," + std::to_string(t.symbol + 1) + "," +
         std::to_string(t.target + 1) + ")";
}

void check_sizes(const FSMachine& M, const char* what) {
  if (M._n > kMaxCount || M._k > kMaxCount)
    value_error(std::string(what) + ": " + std::to_string(M._n) + " states and " +
                std::to_string(M._k) + " symbols are more than 32-bit counts allow");
}

void check_set(const IntSet& set, uint32_t n, const char* what, const char* which) {
  if (static_cast<int64_t>(set.capacity()) != static_cast<int64_t>(n))
    value_error(std::string(what) + ": the " + which + " set has capacity " +
                std::to_string(set.capacity()) + ", not the number of states " + std::to_string(n));
}

}  // namespace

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

void check_ca(const CA& ca) {
  if (ca.k < 2)
    value_error("CA: the number of states k must be at least 2 (k = " + std::to_string(ca.k) + ")");
  if (ca.width < 1)
    value_error("CA: the width must be at least 1 (width = " + std::to_string(ca.width) + ")");
  uint64_t size = 1;
  for (uint32_t i = 0; i < ca.width; ++i) {
    size *= ca.k;
    if (size > static_cast<uint64_t>(kMaxCount))
      value_error("CA: the table size k^width = " + std::to_string(ca.k) + "^" +
                  std::to_string(ca.width) + " does not fit in 32 bits");
  }
}

void check_sa(const SA& M) {
  check_sizes(M, "SA");
  const int64_t n = M._n;
  const int64_t k = M._k;
  for (const Transition& t : M.transitions) {
    if (t.source < 0 || t.source >= n || t.target < 0 || t.target >= n || t.symbol < EPSILON ||
        t.symbol >= k)
      value_error("SA: the transition " + triple(t) + " does not fit " + std::to_string(n) +
                  " states and " + std::to_string(k) + " symbols");
  }
}

void check_fa(const FA& M) {
  check_sa(M);
  check_set(M.initials, M._n, "FA", "initial");
  check_set(M.finals, M._n, "FA", "final");
}

void check_dfa(const DFA& D) {
  check_sizes(D, "DFA");
  const int64_t n = D._n;
  if (static_cast<int64_t>(D.trmat.size()) != n * static_cast<int64_t>(D._k))
    value_error("DFA: the matrix has " + std::to_string(D.trmat.size()) +
                " entries, not n*k = " + std::to_string(n * D._k));
  for (int32_t q : D.trmat)
    if (q < 0 || q >= n)
      value_error("DFA: the target " + std::to_string(q + 1) + " is not one of the " +
                  std::to_string(n) + " states");
  if (n > 0 && (D.initial < 0 || D.initial >= n))
    value_error("DFA: the initial state " + std::to_string(D.initial + 1) + " is not one of the " +
                std::to_string(n) + " states");
  check_set(D.finst, D._n, "DFA", "final");
}

void check_graph(const Graph& G) {
  const int64_t n = G.nvertices;
  if (n > kMaxCount || static_cast<int64_t>(G.succ.size()) != n)
    value_error("Graph: the successor lists do not match the vertex count");
  if (G.nlabels != 0 && static_cast<int64_t>(G.label.size()) != n)
    value_error("Graph: the label lists do not match the vertex count");
  for (int64_t u = 0; u < n; ++u) {
    for (int32_t v : G.succ[static_cast<size_t>(u)])
      if (v < 0 || v >= n)
        value_error("Graph: the edge " + std::to_string(u + 1) + " -> " + std::to_string(v + 1) +
                    " leaves the " + std::to_string(n) + " vertices");
    if (G.nlabels != 0 &&
        G.label[static_cast<size_t>(u)].size() != G.succ[static_cast<size_t>(u)].size())
      value_error("Graph: the labels of vertex " + std::to_string(u + 1) +
                  " do not match its edges");
  }
}

const CA& ca_arg(const UList& x) {
  need_class(x, CAA);
  return ca_value(x);
}

const SA& sa_arg(const UList& x) {
  need_class(x, SAA);
  const SA& M = sa_value(x);
  check_sa(M);
  return M;
}

const FA& fa_arg(const UList& x) {
  need_class(x, FAA);
  const FA& M = fa_value(x);
  check_fa(M);
  return M;
}

const DFA& dfa_arg(const UList& x) {
  need_class(x, DFAA);
  const DFA& D = dfa_value(x);
  check_dfa(D);
  return D;
}

const SGroup& sg_arg(const UList& x) {
  need_class(x, SGA);
  return sg_value(x);
}

const Graph& graph_arg(const UList& x) {
  need_class(x, GRAPH);
  const Graph& G = graph_value(x);
  check_graph(G);
  return G;
}

void check_machine(const UList& x) {
  switch (x.atom_type()) {
    case SAA:
      check_sa(sa_value(x));
      break;
    case FAA:
      check_fa(fa_value(x));
      break;
    case DFAA:
      check_dfa(dfa_value(x));
      break;
    default:
      break;
  }
}

}  // namespace symdyn::python
