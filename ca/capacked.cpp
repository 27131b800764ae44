// Two-state rules compiled into word operations (PackedCA) and packed rows (PackedRow).
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <symdyn/capacked.h>
#include <symdyn/check.h>

#include "packeddispatch.h"
#include "packedwords.h"
#include "wordprogram.h"

namespace symdyn {

using packed_detail::tail_mask;
using packed_detail::words_for;

namespace {

// ---- wider rules: a selection tree with shared subtrees, run over blocks of words ----

// Past this many operations per word the per-cell table is faster.
constexpr std::size_t kMaxProgram = 480;
constexpr uint32_t kMaxProgramWidth = 12;

}  // namespace

// ---- PackedRow ----

PackedRow::PackedRow(int64_t n) : n_(std::max<int64_t>(n, 0)) {
  const std::size_t words = words_for(n_);
  charge_.set(words * sizeof(uint64_t));
  words_.assign(words, 0);
}

PackedRow::PackedRow(const PackedRow& other) : n_(other.n_) {
  charge_.set(other.words_.size() * sizeof(uint64_t));
  words_ = other.words_;
}

PackedRow& PackedRow::operator=(const PackedRow& other) {
  if (this != &other) {
    charge_.set(other.words_.size() * sizeof(uint64_t));
    words_ = other.words_;
    n_ = other.n_;
  }
  return *this;
}

PackedRow PackedRow::from_cells(const uvector& config) {
  PackedRow row(static_cast<int64_t>(config.size()));
  for (std::size_t j = 0; j < config.size(); ++j) {
    if (config[j] != 0) row.words_[j >> 6] |= uint64_t{1} << (j & 63);
  }
  return row;
}

uvector PackedRow::cells() const {
  uvector config(static_cast<std::size_t>(n_));
  for (std::size_t j = 0; j < config.size(); ++j) {
    config[j] = static_cast<int32_t>(words_[j >> 6] >> (j & 63) & 1);
  }
  return config;
}

void PackedRow::set(int64_t j, bool live) {
  uint64_t& w = words_[static_cast<std::size_t>(j >> 6)];
  const uint64_t b = uint64_t{1} << (j & 63);
  w = live ? (w | b) : (w & ~b);
}

int64_t PackedRow::population() const {
  int64_t count = 0;
  for (const uint64_t w : words_) count += __builtin_popcountll(w);
  return count;
}

// ---- PackedCA ----

bool PackedCA::supports(const CA& ca) {
  return ca.k == 2 && ca.width >= 1 && ca.width <= kPackedMaxWidth;
}

PackedCA::PackedCA(const CA& ca) : width_(ca.width) {
  // clang-format off
  SYMDYN_CHECK(PackedCA::supports(ca), "PackedCA");
  // clang-format on
  uvector table;
  rule_table(ca, table);
  compile(table);
}

PackedCA::PackedCA(const uvector& table, uint32_t width) : width_(width) {
  // clang-format off
  SYMDYN_CHECK(width >= 1 && width <= kPackedMaxWidth && table.size() >= (std::size_t{1} << width), "PackedCA");
  // clang-format on
  compile(table);
}

void PackedCA::compile(const uvector& table) {
  const std::size_t T = std::size_t{1} << width_;
  if (width_ == 3) {
    for (std::size_t d = 0; d < 8; ++d) rule3_ |= static_cast<unsigned>(table[d] != 0) << d;
    form_ = Form::kFormula3;
    return;
  }
  if (width_ <= kMaxProgramWidth) {
    std::string bits(T, '0');
    for (std::size_t d = 0; d < T; ++d) bits[d] = table[d] != 0 ? '1' : '0';
    auto program = std::make_shared<PackedProgram>(std::vector<std::string>{bits}, width_);
    if (program->code.size() <= kMaxProgram) {
      program_ = std::move(program);
      form_ = Form::kProgram;
      return;
    }
  }
  // Entry e: window bits e with the leftmost cell at bit 0, as they come out of the row.
  cell_table_.assign(T, 0);
  for (std::size_t e = 0; e < T; ++e) {
    std::size_t d = 0;
    for (uint32_t t = 0; t < width_; ++t) d = d << 1 | (e >> t & 1);
    cell_table_[e] = static_cast<uint8_t>(table[d] != 0);
  }
  form_ = Form::kCellTable;
}

void PackedCA::apply(const uint64_t* src, uint64_t* dst, std::size_t count) const {
  switch (form_) {
    case Form::kFormula3:
      packed_detail::packed_kernels().apply3[rule3_](src, dst, count);
      return;
    case Form::kProgram:
      run_program(src, dst, count);
      return;
    case Form::kCellTable:
      run_cell_table(src, dst, count);
      return;
  }
}

void PackedCA::run_program(const uint64_t* x, uint64_t* y, std::size_t count) const {
  // Input t is the row shifted so that bit j holds cell j - h + t.
  const int h = static_cast<int>(width_ / 2);
  const uint64_t* rows[kMaxProgramWidth];
  int shifts[kMaxProgramWidth];
  for (uint32_t t = 0; t < width_; ++t) {
    rows[t] = x;
    shifts[t] = static_cast<int>(t) - h;
  }
  uint64_t* out[1] = {y};
  program_->run(rows, shifts, out, count);
}

void PackedCA::run_cell_table(const uint64_t* x, uint64_t* y, std::size_t count) const {
  const int64_t h = width_ / 2;
  const uint64_t mask = cell_mask(static_cast<int>(width_));
  for (std::size_t w = 0; w < count; ++w) {
    uint64_t out = 0;
    for (int b = 0; b < 64; ++b) {
      const int64_t p = static_cast<int64_t>(w) * 64 + b - h;  // >= -63
      const int64_t q = p >= 0 ? p / 64 : -1;
      const int off = static_cast<int>(p - q * 64);
      uint64_t v = x[q] >> off;
      if (off != 0) v |= x[q + 1] << (64 - off);
      out |= static_cast<uint64_t>(cell_table_[v & mask]) << b;
    }
    y[w] = out;
  }
}

void PackedCA::step(const uint64_t* src, uint64_t* dst, int64_t n, bool cyclic) const {
  if (n <= 0) return;
  const std::size_t nw = words_for(n);
  const int64_t h = width_ / 2;
  const auto cell = [src](int64_t j) { return src[j >> 6] >> (j & 63) & 1; };
  // The cells a fresh padded row shows outside: on the left cell c < 0 is cell c+n while
  // that exists and 0 beyond (the pad copy of a row shorter than h), on the right cell n+j
  // is cell j mod n.
  uint64_t left = 0;
  if (cyclic) {
    for (int64_t i = 1; i <= h && n - i >= 0; ++i) left |= cell(n - i) << (64 - i);
  }
  const auto put_right_pad = [&](uint64_t* e, int64_t first_cell) {
    if (!cyclic) return;
    for (int64_t j = 0; j < h; ++j) {
      const int64_t p = n + j - first_cell;
      e[p >> 6] |= cell(j % n) << (p & 63);
    }
  };
  const uint64_t last = src[nw - 1] & tail_mask(n);
  if (nw <= 4) {
    uint64_t e[6] = {left, 0, 0, 0, 0, 0};
    std::copy_n(src, nw, e + 1);
    e[nw] = last;
    put_right_pad(e + 1, 0);
    apply(e + 1, dst, nw);
  } else {
    const uint64_t head[3] = {left, src[0], src[1]};
    apply(head + 1, dst, 1);
    apply(src + 1, dst + 1, nw - 3);
    uint64_t tail[4] = {src[nw - 3], src[nw - 2], last, 0};
    put_right_pad(tail + 1, static_cast<int64_t>(nw - 2) * 64);
    apply(tail + 1, dst + nw - 2, 2);
  }
  dst[nw - 1] &= tail_mask(n);
}

void PackedCA::step(const PackedRow& src, PackedRow& dst, bool cyclic) const {
  if (dst.size() != src.size()) dst = PackedRow(src.size());
  if (src.size() > 0) step(src.data(), dst.data(), src.size(), cyclic);
}

}  // namespace symdyn
