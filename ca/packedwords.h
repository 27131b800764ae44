// Word helpers shared by the packed engine and the searches built on it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <symdyn/capacked.h>
#include <symdyn/uvector.h>

namespace symdyn::packed_detail {

inline std::size_t words_for(int64_t n) {
  return n <= 0 ? 0 : static_cast<std::size_t>((n + 63) / 64);
}

inline uint64_t tail_mask(int64_t n) {
  return cell_mask(static_cast<int>((n - 1) % 64 + 1));
}

inline bool all_binary(const uvector& config) {
  return std::all_of(config.begin(), config.end(), [](int32_t c) { return c == 0 || c == 1; });
}

/// Every cell in 0 .. k-1.
inline bool all_in_states(const uvector& config, uint32_t k) {
  return std::all_of(config.begin(), config.end(),
                     [k](int32_t c) { return c >= 0 && static_cast<uint32_t>(c) < k; });
}

/// Sets bit p of `words` (zeroed, enough for `count` bits) for every odd cell src[p], and ORs
/// every cell into `seen`, so that (seen & ~1) != 0 tells that some cell was not 0 or 1.
inline void pack_ints(const int32_t* src, std::size_t count, uint64_t* words, uint32_t& seen) {
  std::size_t p = 0;
#if defined(__SSE2__)
  // Sixteen cells at a time: narrowed to bytes, bit 0 of each moved to the byte's sign.
  __m128i acc = _mm_setzero_si128();
  for (; p + 16 <= count; p += 16) {
    const auto* v = reinterpret_cast<const __m128i*>(src + p);
    const __m128i a = _mm_loadu_si128(v);
    const __m128i b = _mm_loadu_si128(v + 1);
    const __m128i c = _mm_loadu_si128(v + 2);
    const __m128i d = _mm_loadu_si128(v + 3);
    acc = _mm_or_si128(acc, _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    const auto mask = static_cast<uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 7)));
    words[p / 64] |= mask << (p % 64);
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  seen |= lanes[0] | lanes[1] | lanes[2] | lanes[3];
#endif
  for (; p < count; ++p) {
    const auto c = static_cast<uint32_t>(src[p]);
    seen |= c;
    words[p / 64] |= static_cast<uint64_t>(c & 1) << (p % 64);
  }
}

/// out[j] = bit first + j of `words`, for j < count.
inline void unpack_bits(const uint64_t* words, std::size_t first, std::size_t count, int32_t* out) {
  static const auto table = [] {
    std::array<std::array<int32_t, 8>, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
      for (unsigned i = 0; i < 8; ++i) t[b][i] = static_cast<int32_t>(b >> i & 1);
    }
    return t;
  }();
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const std::size_t pos = first + j;
    const std::size_t off = pos % 64;
    uint64_t v = words[pos / 64] >> off;
    if (off > 56) v |= words[pos / 64 + 1] << (64 - off);
    std::memcpy(out + j, table[v & 255].data(), sizeof(int32_t) * 8);
  }
  for (; j < count; ++j) {
    const std::size_t pos = first + j;
    out[j] = static_cast<int32_t>(words[pos / 64] >> (pos % 64) & 1);
  }
}

}  // namespace symdyn::packed_detail
