// sweep: transient and period of cellular automata over ranges of rules and lengths, on
// several threads, split into shards for independent processes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <symdyn/budget.h>

#include "args.h"
#include "automaton.h"
#include "commands.h"
#include "orbits.h"
#include "parallel.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

// Rows of int cells; a search keeps four of them per thread.
constexpr uint64_t kMaxLength = uint64_t{1} << 20;
// --seed all runs K^length configurations, at most this many.
constexpr uint64_t kMaxAllConfigurations = uint64_t{1} << 32;
// Configurations of one --seed all item searched by one task.
constexpr uint64_t kConfigurationsPerTask = uint64_t{1} << 14;
// More items than this make the progress total unknown rather than counted one by one.
constexpr uint64_t kCountedItems = uint64_t{1} << 24;

// The longest length whose K^length configurations --seed all can run through.
uint64_t max_all_length(uint32_t k) {
  uint64_t len = 0;
  for (uint64_t c = k; c <= kMaxAllConfigurations; c *= k) ++len;
  return len;
}

uint64_t ipow(uint64_t base, uint64_t exponent) {
  uint64_t p = 1;
  for (uint64_t i = 0; i < exponent; ++i) p *= base;
  return p;
}

// A run of consecutive work items of the shard, or with --seed all a stretch of the starting
// configurations of one item.
struct Task {
  uint64_t item = 0;             // the first item
  uint64_t count = 0;            // items in the run (1 with --seed all)
  std::vector<uvector> configs;  // the starting configurations (not with --seed all)
  uint64_t lo = 0;               // --seed all: dictionary indices [lo, hi) of the item
  uint64_t hi = 0;
  bool last = false;  // --seed all: the item's last stretch
};

struct TaskResult {
  std::vector<PackedResult> results;
  LongestPeriod best;
};

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--rules", true},
                         {"--lengths", true},
                         {"--width", true},
                         {"--states", true},
                         {"--seed", true},
                         {"--cyclic", false},
                         {"--bound", true},
                         {"--shard", true},
                         {"--format", true},
                         {"--jobs", true}},
                        argc, argv);
  if (!args.operands().empty())
    usage_error(self, "unexpected operand '" + args.operands()[0] + "'");
  const Shape shape = parse_shape(args);
  const std::string rules_text = args.required("--rules");
  const BigRange rules = parse_big_range(args, "--rules", rules_text);
  if (!rule_in_range(rules.last, shape)) rule_range_error(args, "--rules", rules_text, shape);
  const Seed seed = parse_seed(args, args.value("--seed", "left"), true, true, shape.k);
  const bool all = seed.kind == SeedKind::kAll;
  const Range lengths = parse_range(args, "--lengths", args.required("--lengths"), 1,
                                    all ? max_all_length(shape.k) : kMaxLength);
  check_pattern_fits(args, seed, lengths.first, "--lengths");
  const bool cyclic = args.has("--cyclic");
  const uint64_t bound =
      parse_number(args, "--bound", args.value("--bound", "16384"), 0, INT32_MAX);
  const Shard shard = parse_shard(args, args.value("--shard", "0/1"));
  const Format format = parse_format(args);
  const unsigned jobs = parse_jobs(args);

  // Work items are (rule, length) pairs, rule-major; shard I of N takes items I, I+N, ...
  const uint64_t nlengths = lengths.last - lengths.first + 1;
  const mpz_class nrules = rules.last - rules.first + 1;
  const mpz_class nitems = nrules * nlengths;
  if (nitems >= mpz_class(1) << 63)
    usage_error(self, "--rules: too many work items (2^63 or more)");
  const uint64_t items = mpz_class(nitems).get_ui();
  const uint64_t in_shard = items > shard.index ? (items - shard.index - 1) / shard.count + 1 : 0;
  const auto length_of = [&](uint64_t item) { return lengths.first + item % nlengths; };
  const auto rule_of = [&](uint64_t item) {
    return mpz_class(rules.first + static_cast<unsigned long>(item / nlengths));
  };

  // Progress counts starting configurations: one per item, or K^length with --seed all.
  uint64_t work = all ? 0 : in_shard;
  if (all && in_shard <= kCountedItems) {
    for (uint64_t item = shard.index; item < items; item += shard.count) {
      work += ipow(shape.k, length_of(item));
    }
  }
  Progress progress("sweep", all ? "configurations" : "items", work);

  // Small items are handed out in runs, so that threads do not queue for each one; a run is
  // short enough that every thread gets several.
  const uint64_t run_length = std::clamp<uint64_t>(in_shard / (uint64_t{8} * jobs), 1, 64);
  uint64_t next_item = shard.index;
  uint64_t next_lo = 0;
  const auto next = [&](Task& task) {
    if (next_item >= items) return false;
    task = Task{};
    task.item = next_item;
    if (all) {
      const uint64_t total = ipow(shape.k, length_of(next_item));
      task.count = 1;
      task.lo = next_lo;
      task.hi = std::min(total, next_lo + kConfigurationsPerTask);
      task.last = task.hi == total;
      next_lo = task.hi;
      if (task.last) {
        next_item += shard.count;
        next_lo = 0;
      }
      return true;
    }
    // Starting configurations are made here, in order, because the random seed draws from
    // the platform generator, which has one state for the whole process.
    for (; task.count < run_length && next_item < items; ++task.count) {
      const auto len = static_cast<int32_t>(length_of(next_item));
      task.configs.push_back(seed_config(seed, rule_of(next_item), len, shape.k));
      next_item += shard.count;
    }
    return true;
  };
  const auto work_on = [&](const Task& task) {
    TaskResult out;
    if (all) {
      const Automaton automaton(shape, rule_of(task.item));
      const auto len = static_cast<int32_t>(length_of(task.item));
      out.best = longest_period(automaton, len, bound, cyclic, task.lo, task.hi);
      return out;
    }
    // A run may span several rules; each gets its table once.
    std::optional<Automaton> automaton;
    uint64_t rule_index = 0;
    for (uint64_t i = 0; i < task.count; ++i) {
      check_cancel();
      const uint64_t item = task.item + i * shard.count;
      if (!automaton || item / nlengths != rule_index) {
        rule_index = item / nlengths;
        automaton.emplace(shape, rule_of(item));
      }
      out.results.push_back(find_orbit(*automaton, task.configs[i], bound, cyclic));
    }
    return out;
  };

  uint64_t done = 0;
  LongestPeriod best;  // of the --seed all item in progress
  const auto write = [&](uint64_t item, const PackedResult& r, const std::string* witness) {
    OrbitRecord record{
        rule_of(item).get_str(), length_of(item), seed.name, cyclic, r.transient, r.period};
    record.witness = witness;
    const std::string line = format_record(record, format);
    progress.clear();
    std::fwrite(line.data(), 1, line.size(), stdout);
    flush_or_throw();  // a batch job cut short keeps every finished line
  };
  const auto consume = [&](const Task& task, TaskResult&& out) {
    if (all) {
      // Stretches come in order: the first configuration with the longest period wins.
      if (task.lo == 0 || out.best.result.period > best.result.period) best = out.best;
      done += task.hi - task.lo;
      if (task.last) {
        const std::string witness =
            pattern_of_index(best.witness, static_cast<int32_t>(length_of(task.item)), shape.k);
        write(task.item, best.result, &witness);
      }
    } else {
      for (uint64_t i = 0; i < task.count; ++i) {
        write(task.item + i * shard.count, out.results[i], nullptr);
      }
      done += task.count;
    }
    progress.update(done);
  };
  try {
    // No more threads than tasks: a short sweep starts no idle threads.
    const uint64_t per_item =
        all ? (ipow(shape.k, lengths.last) + kConfigurationsPerTask - 1) / kConfigurationsPerTask
            : 1;
    const uint64_t tasks = !all ? (in_shard + run_length - 1) / run_length
                           : in_shard > UINT64_MAX / per_item ? UINT64_MAX
                                                              : in_shard * per_item;
    ordered_parallel<Task, TaskResult>(static_cast<unsigned>(std::min<uint64_t>(jobs, tasks)), next,
                                       work_on, consume);
  } catch (const OutputFailed&) {
    flush_output();  // reports the failure and exits
  }
  progress.finish();
  return kExitOk;
}

}  // namespace

const Command kSweepCommand = {
    "sweep",
    "sweep --rules A-B --lengths A-B [--width W] [--states K]\n"
    "                    [--seed left|middle|right|random|all|PATTERN|@FILE] [--cyclic]\n"
    "                    [--bound N] [--shard I/N] [--format csv|json] [--jobs J]",
    "transient and period of cellular automata over rules x lengths",
    "Follows the orbit of a starting configuration under every cellular automaton (width W,\n"
    "K states; by default the elementary automata) with a rule in A-B, on every length in\n"
    "A-B, until a configuration repeats, with exactly the results of the orbit tool's trie\n"
    "search (for elementary automata: orbit [-l|-m|-r|-R] [-c] [-b N] RULE LEN).\n"
    "One line per (rule, length) work item, rule-major, lengths increasing:\n"
    "\n"
    "  csv:   rule,length,seed,cyclic,transient,period\n"
    "  json:  "
    "{\"rule\":R,\"length\":L,\"seed\":\"S\",\"cyclic\":false,\"transient\":T,\"period\":P}\n"
    "\n"
    "transient is the time at which the repeated configuration first occurred, period the\n"
    "distance to its second occurrence; both are 0 when nothing repeated within the bound.\n"
    "With --seed all every one of the K^length configurations is a starting point; the line\n"
    "gives the longest period, the transient of its witness and, as a seventh field\n"
    "(\"witness\" in json), the witness: the first starting pattern with that period in\n"
    "dictionary order, cell 0 first.\n"
    "\n"
    "options:\n"
    "  --rules A-B     rules A to B, numbers of any size below K^(K^W) (0 .. 255 for the\n"
    "                  elementary automata); a single number is a range of one\n"
    "  --lengths A-B   lattice lengths A to B (1 .. 2^20; with --seed all K^B at most 2^32)\n"
    "  --width W       neighbourhood width (default 3)\n"
    "  --states K      number of cell states, 2 .. 36 (default 2); K^W at most 2^22\n"
    "  --seed S        left (default), middle (cell length/2), right: one cell in state 1\n"
    "                  there; random: the orbit tool's random configuration (generator\n"
    "                  seeded with length + rule, rand() mod K per cell); all: every\n"
    "                  configuration; a pattern of digits 0 .. K-1 (a = 10, ...) for cells\n"
    "                  0, 1, ... (zeros after its end; at most the shortest length); or\n"
    "                  @FILE, a file holding such a pattern\n"
    "  --cyclic        cyclic boundary (default: fixed, all outside cells 0)\n"
    "  --bound N       the largest number of steps (default 16384, as the orbit tool)\n"
    "  --shard I/N     only the work items I, I+N, I+2N, ... (0 <= I < N); the outputs of\n"
    "                  the N shards, sorted by rule and then length, are the unsharded output\n"
    "  --format F      csv (default) or json (one object per line)\n"
    "  --jobs J        threads (default: the online cores); the items, and with --seed all\n"
    "                  the configurations of one item, are shared out, and the lines come\n"
    "                  in the same order with the same contents for every J\n"
    "\n"
    "A progress line (items, or with --seed all configurations, done; rate; time left) is\n"
    "drawn on stderr when it is a terminal.\n"
    "The search keeps a few configurations at a time (Brent's cycle detection; elementary\n"
    "automata on up to 64 cells packed into one machine word), so memory does not grow with\n"
    "the bound.\n"
    "\n"
    "examples:\n"
    "  symdyn sweep --rules 0-255 --lengths 1-20 --seed middle --cyclic > sweep.csv\n"
    "  symdyn sweep --rules 0-255 --lengths 1-16 --seed all --shard 3/8 > part3.csv\n"
    "  symdyn sweep --rules 0-19682 --width 2 --states 3 --lengths 1-12 --cyclic > k3.csv\n"
    "  parallel symdyn sweep --rules 0-255 --lengths 1-40 --jobs 1 --shard {}/8 \\\n"
    "      ::: 0 1 2 3 4 5 6 7 | sort -t, -k1,1n -k2,2n > sweep.csv\n",
    run,
};

}  // namespace symdyn::cli
