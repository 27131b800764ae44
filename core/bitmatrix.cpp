#include <utility>

#include <symdyn/bitmatrix.h>

namespace symdyn {

namespace {

// Bit j of a row, 0 past the row's end.
bool has_bit(const BitVector& row, int32_t j) {
  return j < row.nbits() && ((row.word(j >> 5) >> (j & 31)) & 1u) != 0;
}

}  // namespace

BitMatrix::BitMatrix(int32_t rows, int32_t cols) : BitMatrix(rows, cols, 0u) {}

BitMatrix::BitMatrix(int32_t rows, int32_t cols, uint32_t w) : ncols_(cols) {
  // clang-format off
  SYMDYN_CHECK(rows>=0, "symdyn::BitMatrix::BitMatrix(int32_t, int32_t, uint32_t)");
  // clang-format on
  rows_.assign(static_cast<size_t>(rows), BitVector(cols, w));
}

void BitMatrix::swap_rows(int32_t i, int32_t j) {
  std::swap(rows_[i], rows_[j]);
}

void BitMatrix::add_row(int32_t i, int32_t k) {
  BitVector& target = rows_[k];
  const BitVector& source = rows_[i];
  uint32_t* words = target.words();
  for (int32_t w = 0; w < target.nwords(); ++w) words[w] ^= source.word(w);
}

int32_t BitMatrix::gf2_rank() {
  // The pivot row advances only when a pivot is found, so a column without one does not
  // leave a usable row behind (which would undercount singular matrices).
  const int32_t r = nrows();
  int32_t pivot = 0;
  for (int32_t col = 0; col < ncols_ && pivot < r; ++col) {
    int32_t j = pivot;
    while (j < r && !has_bit(rows_[j], col)) ++j;
    if (j == r) continue;
    if (j > pivot) swap_rows(j, pivot);
    for (int32_t k = 0; k < r; ++k)
      if (k != pivot && has_bit(rows_[k], col)) add_row(pivot, k);
    ++pivot;
  }
  return pivot;
}

void BitMatrix::print(std::ostream& os) const {
  for (const BitVector& row : rows_) {
    row.print(os);
    os << '\n';
  }
  os << std::endl;
}

}  // namespace symdyn
