// Small operations on bit sets packed into 64-bit words, shared by the tables of subsets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace symdyn {

/// Each of the low 32 bits of x twice, in order: bit i goes to bits 2i and 2i + 1.
inline uint64_t spread_bits(uint64_t x) {
  x &= 0xFFFFFFFFu;
  x = (x | x << 16) & 0x0000FFFF0000FFFFu;
  x = (x | x << 8) & 0x00FF00FF00FF00FFu;
  x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Fu;
  x = (x | x << 2) & 0x3333333333333333u;
  x = (x | x << 1) & 0x5555555555555555u;
  return x | x << 1;
}

/// A hash of the `count` words of a packed set, for open-addressing tables of sets.
inline uint64_t hash_words(const uint64_t* words, size_t count) {
  uint64_t h = 0x243F6A8885A308D3ull;
  for (size_t w = 0; w < count; ++w) {
    h = (h ^ words[w]) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}

}  // namespace symdyn
