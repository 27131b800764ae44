// Python bindings of the certificates of the cellular-automaton classes, inverse rules,
// Welch indices and the ring analyses.
#include <cstdint>
#include <string>
#include <vector>

#include <symdyn/cacert.h>
#include <symdyn/caring.h>
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

py::list cells(const uvector& x) {
  py::list out;
  for (int32_t c : x) out.append(c);
  return out;
}

// A std::map is walked in key order, so the dict's keys are inserted ascending: 3 -> 1 and 1 -> 2
// become {1: 2, 3: 1}.
py::dict counts(const std::map<uint64_t, uint64_t>& m) {
  py::dict out;
  for (const auto& [key, count] : m) out[py::int_(key)] = py::int_(count);
  return out;
}

// The automaton of a call that goes through the pair graph, as classifyCA checks it.
CA checked(const CAHint& ca) {
  // X is a local handle and `c` refers to the automaton it holds, so the CA is returned by value:
  // callers keep their own copy for the whole library call.
  const UList X = to_value(ca.object);
  const CA& c = ca_arg(X);
  raise_problem(classify_problem(c));
  return c;
}

}  // namespace

// Most bindings here share one shape: the arguments are converted and checked with the GIL held,
// the library call runs under `released`, and Python objects are built only after it has returned,
// since its callable must not touch them. A search that answers false gives None, and its output
// arguments are then not read.
void register_ca_more(py::module_& m) {
  m.def(
      "orphanCA",
      [](CAHint ca) -> OptionalCellsHint {
        const CA c = checked(ca);
        // The search answers with a bool and fills `block` through the captured reference, so
        // `block` is declared outside the lambda.
        uvector block;
        if (!released([&] { return orphan_ca(c, block); })) return py::none();
        return cells(block);
      },
      py::arg("ca"),
      "A shortest block with no preimage (the first in increasing order), as a list of cells\n"
      "0 .. k-1; None when the map is onto.");
  m.def(
      "collisionCA",
      [](CAHint ca) -> OptionalCellPairHint {
        const CA c = checked(ca);
        uvector x, y;
        if (!released([&] { return collision_ca(c, x, y); })) return py::none();
        return py::make_tuple(cells(x), cells(y));
      },
      py::arg("ca"),
      "Two different configurations (x, y) of a ring of n cells with the same image, n as\n"
      "small as possible; None when the map is one-to-one. Cell i of a ring sees cells\n"
      "i-w/2 .. i-w/2+w-1 around the ring.");
  m.def(
      "diamondCA",
      [](CAHint ca) -> OptionalCellPairHint {
        const CA c = checked(ca);
        uvector x, y;
        if (!released([&] { return diamond_ca(c, x, y); })) return py::none();
        return py::make_tuple(cells(x), cells(y));
      },
      py::arg("ca"),
      "Two different blocks (x, y) with the same image that agree on their first and last\n"
      "width-1 cells, as short as can be; None when the map is onto (it has none).");
  m.def(
      "inverseCA",
      [](CAHint ca) -> OptionalInverseHint {
        const CA c = checked(ca);
        // The precondition is itself asked under `released`, with signals watched like the search
        // below. Its answer comes back as a string, so the ValueError is made here, with the GIL
        // held again.
        raise_problem(released([&] { return inverse_problem(c); }));
        CA inverse;
        int32_t offset = 0;
        if (!released([&] { return inverse_ca(c, inverse, offset); })) return py::none();
        // Wrapped in an atom of class CAA, the rule leaves `to_python` as a CAValue, the same
        // Python class that the `ca` argument may have.
        return py::make_tuple(to_python(UList(new CAAtom(inverse))), offset);
      },
      py::arg("ca"),
      "(inverse, offset) for a one-to-one map: cell x_i of every configuration is the new\n"
      "state of `inverse` for the window y_(i+offset) .. of its image y, the narrowest such\n"
      "window; None when the map is not one-to-one.");
  m.def(
      "neighbourhoodCA",
      [](CAHint ca) -> PairHint {
        // X stays in scope for the whole body because `c` is a reference, not the copy that
        // `checked` makes. The classification precondition is not asked here, and the call runs
        // directly, with the GIL held throughout and no signal watch.
        const UList X = to_value(ca.object);
        const CA& c = ca_arg(X);
        int32_t offset = 0;
        // The size is taken in its own statement because the call also writes `offset`, which the
        // tuple then reads.
        const uint32_t size = neighbourhood_ca(c, offset);
        return py::make_tuple(size, offset);
      },
      py::arg("ca"),
      "(size, offset): the shortest block of cells that the new state depends on, and the\n"
      "position of its first cell relative to the cell (0, 0 for a constant rule).");
  m.def(
      "welchCA",
      [](CAHint ca) -> OptionalWelchHint {
        const CA c = checked(ca);
        WelchIndices w;
        if (!released([&] { return welch_ca(c, w); })) return py::none();
        py::dict out;
        out["left"] = w.left;
        out["middle"] = w.middle;
        out["right"] = w.right;
        out["degree"] = w.degree;
        return out;
      },
      py::arg("ca"),
      "The Welch indices of an onto map as {'left', 'middle', 'right', 'degree'}, with\n"
      "left * middle * right = k^(width-1) and the degree (preimages of a doubly transitive\n"
      "configuration) equal to the middle index; None when the map is not onto.");
  m.def(
      "ringBasinsCA",
      [](CAHint ca, uint32_t n, unsigned jobs) -> BasinsHint {
        const UList X = to_value(ca.object);
        const CA& c = ca_arg(X);
        // The precondition depends on both the rule and the ring size, so it takes `n` and is
        // asked before the enumeration starts.
        raise_problem(ring_basins_problem(c, n));
        BasinStats s;
        // This lambda returns nothing: the results come back through `s`, which is read once
        // `released` has ended.
        released([&] { ring_basins(c, n, jobs, s); });
        py::dict out;
        out["states"] = s.states;
        out["garden_of_eden"] = s.garden_of_eden;
        out["cyclic"] = s.cyclic;
        out["cycles"] = counts(s.cycles);
        out["max_transient"] = s.max_transient;
        out["indegree"] = counts(s.indegree);
        return out;
      },
      py::arg("ca"), py::arg("n"), py::arg("jobs") = 0,
      "The state-transition graph of the ring of n cells: a dict with states, garden_of_eden,\n"
      "cyclic, cycles ({length: count}), max_transient and indegree ({preimages: count}).\n"
      "jobs threads (0: the online cores). Raises MemoryError past the memory budget.");
  m.def(
      "ringInjectiveCA",
      [](CAHint ca, uint32_t upto) -> BoolListHint {
        const UList X = to_value(ca.object);
        const CA& c = ca_arg(X);
        raise_problem(ring_injective_problem(c));
        const std::vector<char> one = released([&] { return ring_injective(c, upto); });
        py::list out;
        // The comparison makes a Python bool of each char, where the char itself would not convert
        // to one. Entry 0 is the ring of 1 cell, entry 4 the ring of 5.
        for (char b : one) out.append(b != 0);
        return out;
      },
      py::arg("ca"), py::arg("upto"),
      "For n = 1 .. upto, whether the map on the ring of n cells is one-to-one (entry n-1),\n"
      "decided on the pair graph without enumerating configurations.");
}

}  // namespace symdyn::python
