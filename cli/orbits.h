// The orbit searches of sweep and period on any automaton: transient and period of one
// orbit with the trie search's answers (bound included) in constant memory, and the longest
// period over a range of starting configurations.
#pragma once

#include <cstdint>
#include <string>

#include <symdyn/capacked.h>
#include <symdyn/uvector.h>

#include "automaton.h"

namespace symdyn::cli {

/// Transient and period of the orbit of `config`: (0, 0) unless transient + period <= bound.
/// Two-state automata step packed rows (elementary ones on at most 64 cells one word), the
/// rest padded rows of int cells.
PackedResult find_orbit(const Automaton& a, const uvector& config, uint64_t bound, bool cyclic,
                        const StepObserver* observer = nullptr);

/// The longest period among the starting configurations of `len` cells whose dictionary
/// index (the pattern read as a base-K number, cell 0 most significant) lies in [lo, hi),
/// and the first index that has it; index `lo` and period 0 when no orbit closes.
struct LongestPeriod {
  PackedResult result;
  uint64_t witness = 0;
};
LongestPeriod longest_period(const Automaton& a, int32_t len, uint64_t bound, bool cyclic,
                             uint64_t lo, uint64_t hi);

/// The pattern of dictionary index `index` on `len` cells.
std::string pattern_of_index(uint64_t index, int32_t len, uint32_t k);

}  // namespace symdyn::cli
