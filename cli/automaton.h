// The automaton of the evolution commands (sweep, period, draw, evolve): --width W and
// --states K (defaults 3 and 2, the elementary automata) and a rule number of any size, with
// the limits that keep the rule table small.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include <symdyn/ca.h>
#include <symdyn/uvector.h>

#include "args.h"

namespace symdyn::cli {

/// One digit or letter per cell in patterns and rows: 0-9, then a-z for 10 .. 35.
inline constexpr uint64_t kMaxStates = 36;
/// Rule tables of K^W entries are plain int arrays: 16 MiB at this limit.
inline constexpr uint64_t kMaxTableEntries = uint64_t{1} << 22;

/// Neighbourhood width and number of states, checked against the limits above.
struct Shape {
  uint32_t width = 3;
  uint32_t k = 2;
};

/// Reads --width and --states; a table beyond kMaxTableEntries is a usage error.
Shape parse_shape(const ParsedArgs& args);

/// Whether `rule` is below K^(K^W), the number of rules of the shape.
bool rule_in_range(const mpz_class& rule, const Shape& shape);

/// The usage error for a rule number of `shape` that is out of range.
[[noreturn]] void rule_range_error(const ParsedArgs& args, const std::string& what,
                                   const std::string& text, const Shape& shape);

/// A rule number of `shape` read from `text` (any size, below K^(K^W)).
mpz_class parse_rule(const ParsedArgs& args, const std::string& what, const std::string& text,
                     const Shape& shape);

/// An automaton with its rule table, ready to evolve.
struct Automaton {
  CA ca;
  uvector table;

  Automaton(const Shape& shape, const mpz_class& rule);
  int32_t table_entries() const { return static_cast<int32_t>(table.size()); }
  /// Pad cells on each side of a row: width / 2.
  uint32_t half() const { return ca.width / 2; }
  /// The elementary rule number when this is a width-3, 2-state automaton, else -1.
  int elementary_rule() const;
};

/// The digit of a cell state (0 .. 35).
inline char cell_digit(int32_t state) {
  return static_cast<char>(state < 10 ? '0' + state : 'a' + (state - 10));
}

/// The state written by `c`, or -1 when `c` is not a digit or lower-case letter.
inline int32_t digit_state(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

}  // namespace symdyn::cli
