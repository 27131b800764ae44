// period: transient and period of one orbit, in constant memory, for orbits far too long for
// the trie search.
#include <cstdint>
#include <cstdio>
#include <string>

#include "args.h"
#include "automaton.h"
#include "commands.h"
#include "orbits.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

// Rows of int cells: three of them at this length take 200 MiB.
constexpr uint64_t kMaxLength = uint64_t{1} << 24;

// Bridges the library's plain callback to a Progress. The context must be the address of a live
// Progress, as run sets it in the observer, because the cast checks nothing. update throws
// Cancelled after an interrupt, and that exception is how a search without a bound is ended from
// the keyboard.
void report_steps(void* context, uint64_t steps) {
  static_cast<Progress*>(context)->update(steps);
}

// Reads and checks the whole command line first, then builds the automaton and its start, follows
// the orbit and writes one line. A bad argument therefore ends the run before the long search
// begins.
int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--seed", true},
                         {"--width", true},
                         {"--states", true},
                         {"--cyclic", false},
                         {"--bound", true},
                         {"--format", true}},
                        argc, argv);
  if (args.operands().size() != 2) usage_error(self, "expected RULE and N");
  const Shape shape = parse_shape(args);
  const mpz_class rule = parse_rule(args, "RULE", args.operands()[0], shape);
  // The upper limit of 2^24 makes the cast to int32_t lossless. The lower limit of 1 matters to
  // seed_config, which writes config[0] or config[n - 1] without testing for an empty lattice.
  const auto len = static_cast<int32_t>(parse_number(args, "N", args.operands()[1], 1, kMaxLength));
  // One run follows one configuration, so the word for all starts is not offered here, while
  // patterns and @FILE are.
  const Seed seed = parse_seed(args, args.value("--seed", "left"), false, true, shape.k);
  // A shorter pattern is fine, since seed_config leaves zeros after it. The last argument is
  // completed by the length: 14 digits with N 10 give "more than N = 10".
  check_pattern_fits(args, seed, static_cast<uint64_t>(len), "N =");
  const bool cyclic = args.has("--cyclic");
  const uint64_t bound = args.has("--bound")
                             ? parse_number(args, "--bound", args.value("--bound", ""), 0, kNoBound)
                             : kNoBound;
  const Format format = parse_format(args);

  const Automaton automaton(shape, rule);
  const uvector config = seed_config(seed, rule, len, shape.k);
  // The total is 0 because the number of steps is not known beforehand, so the line shows count,
  // rate and elapsed time. The observer below keeps the address of this object, which must stay
  // alive until find_orbit has returned.
  Progress progress("period", "steps", 0);
  const StepObserver observer{report_steps, &progress};
  const PackedResult r = find_orbit(automaton, config, bound, cyclic, &observer);
  // Erased before the result is written, or the two would share a line when stdout and stderr are
  // the same terminal.
  progress.finish();
  const OrbitRecord record{
      rule.get_str(), static_cast<uint64_t>(len), seed.name, cyclic, r.transient, r.period};
  const std::string line = format_record(record, format);
  std::fwrite(line.data(), 1, line.size(), stdout);
  flush_output();
  return kExitOk;
}

}  // namespace

// The initializers are positional, and the help repeats limits by hand: 2^24 in the text is
// kMaxLength, so the two must change together.
const Command kPeriodCommand = {
    "period",
    "period RULE N [--width W] [--states K] [--seed S] [--cyclic] [--bound B]\n"
    "                    [--format csv|json]",
    "transient and period of one long orbit, in constant memory",
    "Follows the orbit of one configuration of N cells (1 .. 2^24) under the cellular\n"
    "automaton RULE (width W, K states; by default the elementary automata, rules 0 .. 255)\n"
    "until a configuration repeats, keeping only a few configurations at a time (Brent's\n"
    "cycle detection; elementary automata on up to 64 cells step configurations packed into\n"
    "one 64-bit word), so memory stays the same however long the orbit is; the time grows\n"
    "with it (N cells have K^N configurations). The results are those of the orbit tool's\n"
    "trie search wherever it finishes. Writes one line, as sweep does:\n"
    "\n"
    "  csv:   rule,length,seed,cyclic,transient,period\n"
    "  json:  "
    "{\"rule\":R,\"length\":N,\"seed\":\"S\",\"cyclic\":true,\"transient\":T,\"period\":P}\n"
    "\n"
    "options:\n"
    "  --width W     neighbourhood width (default 3)\n"
    "  --states K    number of cell states, 2 .. 36 (default 2); K^W at most 2^22\n"
    "  --seed S      left (default), middle (cell N/2), right: one cell in state 1 there;\n"
    "                random: the orbit tool's random configuration (rand() mod K per cell);\n"
    "                a pattern of digits 0 .. K-1 (a = 10, ...) for cells 0, 1, ... (shorter\n"
    "                than N: the remaining cells are 0); or @FILE, a file holding one\n"
    "  --cyclic      cyclic boundary (default: fixed, all outside cells 0)\n"
    "  --bound B     give up after about 3B steps: transient and period are then 0 unless\n"
    "                transient + period <= B (the orbit tool's bound); default: no bound\n"
    "  --format F    csv (default) or json\n"
    "\n"
    "The number of steps done and the rate are shown on stderr when it is a terminal.\n"
    "\n"
    "examples:\n"
    "  symdyn period 30 42 --cyclic\n"
    "  for n in $(seq 1 42); do symdyn period 30 $n --cyclic; done > rule30-rings.csv\n"
    "  symdyn period 110 20 --seed 00010011011111\n"
    "  symdyn period 1815 12 --width 2 --states 3 --cyclic --seed random\n",
    run,
};

}  // namespace symdyn::cli
