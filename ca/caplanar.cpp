#include "caplanar.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "packedwords.h"

namespace symdyn {

using packed_detail::tail_mask;
using packed_detail::words_for;

namespace {

constexpr uint32_t kMaxInputs = 12;
// Cells of at most 4 bits (16 states); to_cells adds the planes up within bytes.
constexpr uint32_t kMaxBits = 4;
// Past this many operations per word the 32-bit rows are as fast.
constexpr std::size_t kMaxProgram = 400;

}  // namespace

PlanarRow::PlanarRow(int64_t n, uint32_t planes)
    : n_(std::max<int64_t>(n, 0)), planes_(planes), stride_(words_for(n_) + 2) {
  charge_.set(planes_ * stride_ * sizeof(uint64_t));
  words_.assign(planes_ * stride_, 0);
}

PlanarRow::PlanarRow(const PlanarRow& other)
    : n_(other.n_), planes_(other.planes_), stride_(other.stride_) {
  charge_.set(other.words_.size() * sizeof(uint64_t));
  words_ = other.words_;
}

PlanarRow& PlanarRow::operator=(const PlanarRow& other) {
  if (this != &other) {
    charge_.set(other.words_.size() * sizeof(uint64_t));
    words_ = other.words_;
    n_ = other.n_;
    planes_ = other.planes_;
    stride_ = other.stride_;
  }
  return *this;
}

bool PlanarRow::operator==(const PlanarRow& other) const {
  if (n_ != other.n_ || planes_ != other.planes_) return false;
  const std::size_t nw = words();
  if (nw == 0) return true;
  for (uint32_t p = 0; p < planes_; ++p) {
    const uint64_t* a = plane(p);
    const uint64_t* b = other.plane(p);
    if (!std::equal(a, a + nw - 1, b)) return false;
    if (((a[nw - 1] ^ b[nw - 1]) & tail_mask(n_)) != 0) return false;
  }
  return true;
}

std::unique_ptr<PlanarCA> PlanarCA::compile(const CA& ca) {
  if (ca.k <= 2 || ca.width < 1) return nullptr;
  uint32_t bits = 0;
  while ((uint64_t{1} << bits) < ca.k) ++bits;
  if (bits > kMaxBits || static_cast<uint64_t>(bits) * ca.width > kMaxInputs) return nullptr;
  uvector table;
  rule_table(ca, table);
  const uint32_t inputs = bits * ca.width;
  // Entry e holds cell t's bit p at input t*bits + p (input 0 at the top of e). Codes past
  // k-1 never occur; they read as k-1, which keeps the functions' halves alike.
  std::vector<std::string> tables(bits, std::string(std::size_t{1} << inputs, '0'));
  for (std::size_t e = 0; e < (std::size_t{1} << inputs); ++e) {
    int64_t d = 0;
    for (uint32_t t = 0; t < ca.width; ++t) {
      uint32_t c = 0;
      for (uint32_t p = 0; p < bits; ++p)
        c |= static_cast<uint32_t>(e >> (inputs - 1 - (t * bits + p)) & 1) << p;
      d = d * ca.k + std::min(c, ca.k - 1);
    }
    const auto value = static_cast<uint32_t>(table[static_cast<std::size_t>(d)]);
    for (uint32_t q = 0; q < bits; ++q) tables[q][e] = (value >> q & 1) != 0 ? '1' : '0';
  }
  PackedProgram program(tables, inputs);
  if (program.code.size() > kMaxProgram) return nullptr;
  return std::unique_ptr<PlanarCA>(new PlanarCA(ca.width, bits, std::move(program)));
}

PlanarRow PlanarCA::from_cells(const int32_t* cells, int64_t n) const {
  PlanarRow row(n, bits_);
  for (int64_t j = 0; j < n; ++j) {
    const auto c = static_cast<uint32_t>(cells[j]);
    for (uint32_t p = 0; p < bits_; ++p) {
      row.plane(p)[j >> 6] |= static_cast<uint64_t>(c >> p & 1) << (j & 63);
    }
  }
  return row;
}

void PlanarCA::to_cells(const PlanarRow& row, int32_t* cells) const {
  // Eight cells at a time: each plane's byte spreads to one bit per byte, the planes add up
  // to the eight cell values in the eight bytes of a word.
  static const std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
      for (unsigned i = 0; i < 8; ++i) t[b] |= static_cast<uint64_t>(b >> i & 1) << (8 * i);
    }
    return t;
  }();
  const int64_t n = row.size();
  for (std::size_t w = 0; w < row.words(); ++w) {
    int32_t block[64];
    for (unsigned byte = 0; byte < 8; ++byte) {
      uint64_t v = 0;
      for (uint32_t p = 0; p < bits_; ++p) v |= spread[row.plane(p)[w] >> (8 * byte) & 255] << p;
      for (unsigned i = 0; i < 8; ++i)
        block[8 * byte + i] = static_cast<int32_t>(v >> (8 * i) & 255);
    }
    const int64_t first = static_cast<int64_t>(w) * 64;
    std::copy_n(block, std::min<int64_t>(64, n - first), cells + first);
  }
}

void PlanarCA::step(PlanarRow& src, PlanarRow& dst, bool cyclic) const {
  const int64_t n = src.size();
  if (n == 0) return;
  if (dst.size() != n || dst.planes() != bits_) dst = PlanarRow(n, bits_);
  const std::size_t nw = src.words();
  const int64_t h = width_ / 2;
  // The halos as a fresh padded row shows them: on the left cell c < 0 is cell c+n while that
  // exists and 0 beyond, on the right cell n+j is cell j mod n; all 0 under the fixed boundary.
  for (uint32_t p = 0; p < bits_; ++p) {
    uint64_t* x = src.plane(p);
    const auto cell = [x](int64_t j) { return x[j >> 6] >> (j & 63) & 1; };
    x[-1] = 0;
    x[nw - 1] &= tail_mask(n);
    x[nw] = 0;
    if (!cyclic) continue;
    for (int64_t i = 1; i <= h && n - i >= 0; ++i) x[-1] |= cell(n - i) << (64 - i);
    for (int64_t j = 0; j < h; ++j) x[(n + j) >> 6] |= cell(j % n) << ((n + j) & 63);
  }
  const uint64_t* rows[kMaxInputs];
  int shifts[kMaxInputs];
  for (uint32_t t = 0; t < width_; ++t) {
    for (uint32_t p = 0; p < bits_; ++p) {
      rows[t * bits_ + p] = src.plane(p);
      shifts[t * bits_ + p] = static_cast<int>(t) - static_cast<int>(h);
    }
  }
  uint64_t* out[kMaxInputs];
  for (uint32_t q = 0; q < bits_; ++q) out[q] = dst.plane(q);
  program_.run(rows, shifts, out, nw);
  for (uint32_t q = 0; q < bits_; ++q) dst.plane(q)[nw - 1] &= tail_mask(n);
}

}  // namespace symdyn
