#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <symdyn/caevol.h>

namespace symdyn {
namespace {

// The orbit as recorded in one zeroed padded row per time step, each step from row i into
// the fresh row i+1.
uvector orbit_in_fresh_rows(const CA& ca, const uvector& config, int32_t steps, int cyclic) {
  const std::size_t n = config.size();
  const std::size_t h = ca.width / 2;
  const std::size_t padded = n + 2 * h;
  uvector table;
  rule_table(ca, table);
  std::vector<int32_t> matrix((static_cast<std::size_t>(steps) + 1) * padded, 0);
  init_row_ca(matrix.data(), config, ca.width, cyclic);
  for (int32_t i = 0; i < steps; ++i) {
    int32_t* row = matrix.data() + static_cast<std::size_t>(i) * padded;
    step_ca(row, row + padded, table, static_cast<int32_t>(n), ca.width, ca.k,
            static_cast<int32_t>(table.size()), cyclic);
  }
  uvector orbit;
  for (std::size_t i = 0; i <= static_cast<std::size_t>(steps); ++i) {
    for (std::size_t j = 0; j < n; ++j) orbit.push_back(matrix[i * padded + h + j]);
  }
  return orbit;
}

// With fewer cells than h the left pad copies read pad positions that this step has not
// written yet; in a fresh row they are 0, never what the row held two steps earlier.
TEST(OrbitShortRing, CyclicRowsShorterThanTheHalfWidthStartFromZeroedRows) {
  // Width 4 (h = 2), one cell c: a fresh row is 0 c c c c, so the window is 0 c c c = 7 for
  // c = 1. Rule 2^7 keeps the live cell alive for ever (window 1111 would kill it).
  uvector orbit;
  orbit_ca(CA(4, 2, 128), {1}, 4, 1, orbit);
  EXPECT_EQ(orbit, (uvector{1, 1, 1, 1, 1}));

  for (uint32_t width = 4; width <= 7; ++width) {
    for (std::size_t n = 1; n < width / 2; ++n) {
      for (int rule = 1; rule < 4000; rule += 37) {
        const CA ca(width, 2, mpz_class(rule) * mpz_class(rule) * 7919 + rule);
        for (uint32_t bits = 0; bits < (1u << n); ++bits) {
          uvector config(n);
          for (std::size_t j = 0; j < n; ++j) config[j] = static_cast<int32_t>((bits >> j) & 1);
          orbit_ca(ca, config, 6, 1, orbit);
          ASSERT_EQ(orbit, orbit_in_fresh_rows(ca, config, 6, 1))
              << "width " << width << " n " << n << " rule " << ca.rule << " start " << bits;
        }
      }
    }
  }
}

}  // namespace
}  // namespace symdyn
