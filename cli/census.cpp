// census: how many rules of a whole rule space fall in each class, counted over the rules
// balanced on single cells only (every other rule is not onto).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/census.h>

#include "args.h"
#include "commands.h"
#include "parallel.h"
#include "progress.h"

namespace symdyn::cli {

namespace {

// Ranks of balanced rules per task: a few milliseconds of work.
constexpr uint64_t kRunLength = uint64_t{1} << 16;

using Task = PositionRun;  // rank offsets in the shard

// Checks the arguments, cuts this shard's share of the balanced rules into runs, classifies the
// runs on the worker threads and adds up their counts. The unbalanced rules are never visited;
// their number comes from a subtraction at the end.
int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(
      self, {{"--width", true}, {"--states", true}, {"--shard", true}, {"--jobs", true}}, argc,
      argv);
  if (!args.operands().empty()) usage_error(self, "no operands are taken");
  const uint64_t width = parse_number(args, "--width", args.value("--width", "3"), 1, 4096);
  const uint64_t k = parse_number(args, "--states", args.value("--states", "2"), 2, 4096);
  const uint64_t table = bounded_power(k, width, CensusEngine::kMaxTable);
  // Must come before the power below, whose exponent is the table size.
  if (table > CensusEngine::kMaxTable) {
    usage_error(self, "--states " + std::to_string(k) + " --width " + std::to_string(width) +
                          ": rule tables of more than " + std::to_string(CensusEngine::kMaxTable) +
                          " entries are not classified");
  }
  const Shard shard = parse_shard(args, args.value("--shard", "0/1"));
  const unsigned jobs = parse_jobs(args);

  mpz_class rules;
  // For width 3 and 2 states this is 2^8 = 256 rules, of which 70 are balanced (4 ones among 8
  // entries).
  mpz_ui_pow_ui(rules.get_mpz_t(), k, table);
  const mpz_class balanced =
      single_cell_balanced_rules(static_cast<uint32_t>(width), static_cast<uint32_t>(k));
  // Shard I of N takes the ranks floor(I B / N) .. floor((I+1) B / N) - 1 of the B balanced
  // rules; shard 0 also counts the unbalanced rules, so that the shards add up.
  const mpz_class first =
      balanced * mpz_class(std::to_string(shard.index)) / mpz_class(std::to_string(shard.count));
  // The same formula as the start of the next shard, so neighbours meet without gap or overlap. 70
  // balanced rules in 3 shards split at 23 and 46, giving 23, 23 and 24. With more shards than
  // rules some spans are empty.
  const mpz_class end = balanced * mpz_class(std::to_string(shard.index + 1)) /
                        mpz_class(std::to_string(shard.count));
  const mpz_class span = end - first;
  // A span of at most 63 bits also leaves room for the rounding up in the number of runs below,
  // which would otherwise be able to wrap.
  if (mpz_sizeinbase(span.get_mpz_t(), 2) > 63) {
    usage_error(self, span.get_str() + " balanced rules in one run are too many; use --shard");
  }
  const uint64_t count = span.get_ui();

  ClassCounts total{};
  uint64_t done = 0;
  RunsOf next(count, kRunLength);
  // Adds the start of the shard to the offset in the task to get a rank among all balanced rules.
  // It reads shared values but changes none; the totals are changed in consume.
  const auto work = [&](const Task& task) {
    return balanced_rule_census(static_cast<uint32_t>(width), static_cast<uint32_t>(k),
                                first + mpz_class(std::to_string(task.first)), task.count);
  };
  Progress progress("census", "rules", count);
  const auto consume = [&](const Task& task, ClassCounts&& counts) {
    for (int c = 0; c < 4; ++c) total[c] += counts[c];
    done += task.count;
    progress.update(done);
  };
  // Rounds up, so 65536 rules are one run and 65537 are two. Threads beyond the number of runs
  // would have nothing to do.
  const uint64_t runs = (count + kRunLength - 1) / kRunLength;
  ordered_parallel<Task, ClassCounts>(static_cast<unsigned>(std::min<uint64_t>(jobs, runs)), next,
                                      work, consume);
  progress.finish();
  // A big number, because the unbalanced rules added next can far exceed 64 bits.
  mpz_class class0(std::to_string(total[0]));
  // One shard alone may add these, or the sum over the shards would count them repeatedly. For
  // width 3 and 2 states they are 256 - 70 = 186.
  if (shard.index == 0) class0 += rules - balanced;
  std::string out = "0," + class0.get_str() + "\n";
  for (int c = 1; c < 4; ++c) out += std::to_string(c) + "," + std::to_string(total[c]) + "\n";
  // The result is not tested here, because a failed write leaves the error flag set on stdout and
  // flush_output then ends the run with status 1.
  std::fwrite(out.data(), 1, out.size(), stdout);
  flush_output();
  return kExitOk;
}

}  // namespace

// The synopsis is more than help text: ParsedArgs also reads the mutually exclusive options from
// it. Options named here must match the list given to ParsedArgs in run, which decides what is
// accepted.
const Command kCensusCommand = {
    "census",
    "census [--width W] [--states K] [--shard I/N] [--jobs J]",
    "how many cellular automata of a rule space fall in each class",
    "Counts the rules of width W over K cell states (all K^(K^W) of them) in each class of\n"
    "`symdyn classify`, and writes one line class,count for the classes 0 to 3:\n"
    "\n"
    "  0: not onto   1, 2: onto, not one-to-one   3: one-to-one\n"
    "\n"
    "Only the rules balanced on single cells (every state K^(W-1) times in the table) are\n"
    "classified; every other rule is not onto and counted in class 0 at once. With three\n"
    "or four states only the least rule of each orbit of the symmetries (the mirror image\n"
    "of the neighbourhood, the permutations of the states) is classified, and counted with\n"
    "its orbit. The counts are those of `symdyn classify --all`.\n"
    "\n"
    "options:\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, at least 2 (default 2)\n"
    "  --shard I/N   only part I of N of the balanced rules (0 <= I < N); shard 0 also\n"
    "                counts the others, so the counts of the N shards add up to the whole\n"
    "  --jobs J      threads (default: the online cores)\n"
    "\n"
    "Limits: K^W at most 4096 table entries; at most 2^63 balanced rules per shard.\n"
    "\n"
    "examples:\n"
    "  symdyn census --width 4\n"
    "  symdyn census --width 3 --states 3 --shard 0/16\n",
    run,
};

}  // namespace symdyn::cli
