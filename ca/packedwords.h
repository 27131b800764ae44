// Word helpers shared by the packed engine and the searches built on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

}  // namespace symdyn::packed_detail
