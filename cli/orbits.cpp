#include "orbits.h"

#include <symdyn/budget.h>
#include <symdyn/capacked.h>

namespace symdyn::cli {

PackedResult find_orbit(const Automaton& a, const uvector& config, uint64_t bound, bool cyclic,
                        const StepObserver* observer) {
  return ca_transient_period(a.ca, config, cyclic, bound, observer);
}

namespace {

// Whether the n-bit word s is the least of its rotations.
bool least_rotation(uint64_t s, int n) {
  const uint64_t mask = cell_mask(n);
  uint64_t r = s;
  for (int i = 1; i < n; ++i) {
    r = ((r << 1) | (r >> (n - 1))) & mask;
    if (r < s) return false;
  }
  return true;
}

// Whether the cells are, read as a word, the least of their rotations.
bool least_rotation(const uvector& cells) {
  const std::size_t n = cells.size();
  for (std::size_t r = 1; r < n; ++r) {
    for (std::size_t i = 0; i < n; ++i) {
      const int32_t rotated = cells[(i + r) % n];
      if (rotated != cells[i]) {
        if (rotated < cells[i]) return false;
        break;
      }
    }
  }
  return true;
}

// Elementary automata: s counts in dictionary order with cell 0 as its most significant
// digit; x is the same configuration with cell 0 in bit 0, as the packed search wants it.
LongestPeriod longest_packed(unsigned rule, int len, uint64_t bound, bool cyclic, uint64_t lo,
                             uint64_t hi) {
  LongestPeriod best;
  best.witness = lo;
  uint64_t x = 0;
  for (int j = 0; j < len; ++j) x |= (lo >> (len - 1 - j) & 1) << j;
  for (uint64_t s = lo; s < hi; ++s) {
    // On a ring the rotations of a configuration have rotated orbits with the same transient
    // and period, and the least rotation comes first in dictionary order: the others can be
    // skipped without changing the result or the witness.
    if (!cyclic || least_rotation(s, len)) {
      const PackedResult r = packed_transient_period(rule, cyclic, x, len, bound);
      if (r.period > best.result.period) {
        best.result = r;
        best.witness = s;
      }
    }
    if ((s & 0xFFF) == 0xFFF) check_cancel();
    for (int j = len - 1; j >= 0; --j) {
      x ^= uint64_t{1} << j;
      if ((x >> j & 1) != 0) break;
    }
  }
  return best;
}

}  // namespace

LongestPeriod longest_period(const Automaton& a, int32_t len, uint64_t bound, bool cyclic,
                             uint64_t lo, uint64_t hi) {
  const int elementary = a.elementary_rule();
  if (elementary >= 0 && len <= kPackedMaxCells) {
    return longest_packed(static_cast<unsigned>(elementary), len, bound, cyclic, lo, hi);
  }
  LongestPeriod best;
  best.witness = lo;
  const auto k = static_cast<int32_t>(a.ca.k);
  uvector cells(static_cast<std::size_t>(len), 0);
  uint64_t rest = lo;
  for (int32_t j = len - 1; j >= 0; --j) {
    cells[static_cast<std::size_t>(j)] = static_cast<int32_t>(rest % a.ca.k);
    rest /= a.ca.k;
  }
  // Rotating a ring commutes with the step once the ring is at least as long as the pads.
  const bool skip_rotations = cyclic && static_cast<uint32_t>(len) >= a.half();
  for (uint64_t s = lo; s < hi; ++s) {
    if (!skip_rotations || least_rotation(cells)) {
      const PackedResult r = find_orbit(a, cells, bound, cyclic);
      if (r.period > best.result.period) {
        best.result = r;
        best.witness = s;
      }
    }
    if ((s & 0xFF) == 0xFF) check_cancel();
    for (int32_t j = len - 1; j >= 0; --j) {
      if (++cells[static_cast<std::size_t>(j)] < k) break;
      cells[static_cast<std::size_t>(j)] = 0;
    }
  }
  return best;
}

std::string pattern_of_index(uint64_t index, int32_t len, uint32_t k) {
  std::string p(static_cast<std::size_t>(len), '0');
  for (int32_t j = len - 1; j >= 0; --j) {
    p[static_cast<std::size_t>(j)] = cell_digit(static_cast<int32_t>(index % k));
    index /= k;
  }
  return p;
}

}  // namespace symdyn::cli
