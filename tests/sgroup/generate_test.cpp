/*
 * Runs generate on transformation semigroups whose contents are known in advance and checks sizes,
 * element tables, names, idempotent counts and the identity flag. An SGroupBuilder takes the
 * degree, the number of generators and a table with one row of images per generator, and generate
 * fills an SGroup from it. Other tests vary the detail level, reuse a builder, leave out the
 * generators or pass bad tables, which end the process already in the constructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <symdyn/sgroup.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

using testing::full_monoid;
using testing::make_sgroup;
using testing::symmetric_group;

// elements holds n images for each name, in the same order as names. byRank[r - 1] is the number
// of idempotents of rank r, so its length is n.
struct SmallCase {
  const char* what;
  int32_t n, k;
  uvector table;
  uvector elements;
  std::vector<std::string> names;
  int32_t hasIdentity;
  uvector byRank;
};

TEST(Generate, SmallSemigroupsHaveTheirElementsNamesAndIdempotents) {
  // A generator equal to an earlier one adds neither element nor name, hence the single "a" for
  // two equal constants. For the swap, "aa" is the identity: the flag is 1 and the one idempotent
  // has rank 2.
  const std::vector<SmallCase> cases = {
      {"swap of two points", 2, 1, {1, 0}, {1, 0, 0, 1}, {"a", "aa"}, 1, {0, 1}},
      {"two equal constant generators", 2, 2, {0, 0, 0, 0}, {0, 0}, {"a"}, 0, {1, 0}},
      {"identity generator", 2, 2, {0, 1, 0, 0}, {0, 1, 0, 0}, {"a", "b"}, 1, {1, 1}},
      {"generator (1, 2, 2)", 3, 1, {1, 2, 2}, {1, 2, 2, 2, 2, 2}, {"a", "aa"}, 0, {1, 0, 0}},
      {"two constant maps", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {"a", "b"}, 0, {2, 0}},
      {"one point", 1, 1, {0}, {0}, {"a"}, 1, {1}},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.what);
    SGroup sg = make_sgroup(c.n, c.k, c.table, 0);
    EXPECT_EQ(sg.degree, static_cast<uint32_t>(c.n));
    EXPECT_EQ(sg.size, c.names.size());
    EXPECT_EQ(sg.elements, c.elements);
    EXPECT_EQ(sg.names, c.names);
    EXPECT_EQ(sg.hasIdentity, c.hasIdentity);
    EXPECT_EQ(sg.idempotentsByRank, c.byRank);
    int32_t sum = 0;
    for (int32_t x : c.byRank) sum += x;
    EXPECT_EQ(sg.numIdempotents, sum);
  }
}

TEST(Generate, ElementsComeInShortlexOrderOfTheirNames) {
  const int32_t n = 4;
  const uvector table = full_monoid(n);
  SGroup sg = make_sgroup(n, 3, table, 0);
  // There are 4 to the power 4 = 256 maps of four points to themselves.
  ASSERT_EQ(sg.size, 256u);
  for (uint32_t e = 0; e < sg.size; ++e) {
    const std::string& name = sg.names[e];
    if (e > 0) {
      const std::string& before = sg.names[e - 1];
      // Shorter names come first and equal lengths go alphabetically. The comparison is strict, so
      // it also rules out a name used twice.
      EXPECT_TRUE(before.size() < name.size() || (before.size() == name.size() && before < name))
          << before << " then " << name;
    }
    // The name spelled out letter by letter, s·t meaning s first, gives the element.
    uvector t(n);
    for (int32_t p = 0; p < n; ++p) t[p] = p;
    for (char c : name)
      for (int32_t p = 0; p < n; ++p) t[p] = table[(c - 'a') * n + t[p]];
    EXPECT_EQ(uvector(sg.elements.begin() + e * n, sg.elements.begin() + (e + 1) * n), t) << name;
  }
}

// After step x the value is the binomial of n - r + x over x, so every division is exact: for 5
// over 2 it goes 4, then 4 * 5 / 2 = 10.
int64_t binomial(int n, int r) {
  int64_t b = 1;
  for (int x = 1; x <= r; ++x) b = b * (n - r + x) / x;
  return b;
}

TEST(Generate, FullTransformationMonoidHasNToTheNElements) {
  for (int32_t n = 2; n <= 6; ++n) {
    SCOPED_TRACE(n);
    SGroup sg = make_sgroup(n, 3, full_monoid(n), 0);
    int64_t expected = 1;
    for (int32_t x = 0; x < n; ++x) expected *= n;
    EXPECT_EQ(sg.size, expected);
    EXPECT_EQ(sg.hasIdentity, 1);
    // The idempotents of rank r: choose the image, then map every other point into it.
    int64_t total = 0;
    for (int32_t r = 1; r <= n; ++r) {
      // For n = 3 and r = 2 there are 3 images, and the one point outside can go to 2 places,
      // which makes 6.
      int64_t count = binomial(n, r);
      for (int32_t x = 0; x < n - r; ++x) count *= r;
      EXPECT_EQ(sg.idempotentsByRank[r - 1], count) << "rank " << r;
      total += count;
    }
    EXPECT_EQ(sg.numIdempotents, total);
  }
  EXPECT_EQ(make_sgroup(3, 3, full_monoid(3), 0).idempotentsByRank, (uvector{3, 6, 1}));
}

TEST(Generate, SymmetricGroupIsOneDClassOfNFactorialElements) {
  int64_t factorial = 1;
  for (int32_t n = 2; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // Carried along from one n to the next, so the loop must start at 2 and go up by one: 2, 6,
    // 24, 120, 720.
    factorial *= n;
    SGroup sg = make_sgroup(n, 2, symmetric_group(n), 2);
    EXPECT_EQ(sg.size, factorial);
    // In a group the identity is the one idempotent, so all elements share a single cell, and with
    // n >= 2 that cell has more than one member.
    EXPECT_EQ(sg.numIdempotents, 1);
    ASSERT_EQ(sg.dclassShapes.size(), 1u);
    EXPECT_EQ(sg.dclassShapes[0], (DClassShape{1, 1, static_cast<int32_t>(factorial)}));
    EXPECT_FALSE(is_aperiodic(sg));
  }
}

TEST(Generate, DetailLevelsAddEquationsThenDClasses) {
  const uvector swap = {1, 0};
  SGroup level0 = make_sgroup(2, 1, swap, 0);
  SGroup level1 = make_sgroup(2, 1, swap, 1);
  SGroup level2 = make_sgroup(2, 1, swap, 2);
  EXPECT_TRUE(level0.equations.empty());
  EXPECT_TRUE(level0.dclasses.empty());
  EXPECT_EQ(level1.equations, (std::vector<Equation>{{"aaa", "a"}}));
  EXPECT_TRUE(level1.dclassShapes.empty());
  EXPECT_EQ(level2.equations, level1.equations);
  EXPECT_EQ(level2.dclassShapes, (std::vector<DClassShape>{{1, 1, 2}}));
  // Values outside 0 .. 2 act like 2 and give the D-classes too, even a negative one.
  for (int other : {3, -1}) {
    SGroup sg = make_sgroup(2, 1, swap, other);
    EXPECT_EQ(sg.dclassShapes, level2.dclassShapes) << other;
  }
  // Names and elements are the same at every level; detail just adds to them.
  for (const SGroup* sg : {&level0, &level1, &level2}) {
    EXPECT_EQ(sg->names, level0.names);
    EXPECT_EQ(sg->elements, level0.elements);
  }
}

TEST(Generate, RepeatedGeneratorIsRecordedButGivesNoEquationAtLevelZero) {
  SGroupBuilder builder(2, 2, {0, 0, 0, 0});
  // The constructor has already recorded the repeated generator, before generate runs. An i of -1
  // means that no element comes before the letter, j is the second generator and e the element it
  // equals.
  ASSERT_EQ(builder.closingEdges.size(), 1u);
  EXPECT_EQ(builder.closingEdges[0].i, -1);
  EXPECT_EQ(builder.closingEdges[0].j, 1);
  EXPECT_EQ(builder.closingEdges[0].e, 0);
  SGroup sg;
  generate(builder, sg, 0);
  EXPECT_TRUE(sg.equations.empty());
}

TEST(Generate, RunningTwiceOnOneBuilderGivesTheSameSemigroup) {
  SGroupBuilder builder(4, 3, full_monoid(4));
  SGroup first, second;
  generate(builder, first, 2);
  // The leftover name shows that generate replaces what the result held instead of adding to it.
  // The builder, too, must start its second walk afresh.
  second.names = {"stale"};
  generate(builder, second, 2);
  EXPECT_EQ(second.names, first.names);
  EXPECT_EQ(second.elements, first.elements);
  EXPECT_EQ(second.equations, first.equations);
  EXPECT_EQ(second.idempotentsByRank, first.idempotentsByRank);
  EXPECT_EQ(second.dclassShapes, first.dclassShapes);
  ASSERT_EQ(second.dclasses.size(), first.dclasses.size());
  for (size_t d = 0; d < first.dclasses.size(); ++d)
    EXPECT_EQ(second.dclasses[d].data, first.dclasses[d].data);
}

TEST(Generate, NoGeneratorsGiveTheEmptySemigroup) {
  // Without generators the degree is still recorded and there is one zero count per rank. The
  // empty semigroup counts as aperiodic.
  SGroup sg = make_sgroup(3, 0, {}, 2);
  EXPECT_EQ(sg.size, 0u);
  EXPECT_EQ(sg.degree, 3u);
  EXPECT_EQ(sg.idempotentsByRank, (uvector{0, 0, 0}));
  EXPECT_TRUE(sg.equations.empty());
  EXPECT_TRUE(sg.dclasses.empty());
  EXPECT_TRUE(is_aperiodic(sg));
}

// message serves as a regular expression that may match anywhere in the error output.
struct BadTable {
  const char* what;
  int32_t n, k;
  uvector table;
  const char* message;
};

TEST(SGroupBuilderDeathTest, BadTablesAreRejectedBeforeTheWalk) {
  // The huge count needs 2 * 2^30 = 2147483648 entries, one more than a signed 32-bit number
  // holds, so the product has to be formed in a wider type. The huge degree has no generators and
  // so needs no entries; only a limit on the degree itself can reject it.
  const std::vector<BadTable> cases = {
      {"short table", 2, 2, {1, 0, 0}, "error: SGroupBuilder: table has 3 entries, 4 needed"},
      {"image too large",
       3,
       1,
       {0, 3, 1},
       "error: SGroupBuilder: table entry 1 is 3, not in 0 .. 2"},
      {"negative image", 2, 1, {-1, 0}, "error: SGroupBuilder: table entry 0 is -1, not in 0 .. 1"},
      {"no points", 0, 1, {}, "error: SGroupBuilder: degree 0 is not positive"},
      {"negative degree", -2, 1, {0, 0}, "error: SGroupBuilder: degree -2 is not positive"},
      {"negative count", 2, -1, {}, "error: SGroupBuilder: number of generators -1 is negative"},
      {"huge count",
       2,
       1 << 30,
       {0, 1},
       "error: SGroupBuilder: table has 2 entries, 2147483648 needed"},
      {"huge degree", 1 << 20, 0, {}, "error: SGroupBuilder: degree 1048576 is too large"},
  };
  for (const BadTable& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(SGroupBuilder(c.n, c.k, c.table), ::testing::ExitedWithCode(1), c.message);
  }
}

TEST(SGroupBuilder, ExtraTableEntriesAreIgnored) {
  // Only the first n * k = 2 entries are used. The 7s would be out of range for two points, so the
  // entries after them are not checked either.
  SGroup sg = make_sgroup(2, 1, {1, 0, 7, 7}, 0);
  EXPECT_EQ(sg.size, 2u);
}

}  // namespace
}  // namespace symdyn
