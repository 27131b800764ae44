// image: the images of the full shift under the iterates of rules, step by step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/shiftimage.h>

#include "args.h"
#include "commands.h"
#include "parallel.h"
#include "progress.h"
#include "seed.h"
#include "shift_source.h"

namespace symdyn::cli {

namespace {

// --all runs through K^(K^W) rules.
constexpr uint64_t kMaxAllRules = uint64_t{1} << 32;

// Formats all steps of one rule into a single string and touches no stream, so worker threads can
// call it at the same time and the lines of a rule stay together.
std::string rows_text(const mpz_class& rule, const std::vector<ImageStep>& rows, bool json) {
  std::string out;
  const std::string r = rule.get_str();
  for (const ImageStep& s : rows) {
    char entropy[40];
    // The image of a full shift is never empty, so the entropy is finite and needs no case for
    // infinity.
    std::snprintf(entropy, sizeof entropy, "%.15g", s.entropy);
    if (json) {
      out += "{\"rule\":" + r + ",\"step\":" + std::to_string(s.step) +
             ",\"subset\":" + std::to_string(s.subset) +
             ",\"minimal\":" + std::to_string(s.minimal) +
             ",\"fischer\":" + std::to_string(s.fischer) + ",\"arcs\":" + std::to_string(s.arcs) +
             ",\"entropy\":" + entropy + ",\"excluded\":" + std::to_string(s.excluded) +
             ",\"stable\":" + (s.stable ? "true" : "false") + "}\n";
    } else {
      // The column order is the one given in the help, and the step and counts need no quoting.
      // The flag is 1 or 0 here but true or false in JSON.
      out += r + "," + std::to_string(s.step) + "," + std::to_string(s.subset) + "," +
             std::to_string(s.minimal) + "," + std::to_string(s.fischer) + "," +
             std::to_string(s.arcs) + "," + entropy + "," + std::to_string(s.excluded) + "," +
             (s.stable ? "1" : "0") + "\n";
    }
  }
  return out;
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--steps", true},
                         {"--width", true},
                         {"--states", true},
                         {"--all", false},
                         {"--shard", true},
                         {"--format", true},
                         {"--jobs", true}},
                        argc, argv);
  // Makes the option compulsory, so the fallback "1" on the next line is not used.
  if (!args.has("--steps")) usage_error(self, "--steps N is needed");
  const uint64_t steps = parse_number(args, "--steps", args.value("--steps", "1"), 1, 4096);
  const uint64_t width = parse_number(args, "--width", args.value("--width", "3"), 1, 4096);
  const uint64_t k = parse_number(args, "--states", args.value("--states", "2"), 2, 31);
  const bool all = args.has("--all");
  // True when both are given and when neither is: the two sides are equal exactly in those cases.
  if (all == !args.operands().empty()) usage_error(self, "give either RULE... or --all");
  // The default 0/1 is the single shard that takes the whole work list.
  const Shard shard = parse_shard(args, args.value("--shard", "0/1"));
  const bool json = parse_format(args) == Format::kJson;
  const unsigned jobs = parse_jobs(args);

  std::vector<CA> listed;
  // Every rule is parsed before any work starts, so a bad number late in the list ends the run
  // before the first result line.
  for (const auto& text : args.operands()) listed.push_back(rule_of(args, text, width, k));
  // Carries only the width and the number of states, which all rules of a run share; one check
  // therefore covers the whole list, and rule_at takes both values from here.
  const CA shape(static_cast<uint32_t>(width), static_cast<uint32_t>(k), 0);
  const std::string problem = image_steps_problem(shape, static_cast<uint32_t>(steps));
  if (!problem.empty()) input_error(problem);
  mpz_class rules;
  // K^(K^W): 2 states and width 3 give 2^8 = 256 rules. Width 5 gives exactly 2^32, which the test
  // below still admits, while 3 states and width 3 give 3^27 and are refused.
  mpz_ui_pow_ui(rules.get_mpz_t(), k, static_cast<unsigned long>(table_size(shape)));
  if (all && rules > mpz_class(std::to_string(kMaxAllRules)))
    input_error("--all: " + rules.get_str() + " rules are too many; list the rules instead");

  // Shard I of N takes the entries I, I+N, ... of the work list.
  const uint64_t entries = all ? rules.get_ui() : listed.size();
  // Counts the entries index, index + count and so on: 10 entries in shard 2/3 are 2, 5 and 8, and
  // (10 - 2 - 1) / 3 + 1 = 3. The guard keeps the unsigned subtraction from wrapping when the
  // shard starts past the end.
  const uint64_t in_shard =
      entries > shard.index ? (entries - shard.index - 1) / shard.count + 1 : 0;
  // Maps a position within the shard to a rule: position 2 of shard 2/3 is entry 8. With --all the
  // entry is the rule number itself, so no list is stored.
  const auto rule_at = [&](uint64_t position) {
    const uint64_t entry = shard.index + position * shard.count;
    return all ? CA(shape.width, shape.k, mpz_class(static_cast<unsigned long>(entry)))
               : listed[entry];
  };
  // Advanced by next without a lock, so calls to next must not overlap.
  uint64_t next_position = 0;
  const auto next = [&](uint64_t& position) {
    if (next_position >= in_shard) return false;
    position = next_position++;
    return true;
  };
  // May run on several threads at once: it only reads the captured values and builds its own CA.
  const auto work = [&](const uint64_t& position) {
    const CA ca = rule_at(position);
    return rows_text(ca.rule, image_steps(ca, static_cast<uint32_t>(steps)), json);
  };
  Progress progress("image", "rules", all ? in_shard : 0);
  uint64_t done = 0;
  // The position is ignored because results arrive in work order. The progress line is cleared
  // before the write and redrawn after it, so the two do not mix on a terminal.
  const auto consume = [&](const uint64_t&, std::string&& lines) {
    progress.clear();
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    // Checked after every rule, so that a failed write stops the run instead of computing further
    // rules for nothing.
    if (std::ferror(stdout) != 0) throw OutputFailed{};
    progress.update(++done);
  };
  try {
    // No more threads than rules, and at least one: 8 jobs for 3 rules use 3, and an empty shard
    // still passes 1.
    ordered_parallel<uint64_t, std::string>(
        static_cast<unsigned>(std::min<uint64_t>(jobs, std::max<uint64_t>(in_shard, 1))), next,
        work, consume);
  } catch (const OutputFailed&) {
    flush_output();
  }
  progress.finish();
  return kExitOk;
}

}  // namespace

// The bounds in the text restate the ranges parsed in run and kMaxAllRules. The last example
// writes 256 * 4 = 1024 lines, one for each rule and step.
const Command kImageCommand = {
    "image",
    "image (RULE... | --all) --steps N [--width W] [--states K] [--shard I/N]\n"
    "                    [--jobs J] [--format csv|json]",
    "the images of the full shift under the iterates of cellular automata",
    "For each rule and each step t = 1 .. N, describes the t-step image of the full shift on\n"
    "K letters, the sofic shift of the de Bruijn semiautomaton of the rule composed t times.\n"
    "One line per rule and step, rules in the order given (with --all in increasing order):\n"
    "\n"
    "  csv:   rule,step,subset,minimal,fischer,arcs,entropy,excluded,stable\n"
    "  json:  {\"rule\":R,\"step\":T,\"subset\":S,...,\"stable\":true}\n"
    "\n"
    "subset    states of the subset automaton of the de Bruijn semiautomaton\n"
    "minimal   states of its minimal automaton\n"
    "fischer   states of the Fischer cover; arcs, its arcs\n"
    "entropy   ln of the Perron root of the Fischer cover\n"
    "excluded  the length of a shortest block of the (t-1)-step image that the t-step image\n"
    "          lacks, 0 when none (step 0 is the full shift)\n"
    "stable    1 when the t-step image equals the (t-1)-step image, else 0\n"
    "\n"
    "options:\n"
    "  --steps N     the number of steps (needed)\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, 2 to 31 (default 2)\n"
    "  --all         every rule 0 .. K^(K^W)-1, at most 2^32 of them; a progress line is\n"
    "                drawn on stderr when it is a terminal\n"
    "  RULE...       rule numbers in decimal, below K^(K^W)\n"
    "  --shard I/N   only the entries I, I+N, I+2N, ... of the rules (0 <= I < N)\n"
    "  --format F    csv (default) or json (one object per line)\n"
    "  --jobs J      threads (default: the online cores); the lines come in the same order\n"
    "                with the same contents for every J\n"
    "\n"
    "The subset construction can need memory exponential in the de Bruijn states; past the\n"
    "memory limit the run ends with an error.\n"
    "\n"
    "examples:\n"
    "  symdyn image 126 --steps 5\n"
    "  symdyn image --all --steps 4 > images.csv\n",
    run,
};

}  // namespace symdyn::cli
