#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include <symdyn/sgexport.h>
#include <symdyn/sgroup.h>
#include <symdyn/uvector.h>

namespace symdyn {
namespace {

SGroup generated(int32_t n, int32_t k, const uvector& table, int level) {
  SGroupBuilder builder(n, k, table);
  SGroup sg;
  generate(builder, sg, level);
  return sg;
}

// The generators read back from names and equations are the table itself, repeated and
// redundant generators included, on random tables.
TEST(SGExport, GeneratorsComeBackFromNamesAndEquations) {
  std::mt19937 rng(28);
  for (int round = 0; round < 200; ++round) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 4);
    const int32_t k = 1 + static_cast<int32_t>(rng() % 4);
    uvector table;
    for (int32_t e = 0; e < n * k; ++e) table.push_back(static_cast<int32_t>(rng() % n));
    if (k > 1 && rng() % 2 == 0)  // a generator equal to an earlier one
      for (int32_t p = 0; p < n; ++p) table[(k - 1) * n + p] = table[p];
    for (int level : {1, 2}) {
      SGGenerators g;
      ASSERT_EQ(sg_generators(generated(n, k, table, level), g), "");
      EXPECT_EQ(g.n, n);
      EXPECT_EQ(g.k, k);
      EXPECT_EQ(g.table, table);
    }
  }
}

TEST(SGExport, LevelZeroKeepsNoEquationsToReadTheGeneratorsFrom) {
  SGGenerators g;
  const std::string problem = sg_generators(generated(2, 2, {1, 0, 1, 0}, 0), g);
  EXPECT_NE(problem.find("computed at level 0"), std::string::npos) << problem;
  EXPECT_EQ(sg_generators(SGroup(), g), "");
  EXPECT_EQ(g.k, 0);
}

}  // namespace
}  // namespace symdyn
