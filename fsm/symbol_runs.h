// Per-symbol runs of a transition vector sorted by (symbol, source): the shared first step
// of the pair and product constructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <symdyn/fsm.h>

namespace symdyn {

/// Copies `trans` and sorts the copy by (symbol, source), ties in storage order.
std::vector<Transition> sorted_by_symbol(const std::vector<Transition>& trans);

/// For a vector sorted by symbol: begin[a] .. begin[a+1] is the run of symbol a, for
/// a = 0 .. k-1 (k+1 entries). Transitions with symbols outside 0 .. k-1 (EPSILON first,
/// too large symbols last) belong to no run, so they can never index per-symbol storage.
std::vector<size_t> symbol_runs(const std::vector<Transition>& sorted, uint32_t k);

/// n(n+1)/2, the number of unordered pairs of n states. Counts whose pair numbers would not
/// fit in a signed 32-bit int are an "error: " line naming `caller` and exit status 1.
uint32_t pair_count(uint32_t n, const char* caller);

}  // namespace symdyn
