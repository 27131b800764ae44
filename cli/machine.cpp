// The automaton subcommands: value files in, value files (or DOT, or a word) out, so that the
// operations chain in pipelines. "-" stands for stdin or stdout.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/dfa.h>
#include <symdyn/dot.h>
#include <symdyn/fa.h>
#include <symdyn/fsm.h>
#include <symdyn/inclusion.h>
#include <symdyn/ioatom.h>
#include <symdyn/minimize.h>
#include <symdyn/ops.h>
#include <symdyn/ops_fsm.h>
#include <symdyn/preconditions.h>
#include <symdyn/sync.h>
#include <symdyn/values.h>

#include "args.h"
#include "commands.h"
#include "progress.h"
#include "regex_operand.h"
#include "stdin_buffer.h"
#include "value_file.h"
#include "within_budget.h"

// The paragraph on value files that every help text here ends with.
#define VALUE_FILES_HELP                                                                    \
  "Value files hold one machine in the library's file form: a keyword (SA, FA, DFA or\n"    \
  "CA), two header numbers and the body, states and letters counted from 1, the letter 0\n" \
  "being the empty word. FILE \"-\" reads standard input; OUT \"-\" or no OUT writes\n"     \
  "standard output, so the commands chain:\n"                                               \
  "  symdyn determinize nfa.txt | symdyn minimize - | symdyn dot - | dot -Tsvg > min.svg\n" \
  "SA and FA files are taken with at most 1048576 states and at most 4194304 states\n"      \
  "times letters. FILE may also be re:EXPR, the minimal DFA of a regular expression\n"      \
  "(see symdyn regex --help), or a file ending in .mata or .att (see symdyn convert).\n"

namespace symdyn::cli {

namespace {

// The phrases carry their article so that they fit straight into an error sentence. The default
// label takes CAA together with any tag not listed above it.
const char* kind_name(int tag) {
  switch (tag) {
    case SAA:
      return "a semiautomaton (SA)";
    case FAA:
      return "a finite automaton (FA)";
    case DFAA:
      return "a deterministic automaton (DFA)";
    default:
      return "a cellular automaton (CA)";
  }
}

// The machine of an SA, FA or DFA value as a semiautomaton.
SA as_sa(const UList& value) {
  // Any tag other than SAA and FAA lands in the default branch and is read as a DFA, so a CA must
  // be turned away with require_automaton before this is called.
  switch (value.atom_type()) {
    case SAA:
      return sa_value(value);
    case FAA:
      return SA(fa_value(value));
    default: {
      SA sa;
      dfa_to_sa(dfa_value(value), sa, true);
      return sa;
    }
  }
}

// FILE and an optional OUT.
std::pair<std::string, std::string> in_out(const ParsedArgs& args) {
  const auto& ops = args.operands();
  // With no operands ops[0] below would be out of range, so this relies on usage_error not
  // returning. A lone FILE yields OUT "-": `minimize nfa.txt` gives {"nfa.txt", "-"}, and the
  // result goes to standard output.
  if (ops.empty() || ops.size() > 2) usage_error(args.command(), "expected FILE [OUT]");
  return {ops[0], ops.size() == 2 ? ops[1] : "-"};
}

// Guards the commands that work on languages or state graphs. It is called right after read_value,
// ahead of as_sa and the library operations, and uses path for the message alone.
void require_automaton(const Command& self, const UList& value, const std::string& path) {
  if (value.atom_type() == CAA) {
    input_error(display_name(path) + " holds " + kind_name(CAA) + "; " + self.name +
                " needs an SA, FA or DFA");
  }
}

// ---- dot ----------------------------------------------------------------------------------

int run_dot(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one FILE");
  const std::string& path = args.operands()[0];
  const UList value = read_value(path);
  // Unlike the other commands here, dot accepts a CA too. Its check comes before write_dot, so a
  // refused CA leaves standard output empty instead of holding half a graph.
  if (value.atom_type() == CAA) {
    const std::string problem = ca_dot_problem(ca_value(value));
    if (!problem.empty()) input_error(display_name(path) + ": " + problem);
  }
  write_dot(std::cout, value);
  std::cout.flush();
  return kExitOk;
}

// ---- minimize, determinize, fischer, sync -----------------------------------------------

int run_minimize(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--method", true}}, argc, argv);
  const auto [in, out] = in_out(args);
  const std::string method = args.value("--method", "hopcroft");
  // The method is checked before the file is read, so a misspelt name is reported without waiting
  // for standard input. The same three names stand in the help text of kMinimizeCommand and have
  // to change together with this test.
  if (method != "hopcroft" && method != "brzozowski" && method != "auto") {
    usage_error(self, "--method must be hopcroft, brzozowski or auto");
  }
  UList value = read_value(in);
  require_automaton(self, value, in);
  // The lambda captures by reference and moves value into the library call, so it is written to
  // run once; a second run could find value already emptied.
  return within_budget([&] {
    UList result;
    {
      // The inner block limits shown to the library call: it is destroyed before write_value
      // starts, so the progress display and the written result do not overlap. The other commands
      // use the same block for the same reason.
      LibraryProgress shown;
      result = minimizeMethodFSM(std::move(value), UList(method));
    }
    write_value(result, out);
    return kExitOk;
  });
}

int run_determinize(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {}, argc, argv);
  const auto [in, out] = in_out(args);
  UList value = read_value(in);
  require_automaton(self, value, in);
  // A DFA is already deterministic: it passes through unchanged.
  return within_budget([&] {
    // The copy is what a DFA input gets written from. For an SA or FA it is replaced by the result
    // of the subset construction.
    UList result = value;
    if (value.atom_type() != DFAA) {
      LibraryProgress shown;
      // value is given away here, so its type has to be tested before this line and nothing below
      // may read it again.
      result = dfaFSM(std::move(value), UList(1));
    }
    write_value(result, out);
    return kExitOk;
  });
}

int run_fischer(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--sizes", false}}, argc, argv);
  const auto [in, out] = in_out(args);
  const UList value = read_value(in);
  require_automaton(self, value, in);
  UList result;
  {
    // As in the other commands, the progress object ends with this block, before the sizes are
    // printed or the automaton is written.
    LibraryProgress shown;
    // The machine is wrapped in a new SAAtom because the library takes its operands as UList
    // values. An FA or DFA has gone through as_sa by then, so just its semiautomaton reaches the
    // library.
    result = fischerSA(UList(new SAAtom(as_sa(value))));
  }
  // The result is a list of two elements: first a list of three sizes, in the order subset,
  // minimal, Fischer, then the automaton itself. The car and cdr chains below depend on that
  // order.
  const UList sizes = result.car();
  // The sizes go to stderr, because standard output may be carrying the automaton to the next
  // command of a pipeline.
  if (args.has("--sizes")) {
    std::cerr << "fischer: subset automaton " << sizes.car().ivalue() << " states, minimal "
              << sizes.cdr().car().ivalue() << ", Fischer automaton "
              << sizes.cdr().cdr().car().ivalue() << "\n";
  }
  write_value(result.cdr().car(), out);
  return kExitOk;
}

int run_sync(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--exact", false}, {"--shortest", false}}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one FILE");
  const std::string& path = args.operands()[0];
  const UList value = read_value(path);
  require_automaton(self, value, path);
  // A CA has been refused by now, which as_sa needs. The checks that follow look at this
  // semiautomaton and not at the original value, so they hold alike for SA, FA and DFA input.
  SA sa = as_sa(value);
  // Without states there is no state a word could lead to, so this counts as bad input and not as
  // the answer "not synchronizing".
  if (sa._n == 0) input_error(display_name(path) + ": a machine without states has no word");
  if (!sa.isEpsFree()) {
    input_error(display_name(path) + ": empty-word transitions (symbol 0) are not supported");
  }
  // The limit is inclusive: 31 letters pass and 32 are refused. The help text of kSyncCommand
  // states the same bound.
  if (sa._k > 31) input_error(display_name(path) + ": more than 31 letters are not supported");
  // --shortest implies the exact search, so either option alone selects it. With both given,
  // --shortest prevails, since the flag handed to synchronizeExactSA is then 1.
  const bool exact = args.has("--exact") || args.has("--shortest");
  return within_budget([&] {
    const UList machine(new SAAtom(sa));
    UList found;
    {
      LibraryProgress shown;
      // The flag is 1 for --shortest and 0 for plain --exact. With neither option the greedy
      // synchronizeSA runs, and its nil result does not prove that no word exists.
      found = exact ? synchronizeExactSA(machine, UList(args.has("--shortest") ? 1 : 0))
                    : synchronizeSA(machine);
    }
    // Nil stands for no word found. Both searches use it, so the printed line is the same for
    // either and the exit status alone tells a proof from a failed attempt.
    if (found.is_nil()) {
      std::cout << "not synchronizing\n";
    } else {
      // A found result is a list of the word and the state it leads to. The word "ab" ending in
      // state 3 is printed as "ab,3".
      std::cout << found.car().svalue() << "," << found.cdr().car().ivalue() << "\n";
    }
    std::cout.flush();
    // The exact search decides; the greedy one may miss a word, so it keeps status 0.
    return exact && found.is_nil() ? kExitNo : kExitOk;
  });
}

// ---- includes, equivalent -----------------------------------------------------------------

// Both machines of A B, over alphabets of the same size that words can spell.
std::pair<UList, UList> two_languages(const Command& self, const ParsedArgs& args) {
  const auto& ops = args.operands();
  if (ops.size() != 2) usage_error(self, "expected two FILEs");
  // One stream cannot supply both machines, so "-" may stand for A or for B but not for both.
  if (ops[0] == "-" && ops[1] == "-") usage_error(self, "only one FILE can be standard input");
  // A is read and checked completely before B is opened, so when both are bad the error names A.
  UList a = read_value(ops[0]);
  require_automaton(self, a, ops[0]);
  UList b = read_value(ops[1]);
  require_automaton(self, b, ops[1]);
  // This receives both machines before their letter counts are compared. Keep it ahead of
  // shared_alphabet_problem, which has to judge the alphabets as they stand after this call.
  match_regex_alphabets(ops[0], a, ops[1], b);
  const std::string problem =
      shared_alphabet_problem(as_sa(a)._k, as_sa(b)._k, display_name(ops[0]), display_name(ops[1]));
  // An empty string means that the alphabets fit. The semiautomata built above serve just to read
  // the letter counts; the pair returned holds a and b in their own kinds, so a DFA is still a DFA
  // for the library.
  if (!problem.empty()) input_error(problem);
  return {std::move(a), std::move(b)};
}

// Status 0 for yes; for no, status 3 and the counterexample word on stdout.
int language_answer(const UList& answer) {
  // The answer is a list whose first element is 1 for yes. The second element, the counterexample,
  // is read only when the answer is no.
  if (answer.car().ivalue() == 1) return kExitOk;
  const std::string word = answer.cdr().car().svalue();
  // An empty counterexample would leave a blank line that a script could take for no output. It is
  // written as 0, which cannot be confused with a word because letters are written a, b and so on.
  std::cout << (word.empty() ? "0" : word) << "\n";
  std::cout.flush();
  return kExitNo;
}

// includes and equivalent: the library's answer to `question` on the two operands.
int run_language_question(const Command& self, int argc, char** argv,
                          UList (*question)(UList, UList, UList)) {
  // Both commands share this body, so their options, output and exit statuses stay the same. They
  // differ in the library function passed as question, which must take the two machines and a
  // flag.
  const ParsedArgs args(self, {{"--shortest", false}}, argc, argv);
  auto [a, b] = two_languages(self, args);
  return within_budget([&] {
    UList answer;
    {
      LibraryProgress shown;
      // The operand order matters for includes: a is the machine whose words are looked for in b.
      // The flag is 1 when a shortest counterexample is wanted, otherwise 0.
      answer = question(a, b, UList(args.has("--shortest") ? 1 : 0));
    }
    return language_answer(answer);
  });
}

int run_includes(const Command& self, int argc, char** argv) {
  return run_language_question(self, argc, argv, includesFSM);
}

int run_equivalent(const Command& self, int argc, char** argv) {
  return run_language_question(self, argc, argv, equivalentFSM);
}

}  // namespace

// The fields are positional: name, usage line, summary, help text, handler. The first four are all
// strings, so two of them swapped would still compile. A const at namespace scope is local to its
// file unless an earlier declaration says extern, and the table in cli/main.cpp needs the address
// of each command.
const Command kDotCommand = {
    "dot",
    "dot FILE",
    "an SA, FA, DFA (or a CA's de Bruijn graph) as Graphviz DOT",
    "Writes the machine of a value file as a Graphviz digraph on stdout: states numbered\n"
    "from 1, final states as double circles, an arrow from a point into each initial state,\n"
    "one edge per pair of states carrying all its letters (a, b, ...; &epsilon; for the empty\n"
    "word). A CA file is drawn as its de Bruijn graph: vertices are words of width-1 cells,\n"
    "edges are windows labelled with the new state.\n"
    "\n" VALUE_FILES_HELP
    "\n"
    "example:\n"
    "  symdyn dot machine.txt | dot -Tpng > machine.png\n",
    run_dot,
};

const Command kMinimizeCommand = {
    "minimize",
    "minimize FILE [OUT] [--method hopcroft|brzozowski|auto]",
    "minimal DFA of an SA, FA or DFA value file",
    "Writes the minimal deterministic automaton of the language of the machine in FILE, as\n"
    "a DFA value file. An SA counts every state as initial and final.\n"
    "\n"
    "options:\n"
    "  --method hopcroft     (the default) determinize an SA or FA, then merge equivalent\n"
    "                        states; unreachable ones are kept\n"
    "  --method brzozowski   determinize the reversed machine, then the reversal of that:\n"
    "                        fast when the reversed machine has few subsets\n"
    "  --method auto         probe both subset constructions and take the cheaper route\n"
    "  brzozowski and auto keep only the reachable states and number them canonically\n"
    "  (breadth first from the initial state, letters in order), not as hopcroft does.\n"
    "\n"
    "example:\n"
    "  symdyn minimize --method auto nfa.txt min.txt\n"
    "\n" VALUE_FILES_HELP,
    run_minimize,
};

// The promise that a DFA comes back unchanged rests on the type test in run_determinize, which
// skips the library call for it.
const Command kDeterminizeCommand = {
    "determinize",
    "determinize FILE [OUT]",
    "subset construction of an SA or FA value file",
    "Writes the deterministic automaton of the subset construction of the machine in FILE\n"
    "(an SA counts every state as initial and final; empty-word moves are removed first), as\n"
    "a DFA value file. A DFA is written back unchanged.\n"
    "\n" VALUE_FILES_HELP,
    run_determinize,
};

const Command kFischerCommand = {
    "fischer",
    "fischer FILE [OUT] [--sizes]",
    "Fischer automaton of a semiautomaton value file",
    "Writes the Fischer automaton of the machine in FILE (an FA or DFA is read as its\n"
    "semiautomaton) as an SA value file: the minimal deterministic automaton of the language\n"
    "it reads, restricted to the strongly connected component just above the dead state.\n"
    "\n"
    "options:\n"
    "  --sizes    also write the sizes of the subset automaton, the minimal automaton and\n"
    "             the Fischer automaton on stderr\n"
    "\n" VALUE_FILES_HELP,
    run_fischer,
};

// The help ties exit status 3 to --exact and --shortest. run_sync keeps to this by returning
// kExitNo only when an exact search came back nil; the greedy search prints the same line with
// status 0.
const Command kSyncCommand = {
    "sync",
    "sync FILE [--exact | --shortest]",
    "a synchronizing word of a semiautomaton value file",
    "Finds a word that leads every state of the machine in FILE (an FA or DFA is read as its\n"
    "semiautomaton) to one single state, by greedy merging of pairs of states, and writes\n"
    "one line \"word,state\" (letters a, b, ...; the state counted from 1). A machine without\n"
    "such a word gives the line \"not synchronizing\". Machines with empty-word moves or more\n"
    "than 31 letters are not handled.\n"
    "\n"
    "options:\n"
    "  --exact      decide whether a word exists: for a complete deterministic machine by\n"
    "               merging pairs (the word is the greedy one), otherwise by a search over\n"
    "               sets of states (a shortest word); \"not synchronizing\" then means\n"
    "               there is none, with exit status 3\n"
    "  --shortest   a shortest word, by a search over sets of states; exit status 3 when\n"
    "               there is none\n"
    "  The searches over sets can need memory exponential in the states; past the memory\n"
    "  limit they end with an error.\n"
    "\n"
    "example:\n"
    "  symdyn sync --shortest machine.txt\n"
    "\n" VALUE_FILES_HELP,
    run_sync,
};

// The word of a counterexample, as these commands write it.
#define WORDS_HELP                                                                          \
  "Exit status 0: yes. Exit status 3: no, and a counterexample word is written on stdout\n" \
  "(letters a, b, ... for the letters 1, 2, ... of the files; the empty word is written\n"  \
  "0, the empty-word letter of the file form). An SA accepts every word it can read from\n" \
  "any state. The machines need alphabets of the same size, at most 31 letters.\n"

const Command kIncludesCommand = {
    "includes",
    "includes A B [--shortest]",
    "whether every word of one automaton is a word of another",
    "Decides whether every word accepted by the machine in A is accepted by the machine in\n"
    "B (each an SA, FA or DFA), without building the subset automata: pairs of a state of A\n"
    "and a set of states of B are searched toward the nearest final state of A (breadth\n"
    "first with --shortest), and a pair whose set holds another's is dropped. The\n"
    "counterexample is a word of A that B rejects.\n"
    "\n"
    "options:\n"
    "  --shortest   a shortest counterexample word\n"
    "\n" WORDS_HELP
    "\n"
    "example:\n"
    "  symdyn includes small.txt big.txt || echo \"not included\"\n"
    "\n" VALUE_FILES_HELP,
    run_includes,
};

// Swapping A and B leaves the yes or no of this command as it is, since a counterexample may come
// from either machine. For includes the order decides the question.
const Command kEquivalentCommand = {
    "equivalent",
    "equivalent A B [--shortest]",
    "whether two automata accept the same words",
    "Decides whether the machines in A and B (each an SA, FA or DFA) accept the same words:\n"
    "two DFAs by merging the states they reach together; other machines the same way on\n"
    "their subset automata when both are small, else by two inclusions (see includes).\n"
    "The counterexample is a word accepted by exactly one of them.\n"
    "\n"
    "options:\n"
    "  --shortest   a shortest counterexample word\n"
    "\n" WORDS_HELP
    "\n"
    "example:\n"
    "  symdyn equivalent nfa.txt min.txt\n"
    "\n" VALUE_FILES_HELP,
    run_equivalent,
};

}  // namespace symdyn::cli
