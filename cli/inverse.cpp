// inverse: the inverse rule of a one-to-one cellular automaton.
#include <cstdint>
#include <iostream>
#include <string>

#include <symdyn/ca.h>
#include <symdyn/cacert.h>

#include "args.h"
#include "automaton.h"
#include "commands.h"

namespace symdyn::cli {

namespace {

// The pair graph of the search has (K^(W-1))^2 nodes, as for classify.
constexpr uint64_t kMaxInvertedTable = 4096;

// There are three ways out: an error for unusable input, kExitNo with a fixed line for a map that
// has no inverse, and kExitOk with the CSV line.
int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--width", true}, {"--states", true}}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one RULE");
  const Shape shape = parse_shape(args);
  // The size is tested before the rule is parsed and the CA built. Two states at width 12 give
  // exactly 4096 entries and pass; width 13 gives 8192 and is refused.
  if (bounded_power(shape.k, shape.width, kMaxInvertedTable) > kMaxInvertedTable) {
    usage_error(self, "--states " + std::to_string(shape.k) + " --width " +
                          std::to_string(shape.width) + ": rule tables of more than " +
                          std::to_string(kMaxInvertedTable) + " entries are not inverted");
  }
  const CA ca(shape.width, shape.k, parse_rule(args, "RULE", args.operands()[0], shape));
  // This must come before the search: a non-empty text is an error about the input, whereas "not
  // one-to-one" below is a regular answer.
  if (const std::string problem = inverse_problem(ca); !problem.empty()) input_error(problem);
  CA inverse;
  int32_t offset = 0;
  // inverse and offset are results of this call and are used only when it returns true.
  if (!inverse_ca(ca, inverse, offset)) {
    std::cout << "not one-to-one\n";
    return kExitNo;
  }
  // For rule 170, y_i = x_(i+1), so the line is 2,1,-1: rule 2 of width 1 copies its cell, and
  // offset -1 makes that cell y_(i-1).
  std::cout << inverse.rule.get_str() << "," << inverse.width << "," << offset << "\n";
  return kExitOk;
}

}  // namespace

// The 4096 in the help repeats kMaxInvertedTable and has to follow it.
const Command kInverseCommand = {
    "inverse",
    "inverse RULE [--width W] [--states K]",
    "the inverse rule of a one-to-one cellular automaton",
    "Writes the inverse of a one-to-one cellular automaton of neighbourhood width W over K\n"
    "cell states as one CSV line\n"
    "\n"
    "  rule,width,offset\n"
    "\n"
    "meaning: for every configuration x with image y, cell x_i is the new state that the rule\n"
    "'rule' of that width gives the window y_(i+offset) .. y_(i+offset+width-1). The width is\n"
    "the smallest that determines a cell; among the windows of that width the one furthest to\n"
    "the right (largest offset) is taken. Rule numbers as in 'symdyn classify'; the inverse has\n"
    "the same K. A map that is not one-to-one writes \"not one-to-one\" and exits with status 3.\n"
    "\n"
    "options:\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, 2 .. 36 (default 2)\n"
    "\n"
    "Limits: K^W at most 4096 table entries; an inverse with more than 2^28 preimage blocks\n"
    "of width + W - 1 cells is an error.\n"
    "\n"
    "examples:\n"
    "  symdyn inverse 170            # 2,1,-1: x_i = y_(i-1)\n"
    "  symdyn inverse --width 4 23130\n",
    run,
};

}  // namespace symdyn::cli
