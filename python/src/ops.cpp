// The operations layer from Python, under the library's own names. Each binding converts its
// arguments, checks their classes and asks the library's preconditions in the library's order,
// and only then calls the operation.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <symdyn/accepts.h>
#include <symdyn/debruijn.h>
#include <symdyn/listops.h>
#include <symdyn/ops.h>
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// The walk of list_to_uvector: every element must be an int.
uvector ints_of(const UList& list) {
  uvector out;
  // None is the empty list and gives an empty vector.
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr()) {
    UList x = rest.car();
    // This also refuses an argument that is not a list at all: the car of such a value is nil,
    // which is not an INT. The check has to come before ivalue() is read.
    need_class(x, INT);
    out.push_back(x.ivalue());
  }
  return out;
}

// Element i of a list, nil past its end (car/cdr of a non-list value are nil).
UList element(UList list, int i) {
  // Walks i steps or up to the end, whichever comes first: for [7, 8], index 1 gives 8 and index 5
  // gives nil. Callers that need an int then let need_class refuse the nil, so a missing item and
  // an item of the wrong class are reported in the same way.
  for (; i > 0 && !list.is_nil(); --i) list = list.cdr();
  return list.car();
}

// The states argument of imageSA/traceSA: an int or a list of ints, each a state 1..n.
void check_start_states(const UList& states, uint32_t n, const char* op) {
  // A bare int is treated as a list of one, so 3 and [3] pass through the same range check. None
  // becomes an empty vector, and start_states_problem decides about it. The op text names the
  // operation for the message.
  const uvector s = states.atom_type() == INT ? uvector{states.ivalue()} : ints_of(states);
  raise_problem(start_states_problem(s, n, op));
}

// The class is settled first because svalue() is read right after it. k is the number of letters
// of the machine, against which word_problem judges the text.
void check_word(const UList& word, uint32_t k, const char* op) {
  need_class(word, STRING);
  raise_problem(word_problem(word.svalue(), k, op));
}

// imageSA and traceSA answer nil for a machine that is neither an SA nor an FA.
const SA* image_machine(const UList& machine) {
  // An FA can be answered as a const SA* because it is usable as one, so the callers read _n and
  // _k the same way for both. The pointer leads into the caller's value, which must stay alive as
  // long as it is used. A DFA takes the default branch.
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
  // None counts as the empty list at both levels, so it can stand for no subsets or for one empty
  // subset. With n = 2, [[1, 2], None] passes, [3] is a TypeError because 3 is not a list, and
  // [[3]] is a ValueError.
  auto is_list = [](const UList& v) { return v.is_nil() || v.atom_type() == CONS; };
  if (!is_list(starts)) throw py::type_error("subset_automaton: start subsets must be a list");
  for (UList rest = starts; !rest.is_nil(); rest = rest.cdr()) {
    const UList subset = rest.car();
    if (!is_list(subset))
      throw py::type_error("subset_automaton: a start subset must be a list of states");
    for (UList e = subset; !e.is_nil(); e = e.cdr()) {
      const UList state = e.car();
      need_class(state, INT);
      // Both sides are widened to 64 bits so that the signed state and the unsigned n compare by
      // value, also for an n above 2147483647.
      if (state.ivalue() < 1 || static_cast<int64_t>(state.ivalue()) > static_cast<int64_t>(n))
        value_error("subset_automaton: start state out of range");
    }
  }
}

// The orbitCA argument list, from one list or from the four items given separately.
UList orbit_arguments(const py::args& args) {
  // A single argument is taken to be the whole list, whatever its class; four arguments are packed
  // into a Python list first, so both spellings end as the same kind of UList. The items are not
  // looked at here: a list that is too short shows up later as nil elements.
  if (args.size() == 1) return to_value(args[0]);
  if (args.size() == 4) return to_value(py::list(args));
  throw py::type_error("orbitCA takes the list (ca, configuration, steps, cyclic)");
}

}  // namespace

// The bindings share one shape. The converted arguments are kept in named locals, because the
// references that ca_arg, sa_arg and the like answer lead into them and the operation reads them
// again. Checks that can raise come before released, the operation runs inside it, and to_python
// turns the result into a Python object after it. Keep that order when adding a binding: an
// operation reached with unchecked arguments has no second check in this layer.
void register_ops(py::module_& m) {
  // ---- Cellular automata ----
  m.def(
      "composeCA",
      [](CAHint a, CAHint b) -> CAHint {
        UList A = to_value(a), B = to_value(b);
        const CA& x = ca_arg(A);
        const CA& y = ca_arg(B);
        // The widths and state counts are compared as a pair, so both classes must be settled
        // first: a wrong b is a TypeError whatever a looks like.
        raise_problem(compose_problem(x, y));
        // Nothing here catches what the operation throws. A MemoryBudgetError, std::bad_alloc or
        // Cancelled that gets out becomes the Python exception in the translator that module.cpp
        // registers.
        return to_python(released([&] { return composeCA(A, B); }));
      },
      py::arg("a"), py::arg("b"),
      "The composition of two cellular automata: apply a, then b.\n\nArgs:\n    a, b: CAs with the "
      "same number of states.\n\nReturns:\n    A new CA of width a.width + b.width - "
      "1.\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, such "
      "as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what the "
      "algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C "
      "during the call.");
  m.def(
      "balancedCA",
      [](CAHint ca, OptionalIntHint blocks) -> IntHint {
        UList X = to_value(ca), M = to_value(blocks);
        // Accepts None or an int. It stands before the first use of ca_arg, so when both arguments
        // are of the wrong class the error is about m.
        need_optional_int(M);
        // None is checked as block length 1, while balancedCA receives the nil itself. The default
        // used here and the one in the library must therefore stay the same, or the check would
        // cover another length than the one that is run.
        raise_problem(balanced_problem(ca_arg(X), M.is_nil() ? 1 : M.ivalue()));
        return to_python(released([&] { return balancedCA(X, M); }));
      },
      py::arg("ca"), py::arg("m") = py::none(),
      "The block balance test.\n\nArgs:\n    ca: the cellular automaton.\n    m: the block length "
      "(None: 1).\n\nReturns:\n    1 when every block of m cells has the same number of preimages, "
      "else 0.\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, "
      "such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what "
      "the algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: "
      "Ctrl-C during the call.");
  m.def(
      "classifyCA",
      [](CAHint ca) -> IntHint {
        UList X = to_value(ca);
        // ca_arg is evaluated first as the inner call, so a wrong class raises a TypeError before
        // classify_problem looks at the automaton.
        raise_problem(classify_problem(ca_arg(X)));
        return to_python(released([&] { return classifyCA(X); }));
      },
      py::arg("ca"),
      "The class of the global map of a cellular automaton.\n\nArgs:\n    ca: the cellular "
      "automaton.\n\nReturns:\n    0 not onto; 1 or 2 onto and not one-to-one (1: two "
      "configurations with one image agree on a half-line); 3 one-to-one.\n\nRaises:\n    "
      "TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  // Takes py::args so that one list and four separate items both fit. The price is that the
  // arguments have no names and cannot be given by keyword, and that the signature must be written
  // into the text by hand.
  m.def(
      "orbitCA",
      [](py::args args) -> IntArrHint {
        UList list = orbit_arguments(args);
        // Must be a named local: X refers into it and is still read by orbit_problem further down.
        UList first = element(list, 0);
        const CA& X = ca_arg(first);
        // ints_of copies the cells for the check alone; the operation reads them again from the
        // list. None as the configuration gives no cells, and orbit_problem gets to judge that.
        const uvector config = ints_of(element(list, 1));
        UList steps = element(list, 2), cyclic = element(list, 3);
        // A list that is too short is caught by these two checks: for [ca, cells, 10] the fourth
        // element is nil, and need_class refuses it. Without them ivalue() below would be read
        // from a nil.
        need_class(steps, INT);
        need_class(cyclic, INT);
        raise_problem(orbit_problem(X, config, steps.ivalue()));
        // The operation gets the list as a whole and not the four parts taken out above, so the
        // checks and orbitCA must read the same positions.
        return to_python(released([&] { return orbitCA(list); }));
      },
      "orbitCA([ca, configuration, steps, cyclic]) -> IntArr\n\n"
      "The orbit of a configuration (ints taken as they are) for `steps` steps, fixed (0) or "
      "cyclic (non-zero) boundary; the four may also be given as separate arguments. "
      "symdyn.orbit() gives the same as a 2-D numpy array.\n\n"
      "Returns:\n    An IntArr of the (steps+1)*n cells, time-major.\n\n"
      "Raises:\n    TypeError: an argument of the wrong class.\n"
      "    ValueError: a cell that is no state, or more than 2^31 cells.\n"
      "    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "deBruijnCA",
      [](CAHint ca) -> SAHint {
        UList X = to_value(ca);
        // The same check guards maxSubsetCA, which starts from the same de Bruijn semiautomaton.
        raise_problem(ca_problem(ca_arg(X)));
        return to_python(released([&] { return deBruijnCA(X); }));
      },
      py::arg("ca"),
      "The de Bruijn semiautomaton of a cellular automaton.\n\nArgs:\n    ca: the cellular "
      "automaton.\n\nReturns:\n    A new SA: states the words of width-1 cells, one transition per "
      "window.\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, "
      "such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what "
      "the algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: "
      "Ctrl-C during the call.");
  m.def(
      "maxSubsetCA",
      [](CAHint ca, OptionalIntHint nolabels) -> SAListHint {
        UList X = to_value(ca), flag = to_value(nolabels);
        // The flag is checked before the automaton, so a text given for nolabels is reported even
        // when ca is wrong too.
        need_optional_int(flag);
        raise_problem(ca_problem(ca_arg(X)));
        return to_python(released([&] { return maxSubsetCA(X, flag); }));
      },
      py::arg("ca"), py::arg("nolabels") = py::none(),
      "The largest-subset automata of the de Bruijn semiautomaton.\n\nArgs:\n    ca: the cellular "
      "automaton.\n    nolabels: 1 or None (default): no state labels on the result; 0: "
      "labels.\n\nReturns:\n    [that of the reversed de Bruijn SA, that of the de Bruijn "
      "SA].\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, such "
      "as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what the "
      "algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C "
      "during the call.");

  // ---- Semiautomata and automata ----
  m.def(
      "imageSA",
      [](SAorFAHint machine, StatesHint states, TextHint word) -> OptionalStatesHint {
        UList M = to_value(machine), S = to_value(states), W = to_value(word);
        const SA* held = image_machine(M);
        // Returns before the states and the word are checked. For a DFA or an int as the machine,
        // states out of range or a word that is not a text therefore give None and no error.
        if (held == nullptr) return py::none();
        // States come before the word: when both are wrong, the message is about the states. held
        // leads into M, which lives until the lambda ends.
        check_start_states(S, held->_n, "imageSA");
        check_word(W, held->_k, "imageSA");
        return to_python(released([&] { return imageSA(M, S, W); }));
      },
      py::arg("machine"), py::arg("states"), py::arg("word"),
      "The states reached by reading a word.\n\nArgs:\n    machine: an SA or FA (other values give "
      "None).\n    states: a state or a list of states, counted from 1.\n    word: letters a, b, "
      "... .\n\nReturns:\n    The states reached, ascending, counted from 1; None for a machine "
      "that is neither an SA nor an FA.\n\nRaises:\n    TypeError: an argument of the wrong class "
      "(the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: a state, "
      "symbol or size outside what the algorithm takes.\n    MemoryError past the memory budget; "
      "KeyboardInterrupt on Ctrl-C.");
  m.def(
      "traceSA",
      [](SAorFAHint machine, StatesHint states, TextHint word) -> OptionalTraceHint {
        UList M = to_value(machine), S = to_value(states), W = to_value(word);
        const SA* held = image_machine(M);
        // As in imageSA, a machine of another class answers None before the other two arguments
        // are examined. The checks below are also the same, and differ just in the operation name
        // put into the message.
        if (held == nullptr) return py::none();
        check_start_states(S, held->_n, "traceSA");
        check_word(W, held->_k, "traceSA");
        return to_python(released([&] { return traceSA(M, S, W); }));
      },
      py::arg("machine"), py::arg("states"), py::arg("word"),
      "The state sets along a word.\n\nArgs:\n    machine: an SA or FA (other values give None).\n "
      "   states: a state or a list of states, counted from 1.\n    word: letters a, b, ... "
      ".\n\nReturns:\n    `states` itself, then the set after each letter (ascending, from "
      "1).\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, such "
      "as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what the "
      "algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C "
      "during the call.");
  m.def(
      "faSA",
      [](SAHint sa) -> FAHint {
        UList M = to_value(sa);
        // Called for its class check alone; the reference is not needed, since faSA takes the
        // value itself. The same bare call appears in the other bindings that have no further
        // precondition.
        sa_arg(M);
        return to_python(released([&] { return faSA(M); }));
      },
      py::arg("sa"),
      "The SA as an FA.\n\nArgs:\n    sa: the semiautomaton.\n\nReturns:\n    A new FA with every "
      "state initial and final.\n\nRaises:\n    TypeError: an argument of the wrong class (the "
      "library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol "
      "or size outside what the algorithm takes.\n    MemoryError past the memory budget; "
      "KeyboardInterrupt on Ctrl-C.");
  m.def(
      "graphFSM",
      [](MachineHint machine) -> GraphHint {
        UList M = to_value(machine);
        // Used where several machine classes are welcome and other values have an answer of their
        // own instead of a TypeError. That is why the whole value is passed and not a reference
        // from sa_arg, fa_arg or dfa_arg.
        check_machine(M);
        return to_python(released([&] { return graphFSM(M); }));
      },
      py::arg("machine"),
      "The transition graph of a machine.\n\nArgs:\n    machine: an SA, FA or DFA (other values "
      "give the empty Graph).\n\nReturns:\n    A new Graph, one edge per transition.\n\nRaises:\n  "
      "  TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "reverseSA",
      [](SAHint sa) -> SAHint {
        UList M = to_value(sa);
        sa_arg(M);
        return to_python(released([&] { return reverseSA(M); }));
      },
      py::arg("sa"),
      "The reversal of a semiautomaton.\n\nArgs:\n    sa: the semiautomaton.\n\nReturns:\n    A "
      "new SA with every transition turned around.\n\nRaises:\n    TypeError: an argument of the "
      "wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: "
      "a state, symbol or size outside what the algorithm takes.\n    MemoryError past the memory "
      "budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "reverseFA",
      [](FAHint fa) -> FAHint {
        UList M = to_value(fa);
        fa_arg(M);
        return to_python(released([&] { return reverseFA(M); }));
      },
      py::arg("fa"),
      "The reversal of a finite automaton.\n\nArgs:\n    fa: the automaton.\n\nReturns:\n    A new "
      "FA: transitions turned around, initial and final states swapped.\n\nRaises:\n    TypeError: "
      "an argument of the wrong class (the library's message, such as \"CAAtom: wrong atom "
      "type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n    "
      "MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "productDFA",
      [](DFAHint a, DFAHint b, ProductOptionsHint options) -> DFAHint {
        UList A = to_value(a), B = to_value(b), O = to_value(options);
        // A two-element list is [intersect, nolabels], and both must be ints. A list of another
        // length goes on to productDFA as it is, and a value that is not a list must be None or an
        // int. All this comes before the DFAs are looked at, so wrong options are reported first.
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
        // The order of the arguments matters: b must have the letters of a, not the other way
        // round. An a over {a, b} with a b over {a, b, c} is accepted; with the two swapped, the
        // letter c would have no transition in the second machine.
        raise_problem(dfa_letters_problem(x, y));
        return to_python(released([&] { return productDFA(A, B, O); }));
      },
      py::arg("a"), py::arg("b"), py::arg("options") = py::none(),
      "The product of two DFAs.\n\nArgs:\n    a, b: DFAs; b has every letter of a.\n    options: "
      "None or 1 (intersection), 0 (union), or [intersect, nolabels].\n\nReturns:\n    A new DFA "
      "of the intersection or union of the languages.\n\nRaises:\n    TypeError: an argument of "
      "the wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    "
      "ValueError: a state, symbol or size outside what the algorithm takes.\n    MemoryError past "
      "the memory budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "quotientDFA",
      [](DFAHint a, DFAHint b, OptionalIntHint unused) -> FAHint {
        UList A = to_value(a), B = to_value(b), U = to_value(unused);
        // The argument has no effect on the result but is still held to None or an int, and is
        // passed on because quotientDFA takes three values.
        need_optional_int(U);
        const DFA& x = dfa_arg(A);
        const DFA& y = dfa_arg(B);
        // The same one-sided test as in productDFA, with a first: the words of a are read in b, so
        // b needs a transition for each of their letters.
        raise_problem(dfa_letters_problem(x, y));
        return to_python(released([&] { return quotientDFA(A, B, U); }));
      },
      py::arg("a"), py::arg("b"), py::arg("unused") = py::none(),
      "The left quotient of b by a.\n\nArgs:\n    a, b: DFAs; b has every letter of a.\n    "
      "unused: an int or None; no effect.\n\nReturns:\n    A new FA of the words v such that u v "
      "is accepted by b for some u accepted by a.\n\nRaises:\n    TypeError: an argument of the "
      "wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: "
      "a state, symbol or size outside what the algorithm takes.\n    MemoryError past the memory "
      "budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "pairSA",
      [](SAHint sa) -> SAHint {
        UList M = to_value(sa);
        // The number of unordered pairs grows with the square of the number of states, so the
        // state count is judged before anything is built. For 100000 states there are 4999950000
        // pairs of different states, more than 32 bits hold. The text passed along is the
        // operation name for the message.
        raise_problem(pair_count_problem(sa_arg(M)._n, "pair_automaton"));
        return to_python(released([&] { return pairSA(M); }));
      },
      py::arg("sa"),
      "The pair automaton of a semiautomaton.\n\nArgs:\n    sa: the semiautomaton.\n\nReturns:\n   "
      " A new SA on the unordered pairs of states.\n\nRaises:\n    TypeError: an argument of the "
      "wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: "
      "a state, symbol or size outside what the algorithm takes.\n    MemoryError past the memory "
      "budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "productSA",
      [](SAHint a, SAHint b) -> SAHint {
        UList A = to_value(a), B = to_value(b);
        const SA& x = sa_arg(A);
        const SA& y = sa_arg(B);
        // The states of the product are pairs, so their number is the product of the two counts,
        // and neither machine can be judged alone: 70000 states on each side already make
        // 4900000000 pairs.
        raise_problem(product_problem(x, y));
        return to_python(released([&] { return productSA(A, B); }));
      },
      py::arg("a"), py::arg("b"),
      "The product of two semiautomata.\n\nArgs:\n    a, b: the semiautomata.\n\nReturns:\n    A "
      "new SA on the pairs of states.\n\nRaises:\n    TypeError: an argument of the wrong class "
      "(the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: a state, "
      "symbol or size outside what the algorithm takes.\n    MemoryError past the memory budget; "
      "KeyboardInterrupt on Ctrl-C.");
  m.def(
      "subsetSA",
      [](SAHint sa, SubsetsHint starts, OptionalIntHint nolabels) -> SAHint {
        UList M = to_value(sa), S = to_value(starts), flag = to_value(nolabels);
        need_optional_int(flag);
        // sa_arg is evaluated before check_starts runs, so a wrong machine is reported before a
        // wrong subset. Its _n is the upper bound for the states: with 4 states, 4 is accepted,
        // and 0 and 5 are refused.
        check_starts(S, sa_arg(M)._n);
        return to_python(released([&] { return subsetSA(M, S, flag); }));
      },
      py::arg("sa"), py::arg("starts"), py::arg("nolabels") = py::none(),
      "The subset automaton from given start subsets.\n\nArgs:\n    sa: the semiautomaton.\n    "
      "starts: lists of states counted from 1.\n    nolabels: 1 or None (default): no state labels "
      "on the result; 0: labels.\n\nReturns:\n    A new SA whose states are the reachable "
      "subsets.\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, "
      "such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what "
      "the algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: "
      "Ctrl-C during the call.");
  m.def(
      "dfaFSM",
      [](MachineHint machine, OptionalIntHint nolabels) -> DFAHint {
        UList M = to_value(machine), flag = to_value(nolabels);
        need_optional_int(flag);
        // Comes after the flag check, as in minimizeFSM and accessibleFSM, so those three report a
        // wrong nolabels before a problem with the machine.
        check_machine(M);
        return to_python(released([&] { return dfaFSM(M, flag); }));
      },
      py::arg("machine"), py::arg("nolabels") = py::none(),
      "The subset construction.\n\nArgs:\n    machine: an FA or SA (an SA counts every state "
      "initial and final); other values give the empty DFA.\n    nolabels: 1 or None (default): no "
      "state labels on the result; 0: labels.\n\nReturns:\n    A new DFA.\n\nRaises:\n    "
      "TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "subsetCountFSM",
      [](MachineHint machine) -> IntHint {
        UList M = to_value(machine);
        check_machine(M);
        return to_python(released([&] { return subsetCountFSM(M); }));
      },
      py::arg("machine"),
      "The number of subsets the subset construction reaches.\n\nArgs:\n    machine: an FA, SA or "
      "DFA (a DFA answers its states; other values 0).\n\nReturns:\n    The count.\n\nRaises:\n    "
      "TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  // Called directly, without released and without a class check: it hands back labels that the
  // machine already holds, and a value without labels has the answer None.
  m.def(
      "labelsFSM",
      [](MachineHint machine) -> AnyHint { return to_python(labelsFSM(to_value(machine))); },
      py::arg("machine"),
      "The state labels of a machine.\n\nArgs:\n    machine: an SA, FA or DFA (other values give "
      "None).\n\nReturns:\n    The labels (shared, not copied), or None.\n\nRaises:\n    "
      "MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "minimizeFSM",
      [](MachineHint machine, OptionalIntHint nolabels) -> DFAHint {
        UList M = to_value(machine), flag = to_value(nolabels);
        need_optional_int(flag);
        check_machine(M);
        return to_python(released([&] { return minimizeFSM(M, flag); }));
      },
      py::arg("machine"), py::arg("nolabels") = py::none(),
      "The minimal DFA of a machine.\n\nArgs:\n    machine: a DFA, FA or SA (an FA or SA is "
      "determinized first; other values give the empty DFA).\n    nolabels: 1 or None (default): "
      "no state labels on the result; 0: labels.\n\nReturns:\n    A new minimal DFA.\n\nRaises:\n  "
      "  TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "accessibleFSM",
      [](FAorDFAHint machine, OptionalIntHint nolabels) -> FAorDFAHint {
        UList M = to_value(machine), flag = to_value(nolabels);
        need_optional_int(flag);
        check_machine(M);
        return to_python(released([&] { return accessibleFSM(M, flag); }));
      },
      py::arg("machine"), py::arg("nolabels") = py::none(),
      "The accessible part of an automaton.\n\nArgs:\n    machine: a DFA or FA (other values give "
      "None).\n    nolabels: 1 or None (default): no state labels on the result; 0: "
      "labels.\n\nReturns:\n    A new DFA or FA of the states reachable from the initial states, "
      "or None.\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, "
      "such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what "
      "the algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: "
      "Ctrl-C during the call.");
  m.def(
      "wordsDFA",
      [](DFAHint dfa, IntHint length) -> ListHint {
        UList D = to_value(dfa), L = to_value(length);
        const DFA& d = dfa_arg(D);
        // The class is settled before ivalue() decides between the branch for length 0 and the
        // library call. Negative lengths are not refused here and go on to wordsDFA.
        need_class(L, INT);
        // The words of length 0, as of any other length: the empty word when it is accepted
        // (the library's own listing answers no list for length 0).
        if (L.ivalue() == 0) {
          py::list words;
          // The empty braces are the empty word, so this asks whether the DFA accepts without
          // reading a letter.
          if (dfa_accepts(d, {})) words.append(py::str(""));
          py::list out;
          // Keeps the shape of a list with one entry per length: the result is [[""]] when the
          // empty word is accepted and [None] when it is not, None standing for an empty inner
          // list.
          out.append(words.empty() ? py::object(py::none()) : py::object(words));
          return out;
        }
        return to_python(released([&] { return wordsDFA(D, L); }));
      },
      py::arg("dfa"), py::arg("length"),
      "The accepted words of one length.\n\nArgs:\n    dfa: the automaton.\n    length: the "
      "length (0: the empty word, when accepted); a negative one lists every length up to its "
      "absolute value.\n\nReturns:\n    The "
      "lists of accepted words (texts), by length.\n\nRaises:\n    TypeError: an argument of the "
      "wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: "
      "a state, symbol or size outside what the algorithm takes.\n    MemoryError past the memory "
      "budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "removeEpsFA",
      [](FAHint fa) -> FAHint {
        UList M = to_value(fa);
        fa_arg(M);
        return to_python(released([&] { return removeEpsFA(M); }));
      },
      py::arg("fa"),
      "Epsilon removal.\n\nArgs:\n    fa: the automaton.\n\nReturns:\n    A new FA without "
      "empty-word transitions, accepting the same words.\n\nRaises:\n    TypeError: an argument of "
      "the wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    "
      "ValueError: a state, symbol or size outside what the algorithm takes.\n    MemoryError past "
      "the memory budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "removeEpsSA",
      [](SAArgsHint args) -> SAHint {
        UList list = to_value(args);
        // An SA given by itself stands for the one-element argument list.
        if (list.atom_type() == SAA) list = cons(list, UList());
        // By now an SA given alone has been wrapped, so its place is the head of the list. None,
        // an empty list or a value of another class has a nil car, which sa_arg refuses with a
        // TypeError. Later elements are not examined here and go on with the list.
        sa_arg(list.car());
        return to_python(released([&] { return removeEpsSA(list); }));
      },
      py::arg("args"),
      "Epsilon removal of a semiautomaton.\n\nArgs:\n    args: an SA, or a list whose first "
      "element is an SA.\n\nReturns:\n    A new SA without empty-word transitions.\n\nRaises:\n    "
      "TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "fischerSA",
      [](SAHint sa) -> ListHint {
        UList M = to_value(sa);
        sa_arg(M);
        return to_python(released([&] { return fischerSA(M); }));
      },
      py::arg("sa"),
      "The Fischer automaton of a semiautomaton.\n\nArgs:\n    sa: the "
      "semiautomaton.\n\nReturns:\n    [[subset automaton size, minimal size, Fischer size], the "
      "Fischer SA].\n\nRaises:\n    TypeError: an argument of the wrong class (the library's "
      "message, such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size "
      "outside what the algorithm takes.\n    MemoryError past the memory budget; "
      "KeyboardInterrupt on Ctrl-C.");
  m.def(
      "synchronizeSA",
      [](SAHint sa) -> SyncHint {
        UList M = to_value(sa);
        // This covers only what the algorithm cannot take. A machine without a synchronizing word
        // passes, and synchronizeSA answers None for it.
        raise_problem(synchronize_problem(sa_arg(M)));
        return to_python(released([&] { return synchronizeSA(M); }));
      },
      py::arg("sa"),
      "A synchronizing word.\n\nArgs:\n    sa: the semiautomaton.\n\nReturns:\n    [word, state "
      "(from 1)], or None when the machine is not synchronizing.\n\nRaises:\n    TypeError: an "
      "argument of the wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n "
      "   ValueError: a state, symbol or size outside what the algorithm takes.\n    MemoryError "
      "past the memory budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "tableDFA",
      [](DFAHint dfa) -> IntListHint {
        UList D = to_value(dfa);
        dfa_arg(D);
        return to_python(released([&] { return tableDFA(D); }));
      },
      py::arg("dfa"),
      "The transition table of a DFA, in the form makeSG reads.\n\nArgs:\n    dfa: the "
      "automaton.\n\nReturns:\n    [n, k, then the n*k targets, letter-major, counted from "
      "0].\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, such "
      "as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what the "
      "algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C "
      "during the call.");

  // ---- Semigroups ----
  m.def(
      "makeSG",
      [](IntListHint generators, OptionalIntHint level) -> SGroupHint {
        UList S = to_value(generators), L = to_value(level);
        need_optional_int(L);
        // The two leading numbers are read by position. A list with fewer than two elements gives
        // nil for the missing ones, which the class checks below turn into a TypeError.
        UList n = element(S, 0), k = element(S, 1);
        need_class(n, INT);
        need_class(k, INT);
        // Skips n and k and collects the images. For [3, 2, 1, 2, 0, 0, 0, 2] that leaves six
        // entries, 3 for each of the 2 generators: the first maps 0, 1, 2 to 1, 2, 0 and the
        // second maps them to 0, 0, 2.
        const uvector table = ints_of(S.cdr().cdr());
        // Gets n and k together with the table, so that its length can be held against n * k and
        // its entries against the range 0 .. n-1.
        raise_problem(generator_table_problem(n.ivalue(), k.ivalue(), table));
        // makeSG reads the original list S again; the vector above exists for the check and is
        // dropped afterwards.
        return to_python(released([&] { return makeSG(S, L); }));
      },
      py::arg("generators"), py::arg("level") = py::none(),
      "The transformation semigroup of a generator table.\n\nArgs:\n    generators: [n, k, then "
      "the n*k images counted from 0, generator by generator].\n    level: 0 elements only, 1 "
      "(None) also equations, 2 also the D-classes.\n\nReturns:\n    A new SGroup.\n\nRaises:\n    "
      "TypeError: an argument of the wrong class (the library's message, such as \"CAAtom: wrong "
      "atom type\").\n    ValueError: a state, symbol or size outside what the algorithm takes.\n  "
      "  MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C during the call.");
  m.def(
      "equationsSG",
      [](SGroupHint sg) -> EquationsHint {
        UList S = to_value(sg);
        // The check is about the class and not about the level the semigroup was made at. The same
        // holds for the other bindings that take an SGroup.
        sg_arg(S);
        return to_python(released([&] { return equationsSG(S); }));
      },
      py::arg("sg"),
      "The defining equations of a semigroup.\n\nArgs:\n    sg: the semigroup.\n\nReturns:\n    "
      "[left side, right side] of each equation, in order.\n\nRaises:\n    TypeError: an argument "
      "of the wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    "
      "ValueError: a state, symbol or size outside what the algorithm takes.\n    MemoryError past "
      "the memory budget; KeyboardInterrupt on Ctrl-C.");
  m.def(
      "namesSG",
      [](SGroupHint sg) -> TextListHint {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return namesSG(S); }));
      },
      py::arg("sg"),
      "The element names of a semigroup.\n\nArgs:\n    sg: the semigroup.\n\nReturns:\n    The "
      "names, in element order.\n\nRaises:\n    TypeError: an argument of the wrong class (the "
      "library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol "
      "or size outside what the algorithm takes.\n    MemoryError past the memory budget; "
      "KeyboardInterrupt on Ctrl-C.");
  m.def(
      "dClassListSG",
      [](SGroupHint sg) -> OptionalListHint {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return dClassListSG(S); }));
      },
      py::arg("sg"),
      "The regular D-classes of a semigroup.\n\nArgs:\n    sg: the semigroup.\n\nReturns:\n    "
      "[[kdim, idim, hdim], images...] per D-class (images from 1); None below level "
      "2.\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, such "
      "as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what the "
      "algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: Ctrl-C "
      "during the call.");
  m.def(
      "aperiodicSG",
      [](SGroupHint sg) -> IntHint {
        UList S = to_value(sg);
        sg_arg(S);
        return to_python(released([&] { return aperiodicSG(S); }));
      },
      py::arg("sg"),
      "The aperiodicity test.\n\nArgs:\n    sg: the semigroup (made at level 2).\n\nReturns:\n    "
      "1 when every H-class is trivial, else 0.\n\nRaises:\n    TypeError: an argument of the "
      "wrong class (the library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: "
      "a state, symbol or size outside what the algorithm takes.\n    MemoryError past the memory "
      "budget; KeyboardInterrupt on Ctrl-C.");
  using Printer = UList (*)(UList);
  // The four printers share one signature, so they are bound from a table. To add another, put its
  // Python name and function here; it then gets the same class check and output path.
  const std::pair<const char*, Printer> printers[] = {{"printElementsSG", &printElementsSG},
                                                      {"printNamesSG", &printNamesSG},
                                                      {"printEquationsSG", &printEquationsSG},
                                                      {"printDClassesSG", &printDClassesSG}};
  for (const auto& [name, printer] : printers) {
    m.def(
        name,
        [printer = printer](SGroupHint sg) {
          UList S = to_value(sg);
          sg_arg(S);
          // Printing goes through print_through_python instead of released, as print_line does in
          // listops.cpp. The UList that the printer answers is dropped, so the Python function
          // returns None.
          print_through_python([&] { printer(S); });
        },
        py::arg("sg"));
  }

  // ---- Graphs and general ----
  m.def(
      "sccGraph",
      [](GraphHint graph, OptionalIntHint flag) -> ComponentsHint {
        UList G = to_value(graph), F = to_value(flag);
        // The flag is checked before the graph, the order the bindings with a nolabels argument
        // use for their machines.
        need_optional_int(F);
        graph_arg(G);
        return to_python(released([&] { return sccGraph(G, F); }));
      },
      py::arg("graph"), py::arg("flag") = py::none(),
      "The strongly connected components of a graph.\n\nArgs:\n    graph: the graph.\n    flag: "
      "None or 0 all components; 1 only those that carry a cycle.\n\nReturns:\n    The components "
      "in component order, each its vertices from 1, ascending (None when there is "
      "none).\n\nRaises:\n    TypeError: an argument of the wrong class (the library's message, "
      "such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol or size outside what "
      "the algorithm takes.\n    MemoryError: past the memory budget.\n    KeyboardInterrupt: "
      "Ctrl-C during the call.");
  m.def(
      "longestPathGraph",
      [](GraphHint graph) -> IntHint {
        UList G = to_value(graph);
        // Checked for the class alone; the graph may have any shape as far as this layer is
        // concerned, and longestPathGraph deals with it.
        graph_arg(G);
        return to_python(released([&] { return longestPathGraph(G); }));
      },
      py::arg("graph"),
      "The longest path of a graph.\n\nArgs:\n    graph: the graph.\n\nReturns:\n    The number of "
      "edges of a longest path.\n\nRaises:\n    TypeError: an argument of the wrong class (the "
      "library's message, such as \"CAAtom: wrong atom type\").\n    ValueError: a state, symbol "
      "or size outside what the algorithm takes.\n    MemoryError past the memory budget; "
      "KeyboardInterrupt on Ctrl-C.");
  // Has no class check, since a value of whatever class has a size, and runs without released,
  // like labelsFSM. A failed conversion in to_value is the one error this layer itself can meet
  // before the call.
  m.def(
      "sizeOf", [](AnyHint x) -> IntHint { return to_python(sizeOf(to_value(x))); }, py::arg("x"),
      "The size of any value.\n\nArgs:\n    x: any value.\n\nReturns:\n    An int's value, a "
      "text's length, an array's entries, a big integer's bits, a machine's states, a semigroup's "
      "size, a graph's vertices, else the list length.\n\nRaises:\n    MemoryError past the memory "
      "budget; KeyboardInterrupt on Ctrl-C.");
}

}  // namespace symdyn::python
