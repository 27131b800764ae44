/*
 * Groups transitions by symbol so that callers can combine those with equal symbols by index
 * range, and bounds the number of state pairs.
 */
#include "symbol_runs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <symdyn/diagnostics.h>

namespace symdyn {

namespace {

bool symbol_source_less(const Transition& x, const Transition& y) {
  return x.symbol != y.symbol ? x.symbol < y.symbol : x.source < y.source;
}

}  // namespace

std::vector<Transition> sorted_by_symbol(const std::vector<Transition>& trans) {
  std::vector<Transition> sorted(trans);
  std::stable_sort(sorted.begin(), sorted.end(), symbol_source_less);
  return sorted;
}

std::vector<size_t> symbol_runs(const std::vector<Transition>& sorted, uint32_t k) {
  std::vector<size_t> begin(static_cast<size_t>(k) + 1);
  size_t pos = 0;
  while (pos < sorted.size() && sorted[pos].symbol < 0) ++pos;
  // A symbol without transitions gets an empty run. Sorted symbols -1, 0, 0, 2 with k = 3 give
  // begin = {1, 3, 3, 4}.
  for (uint32_t a = 0; a <= k; ++a) {
    begin[a] = pos;
    if (a == k) break;
    while (pos < sorted.size() && sorted[pos].symbol == static_cast<int32_t>(a)) ++pos;
  }
  return begin;
}

uint32_t pair_count(uint32_t n, const char* caller) {
  const uint64_t count = static_cast<uint64_t>(n) * (n + 1) / 2;
  // The largest n accepted is 65535, with 2147450880 pairs; 65536 would give 2147516416, above
  // INT32_MAX.
  if (count > static_cast<uint64_t>(INT32_MAX)) {
    print_error(std::string(caller) + ": too many states for a pair automaton");
    std::exit(1);
  }
  return static_cast<uint32_t>(count);
}

}  // namespace symdyn
