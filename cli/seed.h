// Starting configurations of elementary automata, chosen the way the orbit tool chooses them,
// and the result lines of the orbit searches.
#pragma once

#include <cstdint>
#include <string>

#include <symdyn/uvector.h>

#include "args.h"

namespace symdyn::cli {

enum class SeedKind { kLeft, kMiddle, kRight, kRandom, kPattern, kAll };

struct Seed {
  SeedKind kind = SeedKind::kLeft;
  std::string pattern;  ///< the 0/1 cells of kPattern
};

/// Reads left|middle|right|random, `all` when `allow_all`, a 0/1 pattern when
/// `allow_pattern`; anything else is a usage error.
Seed parse_seed(const ParsedArgs& args, const std::string& text, bool allow_all,
                bool allow_pattern);

/// The name written in result lines: the seed word, or the pattern itself.
std::string seed_name(const Seed& seed);

/// The starting configuration of `len` cells: one live cell at cell 0, len/2 or len-1; for
/// random, the platform generator seeded with len + rule, one bit per cell; a pattern gives
/// its cells and zeros after its end.
uvector seed_config(const Seed& seed, int32_t rule, int32_t len);

enum class Format { kCsv, kJson };

Format parse_format(const ParsedArgs& args);

/// One search result.
struct OrbitRecord {
  uint64_t rule;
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
