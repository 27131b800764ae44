#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <symdyn/ca.h>
#include <symdyn/diagnostics.h>

namespace symdyn {

bool operator==(const CA& a, const CA& b) {
  return a.width == b.width && a.k == b.k && a.rule == b.rule;
}

uint64_t bounded_power(uint64_t base, uint64_t exponent, uint64_t limit) {
  uint64_t value = 1;
  for (uint64_t i = 0; i < exponent; ++i) {
    // Testing before the multiplication avoids overflow, and limit + 1 stands for too large. With
    // base 10 and limit 50, value 10 exceeds 50 / 10 = 5, so 51 is returned. The base must not be
    // 0.
    if (value > limit / base) return limit + 1;
    value *= base;
  }
  return value;
}

std::string ca_problem(const CA& ca) {
  if (ca.k < 2)
    return "CA: the number of states k must be at least 2 (k = " + std::to_string(ca.k) + ")";
  // Width 0 would give T = 1 but k^(width-1) = 0 de Bruijn words: a division by zero there.
  if (ca.width < 1)
    return "CA: the width must be at least 1 (width = " + std::to_string(ca.width) + ")";
  constexpr uint64_t kMaxTable = std::numeric_limits<int32_t>::max();
  if (bounded_power(ca.k, ca.width, kMaxTable) > kMaxTable)
    return "CA: the table size k^width = " + std::to_string(ca.k) + "^" + std::to_string(ca.width) +
           " does not fit in 32 bits";
  return "";
}

std::string rule_problem(const CA& ca) {
  const uint64_t k = ca.k;
  // The table has k^width entries; past 2^40 of them the count of rules has more bits than
  // any rule that can be read or built, so only the sign needs a test. Without states there
  // is the one rule 0 (the zero automaton's).
  constexpr uint64_t kLargeTable = uint64_t{1} << 40;
  const uint64_t table = k == 0 ? 0 : bounded_power(k, ca.width, kLargeTable);
  bool in_range = sgn(ca.rule) >= 0;
  // A count of rules below 2^62 is compared as a word (small spaces, met on every rule made).
  constexpr uint64_t kWordCount = uint64_t{1} << 62;
  if (k >= 2 && table <= kLargeTable) {
    const uint64_t word_count = bounded_power(k, table, kWordCount);
    if (in_range && word_count <= kWordCount && mpz_cmp_ui(ca.rule.get_mpz_t(), word_count) < 0)
      return "";
  }
  mpz_class count;
  const bool countable =
      table <= kLargeTable && (k < 2 || double(table) * std::log2(double(k)) <=
                                            double(mpz_sizeinbase(ca.rule.get_mpz_t(), 2)) + 64);
  if (countable) {
    mpz_ui_pow_ui(count.get_mpz_t(), k, table);
    in_range = in_range && ca.rule < count;
  }
  if (in_range) return "";
  std::string rule = ca.rule.get_str();
  if (rule.size() > 40) rule = rule.substr(0, 40) + "...";
  std::string rules = std::to_string(k) + "^" + std::to_string(table);
  if (countable && mpz_sizeinbase(count.get_mpz_t(), 10) <= 40) {
    rules = count.get_str();
  } else if (!countable) {
    rules = std::to_string(k) + "^(" + std::to_string(k) + "^" + std::to_string(ca.width) + ")";
  }
  return "CA: the rule " + rule + " is out of range: there are " + rules + " rules of width " +
         std::to_string(ca.width) + " over " + std::to_string(k) + " states";
}

int32_t table_size(const CA& ca) {
  if (const std::string problem = ca_problem(ca); !problem.empty()) {
    print_error(problem);
    std::exit(1);
  }
  return static_cast<int32_t>(bounded_power(ca.k, ca.width, UINT32_MAX));
}

void rule_table(const CA& ca, uvector& table) {
  const int32_t size = table_size(ca);
  table.assign(static_cast<std::size_t>(size), 0);
  // A rule of one machine word: its digits by division, without the text of the number.
  if (sgn(ca.rule) >= 0 && mpz_fits_ulong_p(ca.rule.get_mpz_t()) != 0) {
    const unsigned long k = ca.k;
    unsigned long rest = mpz_get_ui(ca.rule.get_mpz_t());
    for (int32_t d = 0; d < size && rest != 0; ++d, rest /= k)
      table[static_cast<std::size_t>(d)] = static_cast<int32_t>(rest % k);
    return;
  }
  uvector digits;
  to_digits(ca.rule, digits, static_cast<int32_t>(ca.k));
  std::copy_n(digits.begin(), std::min(digits.size(), table.size()), table.begin());
}

namespace {

// Digit characters of GMP's radix conversion: bases up to 36 use 0-9 and a-z; bases 37 .. 62
// use 0-9, A-Z (10 .. 35), then a-z (36 .. 61).
int32_t digit_value(char c, int32_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return c - 'a' + (base > 36 ? 36 : 10);
}

}  // namespace

void to_digits(const mpz_class& number, uvector& digits, int32_t base) {
  if (base < 2) {
    print_error("to_digits: the base must be at least 2 (base = " + std::to_string(base) + ")");
    std::exit(1);
  }
  digits.clear();
  // Zero and negative numbers give an empty vector, not a single 0 digit.
  if (sgn(number) <= 0) return;
  if (base <= 62) {
    // GMP's radix conversion is subquadratic; repeated division would be quadratic.
    const std::string text = number.get_str(base);
    digits.reserve(text.size());
    for (auto it = text.rbegin(); it != text.rend(); ++it) digits.push_back(digit_value(*it, base));
    return;
  }
  mpz_class q = number;
  while (sgn(q) > 0) {
    // One call stores the quotient in q and returns the remainder, which is the next digit.
    digits.push_back(static_cast<int32_t>(
        mpz_fdiv_q_ui(q.get_mpz_t(), q.get_mpz_t(), static_cast<unsigned long>(base))));
  }
}

void from_digits(const uvector& digits, mpz_class& number, int32_t base) {
  number = 0;
  // Horner's scheme from the highest digit down: digits 2, 1 in base 3 give 1 * 3 + 2 = 5.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    number *= base;
    number += *it;
  }
}

// Squares repeatedly and wraps modulo 2^32; an exponent of 0 or less gives 1. Exponent 5, binary
// 101, multiplies base by base^4.
uint32_t power(int32_t base, int32_t exponent) {
  uint32_t result = 1;
  if (exponent <= 0) return result;
  uint32_t square = static_cast<uint32_t>(base);
  for (uint32_t e = static_cast<uint32_t>(exponent); e != 0; e >>= 1) {
    if (e & 1u) result *= square;
    square *= square;
  }
  return result;
}

}  // namespace symdyn
