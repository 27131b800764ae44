/*
 * Checks bit matrices over GF(2) with small worked cases and with a second, slower way to find the
 * rank. Matrices are written as texts of 0 and 1, and the rank from elimination is compared with
 * one found by listing every sum of rows. Elimination works on the matrix itself, so a test that
 * still needs the original has to copy it first. The remaining tests pin down row operations,
 * masking of unused bits, printing and deep copies.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/bitmatrix.h>

namespace symdyn {
namespace {

// Rows as texts of 0/1, bit 0 first.
BitMatrix from_rows(const std::vector<std::string>& rows, int32_t cols) {
  // The width comes from `cols`, not from the texts, so no text may be longer than `cols`; a
  // shorter one leaves zeros at its end.
  BitMatrix m(static_cast<int32_t>(rows.size()), cols);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j)
      if (rows[i][j] == '1') m[static_cast<int32_t>(i)].set_bit(static_cast<int32_t>(j));
  return m;
}

// Rank as log2 of the size of the row space, by enumerating all sums of rows.
int32_t span_rank(const BitMatrix& m) {
  // A row already in the span leaves the set as it is, any other row doubles it. Rows 100, 100,
  // 001 give {0}, {0,1}, {0,1} and {0,1,4,5}: 4 sums, rank 2. A row must fit in 64 bits, and the
  // set grows as 2^rank, so this suits small matrices only.
  std::set<uint64_t> span = {0};
  for (int32_t i = 0; i < m.nrows(); ++i) {
    uint64_t row = 0;
    for (int32_t j = 0; j < m.ncols(); ++j) row |= static_cast<uint64_t>(m.bit(i, j)) << j;
    std::set<uint64_t> next = span;
    for (uint64_t s : span) next.insert(s ^ row);
    span.swap(next);
  }
  int32_t rank = 0;
  while ((size_t{1} << rank) < span.size()) ++rank;
  return rank;
}

TEST(BitMatrix, RankOfIdentityIsItsSize) {
  // The sizes include the empty matrix and both sides of the 32-bit word boundary.
  for (int32_t n : {0, 1, 5, 32, 33, 64}) {
    BitMatrix m;
    m.assign_pred(n, n, [](int32_t i, int32_t j, int32_t, int32_t) { return i == j; });
    EXPECT_EQ(m.gf2_rank(), n) << n;
  }
}

TEST(BitMatrix, RankOfSingularAndNonSquareMatrices) {
  struct Case {
    std::vector<std::string> rows;
    int32_t cols;
    int32_t rank;
  };
  const Case cases[] = {
      {{"100", "100", "001"}, 3, 2},  // two equal rows
      {{"110", "011", "110"}, 3, 2},
      {{"000", "000", "000"}, 3, 0},
      {{"01", "00"}, 2, 1},  // the pivot of column 1 lies above the diagonal
      {{"010", "001", "000"}, 3, 2},
      {{"011", "011", "111"}, 3, 2},
      {{"10", "01", "11"}, 2, 2},  // more rows than columns
      {{"01"}, 2, 1},              // more columns than rows
      {{"110", "011", "101"}, 3, 2},
      {{"111", "011", "001"}, 3, 3},
  };
  for (const Case& c : cases) {
    BitMatrix m = from_rows(c.rows, c.cols);
    EXPECT_EQ(m.gf2_rank(), c.rank) << c.rows[0];
  }
}

TEST(BitMatrix, RankMatchesRowSpaceOnRandomMatrices) {
  // The fixed seed makes the matrix sizes repeat from run to run. Both dimensions go from 0 to 7,
  // so empty matrices occur and the span holds at most 128 sums.
  std::mt19937 gen(12345);
  for (int trial = 0; trial < 300; ++trial) {
    int32_t rows = static_cast<int32_t>(gen() % 8), cols = static_cast<int32_t>(gen() % 8);
    double density = (gen() % 4 + 1) / 5.0;
    std::bernoulli_distribution bit(density);
    BitMatrix m(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) m[i].assign_bit(j, bit(gen));
    int32_t expected = span_rank(m);
    BitMatrix work = m;
    EXPECT_EQ(work.gf2_rank(), expected) << rows << "x" << cols;
    // Elimination keeps the row space: the reduced matrix has the same rank.
    EXPECT_EQ(span_rank(work), expected);
  }
}

TEST(BitMatrix, RowOperations) {
  BitMatrix m = from_rows({"110", "011"}, 3);
  // The first argument is the source and the second the target: 110 + 011 leaves 101 in row 1.
  m.add_row(0, 1);
  EXPECT_EQ(m.bit(1, 0), 1);
  EXPECT_EQ(m.bit(1, 1), 0);
  EXPECT_EQ(m.bit(1, 2), 1);
  m.swap_rows(0, 1);
  EXPECT_EQ(m.bit(0, 2), 1);
  EXPECT_EQ(m.bit(1, 2), 0);
}

TEST(BitMatrix, ConstructionsAndPrint) {
  BitMatrix filled(2, 3, 0xffffffffu);
  EXPECT_EQ(filled.nrows(), 2);
  EXPECT_EQ(filled.ncols(), 3);
  // The fill word is cut to the 3 columns, hence 7.
  EXPECT_EQ(filled[1].word(0), 7u);
  BitMatrix square(4);
  EXPECT_EQ(square.nrows(), 4);
  EXPECT_EQ(square.ncols(), 4);

  std::ostringstream os;
  from_rows({"10", "01"}, 2).print(os);
  // Each row ends its own line and a blank line closes the matrix.
  EXPECT_EQ(os.str(), "*-\n-*\n\n");
}

TEST(BitMatrix, CopiesAreDeep) {
  BitMatrix a = from_rows({"10", "01"}, 2);
  BitMatrix b = a;
  a[0].set_bit(1);
  EXPECT_EQ(b.bit(0, 1), 0);
  b = a;
  EXPECT_EQ(b.bit(0, 1), 1);
}

}  // namespace
}  // namespace symdyn
