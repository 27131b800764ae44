// The list operations from Python: arguments and results are converted as everywhere (lists,
// None, ints, texts, values); the ints the library requires are checked first.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/listops.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// The leaves substitute_leaves would stop on raise instead: TypeError for a leaf that is not
// an int, ValueError for one outside the table. Answers one more than the largest leaf.
size_t need_leaves(const UList& tree, size_t size) {
  // One problem text serves both errors, so wrong_type has to be tested first: asking for a
  // non-empty text first would report a leaf of the wrong class as a ValueError.
  const LeavesCheck check = check_leaves(tree, size);
  if (check.wrong_type) throw py::type_error(check.problem);
  if (!check.problem.empty()) value_error(check.problem);
  return check.used;
}

using Unary = UList (*)(UList);
using Binary = UList (*)(UList, UList);

// Runs a list operation with Ctrl-C watched: its loops call check_cancel(), which asks
// Python for signals. The GIL stays held, since values may hold Python objects.
template <class F>
auto watched(F&& f) -> decltype(f()) {
  SignalWatch watch;
  try {
    return f();
  } catch (const Cancelled&) {
    raise_interrupt();
  }
}

// The first `count` items of an iterable (all of them when it is shorter), taken lazily so
// that a table longer than any tree needs (range(10**12)) is not walked; Ctrl-C ends the walk
// and the items are checked against the memory budget as they come.
std::vector<UList> first_items(py::handle iterable, size_t count) {
  std::vector<UList> items;
  py::iterator it = py::iter(iterable);
  for (; items.size() < count && it != py::iterator::sentinel(); ++it) {
    if ((items.size() & 0xffff) == 0xffff) {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      memory_check(2 * items.size() * (sizeof(UList) + ValuePool::cell_size));
    }
    items.push_back(to_value(*it));
  }
  return items;
}

// Runs a walk over `tree` (checks, then the substitution) with Ctrl-C watched; when it is
// broken off, the tree made from the argument is dropped on a helper thread.
template <class F>
py::object with_tree(UList tree, F&& walk) {
  try {
    return to_python(watched([&] { return walk(tree); }));
  } catch (...) {
    release_aside(std::move(tree));
    throw;
  }
}

}  // namespace

void register_listops(py::module_& m) {
  // Values dropped aside may hold Python objects, which must go before the interpreter does.
  py::module_::import("atexit").attr("register")(py::cpp_function([] {
    py::gil_scoped_release nogil;
    wait_for_releases();
  }));
  m.def(
      "print_line",
      [](ValueLikeHint x) {
        UList v = to_value(x);
        print_through_python([&] { print_line(v); });
      },
      py::arg("x"), "Writes the printed form of the value and an end of line.");
  m.def(
      "list_length", [](ValueLikeHint l) -> int { return list_length(to_value(l)); }, py::arg("l"),
      "The number of elements (a non-list counts 1, None 0).");

  const std::pair<const char*, Unary> unary[] = {
      {"length_value", &length_value},       {"reverse_list", &reverse_list},
      {"unique_runs", &unique_runs},         {"flatten_list", &flatten_list},
      {"concat_lists", &concat_lists},       {"transpose_lists", &transpose_lists},
      {"cartesian_value", &cartesian_value}, {"subsets", &subsets},
      {"sort_values", &sort_values}};
  for (const auto& [name, op] : unary)
    m.def(
        name,
        [op = op](ValueLikeHint x) -> ValueLikeHint {
          UList v = to_value(x);
          return to_python(watched([&] { return op(std::move(v)); }));
        },
        py::arg("l"));

  const std::pair<const char*, Binary> binary[] = {
      {"append_lists", &append_lists},       {"append_value", &append_value},
      {"push_value", &push_value},           {"remove_value", &remove_value},
      {"cartesian_pairs", &cartesian_pairs}, {"merge_values", &merge_values}};
  for (const auto& [name, op] : binary)
    m.def(
        name,
        [op = op](ValueLikeHint a, ValueLikeHint b) -> ValueLikeHint {
          UList x = to_value(a), y = to_value(b);
          return to_python(watched([&] { return op(std::move(x), std::move(y)); }));
        },
        py::arg("a"), py::arg("b"));

  m.def(
      "int_range",
      [](int32_t from, int32_t to) -> ValueLikeHint {
        return to_python(watched([&] { return int_range(from, to); }));
      },
      py::arg("from_"), py::arg("to"));
  m.def(
      "one_to",
      [](int32_t n) -> ValueLikeHint { return to_python(watched([&] { return one_to(n); })); },
      py::arg("n"));
  m.def(
      "range_value",
      [](ValueLikeHint bounds) -> ValueLikeHint {
        UList s = to_value(bounds);
        if (s.atom_type() != CONS) {
          need_class(s, INT);
        } else {
          need_class(s.car(), INT);
          if (!s.cdr().is_nil()) need_class(s.cdr().car(), INT);
        }
        return to_python(watched([&] { return range_value(s); }));
      },
      py::arg("bounds"), "n or [n]: 1..n; [a, b]: a..b.");
  m.def(
      "pick_elements",
      [](ValueLikeHint l, ValueLikeHint positions) -> ValueLikeHint {
        UList list = to_value(l), s = to_value(positions);
        if (!list.is_nil() && s.atom_type() != INT)
          for (UList rest = s; !rest.is_nil(); rest = rest.cdr()) need_class(rest.car(), INT);
        return to_python(pick_elements(list, s));
      },
      py::arg("l"), py::arg("positions"));
  m.def(
      "chunk_list",
      [](ValueLikeHint l, ValueLikeHint n) -> ValueLikeHint {
        UList list = to_value(l), count = to_value(n);
        need_class(count, INT);
        return to_python(chunk_list(list, count));
      },
      py::arg("l"), py::arg("n"));
  m.def(
      "map_function",
      [](ValueLikeHint f, ValueLikeHint l) -> ValueLikeHint {
        UList result = map_function(to_value(f), to_value(l));
        rethrow_callback_error();
        return to_python(result);
      },
      py::arg("f"), py::arg("l"), "Calls f (a Function or any Python callable) on each element.");
  m.def(
      "substitute_leaves",
      [](ValueLikeHint tree, ValueLikeHint table) -> ValueLikeHint {
        return with_tree(to_value(tree), [&](const UList& t) {
          // Only the entries up to the largest leaf are read; a table shorter than that is the
          // check's error.
          const LeavesCheck check = check_leaves(t, SIZE_MAX);
          if (check.wrong_type) throw py::type_error(check.problem);
          if (!check.problem.empty()) {
            // A negative leaf: the message names the table's length.
            const Py_ssize_t length = PyObject_Length(table.object.ptr());
            if (length < 0) {
              PyErr_Clear();
              need_leaves(t, first_items(table.object, SIZE_MAX).size());
            }
            need_leaves(t, static_cast<size_t>(length));
          }
          std::vector<UList> entries = first_items(table.object, check.used);
          need_leaves(t, entries.size());
          return substitute_leaves(t, entries);
        });
      },
      py::arg("tree"), py::arg("table"));
  m.def(
      "substitute_list",
      [](ValueLikeHint tree, ValueLikeHint values) -> ValueLikeHint {
        UList v = to_value(values);
        return with_tree(to_value(tree), [&](const UList& t) {
          need_leaves(t, static_cast<size_t>(list_length(v)));
          return substitute_list(t, v);
        });
      },
      py::arg("tree"), py::arg("values"));
  m.def(
      "renumber_leaves",
      [](ValueLikeHint tree, int32_t n) -> ValueLikeHint {
        return with_tree(to_value(tree), [&](const UList& t) {
          // The leaves read only the start of 1 .. n: a table that long gives the same tree
          // without making n values for a huge n.
          const size_t used = need_leaves(t, n > 0 ? static_cast<size_t>(n) : 0);
          std::vector<UList> table;
          table.reserve(used);
          for (size_t i = 0; i < used; ++i) table.emplace_back(static_cast<int32_t>(i + 1));
          return substitute_leaves(t, table);
        });
      },
      py::arg("tree"), py::arg("n"));
}

}  // namespace symdyn::python
