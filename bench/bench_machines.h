// Machines and generator tables the benchmarks share.
#pragma once

#include <cstdint>
#include <random>

#include <symdyn/fa.h>
#include <symdyn/uvector.h>

namespace symdyn::bench {

/// Generators of the full transformation monoid T_n: the transposition (0 1), the cycle
/// (0 1 ... n-1) and the map sending 0 to 1.
inline uvector full_monoid_generators(int32_t n) {
  uvector table;
  for (int32_t p = 0; p < n; ++p) table.push_back(p == 0 ? 1 : p == 1 ? 0 : p);
  for (int32_t p = 0; p < n; ++p) table.push_back((p + 1) % n);
  for (int32_t p = 0; p < n; ++p) table.push_back(p == 0 ? 1 : p);
  return table;
}

/// "The m-th letter from the end is b" (or the letter `letter`): states 0 .. m, 2^m reachable
/// subsets.
inline FA last_letters_nfa(int32_t m, int32_t letter = 1) {
  FA M(static_cast<uint32_t>(m + 1), 2);
  M.addTransition(0, 0, 0);
  M.addTransition(0, 1, 0);
  M.addTransition(0, letter, 1);
  for (int32_t i = 1; i < m; ++i) {
    M.addTransition(i, 0, i + 1);
    M.addTransition(i, 1, i + 1);
  }
  M.epsFree = 1;
  M.initials.insert(0);
  M.finals.insert(m);
  return M;
}

/// State i goes to i+1 on a and to 2i on b (mod n): deterministic, every state reachable.
inline FA deterministic_family(int32_t n) {
  FA M(static_cast<uint32_t>(n), 2);
  for (int32_t i = 0; i < n; ++i) {
    M.addTransition(i, 0, (i + 1) % n);
    M.addTransition(i, 1, (2 * i) % n);
  }
  M.epsFree = 1;
  M.initials.insert(0);
  M.finals.insert(n - 1);
  return M;
}

/// A random NFA of n states over two letters: one or two targets per state and letter, state 0
/// initial, three quarters of the states final.
inline FA random_nfa(int32_t n, std::mt19937& rng) {
  FA M(static_cast<uint32_t>(n), 2);
  for (int32_t p = 0; p < n; ++p)
    for (int32_t a = 0; a < 2; ++a)
      for (int e = 0; e < 1 + (rng() % 8 < 4 ? 1 : 0); ++e)
        M.addTransition(p, a, static_cast<int32_t>(rng() % n));
  M.sort();
  M.epsFree = 1;
  M.initials.insert(0);
  for (int32_t q = 0; q < n; ++q)
    if (rng() % 8 < 6) M.finals.insert(q);
  return M;
}

}  // namespace symdyn::bench
