// Generator tables of well-known semigroups, and a one-call generation for the tests.
#pragma once

#include <cstdint>

#include <symdyn/sgroup.h>

namespace symdyn::testing {

/// The transposition (0 1), the cycle (0 1 ... n-1) and the map sending 0 to 1: they
/// generate the full transformation monoid on n points.
inline uvector full_monoid(int32_t n) {
  uvector table;
  for (int32_t p = 0; p < n; ++p) table.push_back(p == 0 ? 1 : p == 1 ? 0 : p);
  for (int32_t p = 0; p < n; ++p) table.push_back((p + 1) % n);
  for (int32_t p = 0; p < n; ++p) table.push_back(p == 0 ? 1 : p);
  return table;
}

/// The transposition (0 1) and the cycle (0 1 ... n-1): they generate the symmetric group.
inline uvector symmetric_group(int32_t n) {
  uvector table = full_monoid(n);
  table.resize(2 * static_cast<size_t>(n));
  return table;
}

inline SGroup make_sgroup(int32_t n, int32_t k, const uvector& table, int detail) {
  SGroupBuilder builder(n, k, table);
  SGroup sg;
  generate(builder, sg, detail);
  return sg;
}

}  // namespace symdyn::testing
