// The operations layer from Python, under the library's own names. Each binding converts its
// arguments, checks their classes and asks the library's preconditions in the library's order,
// and only then calls the operation.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <symdyn/debruijn.h>
#include <symdyn/listops.h>
#include <symdyn/ops.h>
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"

namespace symdyn::python {

namespace {

// The walk of list_to_uvector: every element must be an int.
uvector ints_of(const UList& list) {
  uvector out;
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr()) {
    UList x = rest.car();
    need_class(x, INT);
    out.push_back(x.ivalue());
  }
  return out;
}

// Element i of a list, nil past its end (car/cdr of a non-list value are nil).
UList element(UList list, int i) {
  for (; i > 0 && !list.is_nil(); --i) list = list.cdr();
  return list.car();
}

// The states argument of imageSA/traceSA: an int or a list of ints, each a state 1..n.
void check_start_states(const UList& states, uint32_t n, const char* op) {
  const uvector s = states.atom_type() == INT ? uvector{states.ivalue()} : ints_of(states);
  raise_problem(start_states_problem(s, n, op));
}

void check_word(const UList& word, uint32_t k, const char* op) {
  need_class(word, STRING);
  raise_problem(word_problem(word.svalue(), k, op));
}

// imageSA and traceSA answer nil for a machine that is neither an SA nor an FA.
const SA* image_machine(const UList& machine) {
  switch (machine.atom_type()) {
    case SAA:
      return &sa_arg(machine);
    case FAA:
      return &fa_arg(machine);
    default:
      return nullptr;
  }
}

// The start subsets of subset_automaton: a list of lists of states 1..n.
void check_starts(const UList& starts, uint32_t n) {
  auto is_list = [](const UList& v) { return v.is_nil() || v.atom_type() == CONS; };
  if (!is_list(starts)) throw py::type_error("subset_automaton: start subsets must be a list");
  for (UList rest = starts; !rest.is_nil(); rest = rest.cdr()) {
    const UList subset = rest.car();
    if (!is_list(subset))
      throw py::type_error("subset_automaton: a start subset must be a list of states");
    for (UList e = subset; !e.is_nil(); e = e.cdr()) {
      const UList state = e.car();
      need_class(state, INT);
      if (state.ivalue() < 1 || static_cast<int64_t>(state.ivalue()) > static_cast<int64_t>(n))
        value_error("subset_automaton: start state out of range");
    }
  }
}

// The orbitCA argument list, from one list or from the four items given separately.
UList orbit_arguments(const py::args& args) {
  if (args.size() == 1) return to_value(args[0]);
  if (args.size() == 4) return to_value(py::list(args));
  throw py::type_error("orbitCA takes the list (ca, configuration, steps, cyclic)");
}

}  // namespace

void register_ops(py::module_& m) {
  // ---- Cellular automata ----
  m.def(
      "composeCA",
      [](py::object a, py::object b) {
        UList A = to_value(a), B = to_value(b);
        const CA& x = ca_arg(A);
        const CA& y = ca_arg(B);
        raise_problem(compose_problem(x, y));
        return to_python(released([&] { return composeCA(A, B); }));
      },
      py::arg("a"), py::arg("b"), "New CA applying a, then b.");
  m.def(
      "balancedCA",
      [](py::object ca, py::object blocks) {
        UList X = to_value(ca), M = to_value(blocks);
        need_optional_int(M);
        raise_problem(balanced_problem(ca_arg(X), M.is_nil() ? 1 : M.ivalue()));
        return to_python(released([&] { return balancedCA(X, M); }));
      },
      py::arg("ca"), py::arg("m") = py::none(),
      "1 when every block of m cells (default 1) has the same number of preimages, else 0.");
  m.def(
      "classifyCA",
      [](py::object ca) {
        UList X = to_value(ca);
        raise_problem(classify_problem(ca_arg(X)));
        return to_python(released([&] { return classifyCA(X); }));
      },
      py::arg("ca"),
      "0 not onto; 1, 2 onto and not one-to-one (1: two configurations with one image agree "
      "on a half-line); 3 one-to-one.");
  m.def(
      "orbitCA",
      [](py::args args) {
        UList list = orbit_arguments(args);
        UList first = element(list, 0);
        const CA& X = ca_arg(first);
        const uvector config = ints_of(element(list, 1));
        UList steps = element(list, 2), cyclic = element(list, 3);
        need_class(steps, INT);
        need_class(cyclic, INT);
        raise_problem(orbit_problem(X, config, steps.ivalue()));
        return to_python(released([&] { return orbitCA(list); }));
      },
      "orbitCA([ca, configuration, steps, cyclic]): IntArr of the (steps+1)*n cells, "
      "time-major.");
  m.def(
      "deBruijnCA",
      [](py::object ca) {
        UList X = to_value(ca);
        raise_problem(ca_problem(ca_arg(X)));
        return to_python(released([&] { return deBruijnCA(X); }));
      },
      py::arg("ca"), "New SA: the de Bruijn semiautomaton.");
  m.def(
      "maxSubsetCA",
      [](py::object ca, py::object nolabels) {
        UList X = to_value(ca), flag = to_value(nolabels);
        need_optional_int(flag);
        raise_problem(ca_problem(ca_arg(X)));
        return to_python(released([&] { return maxSubsetCA(X, flag); }));
      },
      py::arg("ca"), py::arg("nolabels") = py::none(),
      "[largest-subset automaton of the reversed de Bruijn SA, the same of the de Bruijn SA].");

  // ---- Semiautomata and automata ----
  m.def(
      "imageSA",
      [](py::object machine, py::object states, py::object word) -> py::object {
        UList M = to_value(machine), S = to_value(states), W = to_value(word);
        const SA* held = image_machine(M);
        if (held == nullptr) return py::none();
        check_start_states(S, held->_n, "imageSA");
        check_word(W, held->_k, "imageSA");
        return to_python(released([&] { return imageSA(M, S, W); }));
      },
      py::arg("machine"), py::arg("states"), py::arg("word"),
      "The states (ascending) reached from `states` (an int or a list) by reading `word`.");
  m.def(
      "traceSA",
      [](py::object machine, py::object states, py::object word) -> py::object {
        UList M = to_value(machine), S = to_value(states), W = to_value(word);
        const SA* held = image_machine(M);
        if (held == nullptr) return py::none();
        check_start_states(S, held->_n, "traceSA");
        check_word(W, held->_k, "traceSA");
        return to_python(released([&] { return traceSA(M, S, W); }));
      },
      py::arg("machine"), py::arg("states"), py::arg("word"),
      "The state sets along `word`: `states` itself, then the set after each letter.");
  m.def(
      "faSA",
      [](py::object sa) {
        UList M = to_value(sa);
        sa_arg(M);
        return to_python(released([&] { return faSA(M); }));
      },
      py::arg("sa"), "New FA: every state initial and final.");
  m.def(
      "graphFSM",
      [](py::object machine) {
        UList M = to_value(machine);
        check_machine(M);
        return to_python(released([&] { return graphFSM(M); }));
      },
      py::arg("machine"), "New Graph of the transitions of an SA, FA or DFA.");
  m.def(
      "reverseSA",
      [](py::object sa) {
        UList M = to_value(sa);
        sa_arg(M);
        return to_python(released([&] { return reverseSA(M); }));
      },
      py::arg("sa"));
  m.def(
      "reverseFA",
      [](py::object fa) {
        UList M = to_value(fa);
        fa_arg(M);
        return to_python(released([&] { return reverseFA(M); }));
      },
      py::arg("fa"));
  m.def(
      "productDFA",
      [](py::object a, py::object b, py::object options) {
        UList A = to_value(a), B = to_value(b), O = to_value(options);
        if (O.atom_type() == CONS) {
          if (list_length(O) == 2) {
            need_class(O.car(), INT);
            need_class(O.cdr().car(), INT);
          }
        } else {
          need_optional_int(O);
        }
        const DFA& x = dfa_arg(A);
        const DFA& y = dfa_arg(B);
        raise_problem(dfa_letters_problem(x, y));
        return to_python(released([&] { return productDFA(A, B, O); }));
      },
      py::arg("a"), py::arg("b"), py::arg("options") = py::none(),
      "Product DFA; options None (intersection), an int (intersect flag) or [intersect, "
      "nolabels].");
  m.def(
      "quotientDFA",
      [](py::object a, py::object b, py::object unused) {
        UList A = to_value(a), B = to_value(b), U = to_value(unused);
        need_optional_int(U);
        const DFA& x = dfa_arg(A);
        const DFA& y = dfa_arg(B);
        raise_problem(dfa_letters_problem(x, y));
        return to_python(released([&] { return quotientDFA(A, B, U); }));
      },
      py::arg("a"), py::arg("b"), py::arg("unused") = py::none(),
      "New FA for the words v with u v accepted by b for some u accepted by a.");
  m.def(
      "pairSA",
      [](py::object sa) {
        UList M = to_value(sa);
        raise_problem(pair_count_problem(sa_arg(M)._n, "pair_automaton"));
        return to_python(released([&] { return pairSA(M); }));
      },
      py::arg("sa"));
  m.def(
      "productSA",
      [](py::object a, py::object b) {
        UList A = to_value(a), B = to_value(b);
        const SA& x = sa_arg(A);
        const SA& y = sa_arg(B);
        raise_problem(product_problem(x, y));
        return to_python(released([&] { return productSA(A, B); }));
      },
      py::arg("a"), py::arg("b"));
  m.def(
      "subsetSA",
      [](py::object sa, py::object starts, py::object nolabels) {
        UList M = to_value(sa), S = to_value(starts), flag = to_value(nolabels);
        need_optional_int(flag);
        check_starts(S, sa_arg(M)._n);
        return to_python(released([&] { return subsetSA(M, S, flag); }));
      },
      py::arg("sa"), py::arg("starts"), py::arg("nolabels") = py::none(),
      "New SA: the subset automaton from the start subsets (lists of states 1..n).");
  m.def(
      "dfaFSM",
      [](py::object machine, py::object nolabels) {
        UList M = to_value(machine), flag = to_value(nolabels);
        need_optional_int(flag);
        check_machine(M);
        return to_python(released([&] { return dfaFSM(M, flag); }));
      },
      py::arg("machine"), py::arg("nolabels") = py::none());
  m.def(
      "subsetCountFSM",
      [](py::object machine) {
        UList M = to_value(machine);
        check_machine(M);
        return to_python(released([&] { return subsetCountFSM(M); }));
      },
      py::arg("machine"));
  m.def(
      "labelsFSM", [](py::object machine) { return to_python(labelsFSM(to_value(machine))); },
      py::arg("machine"));
  m.def(
      "minimizeFSM",
      [](py::object machine, py::object nolabels) {
        UList M = to_value(machine), flag = to_value(nolabels);
        need_optional_int(flag);
        check_machine(M);
        return to_python(released([&] { return minimizeFSM(M, flag); }));
      },
      py::arg("machine"), py::arg("nolabels") = py::none(),
      "New minimal DFA of a DFA, FA or SA (determinized first).");
  m.def(
      "accessibleFSM",
      [](py::object machine, py::object nolabels) {
        UList M = to_value(machine), flag = to_value(nolabels);
        need_optional_int(flag);
        check_machine(M);
        return to_python(released([&] { return accessibleFSM(M, flag); }));
      },
      py::arg("machine"), py::arg("nolabels") = py::none());
  m.def(
      "wordsDFA",
      [](py::object dfa, py::object length) {
        UList D = to_value(dfa), L = to_value(length);
        dfa_arg(D);
        need_class(L, INT);
        return to_python(released([&] { return wordsDFA(D, L); }));
      },
      py::arg("dfa"), py::arg("length"),
      "Accepted words of one length, or with a negative length of every length up to it.");
  m.def(
      "removeEpsFA",
      [](py::object fa) {
        UList M = to_value(fa);
        fa_arg(M);
        return to_python(released([&] { return removeEpsFA(M); }));
      },
      py::arg("fa"));
  m.def(
      "removeEpsSA",
      [](py::object args) {
        UList list = to_value(args);
        // An SA given by itself stands for the one-element argument list.
        if (list.atom_type() == SAA) list = cons(list, UList());
        sa_arg(list.car());
        return to_python(released([&] { return removeEpsSA(list); }));
      },
      py::arg("args"), "New epsilon-free SA of the SA (or of the first element of a list).");
  m.def(
      "fischerSA",
      [](py::object sa) {
        UList M = to_value(sa);
        sa_arg(M);
        return to_python(released([&] { return fischerSA(M); }));
      },
      py::arg("sa"), "[[subset, minimal, result sizes], Fischer automaton].");
  m.def(
      "synchronizeSA",
      [](py::object sa) {
        UList M = to_value(sa);
        raise_problem(synchronize_problem(sa_arg(M)));
        return to_python(released([&] { return synchronizeSA(M); }));
      },
      py::arg("sa"), "[word, state], or None when the machine is not synchronizing.");
  m.def(
      "tableDFA",
      [](py::object dfa) {
        UList D = to_value(dfa);
        dfa_arg(D);
        return to_python(released([&] { return tableDFA(D); }));
      },
      py::arg("dfa"), "[n, k, then the n*k targets, letter-major, counted from 0].");

  // ---- Semigroups ----
  m.def(
      "makeSG",
      [](py::object generators, py::object level) {
        UList S = to_value(generators), L = to_value(level);
        need_optional_int(L);
        UList n = element(S, 0), k = element(S, 1);
        need_class(n, INT);
        need_class(k, INT);
        const uvector table = ints_of(S.cdr().cdr());
        raise_problem(generator_table_problem(n.ivalue(), k.ivalue(), table));
        return to_python(released([&] { return makeSG(S, L); }));
      },
      py::arg("generators"), py::arg("level") = py::none(),
      "New SGroup of [n, k, then the n*k generator images counted from 0]; level 0, 1 "
      "(default) or 2.");
  m.def(
      "equationsSG",
      [](py::object sg) {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return equationsSG(S); }));
      },
      py::arg("sg"));
  m.def(
      "namesSG",
      [](py::object sg) {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return namesSG(S); }));
      },
      py::arg("sg"));
  m.def(
      "dClassListSG",
      [](py::object sg) {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return dClassListSG(S); }));
      },
      py::arg("sg"), "[[[kdim, idim, hdim], images...], ...]; None below level 2.");
  m.def(
      "aperiodicSG",
      [](py::object sg) {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return aperiodicSG(S); }));
      },
      py::arg("sg"));
  using Printer = UList (*)(UList);
  const std::pair<const char*, Printer> printers[] = {{"printElementsSG", &printElementsSG},
                                                      {"printNamesSG", &printNamesSG},
                                                      {"printEquationsSG", &printEquationsSG},
                                                      {"printDClassesSG", &printDClassesSG}};
  for (const auto& [name, printer] : printers) {
    m.def(
        name,
        [printer = printer](py::object sg) {
          UList S = to_value(sg);
          sg_arg(S);
          print_through_python([&] { printer(S); });
        },
        py::arg("sg"));
  }

  // ---- Graphs and general ----
  m.def(
      "sccGraph",
      [](py::object graph, py::object flag) {
        UList G = to_value(graph), F = to_value(flag);
        need_optional_int(F);
        graph_arg(G);
        return to_python(released([&] { return sccGraph(G, F); }));
      },
      py::arg("graph"), py::arg("flag") = py::none(),
      "The strongly connected components (vertices from 1); flag 1: only those with a cycle.");
  m.def(
      "longestPathGraph",
      [](py::object graph) {
        UList G = to_value(graph);
        graph_arg(G);
        return to_python(released([&] { return longestPathGraph(G); }));
      },
      py::arg("graph"));
  m.def(
      "sizeOf", [](py::object x) { return to_python(sizeOf(to_value(x))); }, py::arg("x"),
      "An int's value, a text's length, a machine's states, a semigroup's size, ...");
}

}  // namespace symdyn::python
