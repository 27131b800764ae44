// classify: the class of the global map and the balance of every rule asked for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/debruijn.h>

#include "args.h"
#include "certificates.h"
#include "commands.h"
#include "parallel.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

// Keeps the de Bruijn pair graph (about (K^(W-1))^2 / 2 states) small enough to build.
constexpr uint64_t kMaxTableSize = 4096;
// The balance test counts K^M blocks over K^(M+W-1) preimages.
constexpr uint64_t kMaxBalanceBlocks = uint64_t{1} << 24;
// --all runs through K^(K^W) rules.
constexpr uint64_t kMaxAllRules = uint64_t{1} << 32;

// The rules of one task: a run of consecutive entries of the shard's work list.
struct Task {
  uint64_t first = 0;  // position in the shard
  uint64_t count = 0;
};

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--width", true},
                         {"--states", true},
                         {"--block", true},
                         {"--all", false},
                         {"--shard", true},
                         {"--format", true},
                         {"--jobs", true},
                         {"--witness", false},
                         {"--welch", false},
                         {"--neighbourhood", false}},
                        argc, argv);
  const uint64_t width = parse_number(args, "--width", args.value("--width", "3"), 1, 4096);
  const uint64_t k = parse_number(args, "--states", args.value("--states", "2"), 2, 4096);
  const uint64_t table = bounded_power(k, width, kMaxTableSize);
  if (table > kMaxTableSize) {
    usage_error(self, "--states " + std::to_string(k) + " --width " + std::to_string(width) +
                          ": rule tables of more than " + std::to_string(kMaxTableSize) +
                          " entries are not classified");
  }
  const uint64_t block = parse_number(args, "--block", args.value("--block", "1"), 0, 64);
  if (block > 0 && bounded_power(k, block + width - 1, kMaxBalanceBlocks) > kMaxBalanceBlocks) {
    usage_error(self, "--block " + std::to_string(block) + ": more than " +
                          std::to_string(kMaxBalanceBlocks) + " preimage blocks to count");
  }
  const bool all = args.has("--all");
  if (all == !args.operands().empty()) usage_error(self, "give either RULE... or --all");
  const Shard shard = parse_shard(args, args.value("--shard", "0/1"));
  const bool json = parse_format(args) == Format::kJson;
  const unsigned jobs = parse_jobs(args);
  const bool witness = args.has("--witness");
  const bool welch = args.has("--welch");
  const bool neighbourhood = args.has("--neighbourhood");

  mpz_class rules;  // K^(K^W), the number of rules
  mpz_ui_pow_ui(rules.get_mpz_t(), k, table);
  std::vector<mpz_class> listed;
  for (const auto& text : args.operands()) {
    mpz_class rule = parse_big_number(args, "RULE", text);
    if (rule >= rules) {
      usage_error(self, "RULE " + text + " is out of range: there are " + rules.get_str() +
                            " rules of width " + std::to_string(width) + " over " +
                            std::to_string(k) + " states");
    }
    listed.push_back(std::move(rule));
  }
  if (all && rules > mpz_class(std::to_string(kMaxAllRules))) {
    usage_error(self, "--all: " + rules.get_str() + " rules are too many; list the rules instead");
  }

  // The work list is the listed rules, or every rule in increasing order; shard I of N takes
  // its entries I, I+N, ...
  const uint64_t entries = all ? rules.get_ui() : listed.size();  // at most 2^32, checked above
  const uint64_t in_shard =
      entries > shard.index ? (entries - shard.index - 1) / shard.count + 1 : 0;
  const auto rule_at = [&](uint64_t position) {
    const uint64_t entry = shard.index + position * shard.count;
    return all ? mpz_class(static_cast<unsigned long>(entry)) : listed[entry];
  };

  // Runs are long enough to keep the threads off the lock and short enough that each thread
  // gets several.
  const uint64_t run_length = std::clamp<uint64_t>(in_shard / (uint64_t{8} * jobs), 1, 4096);
  uint64_t next_position = 0;
  const auto next = [&](Task& task) {
    if (next_position >= in_shard) return false;
    task.first = next_position;
    task.count = std::min(run_length, in_shard - next_position);
    next_position += task.count;
    return true;
  };
  const auto work = [&](const Task& task) {
    CA ca(static_cast<uint32_t>(width), static_cast<uint32_t>(k), 0);
    std::string lines;
    for (uint64_t i = 0; i < task.count; ++i) {
      check_cancel();
      ca.rule = rule_at(task.first + i);
      const int cls = classify_ca(ca);
      // An onto map is balanced on single cells (classify_ca answers 0 for every other).
      const int balanced =
          block == 1 && cls != 0 ? 1 : balanced_ca(ca, static_cast<uint32_t>(block));
      const std::string rule = ca.rule.get_str();
      const std::string extra = certificate_columns(ca, cls, witness, welch, json, neighbourhood);
      if (json) {
        lines += "{\"rule\":" + rule + ",\"class\":" + std::to_string(cls) +
                 ",\"balanced\":" + std::to_string(balanced) + extra + "}\n";
      } else {
        lines += rule + "," + std::to_string(cls) + "," + std::to_string(balanced) + extra + "\n";
      }
    }
    return lines;
  };
  Progress progress("classify", "rules", all ? in_shard : 0);
  uint64_t done = 0;
  const auto consume = [&](const Task& task, std::string&& lines) {
    progress.clear();
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    // A full disk stops a long --all run at once instead of at its end.
    if (std::ferror(stdout) != 0) throw OutputFailed{};
    done += task.count;
    progress.update(done);
  };
  try {
    // No more threads than runs: a short list of rules starts no idle threads.
    const uint64_t runs = (in_shard + run_length - 1) / run_length;
    ordered_parallel<Task, std::string>(static_cast<unsigned>(std::min<uint64_t>(jobs, runs)), next,
                                        work, consume);
  } catch (const OutputFailed&) {
    flush_output();  // reports the failure and exits
  }
  progress.finish();
  return kExitOk;
}

}  // namespace

const Command kClassifyCommand = {
    "classify",
    "classify [--width W] [--states K] [--block M] (RULE... | --all) [--shard I/N]\n"
    "                    [--format csv|json] [--jobs J] [--witness] [--welch]\n"
    "                    [--neighbourhood]",
    "class of the global map and balance of cellular automata",
    "Classifies cellular automata of neighbourhood width W over K cell states by their global\n"
    "map on bi-infinite configurations, and tests the balance of their rule tables. Writes one\n"
    "CSV line per rule, in the order given (with --all in increasing rule order):\n"
    "\n"
    "  csv:   rule,class,balanced\n"
    "  json:  {\"rule\":R,\"class\":C,\"balanced\":B}\n"
    "\n"
    "class     0: not onto\n"
    "          1: onto, not one-to-one; two different configurations with the same image\n"
    "             agree on a half-line\n"
    "          2: onto, not one-to-one, and no such pair exists\n"
    "          3: one-to-one\n"
    "balanced  1 when every block of M cells has exactly K^(W-1) preimages of M+W-1 cells,\n"
    "          else 0 (with M = 1: every state appears equally often in the rule table)\n"
    "\n"
    "With --witness a column witness follows balanced: what the class rests on, cells written\n"
    "as digits (0-9, a-z; numbers joined by '.' past 36 states):\n"
    "  class 0   a shortest block with no preimage (an orphan), the first in increasing\n"
    "            order among the shortest\n"
    "  class 1,2 two different configurations x/y of a ring of n cells with the same image,\n"
    "            n as small as possible, cell 0 first (cell i sees cells i-W/2 ..\n"
    "            i-W/2+W-1 around the ring; an onto map has no two blocks with one image\n"
    "            that agree on their first and last W-1 cells, so its collisions are periodic)\n"
    "  class 3   the inverse rule as RULE;WIDTH;OFFSET, as 'symdyn inverse' writes it\n"
    "With --welch four columns follow (after witness): welch_left,welch_middle,welch_right,\n"
    "degree, the Welch indices L, M, R of an onto map (L * M * R = K^(W-1)) and its degree,\n"
    "the number of preimages of a doubly transitive configuration (equal to M); empty for a\n"
    "map that is not onto (null in JSON). The orphan and index searches run over sets of\n"
    "de Bruijn words and can take long for wide rules.\n"
    "With --neighbourhood two columns follow (last): neighbourhood,neighbourhood_offset, the\n"
    "number of cells in the shortest block of the window that the new state depends on and\n"
    "the position of its first cell relative to the updated cell (window cell j is at\n"
    "j-W/2); 0,0 for a constant rule.\n"
    "\n"
    "Rule numbers follow the usual numbering of elementary automata: digit d of the rule in\n"
    "base K is the new state of a cell whose window, read as a base-K number with the\n"
    "leftmost cell most significant, has value d.\n"
    "\n"
    "options:\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, at least 2 (default 2)\n"
    "  --block M     block length of the balance test (default 1; 0 is always balanced)\n"
    "  --all         every rule 0 .. K^(K^W)-1, at most 2^32 of them; a progress line\n"
    "                (rules done, rate, time left) is drawn on stderr when it is a terminal\n"
    "  RULE...       rule numbers in decimal, of any size below K^(K^W)\n"
    "  --shard I/N   only the entries I, I+N, I+2N, ... of the rules (0 <= I < N); the\n"
    "                outputs of the N shards, sorted by rule, are the unsharded output\n"
    "  --format F    csv (default) or json (one object per line)\n"
    "  --jobs J      threads (default: the online cores); the lines come in the same order\n"
    "                with the same contents for every J\n"
    "  --witness     add the witness column\n"
    "  --welch       add the Welch index and degree columns\n"
    "  --neighbourhood  add the neighbourhood size and offset columns\n"
    "\n"
    "Limits: K^W at most 4096 table entries; K^(M+W-1) at most 2^24.\n"
    "\n"
    "examples:\n"
    "  symdyn classify 30 90 110 170\n"
    "  symdyn classify --witness --welch 30 90 110 170\n"
    "  symdyn classify --neighbourhood 170 204 51 0\n"
    "  symdyn classify --width 4 --all > width4.csv\n"
    "  symdyn classify --width 2 --states 3 --block 3 --all\n"
    "  symdyn classify --width 5 --all --shard 0/64 > part0.csv\n",
    run,
};

}  // namespace symdyn::cli
