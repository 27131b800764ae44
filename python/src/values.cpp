// The Python classes of the library values: constructors from Python data (states, symbols and
// points counted from 1, as in the file form), read-only properties, the printed form as str(),
// and == as the value model's `equal`.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/function.h>
#include <symdyn/ioatom.h>
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// The largest count accepted from Python, 2147483647. Numbers checked against it fit both int32_t
// and uint32_t, so the casts that follow int_in lose nothing.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

py::str printed(const UList& v) {
  return text_object(printed_form(v));
}

// A Python int in lo .. hi; TypeError for a non-int, ValueError outside the range.
int64_t int_in(py::handle h, int64_t lo, int64_t hi, const std::string& what) {
  // Accepts whatever has __index__, so bool (as 0 or 1) and numpy integers pass while a float is a
  // TypeError, even 2.0.
  if (!PyIndex_Check(h.ptr()) || PyUnicode_Check(h.ptr()))
    throw py::type_error(what + " must be an int");
  // PyNumber_Index returns a new reference, hence steal. It may run an object's own __index__,
  // whose exception is passed on unchanged.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(h.ptr()));
  if (!index) throw py::error_already_set();
  // An int beyond 64 bits sets overflow and makes v -1 without raising. The flag therefore has to
  // be tested along with the range: for 10**30 and the range of int32_t, v = -1 alone would look
  // valid. The message prints index, not v, so it shows the number that was really given.
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow != 0 || v < lo || v > hi)
    value_error(what + " " + std::string(py::str(index)) + " is not in " + std::to_string(lo) +
                " .. " + std::to_string(hi));
  return v;
}

// Walks an iterable once and returns its items as owned references, so callers can count them and
// go over them repeatedly even when they came from a generator. A str is refused because it would
// fall apart into one-letter items.
std::vector<py::object> items_of(py::handle h, const std::string& what) {
  if (PyUnicode_Check(h.ptr()) || !py::isinstance<py::iterable>(h))
    throw py::type_error(what + " must be a sequence");
  // An iterable may be endless or huge (range(10**12)): its items are checked against the
  // memory budget as they come, and Ctrl-C ends the walk.
  std::vector<py::object> items;
  for (py::handle item : py::reinterpret_borrow<py::iterable>(h)) {
    // True at 65535, 131071, ... items, so short inputs never pay for it. With 8-byte pointers the
    // first check asks the budget for 2 * 65535 * 40 = 5242800 bytes. A nonzero PyErr_CheckSignals
    // has already set the exception, which the throw then carries out.
    if ((items.size() & 0xffff) == 0xffff) {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      memory_check(2 * items.size() * (sizeof(py::object) + 32));
    }
    // The loop owns an item only for its own step; borrowing takes a further reference, so the
    // item lives on in the vector.
    items.push_back(py::reinterpret_borrow<py::object>(item));
  }
  return items;
}

// Turns Python triples counted from 1 into transitions counted from 0. n and k must be validated
// already, as they are the bounds for each entry; with n = 0 every triple fails, and only an empty
// list gets through.
std::vector<Transition> transitions_of(py::handle h, int64_t n, int64_t k) {
  std::vector<Transition> out;
  for (const py::object& item : items_of(h, "transitions")) {
    std::vector<py::object> t = items_of(item, "a transition");
    if (t.size() != 3) value_error("a transition is a triple (source, symbol, target)");
    const int64_t p = int_in(t[0], 1, n, "the source state");
    // Symbol 0 is allowed, unlike state 0: it means the empty word and is stored as -1. The triple
    // (1, 0, 3) becomes source 0, symbol -1, target 2.
    const int64_t s = int_in(t[1], 0, k, "the symbol");
    const int64_t q = int_in(t[2], 1, n, "the target state");
    out.push_back(
        {static_cast<int32_t>(p - 1), static_cast<int32_t>(s - 1), static_cast<int32_t>(q - 1)});
  }
  return out;
}

// Each number is checked to be in 1 .. n before it is lowered by one, so only indices 0 .. n - 1
// reach the set, which was made for n states. An empty iterable gives the empty set.
IntSet states_of(py::handle h, int64_t n, const std::string& what) {
  IntSet set(static_cast<int32_t>(n));
  for (const py::object& item : items_of(h, what))
    set.insert(static_cast<int32_t>(int_in(item, 1, n, what) - 1));
  return set;
}

// None stands for "no labels" and gives an empty UList. Anything else must have exactly n items,
// so for a machine without states an empty list also passes. The items are only counted here; the
// object is converted as a whole by to_value, whatever the labels are.
UList labels_of(py::handle h, int64_t n) {
  if (h.is_none()) return UList();
  if (static_cast<int64_t>(items_of(h, "labels").size()) != n)
    value_error("labels: one label per state is needed (" + std::to_string(n) + ")");
  return to_value(h);
}

// Undoes the shift by one made on input. The list is a new one, so changing it in Python leaves
// the value as it was.
py::list one_based(const uvector& v) {
  py::list out;
  for (int32_t x : v) out.append(x + 1);
  return out;
}

// The inverse of transitions_of: the stored symbol -1 of the empty word comes out as 0, so the
// list can be given back to a constructor unchanged.
py::list transition_list(const std::vector<Transition>& ts) {
  py::list out;
  for (const Transition& t : ts)
    out.append(py::make_tuple(t.source + 1, t.symbol + 1, t.target + 1));
  return out;
}

// The order of the four flags is a contract with restore_flags, which assigns them by position.
py::tuple flags_of(const FSMachine& M) {
  const MachineFlags f = M.flags();
  return py::make_tuple(f.epsFree, f.accessible, f.deterministic, f.minimal);
}

// Restores the flags of a machine being unpickled, so that the copy is exact (the algorithms
// read them); each is 0, 1 or 2.
void restore_flags(FSMachine& M, py::handle flags) {
  std::vector<py::object> f = items_of(flags, "flags");
  if (f.size() != 4)
    value_error("flags: four of them (epsFree, accessible, deterministic, minimal)");
  // The ref methods give access to the stored flags themselves, so these lines write into M.
  // Positions 0 to 3 follow flags_of; a change of order has to be made in both functions.
  M.refEpsFree() = static_cast<int32_t>(int_in(f[0], 0, 2, "a flag"));
  M.refAccessible() = static_cast<int32_t>(int_in(f[1], 0, 2, "a flag"));
  M.refDeterministic() = static_cast<int32_t>(int_in(f[2], 0, 2, "a flag"));
  M.refMinimal() = static_cast<int32_t>(int_in(f[3], 0, 2, "a flag"));
}

// Passes the length along, so a zero byte inside the text survives, and bytes are not decoded, so
// text that is not valid UTF-8 survives too.
py::bytes bytes_of(const std::string& text) {
  return py::bytes(text.data(), text.size());
}

// Every field of a semigroup, names and equations as bytes: the exact form pickle carries.
py::tuple sgroup_state(const SGroup& S) {
  // The ten fields are read back by position in sgroup_from_state, so their order and number must
  // change in both places together. Elements and images stay counted from 0 here, unlike in the
  // properties meant for users.
  py::list names, equations, shapes, dclasses;
  for (const std::string& name : S.names) names.append(bytes_of(name));
  for (const Equation& eq : S.equations)
    equations.append(py::make_tuple(bytes_of(eq.first), bytes_of(eq.second)));
  for (const DClassShape& shape : S.dclassShapes)
    shapes.append(py::make_tuple(shape[0], shape[1], shape[2]));
  for (const DClass& d : S.dclasses)
    dclasses.append(py::make_tuple(d.kdim, d.idim, d.hdim, d.wdth, py::tuple(py::cast(d.data))));
  return py::make_tuple(S.degree, S.size, S.hasIdentity, S.numIdempotents,
                        py::tuple(py::cast(S.idempotentsByRank)),
                        py::tuple(py::cast(S.elements.to_uvector())), py::tuple(names),
                        py::tuple(equations), py::tuple(shapes), py::tuple(dclasses));
}

// Allows the whole range of int32_t and shifts nothing: it serves the raw pickled form and the
// shapes, where numbers are kept as stored. Rules about their meaning are left to the caller.
uvector ints_in(py::handle h, const std::string& what) {
  uvector out;
  for (const py::object& x : items_of(h, what))
    out.push_back(static_cast<int32_t>(int_in(x, INT32_MIN, INT32_MAX, what)));
  return out;
}

// Demands real bytes, because a str would have to be encoded first and the exact content could
// change.
std::string bytes_in(py::handle h) {
  if (!PyBytes_Check(h.ptr())) throw py::type_error("a semigroup state holds names as bytes");
  return std::string(py::bytes(py::reinterpret_borrow<py::object>(h)));
}

// The inverse of sgroup_state; the sizes must agree with each other.
SGroup sgroup_from_state(py::handle state) {
  // Reads the fields by position into a local SGroup. It either returns a complete semigroup or
  // throws, so a caller never sees a half-filled one.
  std::vector<py::object> f = items_of(state, "a semigroup state");
  if (f.size() != 10) value_error("a semigroup state has 10 fields");
  SGroup S;
  // Each number is bounded before its cast. Degree 0 and size 0 are accepted here, though the
  // SGroup constructor insists on a degree of at least 1.
  S.degree = static_cast<uint32_t>(int_in(f[0], 0, SGroupBuilder::kMaxDegree, "degree"));
  S.size = static_cast<uint32_t>(int_in(f[1], 0, kMaxCount, "size"));
  S.hasIdentity = static_cast<int32_t>(int_in(f[2], 0, 1, "hasIdentity"));
  S.numIdempotents = static_cast<int32_t>(int_in(f[3], 0, kMaxCount, "numIdempotents"));
  S.idempotentsByRank = ints_in(f[4], "idempotentsByRank");
  S.elements = ints_in(f[5], "elements");
  for (const py::object& name : items_of(f[6], "names")) S.names.push_back(bytes_in(name));
  for (const py::object& eq : items_of(f[7], "equations")) {
    std::vector<py::object> sides = items_of(eq, "an equation");
    if (sides.size() != 2) value_error("an equation has two sides");
    S.equations.emplace_back(bytes_in(sides[0]), bytes_in(sides[1]));
  }
  // A shape goes through ints_in and is then measured, so a triple of the wrong length is refused
  // before its entries are read by index.
  for (const py::object& shape : items_of(f[8], "dclassShapes")) {
    const uvector v = ints_in(shape, "a D-class shape");
    if (v.size() != 3) value_error("a D-class shape is (kdim, idim, hdim)");
    S.dclassShapes.push_back({v[0], v[1], v[2]});
  }
  for (const py::object& d : items_of(f[9], "dclasses")) {
    std::vector<py::object> parts = items_of(d, "a D-class");
    if (parts.size() != 5) value_error("a D-class is (kdim, idim, hdim, wdth, data)");
    uvector dims;
    // Only the first four parts are sizes, and 0 is allowed for each; the fifth part is the
    // sequence of cells read below.
    for (size_t i = 0; i < 4; ++i)
      dims.push_back(static_cast<int32_t>(int_in(parts[i], 0, kMaxCount, "a D-class size")));
    DClass dc;
    dc.data = ints_in(parts[4], "D-class data");
    // The data is one flat run of kdim * idim * hdim * wdth numbers, so sizes (1, 2, 3, 1) call
    // for 6 of them. The cast makes the multiplication 64 bits wide from its first factor: 65536 *
    // 65536 = 4294967296 does not fit in 32.
    const uint64_t cells =
        static_cast<uint64_t>(dims[0]) * static_cast<uint64_t>(dims[1]) * dims[2] * dims[3];
    if (cells != dc.data.size()) value_error("a D-class's data does not match its sizes");
    // The cells are moved out before reshape() and put back after it, so what reshape() does to
    // the data field cannot affect them; it is called to set the sizes.
    uvector data = std::move(dc.data);
    dc.reshape(dims[0], dims[1], dims[2], dims[3]);
    dc.data = std::move(data);
    S.dclasses.push_back(std::move(dc));
  }
  // The fields are checked against each other once all are read: size 6 and degree 3 need 18
  // element entries and 6 names, and each D-class needs its shape. The product is taken in size_t,
  // since size and degree are both 32-bit numbers.
  if (S.elements.size() != static_cast<size_t>(S.size) * S.degree || S.names.size() != S.size ||
      S.dclasses.size() != S.dclassShapes.size())
    value_error("a semigroup state whose sizes disagree");
  return S;
}

}  // namespace

void register_values(py::module_& m) {
  // Registered ahead of the other classes because pybind11 has to know a base class before one
  // derived from it. No constructor is bound, so Python code cannot create a bare Value.
  py::class_<Value>(m, "Value", "Base of the Python classes of the library values.")
      .def("__str__", [](const Value& self) { return printed(held(self)); })
      .def(
          "_file_form",
          [](const Value& self) {
            ChargedText text;
            std::ostream os(&text);
            os.exceptions(std::ios::badbit);  // the budget's error, not a text cut short
            write_atom_raw(os, held(self), true);
            return text_object(text.take());
          },
          "The value file form without labels of an SA, FA, DFA or CA; '' for other values.")
      .def_property_readonly(
          "atom_type", [](const Value& self) { return held(self).atom_type(); },
          "The value's type tag (7 for SA, 9 for DFA, ...).")
      .def(
          "copy", [](const Value& self) -> ValueHint { return to_python(held(self).copy()); },
          "A deep copy: a new value of the same content (equal to this one).");

  // The constructors in this function follow one scheme: take the Python objects out of the hint
  // wrappers, check and shift every number, build the library object in a local, and wrap it in an
  // atom as the last step. A failing check therefore leaves no value behind.
  py::class_<CAValue, Value>(m, "CA", "A cellular automaton: rule number, width, states.")
      .def(py::init([](IntHint rule_arg, IntHint width_arg, IntHint k_arg) {
             py::object rule = rule_arg.object;
             py::object width = width_arg.object;
             py::object k = k_arg.object;
             CA ca(static_cast<uint32_t>(int_in(width, 0, kMaxCount, "width")),
                   static_cast<uint32_t>(int_in(k, 0, kMaxCount, "k")), mpz_from_int(rule));
             // Width and number of states are judged before the rule number, and both before the
             // atom exists. A rule may be an int of any size, which is why it goes through mpz and
             // not through int_in.
             raise_problem(ca_problem(ca));
             raise_problem(rule_problem(ca));
             return CAValue(UList(new CAAtom(std::move(ca))));
           }),
           py::arg("rule"), py::arg("width") = 3, py::arg("k") = 2,
           "CA(rule, width=3, k=2); CA(110) is the elementary rule 110.")
      .def("__repr__", [](const CAValue& self) { return printed(held(self)); })
      .def_property_readonly(
          "rule",
          [](const CAValue& self) { return int_from_mpz(ca_value(held(self)).rule.get_mpz_t()); })
      .def_property_readonly("width",
                             [](const CAValue& self) { return ca_value(held(self)).width; })
      .def_property_readonly("k", [](const CAValue& self) { return ca_value(held(self)).k; })
      .def_property_readonly(
          "table",
          [](const CAValue& self) {
            const CA& ca = ca_value(held(self));
            // Checked again although the constructor did so, because a CA can also come from a
            // library call, and rule_table is about to expand it into k^width entries. For CA(110)
            // these are 2^3 = 8, the binary digits of 110 from the lowest up: 0, 1, 1, 1, 0, 1, 1,
            // 0.
            raise_problem(ca_problem(ca));
            uvector t;
            rule_table(ca, t);
            return py::list(py::cast(t));
          },
          "The local rule table: entry d is the new state of a window of value d.");

  py::class_<SAValue, Value>(m, "SA", "A semiautomaton.")
      .def(py::init([](IntHint n_arg, IntHint k_arg, TransitionsHint transitions_arg,
                       LabelsHint labels_arg) {
             py::object n = n_arg.object;
             py::object k = k_arg.object;
             py::object transitions = transitions_arg.object;
             py::object labels = labels_arg.object;
             // The two counts come first because they are the bounds for every transition and for
             // the number of labels.
             const int64_t states = int_in(n, 0, kMaxCount, "the number of states");
             const int64_t symbols = int_in(k, 0, kMaxCount, "the number of symbols");
             std::vector<Transition> ts = transitions_of(transitions, states, symbols);
             SA M(static_cast<uint32_t>(states), static_cast<uint32_t>(symbols), ts);
             // The SA constructor takes no labels, so they are added to the finished machine
             // before it is copied into the atom.
             M.labels = labels_of(labels, states);
             return SAValue(UList(new SAAtom(M)));
           }),
           py::arg("n"), py::arg("k"), py::arg("transitions") = py::tuple(),
           py::arg("labels") = py::none(),
           "SA(n, k, transitions): triples (p, s, q) of states 1..n and symbols 1..k, 0 for the "
           "empty word.")
      .def("__repr__", [](const SAValue& self) { return printed(held(self)); })
      .def_property_readonly("num_states",
                             [](const SAValue& self) { return sa_value(held(self))._n; })
      .def_property_readonly("num_symbols",
                             [](const SAValue& self) { return sa_value(held(self))._k; })
      .def_property_readonly(
          "transitions",
          [](const SAValue& self) { return transition_list(sa_value(held(self)).transitions); })
      .def_property_readonly(
          "labels", [](const SAValue& self) { return to_python(sa_value(held(self)).labels); })
      .def_property_readonly(
          "flags", [](const SAValue& self) { return flags_of(sa_value(held(self))); },
          "(epsFree, accessible, deterministic, minimal): 0 no, 1 yes, 2 unknown.")
      .def("_restore_flags", [](const SAValue& self, py::object flags) {
        // Writes into the value this object holds, although self is const: only the wrapper is
        // constant. The other methods bound for SA read, so this one belongs to unpickling, before
        // the machine is in use.
        restore_flags(sa_value(held(self)), flags);
      });

  py::class_<FAValue, Value>(m, "FA",
                             "A finite automaton: a semiautomaton with initial and final states.")
      .def(py::init([](IntHint n_arg, IntHint k_arg, TransitionsHint transitions_arg,
                       IntListHint initials_arg, IntListHint finals_arg, LabelsHint labels_arg) {
             py::object n = n_arg.object;
             py::object k = k_arg.object;
             py::object transitions = transitions_arg.object;
             py::object initials = initials_arg.object;
             py::object finals = finals_arg.object;
             py::object labels = labels_arg.object;
             const int64_t states = int_in(n, 0, kMaxCount, "the number of states");
             const int64_t symbols = int_in(k, 0, kMaxCount, "the number of symbols");
             std::vector<Transition> ts = transitions_of(transitions, states, symbols);
             // Both sets may be empty or hold several states. They are checked against the number
             // of states, so an FA with 0 states accepts only empty sets.
             IntSet init = states_of(initials, states, "an initial state");
             IntSet fin = states_of(finals, states, "a final state");
             FA M(static_cast<uint32_t>(states), static_cast<uint32_t>(symbols), ts, init, fin);
             M.labels = labels_of(labels, states);
             return FAValue(UList(new FAAtom(M)));
           }),
           py::arg("n"), py::arg("k"), py::arg("transitions") = py::tuple(),
           py::arg("initials") = py::tuple(), py::arg("finals") = py::tuple(),
           py::arg("labels") = py::none())
      .def("__repr__", [](const FAValue& self) { return printed(held(self)); })
      .def_property_readonly("num_states",
                             [](const FAValue& self) { return fa_value(held(self))._n; })
      .def_property_readonly("num_symbols",
                             [](const FAValue& self) { return fa_value(held(self))._k; })
      .def_property_readonly(
          "transitions",
          [](const FAValue& self) { return transition_list(fa_value(held(self)).transitions); })
      .def_property_readonly(
          "initials",
          [](const FAValue& self) { return one_based(fa_value(held(self)).initials.members()); })
      .def_property_readonly(
          "finals",
          [](const FAValue& self) { return one_based(fa_value(held(self)).finals.members()); })
      .def_property_readonly(
          "labels", [](const FAValue& self) { return to_python(fa_value(held(self)).labels); })
      .def_property_readonly("flags",
                             [](const FAValue& self) { return flags_of(fa_value(held(self))); })
      .def("_restore_flags", [](const FAValue& self, py::object flags) {
        restore_flags(fa_value(held(self)), flags);
      });

  py::class_<DFAValue, Value>(m, "DFA", "A complete deterministic finite automaton.")
      .def(
          py::init([](IntHint n_arg, IntHint k_arg, TableHint table_arg, IntHint initial_arg,
                      IntListHint finals_arg, LabelsHint labels_arg) {
            py::object n = n_arg.object;
            py::object k = k_arg.object;
            py::object table = table_arg.object;
            py::object initial = initial_arg.object;
            py::object finals = finals_arg.object;
            py::object labels = labels_arg.object;
            const int64_t states = int_in(n, 0, kMaxCount, "the number of states");
            const int64_t symbols = int_in(k, 0, kMaxCount, "the number of symbols");
            // Both factors are at most 2^31 - 1, so the 64-bit product cannot overflow and the
            // message shows the true number. 65536 states with 32768 symbols give 2147483648, one
            // more than is allowed.
            if (states * symbols > kMaxCount)
              value_error("DFA: n*k = " + std::to_string(states * symbols) +
                          " matrix entries do not fit in 32 bits");
            DFA D(static_cast<int>(states), static_cast<int>(symbols));
            // Without a table the DFA keeps the one its own constructor set up.
            if (!table.is_none()) {
              std::vector<py::object> rows = items_of(table, "table");
              uvector flat;
              // Two forms are accepted, and counting alone cannot tell them apart for one state:
              // with n = 1 and k = 2 both [1, 1] and [[1], [1]] have 2 items. The type of the
              // first item decides, an int meaning the flat form. Testing symbols == 0 first keeps
              // rows[0] from being read in an empty table.
              const bool as_rows = static_cast<int64_t>(rows.size()) == symbols &&
                                   (symbols == 0 || !PyIndex_Check(rows[0].ptr()));
              if (as_rows) {
                // Rows are appended letter by letter, so the target of state q under letter a,
                // both counted from 0, lands at a * n + q. With 3 states, the second row starts at
                // entry 3.
                for (const py::object& row : rows) {
                  std::vector<py::object> targets = items_of(row, "a table row");
                  if (static_cast<int64_t>(targets.size()) != states)
                    value_error("DFA: each table row needs one target per state");
                  for (const py::object& q : targets)
                    flat.push_back(
                        static_cast<int32_t>(int_in(q, 1, states, "a target state") - 1));
                }
              } else if (static_cast<int64_t>(rows.size()) == states * symbols) {
                // The flat form is already letter-major, so its entries only need the range check
                // and the shift to 0.
                for (const py::object& q : rows)
                  flat.push_back(static_cast<int32_t>(int_in(q, 1, states, "a target state") - 1));
              } else {
                value_error("DFA: the table is k rows of n targets (or n*k targets, letter-major)");
              }
              // Reached only when every target was valid, with exactly n * k entries collected;
              // the getters below index the matrix on that assumption.
              D.trmat = flat;
            }
            // A DFA without states has no valid initial state, so the argument, whose default is
            // 1, is not even checked then.
            if (states > 0)
              D.initial = static_cast<int32_t>(int_in(initial, 1, states, "the initial state") - 1);
            // With 0 states the range 1 .. 0 is empty, so any final state given is an error.
            for (const py::object& f : items_of(finals, "finals"))
              D.finst.insert(static_cast<int32_t>(int_in(f, 1, states, "a final state") - 1));
            D.labels = labels_of(labels, states);
            return DFAValue(UList(new DFAAtom(D)));
          }),
          py::arg("n"), py::arg("k"), py::arg("table") = py::none(), py::arg("initial") = 1,
          py::arg("finals") = py::tuple(), py::arg("labels") = py::none(),
          "DFA(n, k, table, initial=1, finals=()): table row a lists the targets (1..n) of the "
          "states 1..n under letter a.")
      .def("__repr__", [](const DFAValue& self) { return printed(held(self)); })
      .def_property_readonly("num_states",
                             [](const DFAValue& self) { return dfa_value(held(self))._n; })
      .def_property_readonly("num_symbols",
                             [](const DFAValue& self) { return dfa_value(held(self))._k; })
      .def_property_readonly("initial",
                             [](const DFAValue& self) -> py::object {
                               const DFA& D = dfa_value(held(self));
                               // The counterpart of the constructor's exception: with no states
                               // there is no initial state to name, so Python gets None instead of
                               // a number.
                               if (D._n == 0) return py::none();
                               return py::int_(D.initial + 1);
                             })
      .def_property_readonly(
          "finals",
          [](const DFAValue& self) { return one_based(dfa_value(held(self)).finst.members()); })
      .def_property_readonly(
          "table",
          [](const DFAValue& self) {
            const DFA& D = dfa_value(held(self));
            py::list rows;
            // Reads the matrix in the constructor's layout, so the result can be passed back as
            // the table argument in its row form. The index is computed in size_t to keep the
            // product out of 32 bits.
            for (uint32_t a = 0; a < D._k; ++a) {
              py::list row;
              for (uint32_t q = 0; q < D._n; ++q)
                row.append(D.trmat[static_cast<size_t>(a) * D._n + q] + 1);
              rows.append(row);
            }
            return rows;
          },
          "Row a: the targets of the states 1..n under letter a, counted from 1.")
      .def_property_readonly(
          "transitions",
          [](const DFAValue& self) {
            const DFA& D = dfa_value(held(self));
            py::list out;
            // States run outside and letters inside, so the triples come out sorted by source and
            // then letter, the other way round from the letter-major matrix. The DFA is complete,
            // so there are n * k of them.
            for (uint32_t p = 0; p < D._n; ++p)
              for (uint32_t a = 0; a < D._k; ++a)
                out.append(py::make_tuple(p + 1, a + 1, D.trans(p, a) + 1));
            return out;
          },
          "The triples (p, a, q), counted from 1, in natural order.")
      .def_property_readonly(
          "labels", [](const DFAValue& self) { return to_python(dfa_value(held(self)).labels); })
      .def_property_readonly("flags",
                             [](const DFAValue& self) { return flags_of(dfa_value(held(self))); })
      .def("_restore_flags", [](const DFAValue& self, py::object flags) {
        restore_flags(dfa_value(held(self)), flags);
      });

  py::class_<SGroupValue, Value>(m, "SGroup",
                                 "A transformation semigroup, every element written out.")
      .def(py::init([](GeneratorsHint generators_arg, IntHint level_arg,
                       OptionalIntHint degree_arg) {
             py::object generators = generators_arg.object;
             py::object level = level_arg.object;
             py::object degree = degree_arg.object;
             // The generators are kept as Python items for now: their entries can be checked only
             // once the degree is known, and that may have to come from the length of the first
             // one.
             std::vector<std::vector<py::object>> gens;
             for (const py::object& g : items_of(generators, "generators"))
               gens.push_back(items_of(g, "a generator"));
             int64_t n = 0;
             // An explicit degree wins over the length of the first generator, and it is the only
             // way to build from no generators at all. With neither, n stays 0 and the range test
             // below rejects the call.
             if (!degree.is_none())
               n = int_in(degree, 1, SGroupBuilder::kMaxDegree, "degree");
             else if (!gens.empty())
               n = static_cast<int64_t>(gens[0].size());
             if (n < 1 || n > SGroupBuilder::kMaxDegree)
               value_error("SGroup: the degree must be in 1 .. " +
                           std::to_string(SGroupBuilder::kMaxDegree));
             // One flat run, generator after generator, with images counted from 0: [[2, 3, 1],
             // [2, 1, 3]] becomes 1, 2, 0, 1, 0, 2. The length test on each generator is what
             // makes entry g * n + p the image of point p.
             uvector table;
             for (const auto& g : gens) {
               if (static_cast<int64_t>(g.size()) != n)
                 value_error("SGroup: every generator maps the points 1.." + std::to_string(n));
               for (const py::object& x : g)
                 table.push_back(static_cast<int32_t>(int_in(x, 1, n, "an image") - 1));
             }
             const int64_t lv = int_in(level, INT32_MIN, INT32_MAX, "level");
             SGroupBuilder builder(static_cast<int32_t>(n), static_cast<int32_t>(gens.size()),
                                   table);
             // The value is created with the GIL held and filled in place by generate() during the
             // released call. No Python object refers to it until the wrapper is made afterwards,
             // so other threads cannot see it half built. Levels 0 and 1 are passed as they are
             // and every other int counts as 2.
             UList result(new SGAtom());
             released([&] { generate(builder, sg_value(result), lv == 0 ? 0 : lv == 1 ? 1 : 2); });
             return SGroupValue(result);
           }),
           py::arg("generators"), py::arg("level") = 1, py::arg("degree") = py::none(),
           "SGroup(generators, level=1): each generator lists the images (1..n) of the points "
           "1..n; level 0 elements only, 1 also equations, 2 also D-classes.")
      .def("__repr__", [](const SGroupValue& self) { return printed(held(self)); })
      .def_property_readonly("size",
                             [](const SGroupValue& self) { return sg_value(held(self)).size; })
      .def_property_readonly("degree",
                             [](const SGroupValue& self) { return sg_value(held(self)).degree; })
      .def_property_readonly(
          "has_identity",
          [](const SGroupValue& self) { return sg_value(held(self)).hasIdentity != 0; })
      .def_property_readonly(
          "num_idempotents",
          [](const SGroupValue& self) { return sg_value(held(self)).numIdempotents; })
      .def_property_readonly("idempotents_by_rank",
                             [](const SGroupValue& self) {
                               return py::list(py::cast(sg_value(held(self)).idempotentsByRank));
                             })
      .def_property_readonly("names",
                             [](const SGroupValue& self) {
                               // Through the C string, as namesSG's text values hold the names.
                               py::list out;
                               // A name with a zero byte inside would be cut at that byte here,
                               // while _state carries names as bytes in full length. The two are
                               // therefore not interchangeable.
                               for (const std::string& name : sg_value(held(self)).names)
                                 out.append(text_object(name.c_str()));
                               return out;
                             })
      .def_property_readonly(
          "elements",
          [](const SGroupValue& self) {
            const SGroup& S = sg_value(held(self));
            py::list out;
            // Element e occupies the degree entries that start at e * degree. With degree 3,
            // element 2 is read from entries 6 to 8, and each image is raised by one for Python.
            for (uint32_t e = 0; e < S.size; ++e) {
              py::list row;
              for (uint32_t p = 0; p < S.degree; ++p)
                row.append(S.elements[static_cast<size_t>(e) * S.degree + p] + 1);
              out.append(row);
            }
            return out;
          },
          "Each element as the images (1..n) of the points 1..n, in element order.")
      .def_property_readonly("equations",
                             [](const SGroupValue& self) {
                               py::list out;
                               for (const Equation& eq : sg_value(held(self)).equations)
                                 out.append(py::make_tuple(text_object(eq.first.c_str()),
                                                           text_object(eq.second.c_str())));
                               return out;
                             })
      .def("_state", [](const SGroupValue& self) { return sgroup_state(sg_value(held(self))); })
      .def_static("_from_state",
                  [](py::object state) {
                    // The state is checked in full by sgroup_from_state before the assignment, so
                    // a bad pickle raises without producing a semigroup. The input is the tuple
                    // _state returns, counted from 0.
                    UList result(new SGAtom());
                    sg_value(result) = sgroup_from_state(state);
                    return SGroupValue(result);
                  })
      .def_property_readonly(
          "dclass_shapes",
          [](const SGroupValue& self) {
            py::list out;
            for (const DClassShape& s : sg_value(held(self)).dclassShapes)
              out.append(py::make_tuple(s[0], s[1], s[2]));
            return out;
          },
          "(kdim, idim, hdim) of every regular D-class (level 2 only).");

  py::class_<GraphValue, Value>(m, "Graph", "A directed multigraph.")
      .def(py::init([](IntHint n_arg, EdgesHint edges_arg, OptionalIntHint num_labels_arg) {
             py::object n = n_arg.object;
             py::object edges = edges_arg.object;
             py::object num_labels = num_labels_arg.object;
             const int64_t vertices = int_in(n, 0, kMaxCount, "the number of vertices");
             // The edges are kept because they are gone over more than once: the number of labels
             // has to be known before the Graph is made, and only then can edges be added.
             std::vector<std::vector<py::object>> es;
             for (const py::object& e : items_of(edges, "edges"))
               es.push_back(items_of(e, "an edge"));
             bool labelled = false;
             int64_t nlabels = 0;
             for (const auto& e : es) {
               if (e.size() != 2 && e.size() != 3)
                 value_error("an edge is (u, v) or (u, v, label)");
               if (e.size() == 3) {
                 labelled = true;
                 // Labels count from 0, unlike vertices, so the number of labels is the largest
                 // one plus 1: labels 0 and 4 give 5. The bound stops one short of kMaxCount so
                 // that the sum still fits in 32 bits.
                 nlabels = std::max(nlabels, int_in(e[2], 0, kMaxCount - 1, "a label") + 1);
               }
             }
             // A separate pass, because an edge without a label may come before the first one that
             // has a label. After it, e[2] exists for every edge of a labelled graph.
             if (labelled)
               for (const auto& e : es)
                 if (e.size() != 3) value_error("Graph: label every edge or none");
             if (!num_labels.is_none()) {
               const int64_t given = int_in(num_labels, 0, kMaxCount, "num_labels");
               // Rejects a number too small for the labels in use, which includes 0 for a labelled
               // graph, and a positive number when the edges carry no labels. Without edges any
               // number passes: num_labels=4 then makes a labelled graph that is still empty.
               if (given < nlabels || (given > 0 && !labelled && !es.empty()))
                 value_error("Graph: num_labels must exceed every label of a labelled graph");
               nlabels = given;
               labelled = given > 0;
             }
             Graph G(static_cast<int32_t>(vertices), static_cast<int32_t>(nlabels));
             for (const auto& e : es) {
               // Vertices were not looked at in the passes above, so their range is checked here,
               // just before each edge is added. An unlabelled edge is stored with label 0, while
               // nlabels = 0 marks the graph as unlabelled.
               const int64_t u = int_in(e[0], 1, vertices, "a vertex");
               const int64_t v = int_in(e[1], 1, vertices, "a vertex");
               G.add_edge(
                   static_cast<int32_t>(u - 1), static_cast<int32_t>(v - 1),
                   labelled ? static_cast<int32_t>(int_in(e[2], 0, kMaxCount, "a label")) : 0);
             }
             return GraphValue(UList(new GraphAtom(G)));
           }),
           py::arg("n"), py::arg("edges") = py::tuple(), py::arg("num_labels") = py::none(),
           "Graph(n, edges, num_labels=None): edges (u, v) of vertices 1..n, or (u, v, label) "
           "for a labelled graph; num_labels (default: one more than the largest label) is the "
           "number of distinct labels the graph is meant to carry.")
      .def("__repr__", [](const GraphValue& self) { return printed(held(self)); })
      .def_property_readonly(
          "num_vertices", [](const GraphValue& self) { return graph_value(held(self)).nvertices; })
      .def_property_readonly("num_edges",
                             [](const GraphValue& self) { return graph_value(held(self)).nedges; })
      .def_property_readonly("num_labels",
                             [](const GraphValue& self) { return graph_value(held(self)).nlabels; })
      .def_property_readonly(
          "successors",
          [](const GraphValue& self) {
            py::list out;
            for (const uvector& s : graph_value(held(self)).succ) out.append(one_based(s));
            return out;
          },
          "The successor list of every vertex, counted from 1, in insertion order.")
      .def_property_readonly(
          "edges",
          [](const GraphValue& self) {
            const Graph& G = graph_value(held(self));
            py::list out;
            for (size_t u = 0; u < G.succ.size(); ++u)
              for (size_t i = 0; i < G.succ[u].size(); ++i) {
                // A label is reported only when the graph is labelled and the label lists reach
                // this edge; otherwise the edge comes out as a pair. Vertices are raised by one,
                // labels are not, as in the constructor.
                if (G.nlabels != 0 && u < G.label.size() && i < G.label[u].size())
                  out.append(py::make_tuple(u + 1, G.succ[u][i] + 1, G.label[u][i]));
                else
                  out.append(py::make_tuple(u + 1, G.succ[u][i] + 1));
              }
            return out;
          },
          "The edges (u, v), or (u, v, label) when labelled, counted from 1.");

  py::class_<IntArrValue, Value>(m, "IntArr", py::buffer_protocol(),
                                 "An integer array value; numpy.asarray(a) views its int32 "
                                 "entries without a copy (read-only).")
      .def_buffer([](const IntArrValue& self) {
        // The view points straight at the entries of the held value. A Python buffer keeps a
        // reference to the object it came from, so the memory outlives every numpy array made from
        // it. The const_cast is there because buffer_info takes a non-const pointer; the final
        // true marks the view read-only.
        const uvector& a = intarr_value(held(self));
        // Values are never changed through Python, so the view is read-only.
        return py::buffer_info(const_cast<int32_t*>(a.data()), sizeof(int32_t),
                               py::format_descriptor<int32_t>::format(), 1,
                               {static_cast<py::ssize_t>(a.size())}, {sizeof(int32_t)}, true);
      })
      .def(py::init([](IntListHint values_arg) {
             py::object values = values_arg.object;
             std::vector<int32_t> xs;
             for (const py::object& x : items_of(values, "values"))
               xs.push_back(static_cast<int32_t>(int_in(x, INT32_MIN, INT32_MAX, "an entry")));
             return IntArrValue(UList(new IntArrAtom(xs)));
           }),
           py::arg("values") = py::tuple())
      .def("__repr__",
           [](const IntArrValue& self) {
             return "IntArr(" + std::string(py::repr(py::cast(intarr_value(held(self))))) + ")";
           })
      .def("__len__", [](const IntArrValue& self) { return intarr_value(held(self)).size(); })
      .def("__getitem__",
           [](const IntArrValue& self, py::object index) -> py::object {
             const uvector& a = intarr_value(held(self));
             // A slice is answered by a Python list made from the entries, so negative bounds and
             // steps follow the rules of list, and the result is a plain list and not an IntArr.
             if (PySlice_Check(index.ptr())) return py::list(py::cast(a))[index];
             // An index too large for Py_ssize_t raises IndexError, and one that is not an int
             // raises TypeError. Since -1 is also a legitimate index, an error is recognised only
             // together with PyErr_Occurred.
             Py_ssize_t i = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
             if (i == -1 && PyErr_Occurred()) throw py::error_already_set();
             // Negative indices count from the end: for 3 entries, -1 becomes 2, while -4 becomes
             // -1 and fails the test below.
             if (i < 0) i += static_cast<Py_ssize_t>(a.size());
             if (i < 0 || i >= static_cast<Py_ssize_t>(a.size()))
               throw py::index_error("IntArr index out of range");
             return py::int_(a[static_cast<size_t>(i)]);
           })
      .def("__iter__",
           [](const IntArrValue& self) {
             // Iterates over a list copied from the entries, which costs memory for the whole
             // array but gives ordinary Python ints.
             return py::iter(py::list(py::cast(intarr_value(held(self)))));
           })
      .def("tolist",
           [](const IntArrValue& self) { return py::list(py::cast(intarr_value(held(self)))); });

  py::class_<FunctionValue, Value>(m, "Function", "A function value (0 to 3 arguments).")
      .def(py::init([](CallableHint callable_arg) {
             py::object callable = callable_arg.object;
             // Library values are refused first because some of them are callable themselves: a
             // Function has __call__ and would pass PyCallable_Check.
             if (py::isinstance<Value>(callable) || !PyCallable_Check(callable.ptr()))
               throw py::type_error("Function needs a Python callable");
             return FunctionValue(to_value(callable));
           }),
           py::arg("callable"), "A function value that calls a Python callable.")
      .def("__repr__",
           [](const FunctionValue& self) {
             return py::str("<Function {}>").format(printed(held(self)));
           })
      .def_property_readonly(
          "_callable", [](const FunctionValue& self) { return python_callable(held(self)); },
          "The Python callable the function value calls; None for the library's own.")
      .def_property_readonly("arity",
                             [](const FunctionValue& self) { return arity_of(held(self)); })
      .def_property_readonly(
          "name",
          [](const FunctionValue& self) {
            // The cast is unchecked, so it relies on a FunctionValue holding a Function atom and
            // nothing else.
            return text_object(static_cast<const Function*>(held(self).get())->name);
          })
      .def("__call__", [](const FunctionValue& self, py::args args) {
        // The arguments are converted before they are counted, so one that cannot be converted is
        // reported ahead of a wrong number of them. The vector keeps the converted values alive
        // during the call.
        std::vector<UList> xs;
        for (py::handle a : args) xs.push_back(to_value(a));
        UList result;
        // apply() is called with the number of arguments given, not with the arity of the
        // function; this switch only limits it to 3.
        switch (xs.size()) {
          case 0:
            result = held(self).apply();
            break;
          case 1:
            result = held(self).apply(xs[0]);
            break;
          case 2:
            result = held(self).apply(xs[0], xs[1]);
            break;
          case 3:
            result = held(self).apply(xs[0], xs[1], xs[2]);
            break;
          default:
            throw py::type_error("a function value takes at most 3 arguments");
        }
        // Must come before the result is used: an exception raised in a Python callable during
        // apply() surfaces here, so the caller gets that error and not whatever result apply()
        // left.
        rethrow_callback_error();
        return to_python(result);
      });
}

}  // namespace symdyn::python
