#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <symdyn/bittrie.h>
#include <symdyn/budget.h>
#include <symdyn/caevol.h>
#include <symdyn/capacked.h>
#include <symdyn/check.h>

#include "packedwords.h"

namespace symdyn {

namespace {

// Fills the pads of a padded row from its cells: right pad first, then the left pad, so that
// rows shorter than h repeat what the copying order gives.
void fill_pads(int32_t* row, int32_t n, int32_t h, int cyclic) {
  for (int32_t j = 0; j < h; ++j) row[h + n + j] = cyclic ? row[h + j] : 0;
  for (int32_t j = 0; j < h; ++j) row[j] = cyclic ? row[n + j] : 0;
}

// The update loop; `shift(d, j)` gives window j's value without its last cell, below T.
template <class Shift>
void update_cells(const int32_t* src, int32_t* dst, const int32_t* table, int32_t n, int32_t width,
                  int64_t k, Shift shift) {
  const int32_t h = width / 2;
  const int64_t states = k;
  int64_t d = 0;
  for (int32_t t = 0; t < width; ++t) {
    const int32_t c = src[t];
    // clang-format off
    SYMDYN_CHECK(0 <= c && c < states, "step_ca: cell value");
    // clang-format on
    d = d * k + c;
  }
  dst[h] = table[d];
  for (int32_t j = 1; j < n; ++j) {
    const int32_t c = src[j + width - 1];
    // clang-format off
    SYMDYN_CHECK(0 <= c && c < states, "step_ca: cell value");
    // clang-format on
    d = shift(d, j) + c;
    dst[h + j] = table[d];
  }
}

}  // namespace

void init_row_ca(int32_t* row, const uvector& config, uint32_t width, int cyclic) {
  const int32_t n = static_cast<int32_t>(config.size());
  const int32_t h = static_cast<int32_t>(width / 2);
  for (int32_t j = 0; j < n; ++j) row[h + j] = config[static_cast<std::size_t>(j)];
  if (cyclic) fill_pads(row, n, h, cyclic);
}

void step_ca_reference(const int32_t* src, int32_t* dst, const uvector& table, int32_t n,
                       uint32_t width, uint32_t k, int32_t T, int cyclic) {
  // clang-format off
  SYMDYN_CHECK(width >= 1 && k >= 1 && T >= 1, "step_ca");
  SYMDYN_CHECK(static_cast<std::size_t>(T) <= table.size(), "step_ca");
  // clang-format on
  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = w / 2;
  if (n <= 0) {
    fill_pads(dst, 0, h, 0);
    return;
  }
  const int64_t size = T;
  if ((T & (T - 1)) == 0) {
    // Power-of-two tables (every 2-state automaton): the remainder is a mask.
    const int64_t mask = size - 1;
    update_cells(src, dst, table.data(), n, w, k,
                 [mask, k](int64_t d, int32_t) { return d * k & mask; });
  } else {
    update_cells(src, dst, table.data(), n, w, k,
                 [size, k](int64_t d, int32_t) { return d * k % size; });
  }
  fill_pads(dst, n, h, cyclic);
}

namespace {

// The packed form of a two-state step on padded 32-bit rows: the cells read are packed into
// words, stepped 64 at a time and unpacked. The compiled rule is kept per thread for the
// table it was made from, since callers step one table many times.
constexpr int32_t kPackedStepMinCells = 128;

bool step_packed(const int32_t* src, int32_t* dst, const uvector& table, int32_t n, uint32_t width,
                 int cyclic) {
  struct Compiled {
    uint32_t width = 0;
    uvector table;
    std::unique_ptr<PackedCA> rule;  // null when the table holds values other than 0 and 1
  };
  thread_local Compiled compiled;
  thread_local std::vector<uint64_t> in, out;
  const std::size_t T = std::size_t{1} << width;
  if (compiled.table.empty() || compiled.width != width ||
      !std::equal(compiled.table.begin(), compiled.table.end(), table.begin())) {
    compiled.table.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(T));
    compiled.width = width;
    compiled.rule = packed_detail::all_binary(compiled.table)
                        ? std::make_unique<PackedCA>(compiled.table, width)
                        : nullptr;
  }
  if (compiled.rule == nullptr) return false;  // a hand-made table: the reference copies it
  const std::size_t h = width / 2;
  const std::size_t read = static_cast<std::size_t>(n) + width - 1;  // the positions step_ca reads
  const std::size_t count = (h + static_cast<std::size_t>(n) + 63) / 64;
  in.assign(std::max((read + 63) / 64, count) + 2, 0);
  uint32_t seen = 0;
  packed_detail::pack_ints(src, read, in.data() + 1, seen);
  if ((seen & ~uint32_t{1}) != 0) return false;  // the reference reports the cell
  out.resize(count);
  compiled.rule->apply(in.data() + 1, out.data(), count);
  packed_detail::unpack_bits(out.data(), h, static_cast<std::size_t>(n), dst + h);
  fill_pads(dst, n, static_cast<int32_t>(h), cyclic);
  return true;
}

// k^width, or -1 past the int32 range.
int64_t exact_power(uint32_t k, uint32_t width) {
  int64_t p = 1;
  for (uint32_t t = 0; t < width; ++t) {
    p *= k;
    if (p > INT32_MAX) return -1;
  }
  return p;
}

// More states: the window value slides by taking off the leaving cell's weight instead of a
// remainder, which for a table size other than a power of two costs a division per cell.
// Equal to the remainder form for cells in 0 .. k-1, which are checked as they enter.
void step_sliding(const int32_t* src, int32_t* dst, const int32_t* table, int32_t n, int32_t width,
                  int64_t k) {
  int64_t top = 1;  // k^(width-1)
  for (int32_t t = 1; t < width; ++t) top *= k;
  update_cells(src, dst, table, n, width, k,
               [src, top, k](int64_t d, int32_t j) { return (d - src[j - 1] * top) * k; });
}

}  // namespace

void step_ca(const int32_t* src, int32_t* dst, const uvector& table, int32_t n, uint32_t width,
             uint32_t k, int32_t T, int cyclic) {
  if (k == 2 && n >= kPackedStepMinCells && width >= 1 && width <= kPackedMaxWidth &&
      static_cast<std::size_t>(T) == (std::size_t{1} << width) &&
      table.size() >= static_cast<std::size_t>(T) &&
      step_packed(src, dst, table, n, width, cyclic)) {
    return;
  }
  if (k > 2 && n > 0 && width >= 1 && (T & (T - 1)) != 0 &&
      static_cast<std::size_t>(T) <= table.size() && exact_power(k, width) == T) {
    step_sliding(src, dst, table.data(), n, static_cast<int32_t>(width), k);
    fill_pads(dst, n, static_cast<int32_t>(width / 2), cyclic);
    return;
  }
  step_ca_reference(src, dst, table, n, width, k, T, cyclic);
}

void step_ca(int32_t* row0, int32_t* row1, int flag, const uvector& table, int32_t n,
             uint32_t width, uint32_t k, int32_t T, int cyclic) {
  if (flag == 0) {
    step_ca(row0, row1, table, n, width, k, T, cyclic);
  } else {
    step_ca(row1, row0, table, n, width, k, T, cyclic);
  }
}

void orbit_ca(const CA& ca, const uvector& config, int32_t steps, int cyclic, uvector& orbit) {
  orbit.clear();
  if (steps < 0 || config.empty()) return;
  const std::size_t n = config.size();
  const std::size_t rows = static_cast<std::size_t>(steps) + 1;
  // (2^31 rows of 2^31 cells would wrap the product.)
  const std::size_t row_bytes = n * sizeof(int32_t);
  memory_check(rows > SIZE_MAX / row_bytes ? SIZE_MAX : rows * row_bytes);
  // Packed rows for two states, bit planes for a few; cells out of range go to the reference,
  // whose step refuses them.
  const bool packed = PackedCA::supports(ca) && packed_detail::all_binary(config);
  const bool planar = ca.k > 2 && ca.width >= 1 && packed_detail::all_in_states(config, ca.k);
  if (!packed && !planar) {
    orbit_ca_reference(ca, config, steps, cyclic, orbit);
    return;
  }
  // Row by row: the pages of rows not yet reached are not touched, so an interrupt comes
  // through at once, however long the orbit.
  orbit.reserve(rows * n);
  evolve_ca(ca, config, static_cast<uint64_t>(steps), cyclic != 0,
            [&orbit, n](uint64_t i, const RowView& row) {
              orbit.resize((i + 1) * n);
              int32_t* out = orbit.data() + i * n;
              if (row.bits == nullptr) {
                std::copy_n(row.cells, n, out);
                return true;
              }
              packed_detail::unpack_bits(row.bits->data(), 0, n, out);
              return true;
            });
}

void orbit_ca_reference(const CA& ca, const uvector& config, int32_t steps, int cyclic,
                        uvector& orbit) {
  orbit.clear();
  if (steps < 0 || config.empty()) return;
  const std::size_t n = config.size();
  const int32_t cells = static_cast<int32_t>(n);
  uvector table;
  rule_table(ca, table);
  const int32_t T = static_cast<int32_t>(table.size());
  const std::size_t padded = n + 2 * (ca.width / 2);
  // Only two padded rows are kept; each configuration is copied into the orbit as it is made.
  std::vector<int32_t> rows(2 * padded, 0);
  int32_t* row[2] = {rows.data(), rows.data() + padded};
  init_row_ca(row[0], config, ca.width, cyclic);
  const std::size_t h = ca.width / 2;
  orbit.resize((static_cast<std::size_t>(steps) + 1) * n);
  std::copy_n(row[0] + h, n, orbit.begin());
  int flag = 0;
  for (int32_t i = 1; i <= steps; ++i) {
    // Every step writes into a row whose left pad starts zeroed, as a fresh row would: on a
    // cyclic row shorter than the half width the pad copy reads pad cells not yet written.
    std::fill_n(row[flag ^ 1], h, 0);
    step_ca_reference(row[flag], row[flag ^ 1], table, cells, ca.width, ca.k, T, cyclic);
    flag ^= 1;
    std::copy_n(row[flag] + h, n, orbit.begin() + static_cast<std::ptrdiff_t>(i * n));
  }
}

void transient_periodic_ca(int32_t& trans, int32_t& per, const CA& ca, const uvector& config,
                           int32_t bound, int cyclic) {
  const uint32_t k = ca.k;
  // clang-format off
  SYMDYN_CHECK(k==2, "void transient_periodic_ca(int &, int &, const struct CA &, const class uvector &, int, int)");
  // clang-format on
  trans = 0;
  per = 0;
  if (bound <= 0) return;
  const PackedResult r = ca_transient_period(ca, config, cyclic != 0, static_cast<uint64_t>(bound));
  trans = static_cast<int32_t>(r.transient);
  per = static_cast<int32_t>(r.period);
}

void transient_periodic_ca_trie(int32_t& trans, int32_t& per, const CA& ca, const uvector& config,
                                int32_t bound, int cyclic) {
  const uint32_t k = ca.k;
  // clang-format off
  SYMDYN_CHECK(k==2, "void transient_periodic_ca(int &, int &, const struct CA &, const class uvector &, int, int)");
  // clang-format on
  trans = 0;
  per = 0;
  if (bound <= 0) return;
  const int32_t n = static_cast<int32_t>(config.size());
  if (n == 0) {
    // The empty configuration is its own successor.
    per = 1;
    return;
  }
  uvector table;
  rule_table(ca, table);
  const int32_t T = static_cast<int32_t>(table.size());
  const std::size_t h = ca.width / 2;
  const std::size_t padded = config.size() + 2 * h;
  std::vector<int32_t> rows(2 * padded, 0);
  int32_t* row[2] = {rows.data(), rows.data() + padded};
  init_row_ca(row[0], config, ca.width, cyclic);

  BitTrie trie(n);
  MemoryCharge trie_charge;
  BitTrieNode* leaf = nullptr;
  trie.insert(row[0] + h, leaf);
  int flag = 0;
  // A check about every 2^16 cells stepped: rare for short rows, every step for long ones.
  int32_t check_mask = 0xFFFF;
  for (int32_t cells = n; cells > 1 && check_mask > 0; cells >>= 1) check_mask >>= 1;
  for (int32_t i = 1; i <= bound; ++i) {
    trie_charge.set(trie.node_count() * sizeof(BitTrieNode));
    if ((i & check_mask) == 0) check_cancel();
    step_ca(row[0], row[1], flag, table, n, ca.width, ca.k, T, cyclic);
    if (trie.insert(row[flag ^ 1] + h, leaf)) {
      trans = leaf->number;
      per = i - leaf->number;
      return;
    }
    flag ^= 1;
  }
}

}  // namespace symdyn
