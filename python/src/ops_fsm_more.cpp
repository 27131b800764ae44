// Python bindings of the automaton operations on languages: minimisation by method,
// inclusion, equivalence and exact synchronizing words.
#include <cstdint>
#include <string>

#include <symdyn/ops_fsm.h>
#include <symdyn/preconditions.h>
#include <symdyn/sync.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// The pair automaton numbers its pairs with 32-bit ints.
void check_pairs(uint64_t n) {
  // Counts unordered pairs, a state paired with itself included. The largest n that passes is
  // 65535, giving 2147450880 pairs; 65536 gives 2147516416, above INT32_MAX. The product is formed
  // in 64 bits, so it cannot wrap for any n that fits in 32 bits.
  if (n * (n + 1) / 2 > static_cast<uint64_t>(INT32_MAX))
    value_error("sync_pair_automaton: too many states for a pair automaton");
}

// The alphabet size of an SA, FA or DFA value; TypeError for any other value.
uint32_t letters_of(const UList& x, const char* op) {
  switch (x.atom_type()) {
    case SAA:
      return sa_value(x)._k;
    case FAA:
      return fa_value(x)._k;
    case DFAA:
      return dfa_value(x)._k;
    default:
      throw py::type_error(std::string(op) + ": a and b are machines (SA, FA or DFA)");
  }
}

// Two machines compared by their languages, checked as every machine argument is and, as the
// shell's commands check them, over one alphabet of at most 31 letters.
void check_machines(const UList& a, const UList& b, const char* op) {
  const uint32_t ka = letters_of(a, op), kb = letters_of(b, op);
  check_machine(a);
  check_machine(b);
  raise_problem(shared_alphabet_problem(ka, kb, "a", "b"));
}

}  // namespace

void register_ops_fsm_more(py::module_& m) {
  m.def(
      "minimizeMethodFSM",
      [](MachineHint machine, const std::string& method) -> DFAHint {
        UList M = to_value(machine);
        check_machine(M);
        if (method != "hopcroft" && method != "brzozowski" && method != "auto")
          value_error("method must be 'hopcroft', 'brzozowski' or 'auto'");
        return to_python(released([&] { return minimizeMethodFSM(M, UList(method)); }));
      },
      py::arg("machine"), py::arg("method") = "hopcroft",
      "New minimal DFA of a DFA, FA or SA. 'hopcroft' as minimizeFSM; 'brzozowski' and 'auto'\n"
      "keep the reachable states, numbered breadth first from the initial state.");
  m.def(
      "includesFSM",
      [](MachineHint a, MachineHint b, bool shortest) -> LanguageAnswerHint {
        UList A = to_value(a), B = to_value(b);
        check_machines(A, B, "includesFSM");
        return to_python(released([&] { return includesFSM(A, B, UList(shortest ? 1 : 0)); }));
      },
      py::arg("a"), py::arg("b"), py::arg("shortest") = false,
      "[1, ''] when every word of a is a word of b, else [0, word] with a word of a that b\n"
      "rejects. ValueError for different alphabets or more than 31 letters (the message of\n"
      "`symdyn includes`), TypeError for a value that is no machine.");
  m.def(
      "equivalentFSM",
      [](MachineHint a, MachineHint b, bool shortest) -> LanguageAnswerHint {
        UList A = to_value(a), B = to_value(b);
        check_machines(A, B, "equivalentFSM");
        return to_python(released([&] { return equivalentFSM(A, B, UList(shortest ? 1 : 0)); }));
      },
      py::arg("a"), py::arg("b"), py::arg("shortest") = false,
      "[1, ''] when a and b accept the same words, else [0, word] with a word accepted by\n"
      "exactly one of them. ValueError for different alphabets or more than 31 letters (the\n"
      "message of `symdyn equivalent`), TypeError for a value that is no machine.");
  m.def(
      "synchronizeExactSA",
      [](SAHint sa, bool shortest) -> SyncHint {
        UList M = to_value(sa);
        const SA& x = sa_arg(M);
        // A complete deterministic machine goes through its pair automaton.
        if (!shortest && x._n > 0 && x._k <= 31 && is_complete_deterministic(x)) check_pairs(x._n);
        return to_python(released([&] { return synchronizeExactSA(M, UList(shortest ? 1 : 0)); }));
      },
      py::arg("sa"), py::arg("shortest") = false,
      "[word, state] taking all states to exactly one, or None when there is none; with\n"
      "shortest=True a shortest word. Raises MemoryError past the memory limit.");
}

}  // namespace symdyn::python
