// basins and rings: a cellular automaton on rings of n cells, its whole state-transition
// graph and the ring lengths on which it is one-to-one.
#include <cstdint>
#include <iostream>
#include <map>
#include <string>

#include <symdyn/ca.h>
#include <symdyn/caring.h>

#include "args.h"
#include "automaton.h"
#include "basin_drawing.h"
#include "commands.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

// The pair graph of `rings` and the step of `basins` grow with the table, as for classify.
constexpr uint64_t kMaxRingTable = 4096;
// Only a coarse first bound on N: two states already reach the 2^40 configurations named in the
// help at 40 cells, so ring_basins_problem still has to judge K and N together.
constexpr uint64_t kMaxLength = 64;
// Small enough that run_rings can narrow the parsed value to 32 bits without loss.
constexpr uint64_t kMaxUpto = uint64_t{1} << 20;

// The common first step of both commands. The order matters: the operand count is checked before
// operands()[0] is read, and the table size before the rule is parsed. The code after each check
// relies on usage_error not returning.
CA ring_automaton(const ParsedArgs& args) {
  if (args.operands().size() != 1) usage_error(args.command(), "expected one RULE");
  const Shape shape = parse_shape(args);
  // The rule table has one entry per window, K^W in all. Two states with width 12 give 4096 and
  // pass, width 13 gives 8192 and is refused; with three states the widest accepted is 7 (2187
  // entries).
  if (bounded_power(shape.k, shape.width, kMaxRingTable) > kMaxRingTable) {
    usage_error(args.command(), "--states " + std::to_string(shape.k) + " --width " +
                                    std::to_string(shape.width) + ": rule tables of more than " +
                                    std::to_string(kMaxRingTable) + " entries are refused");
  }
  return CA(shape.width, shape.k, parse_rule(args, "RULE", args.operands()[0], shape));
}

// Formats a histogram for either output form: the map {1: 2, 4: 3} becomes 1:2 4:3 as text and
// {"1":2,"4":3} as JSON, where object keys have to be quoted strings. The map iterates in key
// order, which gives the increasing order the help promises. An empty map gives an empty string or
// {}.
std::string counts_text(const std::map<uint64_t, uint64_t>& counts, bool json) {
  std::string text = json ? "{" : "";
  bool first = true;
  for (const auto& [key, count] : counts) {
    if (!first) text.push_back(json ? ',' : ' ');
    first = false;
    if (json) text.push_back('"');
    text.append(std::to_string(key));
    if (json) text.push_back('"');
    text.push_back(':');
    text.append(std::to_string(count));
  }
  if (json) text.push_back('}');
  return text;
}

// Every option is parsed and every size limit checked before ring_basins starts, so a bad request
// fails before the expensive work. The drawings are written next and the statistics printed last.
// The drawing functions are given the automaton and the ring length rather than the statistics, so
// they do not depend on what s holds.
int run_basins(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--len", true},
                         {"--width", true},
                         {"--states", true},
                         {"--jobs", true},
                         {"--format", true},
                         {"--dot", true},
                         {"--png", true}},
                        argc, argv);
  const CA ca = ring_automaton(args);
  const auto n =
      static_cast<uint32_t>(parse_number(args, "--len", args.required("--len"), 1, kMaxLength));
  const unsigned jobs = parse_jobs(args);
  const std::string format =
      parse_choice(args, "--format", args.value("--format", "text"), {"text", "json"});
  // An empty string means the ring is accepted; otherwise the text is the reason and completes the
  // error message.
  if (const std::string problem = ring_basins_problem(ca, n); !problem.empty()) {
    usage_error(self, "--len " + std::to_string(n) + ": " + problem);
  }
  const bool drawing = args.has("--dot") || args.has("--png");
  // This tighter limit applies only when a drawing is asked for, so larger rings can still have
  // their statistics computed. At the 4096 configurations given in the help, a two-state ring of
  // 12 cells can be drawn and one of 13 cannot.
  if (drawing && bounded_power(ca.k, n, kMaxDrawnStates) > kMaxDrawnStates) {
    usage_error(self, "--dot and --png draw rings of at most " + std::to_string(kMaxDrawnStates) +
                          " configurations");
  }
  BasinStats s;
  ring_basins(ca, n, jobs, s);
  if (args.has("--dot")) write_basins_dot(ca, n, args.value("--dot", ""));
  if (args.has("--png")) write_basins_png(ca, n, args.value("--png", ""));
  if (format == "json") {
    // The object is put together by hand; its values are numbers or objects of numbers, so no
    // string needs escaping.
    std::cout << "{\"states\":" << s.states << ",\"garden_of_eden\":" << s.garden_of_eden
              << ",\"cyclic\":" << s.cyclic << ",\"cycles\":" << counts_text(s.cycles, true)
              << ",\"max_transient\":" << s.max_transient
              << ",\"indegree\":" << counts_text(s.indegree, true) << "}\n";
  } else {
    std::cout << "states " << s.states << "\n"
              << "garden_of_eden " << s.garden_of_eden << "\n"
              << "cyclic " << s.cyclic << "\n"
              << "cycles " << counts_text(s.cycles, false) << "\n"
              << "max_transient " << s.max_transient << "\n"
              << "indegree " << counts_text(s.indegree, false) << "\n";
  }
  return kExitOk;
}

// One call to ring_injective answers for all lengths up to N, and the loop only formats what it
// returned.
int run_rings(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--upto", true}, {"--width", true}, {"--states", true}}, argc,
                        argv);
  const CA ca = ring_automaton(args);
  const uint64_t upto = parse_number(args, "--upto", args.required("--upto"), 1, kMaxUpto);
  // Unlike the check in run_basins this one looks at the automaton alone, so it holds for all
  // lengths at once and its message names no option.
  if (const std::string problem = ring_injective_problem(ca); !problem.empty())
    input_error(problem);
  const std::vector<char> one_to_one = ring_injective(ca, static_cast<uint32_t>(upto));
  std::string text;
  // Lengths start at 1 and the vector at 0, hence the len - 1. For rule 150 the first three lines
  // are 1,1 then 2,1 then 3,0.
  for (uint64_t len = 1; len <= upto; ++len)
    text += std::to_string(len) + "," + (one_to_one[len - 1] != 0 ? "1" : "0") + "\n";
  // The text is written in one piece after the loop; even at 2^20 lengths it stays under 10 MiB,
  // since the longest line has ten characters.
  std::cout << text;
  return kExitOk;
}

}  // namespace

// The initializers are positional, with the handler last. The limits in the help are typed out,
// not built from the constants, so a change to kMaxLength, kMaxRingTable or kMaxDrawnStates has to
// be repeated there. For an even width the window leans left: with W = 4, cell i sees cells i-2 ..
// i+1.
const Command kBasinsCommand = {
    "basins",
    "basins RULE --len N [--width W] [--states K] [--jobs J] [--format text|json]\n"
    "                    [--dot OUT] [--png OUT]",
    "the state-transition graph of a cellular automaton on a ring",
    "Runs a cellular automaton of neighbourhood width W over K cell states on a ring of N\n"
    "cells (cell i sees cells i-W/2 .. i-W/2+W-1, around the ring) and analyses the graph of\n"
    "all K^N configurations, each with an arrow to its image:\n"
    "\n"
    "  states          K^N, the number of configurations\n"
    "  garden_of_eden  configurations without preimage\n"
    "  cyclic          configurations on cycles\n"
    "  cycles          LENGTH:COUNT, the number of cycles of each length\n"
    "  max_transient   the most steps from a configuration to its cycle\n"
    "  indegree        PREIMAGES:COUNT, how many configurations have that many preimages\n"
    "\n"
    "text: one line per statistic, 'name value'; the pairs of cycles and indegree separated\n"
    "by spaces, in increasing order. json: one object with these keys, cycles and indegree\n"
    "objects from the length (the number of preimages) to the count.\n"
    "\n"
    "Preimages are counted on all cores one block of configurations at a time; the trees are\n"
    "then peeled from their Garden-of-Eden leaves one layer per round, and the cycles walked.\n"
    "Memory: about K^N bytes (4-bit counters and bit sets), within --max-memory.\n"
    "\n"
    "options:\n"
    "  --len N       ring length, 1 .. 64, with K^N at most 2^40\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, 2 .. 36 (default 2); K^W at most 4096\n"
    "  --jobs J      threads (default: the online cores); the answers do not depend on J\n"
    "  --format F    text (default) or json\n"
    "  --dot OUT     also write the basin field as a Graphviz digraph: configurations (cells\n"
    "                as digits, cell 0 first), cycle configurations as boxes, arrows to images\n"
    "  --png OUT     also draw the basin field: cycles on the top row, every configuration\n"
    "                one row below its image, a column of trees per basin\n"
    "                (--dot and --png: at most 4096 configurations)\n"
    "\n"
    "examples:\n"
    "  symdyn basins 110 --len 16\n"
    "  symdyn basins 30 --len 32 --format json\n"
    "  symdyn basins 90 --len 8 --png basins90.png\n",
    run_basins,
};

// As for basins, the bounds 2^20 and 4096 in the help repeat kMaxUpto and kMaxRingTable by hand
// and must be kept equal to them.
const Command kRingsCommand = {
    "rings",
    "rings RULE --upto N [--width W] [--states K]",
    "ring lengths on which a cellular automaton is one-to-one",
    "Writes one CSV line per ring length n = 1 .. N:\n"
    "\n"
    "  length,one_to_one\n"
    "\n"
    "one_to_one is 1 when the map on the ring of n cells (cell i sees cells i-W/2 .. i-W/2+W-1\n"
    "around the ring) is one-to-one, else 0. Decided on the de Bruijn pair graph without\n"
    "enumerating the K^n configurations: two configurations with the same image are a closed\n"
    "walk of n steps through a pair of different windows.\n"
    "\n"
    "options:\n"
    "  --upto N      the longest ring, 1 .. 2^20\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, 2 .. 36 (default 2); K^W at most 4096\n"
    "\n"
    "examples:\n"
    "  symdyn rings 150 --upto 12     # one-to-one unless 3 divides n\n",
    run_rings,
};

}  // namespace symdyn::cli
