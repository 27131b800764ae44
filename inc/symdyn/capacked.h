// Elementary automata (width 3, 2 states) on at most 64 cells with the configuration packed
// into one word: cell j is bit j. One step is a handful of word operations, and the transient
// and period come from Brent's cycle detection, which keeps two configurations at a time
// instead of remembering the whole orbit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <symdyn/uvector.h>

namespace symdyn {

inline constexpr int kPackedMaxCells = 64;
inline constexpr uint64_t kNoBound = UINT64_MAX;

/// The low n bits set (1 <= n <= 64).
inline constexpr uint64_t cell_mask(int n) {
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

/// Packs the cells of `config` (at most 64; non-zero counts as live) into a word.
inline uint64_t pack_cells(const uvector& config) {
  uint64_t x = 0;
  for (std::size_t j = 0; j < config.size() && j < 64; ++j) {
    if (config[j] != 0) x |= uint64_t{1} << j;
  }
  return x;
}

/// The n cells of the word `x`.
inline uvector unpack_cells(uint64_t x, int n) {
  uvector config(static_cast<std::size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    config[static_cast<std::size_t>(j)] = static_cast<int32_t>(x >> j & 1);
  return config;
}

/// One step of rule `Rule` on the n cells of `x`. The rule is a compile-time constant, so the
/// selection tree below folds into the few operations that the rule needs.
template <unsigned Rule, bool Cyclic>
inline uint64_t packed_step(uint64_t x, int n, uint64_t mask) {
  // Bit j of `left` is cell j-1, bit j of `right` is cell j+1; outside cells are 0 unless
  // the configuration wraps around.
  uint64_t left = x << 1;
  uint64_t right = x >> 1;
  if constexpr (Cyclic) {
    left |= x >> (n - 1);
    right |= (x & 1) << (n - 1);
  }
  left &= mask;
  constexpr auto bit = [](unsigned d) { return (Rule >> d & 1) != 0 ? ~uint64_t{0} : uint64_t{0}; };
  const auto pick = [](uint64_t s, uint64_t one, uint64_t zero) { return (s & one) | (~s & zero); };
  // Window value 4*left + 2*centre + right selects the rule bit.
  const uint64_t l0c0 = pick(right, bit(1), bit(0));
  const uint64_t l0c1 = pick(right, bit(3), bit(2));
  const uint64_t l1c0 = pick(right, bit(5), bit(4));
  const uint64_t l1c1 = pick(right, bit(7), bit(6));
  return pick(left, pick(x, l1c1, l1c0), pick(x, l0c1, l0c0)) & mask;
}

/// Transient (time of the first occurrence of the repeated configuration) and period.
/// Both 0 when no configuration repeats within the bound.
struct PackedResult {
  uint64_t transient = 0;
  uint64_t period = 0;

  friend bool operator==(const PackedResult&, const PackedResult&) = default;
};

/// Called every 2^24 steps with the number of steps computed so far.
struct StepObserver {
  void (*report)(void* context, uint64_t steps);
  void* context;
};

inline constexpr uint64_t kObserveMask = (uint64_t{1} << 24) - 1;

/// Brent's cycle detection on the orbit of `x0` under `step` (which advances a State in
/// place), with the bound of the trie search: the result is (transient, period) when
/// transient + period <= bound, else (0, 0). Keeps three states at a time.
template <class State, class Step>
PackedResult brent_search(const State& x0, Step&& step, uint64_t bound,
                          const StepObserver* observer) {
  if (bound == 0) return {};
  // The hare meets the tortoise within 3*(transient+period) steps, so an orbit that has not
  // closed by then cannot close within the bound.
  const uint64_t cap = bound > (UINT64_MAX - 2) / 3 ? UINT64_MAX : 3 * bound + 2;
  uint64_t steps = 1;
  uint64_t power = 1;
  uint64_t period = 1;
  State tortoise = x0;
  State hare = x0;
  step(hare);
  while (!(tortoise == hare)) {
    if (power == period) {
      tortoise = hare;
      power <<= 1;
      period = 0;
    }
    step(hare);
    ++period;
    ++steps;
    if (steps >= cap) return {};
    if (observer != nullptr && (steps & kObserveMask) == 0) {
      observer->report(observer->context, steps);
    }
  }
  if (period > bound) return {};
  // The first repetition: a hare `period` steps ahead meets the tortoise at the transient.
  tortoise = x0;
  hare = x0;
  for (uint64_t i = 0; i < period; ++i) step(hare);
  steps += period;
  uint64_t transient = 0;
  while (!(tortoise == hare)) {
    step(tortoise);
    step(hare);
    ++transient;
    if (transient + period > bound) return {};
    steps += 2;
    if (observer != nullptr && (steps & kObserveMask) <= 1) {
      observer->report(observer->context, steps);
    }
  }
  return {transient, period};
}

/// `brent_search` on packed words under one rule and boundary.
template <unsigned Rule, bool Cyclic>
PackedResult packed_search(uint64_t x0, int n, uint64_t bound, const StepObserver* observer) {
  const uint64_t mask = cell_mask(n);
  return brent_search(
      x0, [n, mask](uint64_t& x) { x = packed_step<Rule, Cyclic>(x, n, mask); }, bound, observer);
}

using PackedSearchFn = PackedResult (*)(uint64_t, int, uint64_t, const StepObserver*);
using PackedStepFn = uint64_t (*)(uint64_t, int, uint64_t);

template <std::size_t... I>
constexpr std::array<PackedSearchFn, 512> packed_search_table(std::index_sequence<I...>) {
  return {{&packed_search<static_cast<unsigned>(I >> 1), (I & 1) != 0>...}};
}

template <std::size_t... I>
constexpr std::array<PackedStepFn, 512> packed_step_table(std::index_sequence<I...>) {
  return {{&packed_step<static_cast<unsigned>(I >> 1), (I & 1) != 0>...}};
}

/// Transient and period of the orbit of the n cells of `x0` (1 <= n <= 64) under the
/// elementary rule `rule` (0 .. 255), with the same results as the trie search for the same
/// bound.
inline PackedResult packed_transient_period(unsigned rule, bool cyclic, uint64_t x0, int n,
                                            uint64_t bound = kNoBound,
                                            const StepObserver* observer = nullptr) {
  static constexpr auto table = packed_search_table(std::make_index_sequence<512>{});
  return table[(rule & 255) * 2 + (cyclic ? 1 : 0)](x0 & cell_mask(n), n, bound, observer);
}

/// One step of `rule` on the n cells of `x`.
inline uint64_t packed_step_rule(unsigned rule, bool cyclic, uint64_t x, int n) {
  static constexpr auto table = packed_step_table(std::make_index_sequence<512>{});
  return table[(rule & 255) * 2 + (cyclic ? 1 : 0)](x & cell_mask(n), n, cell_mask(n));
}

}  // namespace symdyn
