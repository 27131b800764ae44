// Python bindings of the semigroup structure and of the transition semigroups of machines.
#include <symdyn/dfa.h>
#include <symdyn/sgops.h>
#include <symdyn/sgroup.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

// Turns Python arguments into library values and hands them to the semigroup operations, checking
// them first so that bad input ends in a Python exception. The structure binding accepts two kinds
// of input, a machine or a generator table, and brings both to one flat list [n, k, entries]
// before the library call. The transition binding passes its machine on as it is, with the monoid
// flag and level in an argument list. In both, monoid asks for the identity as one more generator.
void register_sg_more(py::module_& m) {
  m.def(
      "structureSG",
      [](StructureSourceHint generators, bool monoid) -> ListHint {
        UList S = to_value(generators);
        const int tag = S.atom_type();
        if (tag == SAA || tag == FAA || tag == DFAA) {
          // A machine's letters as generators, as `semigroup --dfa FILE [--monoid]` takes them.
          check_machine(S);
          // Only an SA or FA needs the subset construction; a DFA value is taken over directly.
          DFA dfa;
          if (tag == DFAA)
            dfa = dfa_value(S);
          else if (tag == SAA)
            released([&] { subset_dfa(sa_value(S), dfa); });
          else
            released([&] { subset_dfa(fa_value(S), dfa); });
          // This must come before the division by the state count below.
          if (dfa._n == 0) value_error("structureSG: the machine has no states");
          const uvector table = transition_table(dfa, monoid);
          UList list;
          // cons puts its item in front, so the table is walked backwards to keep its order.
          for (auto it = table.rbegin(); it != table.rend(); ++it) list = cons(UList(*it), list);
          const int32_t n = static_cast<int32_t>(dfa._n);
          // The generator count comes from the table's size, so an added identity is counted too:
          // 9 entries over 3 states give k = 3.
          S = cons(UList(n), cons(UList(static_cast<int32_t>(table.size() / dfa._n)), list));
          return to_python(released([&] { return structureSG(S); }));
        }
        if (tag == SGA)
          throw py::type_error(
              "structureSG takes the generator table [n, k, entries counted from 0...] or a "
              "machine, not an SGroup (the D-classes of an SGroup: dClassListSG or "
              "dclass_arrays)");
        // A list that is too short leaves n or k nil, so the class checks see it before the loop
        // steps past both heads.
        UList n = S.is_nil() ? UList() : S.car();
        UList k = S.is_nil() || S.cdr().is_nil() ? UList() : S.cdr().car();
        need_class(n, INT);
        need_class(k, INT);
        uvector table;
        for (UList e = S.cdr().cdr(); !e.is_nil(); e = e.cdr()) {
          need_class(e.car(), INT);
          table.push_back(e.car().ivalue());
        }
        // Runs before n is used to build the identity below.
        const std::string problem = generator_table_problem(n.ivalue(), k.ivalue(), table);
        if (!problem.empty()) value_error(problem);
        if (monoid) {
          // The identity follows as one more generator, as for a machine.
          UList list;
          // The identity goes in first because the table is then put in front of it: [3, 1, 1, 2,
          // 0] becomes [3, 2, 1, 2, 0, 0, 1, 2].
          for (int32_t p = n.ivalue() - 1; p >= 0; --p) list = cons(UList(p), list);
          for (auto it = table.rbegin(); it != table.rend(); ++it) list = cons(UList(*it), list);
          S = cons(n, cons(UList(k.ivalue() + 1), list));
        }
        return to_python(released([&] { return structureSG(S); }));
      },
      py::arg("generators"), py::arg("monoid") = false,
      "The D-classes of the semigroup of [n, k, then the n*k generator images counted from 0], "
      "or of a machine's letters (an SA or FA through its subset DFA), found without listing "
      "its elements: [size, [rank, R-classes, L-classes, H-class size, size, regular, "
      "idempotents, [representative images from 1]], ...], by rank and then in the order "
      "found. With monoid the identity follows as one more generator (the monoid, as "
      "`symdyn semigroup --dfa FILE --monoid --structure`).");
  m.def(
      "transitionSG",
      [](MachineHint machine, bool monoid, OptionalIntHint level) -> OptionalSGroupHint {
        UList M = to_value(machine), L = to_value(level);
        need_optional_int(L);
        const int tag = M.atom_type();
        if (tag != SAA && tag != FAA && tag != DFAA) wrong_class(DFAA);
        check_machine(M);
        return to_python(transitionSG(M, cons(UList(monoid ? 1 : 0), cons(L, UList()))));
      },
      py::arg("machine"), py::arg("monoid") = false, py::arg("level") = py::none(),
      "New SGroup: the transition semigroup of a DFA (an SA or FA through its subset DFA), one "
      "generator per letter; with monoid the identity follows as one more generator. None for "
      "a machine without states. level as for makeSG.");
}

}  // namespace symdyn::python
