// Matrices over the two-element field: rows of bits with row operations and elimination.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "bitvector.h"

namespace symdyn {

/// A matrix of `nrows()` rows, each a `BitVector` of `ncols()` bits.
class BitMatrix {
 public:
  BitMatrix() = default;
  /// n rows of n columns, all 0.
  explicit BitMatrix(int32_t n) : BitMatrix(n, n) {}
  /// rows rows of cols columns, all 0.
  BitMatrix(int32_t rows, int32_t cols);
  /// rows rows, each constructed as BitVector(cols, w).
  BitMatrix(int32_t rows, int32_t cols, uint32_t w);

  /// Re-creates the matrix with rows rows of cols columns; bit (i, j) is set exactly when
  /// pred(i, j, rows, cols) != 0.
  template <class Pred>
  void assign_pred(int32_t rows, int32_t cols, Pred pred) {
    *this = BitMatrix(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j)
        if (pred(i, j, rows, cols) != 0) rows_[i].set_bit(j);
  }

  int32_t nrows() const { return static_cast<int32_t>(rows_.size()); }
  int32_t ncols() const { return ncols_; }
  /// Row i (0 <= i < nrows(), not checked).
  BitVector& row(int32_t i) { return rows_[i]; }
  const BitVector& row(int32_t i) const { return rows_[i]; }
  BitVector& operator[](int32_t i) { return rows_[i]; }
  const BitVector& operator[](int32_t i) const { return rows_[i]; }
  /// Bit (i, j) as 0 or 1.
  int bit(int32_t i, int32_t j) const { return rows_[i].bit(j); }

  /// Exchanges rows i and j.
  void swap_rows(int32_t i, int32_t j);
  /// Row k <- row i xor row k.
  void add_row(int32_t i, int32_t k);
  /// The rank over the two-element field, by Gauss-Jordan elimination in place: the matrix is
  /// left in reduced row echelon form.
  int32_t gf2_rank();

  /// Each row printed as a `BitVector` followed by a newline, then one more newline.
  void print(std::ostream& os) const;

 private:
  std::vector<BitVector> rows_;
  int32_t ncols_ = 0;
};

}  // namespace symdyn
