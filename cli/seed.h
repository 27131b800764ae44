// Starting configurations, chosen the way the orbit tool chooses them, and the result lines of
// the orbit searches.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include <symdyn/uvector.h>

#include "args.h"

namespace symdyn::cli {

enum class SeedKind { kLeft, kMiddle, kRight, kRandom, kPattern, kAll };

struct Seed {
  SeedKind kind = SeedKind::kLeft;
  std::string pattern;  ///< the digits of kPattern, one per cell
  std::string name;     ///< as written in result lines: the word, the pattern or "@FILE"
};

/// Reads left|middle|right|random, `all` when `allow_all`, and when `allow_pattern` a pattern
/// of digits 0 .. k-1 (a = 10, b = 11, ... for k > 10) or @FILE, a file holding such a
/// pattern (white space ignored). A bad word or pattern is a usage error; a file that cannot be
/// read or holds no pattern is an input error.
Seed parse_seed(const ParsedArgs& args, const std::string& text, bool allow_all, bool allow_pattern,
                uint32_t k);

/// The usage error for a pattern of more cells than the lattice has (`what` names it).
void check_pattern_fits(const ParsedArgs& args, const Seed& seed, uint64_t len,
                        const std::string& what);

/// The starting configuration of `len` cells: one cell in state 1 at cell 0, len/2 or len-1;
/// for random, the platform generator seeded with len + rule (32-bit sum of the low bits),
/// rand() mod k per cell; a pattern gives its cells and zeros after its end.
uvector seed_config(const Seed& seed, const mpz_class& rule, int32_t len, uint32_t k);

enum class Format { kCsv, kJson };

Format parse_format(const ParsedArgs& args);

/// A text as one CSV field: quoted (with doubled quotes) when it holds a comma, a quote or a
/// line break.
std::string csv_field(const std::string& text);

/// A text as a JSON string, quotes included.
std::string json_string(const std::string& text);

/// One search result.
struct OrbitRecord {
  std::string rule;  ///< in decimal
  uint64_t length;
  std::string seed;
  bool cyclic;
  uint64_t transient;
  uint64_t period;
  const std::string* witness = nullptr;  ///< the starting pattern of a --seed all result
};

/// "rule,length,seed,cyclic,transient,period[,witness]" or one JSON object, and a newline.
std::string format_record(const OrbitRecord& r, Format format);

}  // namespace symdyn::cli
