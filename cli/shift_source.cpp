// The shift a command line names.
#include "shift_source.h"

#include <vector>

#include <symdyn/atom.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/values.h>

#include "value_file.h"

namespace symdyn::cli {

// Dispatches on the type of the value read. An SA or FA goes straight to `sofic_shift`, while a
// DFA is first turned into an SA.
Shift shift_of_file(const std::string& path, const std::string& command) {
  const UList value = read_value(path);
  switch (value.atom_type()) {
    case SAA:
      return sofic_shift(sa_value(value));
    case FAA:
      return sofic_shift(fa_value(value));
    case DFAA: {
      SA sa;
      dfa_to_sa(dfa_value(value), sa, true);
      return sofic_shift(sa);
    }
    default:
      input_error(display_name(path) + " holds a cellular automaton (CA); " + command +
                  " needs an SA, FA or DFA");
  }
}

// Both checks come before the `CA` is built: first the size of the rule table, then RULE against
// the number of rules. RULE is a big integer because that number soon outgrows 64 bits: width 3
// over 3 states has 3^27 rules, but width 4 already has 3^81.
CA rule_of(const ParsedArgs& args, const std::string& text, uint64_t width, uint64_t k) {
  const mpz_class rule = parse_big_number(args, "RULE", text);
  mpz_class rules;
  // The image's graph has K^(W-1) states per state of the shift, at most 2^26.
  const uint64_t table = bounded_power(k, width, uint64_t{1} << 27);
  // Must come before the power below, whose result has at least `table` bits: without the limit, a
  // large width would ask for an enormous number.
  if (table > (uint64_t{1} << 27))
    input_error("--states " + std::to_string(k) + " --width " + std::to_string(width) +
                ": the rule table has more than 2^27 entries");
  // K^(K^W) rules: width 3 over 2 states gives a table of 8 entries and 2^8 = 256 rules, so RULE
  // 255 passes and 256 is refused.
  mpz_ui_pow_ui(rules.get_mpz_t(), k, table);
  if (rule >= rules)
    input_error("RULE " + text + " is out of range: there are " + rules.get_str() +
                " rules of width " + std::to_string(width) + " over " + std::to_string(k) +
                " states");
  return CA(static_cast<uint32_t>(width), static_cast<uint32_t>(k), rule);
}

Shift shift_from_args(const ParsedArgs& args) {
  const Command& self = args.command();
  // Operands add one however many there are, so two files still sum to 1; the second half of the
  // test below catches them.
  const int sources = args.has("--full") + args.has("--forbid") + args.has("--image") +
                      (args.operands().empty() ? 0 : 1);
  if (sources != 1 || args.operands().size() > 1)
    usage_error(self, "give exactly one of --full K, --forbid WORDS, --image RULE or FILE");
  if (args.has("--letters") && !args.has("--forbid"))
    usage_error(self, "--letters goes with --forbid");
  // An option that the chosen source would not read is refused rather than silently ignored.
  for (const char* option : {"--width", "--states", "--steps", "--of"})
    if (args.has(option) && !args.has("--image"))
      usage_error(self, std::string(option) + " goes with --image");
  if (args.has("--full"))
    return full_shift(
        static_cast<uint32_t>(parse_number(args, "--full", args.value("--full", ""), 1, 31)));
  if (args.has("--forbid")) {
    const uint64_t k = parse_number(args, "--letters", args.value("--letters", "2"), 1, 31);
    std::vector<std::vector<int32_t>> words;
    const std::string& text = args.value("--forbid", "");
    size_t start = 0;
    // `text` never changes, so this condition only skips the loop for an empty list; otherwise the
    // break after the last word ends it.
    while (!text.empty()) {
      const size_t comma = text.find(',', start);
      // For "aa,ab" the first pass takes 2 characters from 0 and moves `start` to 3; the second
      // finds no comma and takes the rest. A trailing comma yields one more, empty item.
      const std::string item =
          text.substr(start, comma == std::string::npos ? comma : comma - start);
      std::vector<int32_t> word;
      if (!parse_word(item, word))
        input_error("--forbid: '" + item + "' is not a word of the letters a, b, ...");
      words.push_back(word);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    const std::string problem = forbidden_problem(words, static_cast<uint32_t>(k));
    if (!problem.empty()) input_error("--forbid: " + problem);
    return forbidden_shift(words, static_cast<uint32_t>(k));
  }
  if (args.has("--image")) {
    const uint64_t width = parse_number(args, "--width", args.value("--width", "3"), 1, 4096);
    const uint64_t k = parse_number(args, "--states", args.value("--states", "2"), 2, 31);
    const uint64_t steps = parse_number(args, "--steps", args.value("--steps", "1"), 0, 4096);
    const CA ca = rule_of(args, args.value("--image", ""), width, k);
    // Without --of the automaton acts on the full shift over its own K states.
    const Shift x = args.has("--of") ? shift_of_file(args.value("--of", ""), self.name)
                                     : full_shift(static_cast<uint32_t>(k));
    const std::string problem = image_problem(x, ca, static_cast<uint32_t>(steps));
    if (!problem.empty()) input_error("--image: " + problem);
    return image_shift(x, ca, static_cast<uint32_t>(steps));
  }
  // The source count above guarantees exactly one operand here.
  return shift_of_file(args.operands()[0], self.name);
}

}  // namespace symdyn::cli
