// Python bindings of the semigroup structure and of the transition semigroups of machines.
#include <symdyn/sgops.h>
#include <symdyn/sgroup.h>

#include "binding.h"

namespace symdyn::python {

// Adds two semigroup functions to the Python module. Both convert their arguments with to_value,
// check them before the library call and turn the result back with to_python, so bad input
// surfaces as a Python exception. structureSG takes a generator table, transitionSG a machine.
void register_sg_more(py::module_& m) {
  m.def(
      "structureSG",
      [](py::object generators) {
        UList S = to_value(generators);
        UList n = S.is_nil() ? UList() : S.car();
        UList k = S.is_nil() || S.cdr().is_nil() ? UList() : S.cdr().car();
        need_class(n, INT);
        need_class(k, INT);
        uvector table;
        for (UList e = S.cdr().cdr(); !e.is_nil(); e = e.cdr()) {
          need_class(e.car(), INT);
          table.push_back(e.car().ivalue());
        }
        // The loop above has collected the images behind n and k into a flat table, which is
        // checked against both as a whole; the library call still gets the original list S.
        const std::string problem = generator_table_problem(n.ivalue(), k.ivalue(), table);
        if (!problem.empty()) value_error(problem);
        return to_python(structureSG(S));
      },
      py::arg("generators"),
      "The D-classes of the semigroup of [n, k, then the n*k generator images counted from 0], "
      "found without listing its elements: [size, [rank, R-classes, L-classes, H-class size, "
      "size, regular, idempotents, [representative images from 1]], ...], by rank and then in "
      "the order found.");
  m.def(
      "transitionSG",
      [](py::object machine, bool monoid, py::object level) {
        UList M = to_value(machine), L = to_value(level);
        need_optional_int(L);
        const int tag = M.atom_type();
        if (tag != SAA && tag != FAA && tag != DFAA) wrong_class(DFAA);
        check_machine(M);
        // The extra arguments travel as a list in fixed order, the monoid flag as 1 or 0 and then
        // the level.
        return to_python(transitionSG(M, cons(UList(monoid ? 1 : 0), cons(L, UList()))));
      },
      py::arg("machine"), py::arg("monoid") = false, py::arg("level") = py::none(),
      "New SGroup: the transition semigroup of a DFA (an SA or FA through its subset DFA), one "
      "generator per letter; with monoid the identity follows as one more generator. None for "
      "a machine without states. level as for makeSG.");
}

}  // namespace symdyn::python
