// semigroup: the transformation semigroup of given generators, or of a machine's letters, its
// summary, listings and D-class structure, as text, GAP input or JSON.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>
#include <symdyn/ioatom.h>
#include <symdyn/sgexport.h>
#include <symdyn/sgops.h>
#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>
#include <symdyn/uvector.h>
#include <symdyn/values.h>

#include "args.h"
#include "commands.h"
#include "progress.h"
#include "value_file.h"

namespace symdyn::cli {

namespace {

// The enumeration keeps every element in a trie of N levels with N slots each, so one element
// can take 8*N^2 bytes: 8 MB at this degree, where the library's own limit would allow 32 GB.
constexpr uint64_t kMaxPoints = 1024;

using Generators = SGGenerators;

// The letters of the machine in `path` as generators: a DFA's own, an SA's or FA's through
// its subset DFA; with `monoid` the identity after them.
Generators machine_generators(const std::string& path, bool monoid) {
  // The file is read once into a generic value, whose type tag then decides the conversion; name
  // is used for the error messages.
  const UList value = read_value(path);
  const std::string name = display_name(path);
  const int tag = value.atom_type();
  if (tag != SAA && tag != FAA && tag != DFAA)
    input_error(name + ": not a machine file (expected SA, FA or DFA)");
  DFA dfa;
  // A DFA is taken as it stands. The other two kinds may be nondeterministic, so a letter need not
  // map a state to a single state; over the subsets of states it does, which makes each letter a
  // transformation.
  if (tag == DFAA) {
    dfa = dfa_value(value);
  } else {
    // The reader has bounded the file's sizes before its subset DFA is built.
    if (tag == SAA)
      subset_dfa(sa_value(value), dfa);
    else
      subset_dfa(fa_value(value), dfa);
  }
  // Also keeps the division by dfa._n below from dividing by zero.
  if (dfa._n == 0) input_error(name + ": the machine has no states");
  // Tested on the deterministic machine, not on the one in the file, because the subset
  // construction can grow: a machine of 11 states may reach up to 2048 subsets, twice the limit.
  if (dfa._n > kMaxPoints)
    input_error(name + ": the deterministic machine has " + std::to_string(dfa._n) +
                " states, more than " + std::to_string(kMaxPoints) + " points");
  Generators g;
  g.n = static_cast<int32_t>(dfa._n);
  g.table = transition_table(dfa, monoid);
  // The table holds n images per generator, so its size gives the count, including the identity
  // that monoid adds: 3 states and 2 letters make 6 entries and k = 2, or 9 entries and k = 3 with
  // the identity.
  g.k = static_cast<int32_t>(g.table.size() / dfa._n);
  return g;
}

// Builds the same structure from the command line, where the operands are N, K and then the table,
// so that run_checked need not care where the generators came from.
Generators operand_generators(const Command& self, const ParsedArgs& args) {
  const auto& ops = args.operands();
  if (ops.size() < 2) usage_error(self, "expected N, K and the N*K table entries, or --dfa FILE");
  // With both bounds the product n * k is at most 1024 * 65536 = 67108864, so it cannot overflow
  // and the casts to int32_t below keep the values. N starts at 1, which also makes n - 1 a valid
  // upper bound for the entries.
  const uint64_t n = parse_number(args, "N", ops[0], 1, kMaxPoints);
  const uint64_t k = parse_number(args, "K", ops[1], 0, 1 << 16);
  // For the operands 3 2 1 2 0 0 0 2 there are 8 - 2 = 6 entries, equal to 3 * 2. K = 0 is
  // accepted when no entry follows.
  if (ops.size() - 2 != n * k) {
    usage_error(self, "expected N*K = " + std::to_string(n * k) + " table entries, got " +
                          std::to_string(ops.size() - 2));
  }
  Generators g;
  g.n = static_cast<int32_t>(n);
  g.k = static_cast<int32_t>(k);
  g.table.reserve(n * k);
  for (std::size_t i = 2; i < ops.size(); ++i) {
    // Appending in operand order puts the image of point p under generator j at index p + n * j.
    // In 3 2 1 2 0 0 0 2 generator 0 takes 0, 1, 2 to 1, 2, 0 and generator 1 takes them to 0, 0,
    // 2.
    g.table.push_back(static_cast<int32_t>(parse_number(args, "ENTRY", ops[i], 0, n - 1)));
  }
  return g;
}

// ---- the command ------------------------------------------------------------------------------

int run_checked(const Command& self, const ParsedArgs& args) {
  // All option conflicts are settled before the machine file is read or anything is computed, so a
  // wrong combination fails at once.
  const bool fromMachine = args.has("--dfa");
  if (!fromMachine && args.has("--monoid")) usage_error(self, "--monoid needs --dfa FILE");
  if (fromMachine && !args.operands().empty())
    usage_error(self, "--dfa FILE takes no generator table");
  const std::string format =
      args.has("--format")
          ? parse_choice(args, "--format", args.value("--format", ""), {"text", "gap", "json"})
          : "text";
  // The initializer is positional: its order must match the fields of SGListings.
  const SGListings want{args.has("--elements"), args.has("--names"), args.has("--equations"),
                        args.has("--dclasses")};
  const bool structure = args.has("--structure");
  // Refusing --structure here also guarantees that enumerate is true for gap, so the GAP writer
  // below always gets a semigroup that has been generated.
  if (format == "gap" &&
      (want.elements || want.names || want.equations || want.dclasses || structure))
    usage_error(self, "--format gap writes the generators and the presentation only");
  // The least level that supplies what was asked for. The conditions nest from the most demanding
  // down, so --equations together with --dclasses needs 2, and --names alone needs 0.
  const uint64_t needed = want.dclasses ? 2 : want.equations || format == "gap" ? 1 : 0;
  // Without --level the default is 1, raised to 2 by --dclasses. A level given by the user is
  // never raised silently; one that is too low is refused below.
  const uint64_t level = args.has("--level")
                             ? parse_number(args, "--level", args.value("--level", ""), 0, 2)
                             : std::max<uint64_t>(needed, 1);
  if (level < needed) {
    // Tests in the same order as needed does, so the message names the option that set the
    // requirement.
    usage_error(self, std::string(want.dclasses    ? "--dclasses needs --level 2"
                                  : want.equations ? "--equations needs --level 1 or 2"
                                                   : "--format gap needs --level 1 or 2"));
  }
  // --structure alone never lists the elements; any listing or --level asks for them.
  const bool enumerate = !structure || args.has("--level") || want.elements || want.names ||
                         want.equations || want.dclasses;

  // Only the chosen branch runs, so the operand count is not checked for a machine.
  const Generators g = fromMachine
                           ? machine_generators(args.value("--dfa", ""), args.has("--monoid"))
                           : operand_generators(self, args);
  // Both results are declared outside the inner block because they must outlive the progress
  // display. One that is not asked for stays as constructed and is not printed.
  SGroup sg;
  SGStructure st;
  {
    LibraryProgress shown;  // erased before the first result line
    if (enumerate) {
      SGroupBuilder builder(g.n, g.k, g.table);
      generate(builder, sg, static_cast<int>(level));
    }
    // Works from the generator table and not from sg, which is why it can run when the enumeration
    // was skipped.
    if (structure) sg_structure(g.n, g.k, g.table, st);
  }

  if (format == "gap") {
    write_sg_gap(std::cout, g, &sg);
  } else if (format == "json") {
    // A null pointer tells the writer that this part was not computed; passing &sg without the
    // enumeration would hand it an empty semigroup as if it were a result.
    write_sg_json(std::cout, g, enumerate ? &sg : nullptr, want, structure ? &st : nullptr);
  } else {
    if (enumerate) {
      // With --structure alone this whole block is skipped and the structure is the first output.
      // The listings follow in a fixed order, whatever the order of the options.
      print_summary(std::cout, sg);
      if (!sg.dclassShapes.empty()) std::cout << "\n";  // the shape list ends without one
      if (want.elements) print_elements(std::cout, sg);
      if (want.names) print_names(std::cout, sg);
      if (want.equations) print_equations(std::cout, sg);
      if (want.dclasses) print_dclasses(std::cout, sg);
    }
    if (structure) print_structure(std::cout, st);
  }
  std::cout.flush();
  return kExitOk;
}

int run(const Command& self, int argc, char** argv) {
  // The flag after each name says whether the option takes a value; an option read with args.value
  // in run_checked needs true here.
  const ParsedArgs args(self,
                        {{"--level", true},
                         {"--elements", false},
                         {"--names", false},
                         {"--equations", false},
                         {"--dclasses", false},
                         {"--structure", false},
                         {"--dfa", true},
                         {"--monoid", false},
                         {"--format", true}},
                        argc, argv);
  // Covers reading, computing and writing alike. Only the budget error is turned into an exit
  // status here; other exceptions pass on to the caller.
  try {
    return run_checked(self, args);
  } catch (const MemoryBudgetError& e) {
    // Nothing has been written yet: every result is computed before the first line.
    print_error(e.what());
    return kExitInput;
  }
}

}  // namespace

// The help text repeats facts held in the code: the limit of 1024 is kMaxPoints, the default
// levels come from run_checked, and the options are those listed in run, so a change there has to
// be made here too. In the first example one generator swaps two points; its square is the
// identity, so the semigroup has 2 elements.
const Command kSemigroupCommand = {
    "semigroup",
    "semigroup (N K ENTRY... | --dfa FILE [--monoid]) [--level 0|1|2] [--elements]\n"
    "                        [--names] [--equations] [--dclasses] [--structure]\n"
    "                        [--format text|gap|json]",
    "transformation semigroup of K generators on N points, or of a machine",
    "Generates the semigroup of transformations of the points 0 .. N-1 spanned by K\n"
    "generators and writes its summary: the line \"SGroup\", then size, degree and whether\n"
    "the identity is an element; the number of idempotents; the idempotents by rank 1 .. N;\n"
    "at level 2 also the number of regular D-classes and their shapes {R-classes,\n"
    "L-classes,H-class size}. The listings asked for follow, in this order:\n"
    "\n"
    "  --elements    one line per element: number, images of points 1 .. N, shortest name\n"
    "  --names       one line per element: number and name\n"
    "  --equations   the defining equations, \"left -> right\" (needs level 1 or 2)\n"
    "  --dclasses    every regular D-class with its H-classes (needs level 2)\n"
    "  --structure   every D-class, regular or not, found from the orbits of images and\n"
    "                kernels without listing the elements: one line each, by rank and\n"
    "                within a rank in the order found (the generators' classes first),\n"
    "                with its R-classes, L-classes, H-class size, size, regularity,\n"
    "                idempotents and a representative (images of points 1 .. N); then the\n"
    "                totals. Given alone (no listing, no --level) the elements are not\n"
    "                enumerated at all, which takes semigroups far beyond the others' reach.\n"
    "\n"
    "The ENTRY arguments are the generator table, 0-based and generator by generator:\n"
    "entry p + N*j is the image of point p under generator j. Elements are numbered in the\n"
    "order they are found (generators first, then by length of the shortest name) and\n"
    "named by words over the generators a, b, c, ...\n"
    "\n"
    "options:\n"
    "  --level L     0: elements only; 1: also the equations (default); 2: also the\n"
    "                D-classes (the default when --dclasses is given)\n"
    "  --dfa FILE    the transition semigroup of the machine in the value file FILE (\"-\":\n"
    "                standard input): one generator per letter, the states as points; an SA\n"
    "                or FA is taken through its subset DFA\n"
    "  --monoid      with --dfa: the identity as one more generator after the letters, so\n"
    "                that the result is the transition monoid\n"
    "  --format F    text (default); gap: the generators as Semigroup(Transformation([...]),\n"
    "                ...) with 1-based images, and the equations as a presentation F / R\n"
    "                (no listings); json: one object with the degree, the generators, the\n"
    "                summary and the listings and structure asked for\n"
    "\n"
    "Limits: N at most 1024 points (while the semigroup is enumerated, one element can take\n"
    "up to 8*N^2 bytes). A run past the memory limit ends with an \"error: \" line.\n"
    "\n"
    "examples:\n"
    "  symdyn semigroup 2 1 1 0 --elements --equations\n"
    "  symdyn semigroup 3 2 1 2 0 0 0 2 --level 2 --dclasses\n"
    "  symdyn semigroup 3 3 1 0 2 1 2 0 1 1 2 --structure\n"
    "  symdyn semigroup --dfa machine.txt --monoid --elements\n"
    "  symdyn semigroup 2 1 1 0 --format gap\n"
    "  symdyn semigroup 2 1 1 0 --format json --names\n",
    run,
};

}  // namespace symdyn::cli
