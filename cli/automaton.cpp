/*
 * Reads the shape and rule number of an automaton and expands them into its table. parse_shape
 * limits the number of table entries; the helpers below compute K^W again without a check, so they
 * rely on a Shape within that limit. parse_rule then tests the number against the shape before an
 * Automaton is built from it.
 */
#include "automaton.h"

namespace symdyn::cli {

Shape parse_shape(const ParsedArgs& args) {
  Shape shape;
  shape.width = static_cast<uint32_t>(
      parse_number(args, "--width", args.value("--width", "3"), 1, kMaxTableEntries));
  shape.k = static_cast<uint32_t>(
      parse_number(args, "--states", args.value("--states", "2"), 2, kMaxStates));
  uint64_t entries = 1;
  for (uint32_t i = 0; i < shape.width; ++i) {
    // Tested after every factor: entries is at most 2^22 before the multiplication and k at most
    // 36, so the product cannot overflow, and a huge width stops within 23 rounds.
    entries *= shape.k;
    if (entries > kMaxTableEntries) {
      usage_error(args.command(), "--states " + std::to_string(shape.k) + " --width " +
                                      std::to_string(shape.width) + ": rule tables of more than " +
                                      std::to_string(kMaxTableEntries) + " entries are refused");
    }
  }
  return shape;
}

namespace {

uint64_t table_entries(const Shape& shape) {
  uint64_t entries = 1;
  for (uint32_t i = 0; i < shape.width; ++i) entries *= shape.k;
  return entries;
}

mpz_class rule_count(const Shape& shape) {
  mpz_class count;
  mpz_ui_pow_ui(count.get_mpz_t(), shape.k, table_entries(shape));
  return count;
}

}  // namespace

bool rule_in_range(const mpz_class& rule, const Shape& shape) {
  // Has to come first, as mpz_sizeinbase ignores the sign.
  if (rule < 0) return false;
  // Below 2^(T * floor(log2 K)) a rule is surely below K^T: no need to build that number
  // (millions of digits for wide tables) for the rule numbers people type.
  unsigned log2k = 0;
  while ((uint64_t{2} << log2k) <= shape.k) ++log2k;
  // For K = 2 and W = 3 the bound is 8 bits: 255 passes here, while 256 has 9 bits and goes on to
  // the full comparison with 2^8, which refuses it.
  if (mpz_sizeinbase(rule.get_mpz_t(), 2) <= table_entries(shape) * log2k) return true;
  return rule < rule_count(shape);
}

void rule_range_error(const ParsedArgs& args, const std::string& what, const std::string& text,
                      const Shape& shape) {
  const uint64_t entries = table_entries(shape);
  const std::string count = entries <= 64 ? rule_count(shape).get_str()
                                          : std::to_string(shape.k) + "^" + std::to_string(entries);
  usage_error(args.command(), what + " " + text + " is out of range: there are " + count +
                                  " rules of width " + std::to_string(shape.width) + " over " +
                                  std::to_string(shape.k) + " states");
}

mpz_class parse_rule(const ParsedArgs& args, const std::string& what, const std::string& text,
                     const Shape& shape) {
  mpz_class rule = parse_big_number(args, what, text);
  if (!rule_in_range(rule, shape)) rule_range_error(args, what, text, shape);
  return rule;
}

Automaton::Automaton(const Shape& shape, const mpz_class& rule) : ca(shape.width, shape.k, rule) {
  rule_table(ca, table);
}

int Automaton::elementary_rule() const {
  if (ca.width != 3 || ca.k != 2) return -1;
  int rule = 0;
  // Entry d supplies bit d: the table 0,1,1,1,0,1,1,0 gives 2 + 4 + 8 + 32 + 64 = 110.
  for (int d = 0; d < 8; ++d) rule |= (table[static_cast<std::size_t>(d)] & 1) << d;
  return rule;
}

}  // namespace symdyn::cli
