// One-dimensional cellular automata: the CA record, its local rule table and the digit
// conversions between rule numbers and tables.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "uvector.h"

namespace symdyn {

/// A cellular automaton: neighbourhood `width`, `k` cell states (0 .. k-1) and the rule number.
/// Digit d of `rule` in base k (least significant first) is the new state of a cell whose
/// window, read left to right as a base-k number, has value d. Copying copies the number.
struct CA {
  uint32_t width = 0;
  uint32_t k = 0;
  mpz_class rule;

  /// The zero automaton: width 0, k 0, rule 0 (not evolvable until width and k are set).
  CA() = default;
  /// No check is made at construction; see table_size for what evolution requires.
  CA(uint32_t width, uint32_t k, int rule) : width(width), k(k), rule(rule) {}
  CA(uint32_t width, uint32_t k, const mpz_class& rule) : width(width), k(k), rule(rule) {}
};

/// Same width, same k, same rule number.
bool operator==(const CA& a, const CA& b);

/// The table size k^width, after checking that the automaton can have a table at all:
/// k >= 2, width >= 1 and k^width <= 2^31-1 (sizes are held in signed 32-bit ints).
/// Otherwise writes an "error: " line and ends the process with status 1.
int32_t table_size(const CA& ca);

/// Fills `table` with the local rule table of `ca`: entry d = floor(rule / k^d) mod k for
/// d < k^width. The table is sized to k^width entries (callers usually size it already).
/// A rule <= 0 gives all zeros; a rule >= k^T gives the table of rule mod k^T.
/// Rejects an automaton that table_size rejects, before any allocation.
void rule_table(const CA& ca, uvector& table);

/// Replaces `digits` by the base-`base` digits of `number`, least significant first; a
/// number <= 0 gives no digits. A base below 2 is an "error: " line and exit status 1.
void to_digits(const mpz_class& number, uvector& digits, int32_t base);

/// Sets `number` to the value whose base-`base` digits, least significant first, are
/// `digits` (Horner's scheme); an empty vector gives 0.
void from_digits(const uvector& digits, mpz_class& number, int32_t base);

/// base^exponent by repeated squaring, modulo 2^32; 1 when exponent <= 0.
uint32_t power(int32_t base, int32_t exponent);

/// base^exponent (base >= 1), or limit + 1 as soon as it passes `limit`: for size checks
/// that must not overflow.
uint64_t bounded_power(uint64_t base, uint64_t exponent, uint64_t limit);

/// What keeps `ca` from having a rule table, as the message `table_size` stops with
/// (k >= 2, width >= 1 and k^width within 31 bits), or "" when it has one.
std::string ca_problem(const CA& ca);

/// "" when the rule is one of the k^(k^width) rules of its width and states (0 <= rule <
/// k^(k^width)), else "CA: the rule R is out of range: there are N rules of width W over K
/// states" (R cut to 40 digits, N written k^T when it has more than 40 digits). The value
/// files and the Python constructor refuse such rules, as the commands do.
std::string rule_problem(const CA& ca);

}  // namespace symdyn
