/*
 * Checks how the rule number of a cellular automaton turns into a lookup table, and the
 * number-to-digit conversions and powers that go with it. A table is the rule written in base k,
 * least significant digit first, so expected tables are either worked out by hand or rebuilt by
 * repeated division. Rule numbers are mpz_class values, and many cases sit on both sides of the
 * 32-bit and 64-bit limits. Inputs without a usable table or base must end the process with status
 * 1 and a message, which the death tests observe from a child process.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <symdyn/ca.h>

namespace symdyn {
namespace {

// The rule is kept as text because 18446744073709551616 (2^64) fits no built-in integer type.
// Entry d of the table is the coefficient of k^d: 110 = 2 + 4 + 8 + 32 + 64 sets entries 1, 2, 3,
// 5 and 6.
struct TableCase {
  uint32_t width;
  uint32_t k;
  std::string rule;  // decimal
  uvector table;
};

TEST(RuleTable, DigitsOfTheRuleNumber) {
  // With k above 2 the same reading holds: 5 = 2 + 1*3 starts 2, 1 in base 3, and 27 = 3 + 2*4 +
  // 1*16 gives 3, 2, 1, 0 in base 4. Missing high digits are zeros, and a negative rule gives a
  // table of zeros.
  const std::vector<TableCase> cases = {
      {3, 2, "110", {0, 1, 1, 1, 0, 1, 1, 0}},
      {3, 2, "0", {0, 0, 0, 0, 0, 0, 0, 0}},
      {3, 2, "255", {1, 1, 1, 1, 1, 1, 1, 1}},
      {3, 2, "256", {0, 0, 0, 0, 0, 0, 0, 0}},  // digits from position T on are ignored
      {3, 2, "366", {0, 1, 1, 1, 0, 1, 1, 0}},  // 366 = 256 + 110
      {3, 2, "-110", {0, 0, 0, 0, 0, 0, 0, 0}},
      {2, 3, "5", {2, 1, 0, 0, 0, 0, 0, 0, 0}},
      {1, 4, "27", {3, 2, 1, 0}},
      // width 5 needs the full 32 bits of the rule number, width 6 more than a machine word
      {5, 2, "4294967295", uvector(32, 1)},
      {6, 2, "18446744073709551615", uvector(64, 1)},
      {6, 2, "18446744073709551616", uvector(64, 0)},
  };
  for (const auto& c : cases) {
    const CA ca(c.width, c.k, mpz_class(c.rule));
    // 7 is no digit for any k used here, so an entry that rule_table left unwritten would show.
    uvector table(c.table.size(), 7);
    rule_table(ca, table);
    EXPECT_EQ(table, c.table) << "width " << c.width << " k " << c.k << " rule " << c.rule;
  }
}

TEST(RuleTable, HighDigitOfABigRule) {
  // 2^63: only window 63 of a width-6 table maps to 1.
  const CA ca(6, 2, mpz_class("9223372036854775808"));
  // Starts empty, so rule_table has to give the vector its 64 entries itself.
  uvector table;
  rule_table(ca, table);
  uvector expected(64, 0);
  expected[63] = 1;
  EXPECT_EQ(table, expected);
}

// Entry d of the table is floor(rule / k^d) mod k, by division of the whole number: rules of
// one machine word, of several, and past k^T (whose higher digits are ignored).
TEST(RuleTable, AgreesWithDivisionOnRandomRules) {
  gmp_randclass random(gmp_randinit_default);
  // A fixed seed repeats the same rules on every run, so a failure can be reproduced.
  random.seed(28);
  for (const auto& [width, k] : std::vector<std::pair<uint32_t, uint32_t>>{
           {1, 2}, {3, 2}, {4, 3}, {2, 7}, {6, 2}, {3, 5}, {7, 2}}) {
    const uint32_t T = static_cast<uint32_t>(bounded_power(k, width, UINT32_MAX));
    for (const unsigned long bits : {8ul, 40ul, 63ul, 64ul, 65ul, 200ul}) {
      const mpz_class rule = random.get_z_bits(bits);
      uvector table;
      rule_table(CA(width, k, rule), table);
      uvector expected(T);
      mpz_class rest = rule;
      // Takes exactly T digits: a short rule runs down to 0 and fills the rest with zeros, while
      // whatever remains of a long one is dropped.
      for (uint32_t d = 0; d < T; ++d) {
        expected[d] = static_cast<int32_t>(mpz_fdiv_ui(rest.get_mpz_t(), k));
        rest /= k;
      }
      EXPECT_EQ(table, expected) << "width " << width << " k " << k << " rule " << rule;
    }
  }
}

// The rules of a space are 0 .. k^(k^width) - 1, whether the count fits in a word or not.
TEST(RuleProblem, RulesEndBelowTheCountOfTheSpace) {
  for (const auto& [width, k] : std::vector<std::pair<uint32_t, uint32_t>>{
           {1, 2}, {3, 2}, {5, 2}, {6, 2}, {2, 3}, {3, 3}, {2, 8}, {1, 200}, {7, 2}}) {
    mpz_class count;
    // For width 3 and k = 2 this is 2^(2^3) = 256, so 255 is the last valid rule. Width 6 gives
    // 2^64, one more than a 64-bit word can hold.
    mpz_ui_pow_ui(count.get_mpz_t(), k, bounded_power(k, width, UINT32_MAX));
    const std::string where = "width " + std::to_string(width) + " k " + std::to_string(k);
    EXPECT_EQ(rule_problem(CA(width, k, 0)), "") << where;
    EXPECT_EQ(rule_problem(CA(width, k, count - 1)), "") << where;
    EXPECT_NE(rule_problem(CA(width, k, count)), "") << where;
    EXPECT_NE(rule_problem(CA(width, k, count + 12345)), "") << where;
    EXPECT_NE(rule_problem(CA(width, k, -1)), "") << where;
  }
  EXPECT_EQ(rule_problem(CA(3, 2, 256)),
            "CA: the rule 256 is out of range: there are 256 rules of width 3 over 2 states");
}

TEST(CARecord, CopyCopiesTheRuleNumber) {
  const CA a(3, 2, 110);
  CA b = a;
  // Changing the copy must leave the original at 110, which fails if the two share one number.
  b.rule += 1;
  EXPECT_EQ(a.rule, 110);
  EXPECT_EQ(b.rule, 111);
  EXPECT_FALSE(a == b);
  b.rule = 110;
  EXPECT_TRUE(a == b);
  const CA zero;
  EXPECT_EQ(zero.width, 0u);
  EXPECT_EQ(zero.k, 0u);
  EXPECT_EQ(zero.rule, 0);
}

TEST(Digits, NonPositiveNumbersHaveNoDigits) {
  // The vector starts with stale digits, and n below starts at 99, to show that old contents are
  // replaced even when there is nothing to write.
  uvector digits = {4, 5};
  to_digits(mpz_class(0), digits, 2);
  EXPECT_TRUE(digits.empty());
  digits = {4, 5};
  to_digits(mpz_class(-17), digits, 10);
  EXPECT_TRUE(digits.empty());
  mpz_class n = 99;
  from_digits(uvector{}, n, 7);
  EXPECT_EQ(n, 0);
}

TEST(Digits, LeastSignificantFirst) {
  uvector digits;
  to_digits(mpz_class(110), digits, 2);
  EXPECT_EQ(digits, (uvector{0, 1, 1, 1, 0, 1, 1}));
  to_digits(mpz_class(61 * 62 + 35), digits, 62);
  EXPECT_EQ(digits, (uvector{35, 61}));
  to_digits(mpz_class(36 * 37 + 10), digits, 37);
  EXPECT_EQ(digits, (uvector{10, 36}));
  to_digits(mpz_class(999 * 1000 + 5), digits, 1000);
  EXPECT_EQ(digits, (uvector{5, 999}));
}

TEST(Digits, RoundTripInEveryKindOfBase) {
  const std::vector<mpz_class> numbers = {
      1,
      2,
      35,
      36,
      61,
      62,
      63,
      12345,
      mpz_class("340282366920938463463374607431768211457"),
      mpz_class("99999999999999999999999999999999999999999999999999")};
  // In base 256 the number 2^128 + 1 from the list is a 1, fifteen zeros and a 1, so inner zeros
  // have to survive the round trip.
  for (const int32_t base : {2, 3, 10, 16, 36, 37, 61, 62, 63, 256, 1000003}) {
    for (const auto& n : numbers) {
      uvector digits;
      to_digits(n, digits, base);
      for (const int32_t d : digits) ASSERT_TRUE(d >= 0 && d < base) << base;
      ASSERT_FALSE(digits.empty());
      EXPECT_NE(digits.back(), 0);  // no leading zero digit
      mpz_class back;
      from_digits(digits, back, base);
      EXPECT_EQ(back, n) << "base " << base;
    }
  }
}

TEST(Power, RepeatedSquaringModulo2To32) {
  struct Case {
    int32_t base, exponent;
    uint32_t result;
  };
  // Results wrap as unsigned 32-bit values: 10^10 - 2*2^32 = 1410065408, and (-1)^3 becomes 2^32 -
  // 1. An exponent of zero or less gives 1, even for base 0.
  const std::vector<Case> cases = {
      {5, 0, 1},
      {5, -1, 1},
      {0, 0, 1},
      {3, 3, 27},
      {2, 31, 1u << 31},
      {2, 32, 0},
      {10, 10, 1410065408},
      {-1, 3, 4294967295u},
      {-2, 2, 4},
      {2, 10, 1024},
      {7, 1, 7},
      {0, 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(power(c.base, c.exponent), c.result) << c.base << "^" << c.exponent;
  }
}

TEST(TableSize, LargestTablesThatFit) {
  EXPECT_EQ(table_size(CA(3, 2, 0)), 8);
  // 2^30 is the largest power of two that a signed 32-bit integer holds; width 31 is among the
  // rejected cases below.
  EXPECT_EQ(table_size(CA(30, 2, 0)), 1 << 30);
  EXPECT_EQ(table_size(CA(1, 46340, 0)), 46340);
}

TEST(TableSizeDeath, RejectsAutomataWithoutAUsableTable) {
  const std::vector<CA> bad = {CA(3, 0, 0),  CA(3, 1, 0),           CA(31, 2, 0), CA(40, 2, 0),
                               CA(12, 7, 0), CA(4294967295u, 3, 0), CA(0, 2, 0)};
  for (const auto& ca : bad) {
    uvector table;
    // The call runs in a child process, so its exit does not end the test, and the pattern is
    // matched against what the child wrote to stderr.
    EXPECT_EXIT(rule_table(ca, table), testing::ExitedWithCode(1), "^error: CA: ")
        << ca.width << " " << ca.k;
  }
  EXPECT_EXIT(table_size(CA(3, 1, 0)), testing::ExitedWithCode(1), "at least 2");
  // 2^32 wraps to 0 in 32-bit arithmetic, so the size has to be checked before it is narrowed.
  EXPECT_EXIT(table_size(CA(32, 2, 0)), testing::ExitedWithCode(1), "does not fit in 32 bits");
  // A window of no cells has no de Bruijn words (k^(width-1) would be 0 states).
  EXPECT_EXIT(table_size(CA(0, 5, 0)), testing::ExitedWithCode(1),
              "^error: CA: the width must be at least 1");
}

TEST(DigitsDeath, RejectsBasesBelowTwo) {
  uvector digits;
  // Digit extraction cannot work here: dividing by 1 never makes the number smaller, and dividing
  // by 0 is undefined.
  for (const int32_t base : {1, 0, -3}) {
    EXPECT_EXIT(to_digits(mpz_class(5), digits, base), testing::ExitedWithCode(1),
                "^error: to_digits: the base must be at least 2");
  }
}

}  // namespace
}  // namespace symdyn
