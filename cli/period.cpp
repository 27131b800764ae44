// period: transient and period of one orbit of an elementary automaton on at most 64 cells,
// in constant memory, for orbits far too long for the trie search.
#include <cstdint>
#include <cstdio>
#include <string>

#include <symdyn/capacked.h>

#include "args.h"
#include "commands.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

void report_steps(void* context, uint64_t steps) {
  static_cast<Progress*>(context)->update(steps);
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(
      self, {{"--seed", true}, {"--cyclic", false}, {"--bound", true}, {"--format", true}}, argc,
      argv);
  if (args.operands().size() != 2) usage_error(self, "expected RULE and N");
  const auto rule = static_cast<unsigned>(parse_number(args, "RULE", args.operands()[0], 0, 255));
  const auto len =
      static_cast<int32_t>(parse_number(args, "N", args.operands()[1], 1, kPackedMaxCells));
  const Seed seed = parse_seed(args, args.value("--seed", "left"), false, true);
  if (seed.kind == SeedKind::kPattern && seed.pattern.size() > static_cast<std::size_t>(len)) {
    usage_error(self, "--seed: the pattern has " + std::to_string(seed.pattern.size()) +
                          " cells, more than N = " + std::to_string(len));
  }
  const bool cyclic = args.has("--cyclic");
  const uint64_t bound = args.has("--bound")
                             ? parse_number(args, "--bound", args.value("--bound", ""), 0, kNoBound)
                             : kNoBound;
  const Format format = parse_format(args);

  const uint64_t x0 = pack_cells(seed_config(seed, static_cast<int32_t>(rule), len));
  Progress progress("period", "steps", 0);
  const StepObserver observer{report_steps, &progress};
  const PackedResult r = packed_transient_period(rule, cyclic, x0, len, bound, &observer);
  progress.finish();
  const OrbitRecord record{
      rule, static_cast<uint64_t>(len), seed_name(seed), cyclic, r.transient, r.period};
  const std::string line = format_record(record, format);
  std::fwrite(line.data(), 1, line.size(), stdout);
  flush_output();
  return kExitOk;
}

}  // namespace

const Command kPeriodCommand = {
    "period",
    "period RULE N [--seed left|middle|right|random|PATTERN] [--cyclic] [--bound B]\n"
    "                    [--format csv|json]",
    "transient and period of one long orbit, in constant memory",
    "Follows the orbit of one configuration of N cells (1 .. 64) under the elementary\n"
    "automaton RULE (0 .. 255) until a configuration repeats, keeping only two\n"
    "configurations at a time (Brent's cycle detection on configurations packed into one\n"
    "64-bit word), so memory stays the same however long the orbit is; the time grows with\n"
    "it (N cells have 2^N configurations). The results are those of the orbit tool wherever\n"
    "it finishes. Writes one line, as sweep does:\n"
    "\n"
    "  csv:   rule,length,seed,cyclic,transient,period\n"
    "  json:  "
    "{\"rule\":R,\"length\":N,\"seed\":\"S\",\"cyclic\":true,\"transient\":T,\"period\":P}\n"
    "\n"
    "options:\n"
    "  --seed S      left (default), middle (cell N/2), right: one live cell there; random:\n"
    "                the orbit tool's random configuration; or an explicit pattern of 0s and\n"
    "                1s for cells 0, 1, ... (shorter than N: the remaining cells are 0)\n"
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
    "  symdyn period 110 20 --seed 00010011011111\n",
    run,
};

}  // namespace symdyn::cli
