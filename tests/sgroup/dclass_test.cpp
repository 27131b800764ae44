/*
 * Checks how generate at detail 2 groups elements of a transformation semigroup into D-classes and
 * lays each out as a flat array by kernel row, image column, member and point. Small cases are
 * pinned number by number, while the full monoid is checked against counting formulas and by
 * recomputing kernels and images. Further tests compare the aperiodicity answer between detail
 * levels and exercise reshape and get directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include <symdyn/sgroup.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

using testing::full_monoid;
using testing::make_sgroup;

// The table holds k rows of n images. A shape lists the numbers of kernels, images and members per
// cell, so {1, 1, 2} over 3 points needs 1 * 1 * 2 * 3 = 6 numbers in data.
struct LayoutCase {
  const char* what;
  int32_t n, k;
  uvector table;
  std::vector<DClassShape> shapes;
  std::vector<uvector> data;  // per D-class, in row, column, member order
  bool aperiodic;
};

TEST(DClasses, SmallSemigroupsHaveTheirLayoutAndAperiodicity) {
  // Elements whose D-class has no idempotent are absent from the layout: the generator (1, 2, 2)
  // has rank 2 and is not listed, only its square (2, 2, 2) is.
  const std::vector<LayoutCase> cases = {
      {"swap of two points", 2, 1, {1, 0}, {{1, 1, 2}}, {{1, 0, 0, 1}}, false},
      {"generator (1, 2, 2)", 3, 1, {1, 2, 2}, {{1, 1, 1}}, {{2, 2, 2}}, true},
      // Columns follow the image set's traversal, which puts the image {1} first.
      {"two constant maps", 2, 2, {0, 0, 1, 1}, {{1, 2, 1}}, {{1, 1, 0, 0}}, true},
      {"a 2-cycle with a tail", 3, 1, {1, 0, 0}, {{1, 1, 2}}, {{1, 0, 0, 0, 1, 1}}, false},
      {"several D-classes",
       3,
       2,
       {1, 0, 0, 0, 0, 2},
       {{1, 2, 1}, {1, 1, 1}, {1, 1, 2}},
       {{0, 0, 0, 1, 1, 1}, {0, 0, 2}, {1, 0, 0, 0, 1, 1}},
       false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    SGroup sg = make_sgroup(c.n, c.k, c.table, 2);
    EXPECT_EQ(sg.dclassShapes, c.shapes);
    ASSERT_EQ(sg.dclasses.size(), c.data.size());
    for (size_t d = 0; d < c.data.size(); ++d) {
      const DClass& dc = sg.dclasses[d];
      EXPECT_EQ(dc.data, c.data[d]) << "D-class " << d;
      EXPECT_EQ((DClassShape{static_cast<int32_t>(dc.kdim), static_cast<int32_t>(dc.idim),
                             static_cast<int32_t>(dc.hdim)}),
                c.shapes[d]);
      EXPECT_EQ(dc.wdth, static_cast<uint32_t>(c.n));
    }
    // Details 0 and 1 leave no D-class layout, so the answer must come from the elements there and
    // still agree. Cells of two members, as for the swap, go with a semigroup that is not
    // aperiodic.
    for (int detail : {0, 1, 2})
      EXPECT_EQ(is_aperiodic(make_sgroup(c.n, c.k, c.table, detail)), c.aperiodic) << detail;
  }
}

// Counts the ways to split n points into r non-empty blocks, for 0 <= r <= n. Point a either joins
// one of b existing blocks or opens a new one: for 4 points and 2 blocks, 2 * 3 + 1 = 7.
int32_t stirling2(int32_t n, int32_t r) {
  std::vector<std::vector<int32_t>> s(n + 1, std::vector<int32_t>(n + 1, 0));
  s[0][0] = 1;
  for (int32_t a = 1; a <= n; ++a)
    for (int32_t b = 1; b <= a; ++b) s[a][b] = b * s[a - 1][b] + s[a - 1][b - 1];
  return s[n][r];
}

TEST(DClasses, FullMonoidHasOneDClassPerRankHoldingEveryElement) {
  for (int32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    SGroup sg = make_sgroup(n, n == 1 ? 1 : 3, n == 1 ? uvector{0} : full_monoid(n), 2);
    ASSERT_EQ(sg.dclassShapes.size(), static_cast<size_t>(n));
    int64_t covered = 0;
    int32_t binomial = 1, factorial = 1;
    for (int32_t r = 1; r <= n; ++r) {
      // Steps from one binomial to the next. Multiplying before dividing keeps the division exact:
      // for n = 5 the values are 5, 10, 10, 5, 1.
      binomial = binomial * (n - r + 1) / r;
      factorial *= r;
      // Rows: kernels with r blocks; columns: images of r points; cells: the r! bijections.
      EXPECT_EQ(sg.dclassShapes[r - 1], (DClassShape{stirling2(n, r), binomial, factorial}));
      covered += static_cast<int64_t>(sg.dclasses[r - 1].data.size()) / n;
    }
    // Each element takes n numbers of data, so the classes must add up to the whole monoid: for n
    // = 3, 3 + 18 + 6 = 27.
    EXPECT_EQ(covered, static_cast<int64_t>(sg.size));
    EXPECT_EQ(is_aperiodic(sg), n == 1);
  }
}

TEST(DClasses, CellsHoldElementsWithTheirKernelAndImageInIncreasingOrder) {
  const int32_t n = 4;
  SGroup sg = make_sgroup(n, 3, full_monoid(n), 2);
  // Finds an element's number from its list of images, to compare the order in a cell with the
  // order of generation.
  std::map<uvector, uint32_t> number;
  for (uint32_t e = 0; e < sg.size; ++e)
    number[uvector(sg.elements.begin() + e * n, sg.elements.begin() + (e + 1) * n)] = e;
  for (const DClass& dc : sg.dclasses) {
    for (size_t k = 0; k < dc.kdim; ++k) {
      for (size_t i = 0; i < dc.idim; ++i) {
        // Starts below 0 so that element 0 passes the strict comparison.
        int64_t previous = -1;
        uvector firstKey;
        for (size_t h = 0; h < dc.hdim; ++h) {
          uvector t(n);
          for (size_t j = 0; j < dc.wdth; ++j) t[j] = dc.get(k, i, h, j);
          // Kernel (smallest point with the same image) followed by the image set.
          uvector key(2 * n, 0);
          for (int32_t p = 0; p < n; ++p) {
            // For t = (1, 1, 0, 1) the kernel part is 0, 0, 2, 0 and the image part is 1, 1, 0, 0.
            key[p] = p;
            for (int32_t q = 0; q < p; ++q)
              if (t[q] == t[p]) {
                key[p] = q;
                break;
              }
            key[n + t[p]] = 1;
          }
          if (h == 0) firstKey = key;
          EXPECT_EQ(key, firstKey);
          // Must stop the test here, since looking up a missing map below would insert it with
          // number 0.
          ASSERT_TRUE(number.count(t));
          EXPECT_GT(static_cast<int64_t>(number[t]), previous);
          previous = number[t];
        }
      }
    }
  }
}

TEST(DClasses, GroupingCollectsTheIdempotentsOfEachRank) {
  // The builder is kept in a variable because the groups are stored in it, not in the resulting
  // SGroup.
  SGroupBuilder builder(3, 3, full_monoid(3));
  SGroup sg;
  generate(builder, sg, 2);
  ASSERT_EQ(builder.dclassGroups.size(), 3u);
  EXPECT_EQ(builder.dclassGroups[0].size(), 3u);
  EXPECT_EQ(builder.dclassGroups[1].size(), 6u);
  EXPECT_EQ(builder.dclassGroups[2], (uvector{3}));  // the identity, element aa
  for (const uvector& group : builder.dclassGroups)
    for (size_t x = 1; x < group.size(); ++x) EXPECT_LT(group[x - 1], group[x]);
  // Once grouped, the idempotents are found in dclassGroups alone; these lists no longer hold
  // them.
  for (const uvector& list : builder.idempotentsOfRank) EXPECT_TRUE(list.empty());
  EXPECT_EQ(sg.idempotentsByRank, (uvector{3, 6, 1}));  // counted before the lists emptied
}

TEST(DClasses, AperiodicityAgreesBetweenLayoutAndElementTest) {
  // The fixed seed makes every run draw the same 60 tables.
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    std::uniform_int_distribution<int32_t> size(1, 6), count(1, 3);
    int32_t n = size(rng), k = count(rng);
    std::uniform_int_distribution<int32_t> point(0, n - 1);
    uvector table(static_cast<size_t>(n) * k);
    for (int32_t& x : table) x = point(rng);
    EXPECT_EQ(is_aperiodic(make_sgroup(n, k, table, 0)), is_aperiodic(make_sgroup(n, k, table, 2)))
        << "round " << round;
  }
}

TEST(DClass, ReshapeSetsSizesStridesAndData) {
  DClass d;
  d.reshape(2, 3, 4, 5);
  // strideI is 4 * 5 = 20 and strideK is 3 * 20 = 60, which gives 2 * 60 = 120 zeroed entries.
  EXPECT_EQ(d.strideI, 20u);
  EXPECT_EQ(d.strideK, 60u);
  EXPECT_EQ(d.data, uvector(120, 0));
  // The largest value of each index leads to 60 + 40 + 15 + 4 = 119, the last entry.
  d.data[1 * 60 + 2 * 20 + 3 * 5 + 4] = 7;
  EXPECT_EQ(d.get(1, 2, 3, 4), 7);
}

// The patterns contain the line numbers of the assertions in sgroup.h, so moving get within that
// header means changing them here. The test also relies on assertions being compiled in.
TEST(DClassDeathTest, GetChecksEachIndexInTurn) {
  DClass d;
  d.reshape(1, 2, 3, 4);
  const char* fn = "DClass::get\\(size_t, size_t, size_t, size_t\\) const";
  EXPECT_DEATH(d.get(1, 0, 0, 0),
               std::string("sgroup\\.h:79: ") + fn + ": Assertion `0 <= k && k < kdim' failed\\.");
  EXPECT_DEATH(d.get(0, 2, 0, 0),
               std::string("sgroup\\.h:80: ") + fn + ": Assertion `0 <= i && i < idim' failed\\.");
  EXPECT_DEATH(d.get(0, 0, 3, 0),
               std::string("sgroup\\.h:81: ") + fn + ": Assertion `0 <= h && h < hdim' failed\\.");
  EXPECT_DEATH(d.get(0, 0, 0, 4),
               std::string("sgroup\\.h:82: ") + fn + ": Assertion `0 <= j && j < wdth' failed\\.");
  // The first failing index is the one reported.
  EXPECT_DEATH(d.get(5, 5, 5, 5), "Assertion `0 <= k && k < kdim' failed");
}

}  // namespace
}  // namespace symdyn
