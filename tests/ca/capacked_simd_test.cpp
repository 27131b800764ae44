// The packed engine's kernels for each instruction set: forced one at a time, every set gives
// the rows of the 32-bit reference. A set this CPU does not run is skipped with a message.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <symdyn/caevol.h>
#include <symdyn/capacked.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::random_cells;
using test_support::random_rule;

// Lengths on both sides of the short-row path (4 words) and of every vector width, with
// remainders of 1 to 7 words after the last full vector.
const std::size_t kLengths[] = {1, 2, 5, 63, 64, 65, 255, 257, 320, 577, 1000, 2049};

class PackedKernels : public testing::TestWithParam<PackedSimd> {
 protected:
  void SetUp() override {
    if (!set_packed_simd(GetParam())) {
      GTEST_SKIP() << "this CPU does not run the " << packed_simd_name(GetParam()) << " kernels";
    }
  }
  void TearDown() override { set_packed_simd(packed_simd_choice(nullptr)); }

  // The orbit through the engine (packed rows or bit planes) against the reference rows.
  static void expect_reference_orbit(const CA& ca, const uvector& config, int32_t steps) {
    for (const int cyclic : {0, 1}) {
      uvector got;
      uvector want;
      orbit_ca(ca, config, steps, cyclic, got);
      orbit_ca_reference(ca, config, steps, cyclic, want);
      ASSERT_EQ(got, want) << packed_simd_name(GetParam()) << ": k " << ca.k << " width "
                           << ca.width << " rule " << ca.rule << " n " << config.size()
                           << " cyclic " << cyclic;
    }
  }
};

// Width 3: each of the 256 formulas.
TEST_P(PackedKernels, EveryElementaryRuleGivesTheReferenceRows) {
  std::mt19937_64 rng(41);
  for (unsigned rule = 0; rule < 256; ++rule) {
    for (const std::size_t n : kLengths) {
      expect_reference_orbit(CA(3, 2, rule), random_cells(rng, n, 2), 3);
    }
  }
}

// Other widths: the selection trees (sparse, dense and uniform rules) and the per-cell table;
// more states: the bit planes.
TEST_P(PackedKernels, WiderRulesAndMoreStatesGiveTheReferenceRows) {
  std::mt19937_64 rng(43);
  for (const uint32_t width : {1u, 2u, 4u, 5u, 7u, 10u, 13u}) {
    for (int r = 0; r < 3; ++r) {
      mpz_class rule = random_rule(rng, width, 2);
      if (r == 1) rule &= random_rule(rng, width, 2) & random_rule(rng, width, 2);
      if (r == 2) rule |= random_rule(rng, width, 2) | random_rule(rng, width, 2);
      for (const std::size_t n : kLengths)
        expect_reference_orbit(CA(width, 2, rule), random_cells(rng, n, 2), 3);
    }
  }
  for (const uint32_t k : {3u, 4u, 8u}) {
    for (const uint32_t width : {2u, 3u}) {
      const CA ca(width, k, random_rule(rng, width, k));
      for (const std::size_t n : {std::size_t{65}, std::size_t{577}, std::size_t{2049}}) {
        expect_reference_orbit(ca, random_cells(rng, n, k), 3);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachSet, PackedKernels,
                         testing::Values(PackedSimd::kPortable, PackedSimd::kAvx2,
                                         PackedSimd::kAvx512),
                         [](const testing::TestParamInfo<PackedSimd>& info) {
                           return std::string(packed_simd_name(info.param));
                         });

// The choice at the first use: the widest set the CPU runs, capped by SYMDYN_SIMD.
TEST(PackedSimdChoice, TheWidestSupportedSetUnlessTheEnvironmentNamesANarrowerOne) {
  const PackedSimd widest = packed_simd_supported(PackedSimd::kAvx512) ? PackedSimd::kAvx512
                            : packed_simd_supported(PackedSimd::kAvx2) ? PackedSimd::kAvx2
                                                                       : PackedSimd::kPortable;
  EXPECT_TRUE(packed_simd_supported(PackedSimd::kPortable));
  EXPECT_EQ(packed_simd_choice(nullptr), widest);
  EXPECT_EQ(packed_simd_choice("unknown"), widest);
  EXPECT_EQ(packed_simd_choice(""), widest);
  EXPECT_EQ(packed_simd_choice("portable"), PackedSimd::kPortable);
  EXPECT_EQ(packed_simd_choice("avx2"),
            packed_simd_supported(PackedSimd::kAvx2) ? PackedSimd::kAvx2 : PackedSimd::kPortable);
  EXPECT_EQ(packed_simd_choice("avx512"), widest);
  const PackedSimd before = packed_simd();
  for (const PackedSimd simd : {PackedSimd::kPortable, PackedSimd::kAvx2, PackedSimd::kAvx512}) {
    EXPECT_EQ(set_packed_simd(simd), packed_simd_supported(simd));
    if (packed_simd_supported(simd)) {
      EXPECT_EQ(packed_simd(), simd);
    }
  }
  set_packed_simd(before);
}

}  // namespace
}  // namespace symdyn
