// sweep: transient and period of elementary automata over ranges of rules and lengths, split
// into shards for independent processes.
#include <cstdint>
#include <cstdio>
#include <string>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/capacked.h>

#include "args.h"
#include "commands.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

constexpr uint64_t kMaxLength = 1 << 16;
constexpr uint64_t kMaxAllLength = 32;  // --seed all runs 2^length configurations

// The trie search's results for the same bound on every path: packed words up to 64 cells,
// padded rows beyond. Both keep a few configurations only, where the trie would hold up to
// bound + 1 of them.
PackedResult search(unsigned rule, int32_t len, const uvector& config, uint64_t bound,
                    bool cyclic) {
  if (len <= kPackedMaxCells) {
    return packed_transient_period(rule, cyclic, pack_cells(config), len, bound);
  }
  const CA ca(3, 2, static_cast<int>(rule));
  uvector table;
  rule_table(ca, table);
  const int c = cyclic ? 1 : 0;
  // Padded rows (one pad cell each side); the pads follow from the cells, so equal rows are
  // equal configurations.
  uvector start(config.size() + 2, 0);
  init_row_ca(start.data(), config, ca.width, c);
  uvector scratch(start.size(), 0);
  const auto step = [&](uvector& row) {
    step_ca(row.data(), scratch.data(), table, len, ca.width, ca.k,
            static_cast<int32_t>(table.size()), c);
    row.swap(scratch);
  };
  return brent_search(start, step, bound, nullptr);
}

// Every configuration of `len` cells, in dictionary order of its 0/1 pattern (cell 0 first):
// the longest period, and the first configuration that has it.
struct LongestPeriod {
  PackedResult result;
  uint64_t witness = 0;
};

// Whether the n-bit word s is the least of its rotations.
bool least_rotation(uint64_t s, int n) {
  const uint64_t mask = cell_mask(n);
  uint64_t r = s;
  for (int i = 1; i < n; ++i) {
    r = ((r << 1) | (r >> (n - 1))) & mask;
    if (r < s) return false;
  }
  return true;
}

LongestPeriod longest_period(unsigned rule, int len, uint64_t bound, bool cyclic,
                             Progress& progress, uint64_t done) {
  LongestPeriod best;
  const uint64_t count = uint64_t{1} << len;
  // s counts in dictionary order with cell 0 as its most significant digit; x is the same
  // configuration with cell 0 in bit 0, as the packed search wants it.
  uint64_t x = 0;
  for (uint64_t s = 0; s < count; ++s) {
    // On a ring the rotations of a configuration have rotated orbits with the same transient
    // and period, and the least rotation comes first in dictionary order: the others can be
    // skipped without changing the result or the witness.
    if (!cyclic || least_rotation(s, len)) {
      const PackedResult r = packed_transient_period(rule, cyclic, x, len, bound);
      if (r.period > best.result.period) {
        best.result = r;
        best.witness = x;
      }
    }
    if ((s & 0xFFFF) == 0xFFFF) progress.update(done + s + 1);
    for (int j = len - 1; j >= 0; --j) {
      x ^= uint64_t{1} << j;
      if ((x >> j & 1) != 0) break;
    }
  }
  return best;
}

std::string pattern_of(uint64_t x, int len) {
  std::string p(static_cast<std::size_t>(len), '0');
  for (int j = 0; j < len; ++j) {
    if ((x >> j & 1) != 0) p[static_cast<std::size_t>(j)] = '1';
  }
  return p;
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--rules", true},
                         {"--lengths", true},
                         {"--seed", true},
                         {"--cyclic", false},
                         {"--bound", true},
                         {"--shard", true},
                         {"--format", true}},
                        argc, argv);
  if (!args.operands().empty())
    usage_error(self, "unexpected operand '" + args.operands()[0] + "'");
  const Range rules = parse_range(args, "--rules", args.required("--rules"), 0, 255);
  const Seed seed = parse_seed(args, args.value("--seed", "left"), true, false);
  const bool all = seed.kind == SeedKind::kAll;
  const Range lengths = parse_range(args, "--lengths", args.required("--lengths"), 1,
                                    all ? kMaxAllLength : kMaxLength);
  const bool cyclic = args.has("--cyclic");
  const uint64_t bound =
      parse_number(args, "--bound", args.value("--bound", "16384"), 0, INT32_MAX);
  const Shard shard = parse_shard(args, args.value("--shard", "0/1"));
  const Format format = parse_format(args);

  // Work items are (rule, length) pairs, rule-major; shard I of N takes items I, I+N, ...
  const uint64_t nlengths = lengths.last - lengths.first + 1;
  const uint64_t items = (rules.last - rules.first + 1) * nlengths;
  // Progress counts starting configurations: one per item, or 2^length with --seed all.
  uint64_t work = 0;
  for (uint64_t item = shard.index; item < items; item += shard.count) {
    work += all ? uint64_t{1} << (lengths.first + item % nlengths) : 1;
  }
  Progress progress("sweep", all ? "configurations" : "items", work);
  uint64_t done = 0;
  const std::string name = seed_name(seed);
  for (uint64_t item = shard.index; item < items; item += shard.count) {
    const auto rule = static_cast<unsigned>(rules.first + item / nlengths);
    const auto len = static_cast<int32_t>(lengths.first + item % nlengths);
    OrbitRecord record{rule, static_cast<uint64_t>(len), name, cyclic, 0, 0};
    std::string witness;
    if (all) {
      const LongestPeriod best = longest_period(rule, len, bound, cyclic, progress, done);
      record.transient = best.result.transient;
      record.period = best.result.period;
      witness = pattern_of(best.witness, len);
      record.witness = &witness;
      done += uint64_t{1} << len;
    } else {
      const uvector config = seed_config(seed, static_cast<int32_t>(rule), len);
      const PackedResult r = search(rule, len, config, bound, cyclic);
      record.transient = r.transient;
      record.period = r.period;
      ++done;
    }
    const std::string line = format_record(record, format);
    progress.clear();
    std::fwrite(line.data(), 1, line.size(), stdout);
    flush_output();  // a batch job cut short keeps every finished line
    progress.update(done);
  }
  progress.finish();
  return kExitOk;
}

}  // namespace

const Command kSweepCommand = {
    "sweep",
    "sweep --rules A-B --lengths A-B [--seed left|middle|right|random|all] [--cyclic]\n"
    "                    [--bound N] [--shard I/N] [--format csv|json]",
    "transient and period of elementary automata over rules x lengths",
    "Follows the orbit of a starting configuration under every elementary automaton (width\n"
    "3, 2 states) with a rule in A-B, on every length in A-B, until a configuration repeats,\n"
    "with exactly the results of the orbit tool (orbit [-l|-m|-r|-R] [-c] [-b N] RULE LEN).\n"
    "One line per (rule, length) work item, rule-major, lengths increasing:\n"
    "\n"
    "  csv:   rule,length,seed,cyclic,transient,period\n"
    "  json:  "
    "{\"rule\":R,\"length\":L,\"seed\":\"S\",\"cyclic\":false,\"transient\":T,\"period\":P}\n"
    "\n"
    "transient is the time at which the repeated configuration first occurred, period the\n"
    "distance to its second occurrence; both are 0 when nothing repeated within the bound.\n"
    "With --seed all every one of the 2^length configurations is a starting point; the line\n"
    "gives the longest period, the transient of its witness and, as a seventh field\n"
    "(\"witness\" in json), the witness: the first starting pattern with that period in\n"
    "dictionary order, cell 0 first.\n"
    "\n"
    "options:\n"
    "  --rules A-B     rules A to B (0 .. 255); a single number is a range of one\n"
    "  --lengths A-B   lattice lengths A to B (1 .. 65536; with --seed all at most 32)\n"
    "  --seed S        left (default), middle (cell length/2), right: one live cell there;\n"
    "                  random: the orbit tool's random configuration (generator seeded with\n"
    "                  length + rule); all: every configuration\n"
    "  --cyclic        cyclic boundary (default: fixed, all outside cells 0)\n"
    "  --bound N       the largest number of steps (default 16384, as the orbit tool)\n"
    "  --shard I/N     only the work items I, I+N, I+2N, ... (0 <= I < N); the outputs of\n"
    "                  the N shards, sorted by rule and then length, are the unsharded output\n"
    "  --format F      csv (default) or json (one object per line)\n"
    "\n"
    "A progress line (items, or with --seed all configurations, done; rate; time left) is\n"
    "drawn on stderr when it is a terminal.\n"
    "The search keeps a few configurations at a time (Brent's cycle detection; up to 64\n"
    "cells packed into one machine word), so memory does not grow with the bound.\n"
    "\n"
    "examples:\n"
    "  symdyn sweep --rules 0-255 --lengths 1-20 --seed middle --cyclic > sweep.csv\n"
    "  symdyn sweep --rules 0-255 --lengths 1-16 --seed all --shard 3/8 > part3.csv\n"
    "  parallel symdyn sweep --rules 0-255 --lengths 1-40 --shard {}/8 ::: 0 1 2 3 4 5 6 7 \\\n"
    "      | sort -t, -k1,1n -k2,2n > sweep.csv\n",
    run,
};

}  // namespace symdyn::cli
