// semigroup: the transformation semigroup of given generators, its summary and listings.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>

#include <symdyn/sgroup.h>
#include <symdyn/uvector.h>

#include "args.h"
#include "commands.h"

namespace symdyn::cli {

namespace {

// The enumeration keeps every element in a trie of N levels with N slots each, so one element
// can take 8*N^2 bytes: 8 MB at this degree, where the library's own limit would allow 32 GB.
constexpr uint64_t kMaxPoints = 1024;

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--level", true},
                         {"--elements", false},
                         {"--names", false},
                         {"--equations", false},
                         {"--dclasses", false}},
                        argc, argv);
  const auto& ops = args.operands();
  if (ops.size() < 2) usage_error(self, "expected N, K and the N*K table entries");
  const uint64_t n = parse_number(args, "N", ops[0], 1, kMaxPoints);
  const uint64_t k = parse_number(args, "K", ops[1], 0, 1 << 16);
  if (ops.size() - 2 != n * k) {
    usage_error(self, "expected N*K = " + std::to_string(n * k) + " table entries, got " +
                          std::to_string(ops.size() - 2));
  }
  uvector table;
  table.reserve(n * k);
  for (std::size_t i = 2; i < ops.size(); ++i) {
    table.push_back(static_cast<int32_t>(parse_number(args, "ENTRY", ops[i], 0, n - 1)));
  }
  const bool equations = args.has("--equations");
  const bool dclasses = args.has("--dclasses");
  const uint64_t needed = dclasses ? 2 : equations ? 1 : 0;
  const uint64_t level = args.has("--level")
                             ? parse_number(args, "--level", args.value("--level", ""), 0, 2)
                             : std::max<uint64_t>(needed, 1);
  if (level < needed) {
    usage_error(self, std::string(dclasses ? "--dclasses needs --level 2"
                                           : "--equations needs --level 1 or 2"));
  }

  SGroupBuilder builder(static_cast<int32_t>(n), static_cast<int32_t>(k), table);
  SGroup sg;
  generate(builder, sg, static_cast<int>(level));
  print_summary(std::cout, sg);
  if (!sg.dclassShapes.empty()) std::cout << "\n";  // the shape list ends without one
  if (args.has("--elements")) print_elements(std::cout, sg);
  if (args.has("--names")) print_names(std::cout, sg);
  if (equations) print_equations(std::cout, sg);
  if (dclasses) print_dclasses(std::cout, sg);
  std::cout.flush();
  return kExitOk;
}

}  // namespace

const Command kSemigroupCommand = {
    "semigroup",
    "semigroup N K ENTRY... [--level 0|1|2] [--elements] [--names] [--equations]\n"
    "                        [--dclasses]",
    "transformation semigroup of K generators on N points",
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
    "\n"
    "The ENTRY arguments are the generator table, 0-based and generator by generator:\n"
    "entry p + N*j is the image of point p under generator j. Elements are numbered in the\n"
    "order they are found (generators first, then by length of the shortest name) and\n"
    "named by words over the generators a, b, c, ...\n"
    "\n"
    "options:\n"
    "  --level L     0: elements only; 1: also the equations (default); 2: also the\n"
    "                D-classes (the default when --dclasses is given)\n"
    "\n"
    "Limits: N at most 1024 points (while the semigroup is enumerated, one element can take\n"
    "up to 8*N^2 bytes).\n"
    "\n"
    "examples:\n"
    "  symdyn semigroup 2 1 1 0 --elements --equations\n"
    "  symdyn semigroup 3 2 1 2 0 0 0 2 --level 2 --dclasses\n",
    run,
};

}  // namespace symdyn::cli
