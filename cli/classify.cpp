// classify: the class of the global map and the balance of every rule asked for.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/debruijn.h>

#include "args.h"
#include "commands.h"
#include "progress.h"

namespace symdyn::cli {

namespace {

// Keeps the de Bruijn pair graph (about (K^(W-1))^2 / 2 states) small enough to build.
constexpr uint64_t kMaxTableSize = 4096;
// The balance test counts K^M blocks over K^(M+W-1) preimages.
constexpr uint64_t kMaxBalanceBlocks = uint64_t{1} << 24;
// --all runs through K^(K^W) rules.
constexpr uint64_t kMaxAllRules = uint64_t{1} << 32;

// base^exponent, or limit+1 as soon as it passes `limit`.
uint64_t bounded_power(uint64_t base, uint64_t exponent, uint64_t limit) {
  uint64_t value = 1;
  for (uint64_t i = 0; i < exponent; ++i) {
    if (value > limit / base) return limit + 1;
    value *= base;
  }
  return value;
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(
      self, {{"--width", true}, {"--states", true}, {"--block", true}, {"--all", false}}, argc,
      argv);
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

  CA ca(static_cast<uint32_t>(width), static_cast<uint32_t>(k), 0);
  std::string line;
  const auto classify_one = [&]() {
    const int cls = classify_ca(ca);
    const int balanced = balanced_ca(ca, static_cast<uint32_t>(block));
    line = ca.rule.get_str();
    line += ',';
    line += static_cast<char>('0' + cls);
    line += ',';
    line += static_cast<char>('0' + balanced);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    // A full disk stops a long --all run at once instead of at its end.
    if (std::ferror(stdout) != 0) flush_output();
  };
  if (!all) {
    for (const auto& rule : listed) {
      ca.rule = rule;
      classify_one();
    }
    return kExitOk;
  }
  const uint64_t count = rules.get_ui();  // at most 2^32, checked above
  Progress progress("classify", "rules", count);
  for (uint64_t done = 0; done < count; ++done) {
    ca.rule = static_cast<unsigned long>(done);
    progress.clear();
    classify_one();
    progress.update(done + 1);
  }
  progress.finish();
  return kExitOk;
}

}  // namespace

const Command kClassifyCommand = {
    "classify",
    "classify [--width W] [--states K] [--block M] (RULE... | --all)",
    "class of the global map and balance of cellular automata",
    "Classifies cellular automata of neighbourhood width W over K cell states by their global\n"
    "map on bi-infinite configurations, and tests the balance of their rule tables. Writes one\n"
    "CSV line per rule, in the order given (with --all in increasing rule order):\n"
    "\n"
    "  rule,class,balanced\n"
    "\n"
    "class     0: not onto\n"
    "          1: onto, not one-to-one; two different configurations with the same image\n"
    "             agree on a half-line\n"
    "          2: onto, not one-to-one, and no such pair exists\n"
    "          3: one-to-one\n"
    "balanced  1 when every block of M cells has exactly K^(W-1) preimages of M+W-1 cells,\n"
    "          else 0 (with M = 1: every state appears equally often in the rule table)\n"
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
    "\n"
    "Limits: K^W at most 4096 table entries; K^(M+W-1) at most 2^24.\n"
    "\n"
    "examples:\n"
    "  symdyn classify 30 90 110 170\n"
    "  symdyn classify --width 4 --all > width4.csv\n"
    "  symdyn classify --width 2 --states 3 --block 3 --all\n",
    run,
};

}  // namespace symdyn::cli
