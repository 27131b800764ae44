// The packed two-state engine, the constant-memory search and the row-at-a-time evolution,
// each held to the 32-bit rows and the trie search they replace.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/caevol.h>
#include <symdyn/capacked.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::random_cells;
using test_support::random_rule;

const std::vector<std::size_t> kLengths = {1, 2, 3, 5, 63, 64, 65, 127, 128, 129, 256, 300, 1000};

// Widths 1-7 cover the width-3 formula and the selection trees; 10, 11 and 13 the larger trees
// and the per-cell table. Sparse and dense rules as well as uniform ones, since the tree's
// shortcuts (constants, shared and complementary halves) only show on the former.
TEST(PackedEngine, OrbitEqualsTheReferenceRowsOnRandomTwoStateRules) {
  std::mt19937_64 rng(17);
  for (const uint32_t width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u, 11u, 13u}) {
    const int rules = width <= 7 ? 12 : 2;
    for (int r = 0; r < rules; ++r) {
      mpz_class rule = random_rule(rng, width, 2);
      if (r % 3 == 1) rule &= random_rule(rng, width, 2) & random_rule(rng, width, 2);
      if (r % 3 == 2) rule |= random_rule(rng, width, 2) | random_rule(rng, width, 2);
      const CA ca(width, 2, rule);
      for (const std::size_t n : kLengths) {
        const uvector config = random_cells(rng, n, 2);
        for (const int cyclic : {0, 1}) {
          uvector got;
          uvector want;
          const int32_t steps = n >= 1000 ? 3 : 6;
          orbit_ca(ca, config, steps, cyclic, got);
          orbit_ca_reference(ca, config, steps, cyclic, want);
          ASSERT_EQ(got, want) << "width " << width << " rule " << rule << " n " << n << " cyclic "
                               << cyclic;
          PackedOrbit packed;
          orbit_ca_packed(ca, config, steps, cyclic, packed);
          ASSERT_EQ(packed.rows(), static_cast<uint64_t>(steps) + 1);
          for (uint64_t i = 0; i < packed.rows(); ++i) {
            for (std::size_t j = 0; j < n; ++j) {
              ASSERT_EQ(packed.cell(i, static_cast<int64_t>(j)), want[i * n + j]);
            }
          }
        }
      }
    }
  }
}

// The caller's words past n may hold anything; the step ignores them and leaves them 0.
TEST(PackedEngine, StepIgnoresAndClearsTheBitsPastTheLastCell) {
  const PackedCA rule(CA(3, 2, 255));  // every cell becomes 1
  for (const int64_t n : {1, 5, 64, 70, 300}) {
    std::vector<uint64_t> src((n + 63) / 64, ~uint64_t{0});
    std::vector<uint64_t> dst(src.size(), 0);
    rule.step(src.data(), dst.data(), n, false);
    EXPECT_EQ(dst.back(), cell_mask(static_cast<int>((n - 1) % 64 + 1))) << n;
  }
  // Rule 170 (take the right neighbour) must read 0, not the garbage above, past the end.
  const PackedCA shift(CA(3, 2, 170));
  for (const int64_t n : {3, 64, 65, 300}) {
    std::vector<uint64_t> src((n + 63) / 64, ~uint64_t{0});
    std::vector<uint64_t> dst(src.size(), 0);
    shift.step(src.data(), dst.data(), n, false);
    PackedRow want(n);
    for (int64_t j = 0; j + 1 < n; ++j) want.set(j, true);
    EXPECT_EQ(std::vector<uint64_t>(dst),
              std::vector<uint64_t>(want.data(), want.data() + want.word_count()))
        << n;
  }
}

// step_ca reads the pads its caller left, whatever they hold, and writes the destination's
// pads itself: random pads, both boundaries, row lengths around the packed path's threshold.
TEST(PackedEngine, StepOnPaddedRowsEqualsTheReferenceWhateverThePads) {
  std::mt19937_64 rng(29);
  for (uint32_t width = 1; width <= 9; ++width) {
    for (int r = 0; r < 4; ++r) {
      const CA ca(width, 2, random_rule(rng, width, 2));
      uvector table;
      rule_table(ca, table);
      const int32_t T = static_cast<int32_t>(table.size());
      for (const int32_t n : {1, 64, 127, 128, 129, 191, 1000}) {
        const std::size_t padded = static_cast<std::size_t>(n) + 2 * (width / 2);
        for (const int cyclic : {0, 1}) {
          const uvector src = random_cells(rng, padded, 2);
          std::vector<int32_t> got(padded, 7);
          std::vector<int32_t> want(padded, 7);
          step_ca(src.data(), got.data(), table, n, width, 2, T, cyclic);
          step_ca_reference(src.data(), want.data(), table, n, width, 2, T, cyclic);
          ASSERT_EQ(got, want) << "width " << width << " rule " << ca.rule << " n " << n;
        }
      }
    }
  }
  // A hand-made table may hold other values; step_ca copies them as the reference does.
  {
    const uvector odd_table = {0, 5, 1, 1, 0, 1, 3, 0};
    const uvector src = random_cells(rng, 302, 2);
    std::vector<int32_t> got(302, 7);
    std::vector<int32_t> want(302, 7);
    step_ca(src.data(), got.data(), odd_table, 300, 3, 2, 8, 1);
    step_ca_reference(src.data(), want.data(), odd_table, 300, 3, 2, 8, 1);
    EXPECT_EQ(got, want);
  }
  // A cell outside the states stops the process on the packed path as well.
  uvector long_row(300, 0);
  long_row[150] = 2;
  uvector orbit;
  EXPECT_DEATH(orbit_ca(CA(3, 2, 90), long_row, 1, 0, orbit), "step_ca.*Assertion");
  std::vector<int32_t> dst(long_row.size());
  uvector table;
  rule_table(CA(3, 2, 90), table);
  EXPECT_DEATH(step_ca(long_row.data(), dst.data(), table, 298, 3, 2, 8, 0), "step_ca.*Assertion");
}

// More states slide the window value instead of taking a remainder: the same cells on random
// pads for table sizes that are and are not powers of two.
TEST(PackedEngine, MoreStatesStepLikeTheReference) {
  std::mt19937_64 rng(31);
  for (const uint32_t k : {3u, 4u, 5u}) {
    for (uint32_t width = 1; width <= 4; ++width) {
      const CA ca(width, k, random_rule(rng, width, k));
      uvector table;
      rule_table(ca, table);
      const int32_t T = static_cast<int32_t>(table.size());
      for (const int32_t n : {1, 2, 63, 64, 65, 1000}) {
        const std::size_t padded = static_cast<std::size_t>(n) + 2 * (width / 2);
        for (const int cyclic : {0, 1}) {
          const uvector src = random_cells(rng, padded, k);
          std::vector<int32_t> got(padded, 7);
          std::vector<int32_t> want(padded, 7);
          step_ca(src.data(), got.data(), table, n, width, k, T, cyclic);
          step_ca_reference(src.data(), want.data(), table, n, width, k, T, cyclic);
          ASSERT_EQ(got, want) << "k " << k << " width " << width << " n " << n;
        }
      }
    }
  }
  uvector orbit;
  EXPECT_DEATH(orbit_ca(CA(3, 3, 5), uvector{0, 1, 2, 3, 0}, 1, 0, orbit), "step_ca.*Assertion");
}

// Bit planes for 2, 3 and 4 bits per cell, up to the window sizes where the planes give way
// to 32-bit rows (k = 8 and 16 at width 4 and 3).
TEST(PackedEngine, MoreStatesEvolveOnTheReferenceRows) {
  std::mt19937_64 rng(5);
  for (const uint32_t k : {3u, 4u, 5u, 8u, 9u, 16u}) {
    for (uint32_t width = 1; width <= (k <= 8 ? 4u : 3u); ++width) {
      const CA ca(width, k, random_rule(rng, width, k));
      for (const std::size_t n :
           {std::size_t{1}, std::size_t{2}, std::size_t{63}, std::size_t{65}, std::size_t{1000}}) {
        const uvector config = random_cells(rng, n, k);
        for (const int cyclic : {0, 1}) {
          uvector want;
          orbit_ca_reference(ca, config, 4, cyclic, want);
          uvector got;
          evolve_ca(ca, config, 4, cyclic != 0, [&](uint64_t, const RowView& row) {
            for (int64_t j = 0; j < row.n; ++j) got.push_back(row.cell(j));
            return true;
          });
          ASSERT_EQ(got, want) << "k " << k << " width " << width << " n " << n;
          orbit_ca(ca, config, 4, cyclic, got);
          ASSERT_EQ(got, want) << "k " << k << " width " << width << " n " << n;
        }
      }
    }
  }
}

TEST(PackedEngine, EvolutionStopsWhenTheSinkSaysSo) {
  std::vector<uint64_t> times;
  evolve_ca(CA(3, 2, 30), uvector{0, 0, 1, 0, 0}, 100, true, [&](uint64_t t, const RowView&) {
    times.push_back(t);
    return t < 2;
  });
  EXPECT_EQ(times, (std::vector<uint64_t>{0, 1, 2}));
}

// The starting configurations of the orbit tool: one live cell left, middle or right, a
// pseudo-random row and a fixed pattern.
std::vector<uvector> seeds(std::size_t n, std::mt19937_64& rng) {
  std::vector<uvector> out(5, uvector(n, 0));
  out[0][0] = 1;
  out[1][n / 2] = 1;
  out[2][n - 1] = 1;
  out[3] = random_cells(rng, n, 2);
  for (std::size_t j = 0; j < n; ++j) out[4][j] = (j % 3 == 0 || j % 5 == 1) ? 1 : 0;
  return out;
}

// Every elementary rule on 1 to 24 cells: the same pair as the trie, and the bound honoured
// exactly (found at transient + period, (0, 0) one step below).
TEST(PackedSearch, EqualsTheTrieSearchOnEveryElementaryRule) {
  std::mt19937_64 rng(3);
  constexpr int32_t kTrieBound = 3000;
  for (int rule = 0; rule < 256; ++rule) {
    const CA ca(3, 2, rule);
    for (std::size_t n = 1; n <= 24; ++n) {
      for (const uvector& config : seeds(n, rng)) {
        for (const int cyclic : {0, 1}) {
          int32_t t = 0;
          int32_t p = 0;
          transient_periodic_ca_trie(t, p, ca, config, kTrieBound, cyclic);
          const PackedResult got = ca_transient_period(ca, config, cyclic != 0, kTrieBound);
          ASSERT_EQ(got, (PackedResult{static_cast<uint64_t>(t), static_cast<uint64_t>(p)}))
              << "rule " << rule << " n " << n << " cyclic " << cyclic;
          if (p == 0) continue;
          const int32_t at = t + p;
          for (const int32_t bound : {at - 1, at, at + 1, 2 * at + 7}) {
            int32_t t2 = 0;
            int32_t p2 = 0;
            transient_periodic_ca(t2, p2, ca, config, bound, cyclic);
            EXPECT_EQ(t2, bound >= at ? t : 0) << "rule " << rule << " n " << n;
            EXPECT_EQ(p2, bound >= at ? p : 0) << "rule " << rule << " n " << n;
          }
        }
      }
    }
  }
}

// The one-word step keeps no cell past n between steps: every rule, every length, random
// words and the full word, several steps in a row, against the cells' own neighbourhoods.
TEST(PackedSearch, OneWordStepsEqualTheNeighbourhoodsOnEveryRuleAndLength) {
  std::mt19937_64 rng(13);
  for (unsigned rule = 0; rule < 256; ++rule) {
    for (int n = 1; n <= 64; ++n) {
      for (const bool cyclic : {false, true}) {
        for (const uint64_t start : {~uint64_t{0}, uint64_t{rng()}, uint64_t{1} << (n - 1)}) {
          uint64_t x = start & cell_mask(n);
          for (int t = 0; t < 3; ++t) {
            uint64_t want = 0;
            for (int j = 0; j < n; ++j) {
              const auto at = [&](int i) -> uint64_t {
                if (cyclic) return x >> ((i + n) % n) & 1;
                return i < 0 || i >= n ? 0 : x >> i & 1;
              };
              const uint64_t window = at(j - 1) << 2 | at(j) << 1 | at(j + 1);
              want |= static_cast<uint64_t>(rule >> window & 1) << j;
            }
            x = packed_step_rule(rule, cyclic, x, n);
            ASSERT_EQ(x, want) << "rule " << rule << " n " << n << " cyclic " << cyclic;
          }
        }
      }
    }
  }
}

// Wider rules, including cyclic rows shorter than width/2 where the search's rows carry
// stale pads and the trie answers.
TEST(PackedSearch, EqualsTheTrieSearchOnWiderRules) {
  std::mt19937_64 rng(11);
  for (uint32_t width = 1; width <= 9; ++width) {
    for (int r = 0; r < 6; ++r) {
      const CA ca(width, 2, random_rule(rng, width, 2));
      for (std::size_t n = 1; n <= 14; ++n) {
        const uvector config = random_cells(rng, n, 2);
        for (const int cyclic : {0, 1}) {
          int32_t t = 0;
          int32_t p = 0;
          transient_periodic_ca_trie(t, p, ca, config, 40000, cyclic);
          int32_t t2 = -1;
          int32_t p2 = -1;
          transient_periodic_ca(t2, p2, ca, config, 40000, cyclic);
          ASSERT_EQ(t2, t) << "width " << width << " rule " << ca.rule << " n " << n << " c "
                           << cyclic;
          ASSERT_EQ(p2, p) << "width " << width << " rule " << ca.rule << " n " << n;
        }
      }
    }
  }
}

TEST(PackedSearch, EdgeCases) {
  const CA ca(3, 2, 90);
  EXPECT_EQ(ca_transient_period(ca, uvector{0, 0, 1, 0, 0}, false, 0), PackedResult{});
  EXPECT_EQ(ca_transient_period(ca, uvector{}, false), (PackedResult{0, 1}));
  EXPECT_EQ(ca_transient_period(ca, uvector{0, 0, 1, 0, 0}, false), (PackedResult{1, 2}));
  // Rule 170 on a ring moves the live cell through all n positions; 1000 cells span words.
  uvector one(1000, 0);
  one[999] = 1;
  EXPECT_EQ(ca_transient_period(CA(3, 2, 170), one, true), (PackedResult{0, 1000}));
  EXPECT_EQ(ca_transient_period(CA(3, 2, 170), one, false), (PackedResult{1000, 1}));
}

// With more states the answer is the first repetition in orbit_ca's orbit, short cyclic rows
// included (n < width/2). At most k^n + 1 steps find it.
TEST(PackedSearch, MoreStatesFindTheFirstRepetitionOfTheOrbit) {
  std::mt19937_64 rng(23);
  for (const uint32_t k : {3u, 4u}) {
    for (uint32_t width = 1; width <= 5; ++width) {
      const CA ca(width, k, random_rule(rng, width, k));
      for (std::size_t n = 1; n <= (k == 3 ? 6u : 5u); ++n) {
        const uvector config = random_cells(rng, n, k);
        for (const int cyclic : {0, 1}) {
          uvector orbit;
          const int32_t steps = 5000;
          orbit_ca_reference(ca, config, steps, cyclic, orbit);
          std::map<uvector, uint64_t> seen;
          PackedResult want;
          for (uint64_t i = 0; i <= static_cast<uint64_t>(steps); ++i) {
            const uvector row(orbit.begin() + static_cast<std::ptrdiff_t>(i * n),
                              orbit.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
            const auto [it, added] = seen.emplace(row, i);
            if (!added) {
              want = {it->second, i - it->second};
              break;
            }
          }
          ASSERT_NE(want.period, 0u);
          EXPECT_EQ(ca_transient_period(ca, config, cyclic != 0), want)
              << "k " << k << " width " << width << " n " << n;
          EXPECT_EQ(ca_transient_period(ca, config, cyclic != 0, want.transient + want.period - 1),
                    PackedResult{});
        }
      }
    }
  }
}

TEST(PackedSearch, LongSearchesAndEvolutionsStopOnCancellation) {
  uvector ring(1000, 0);
  ring[500] = 1;
  request_cancel();
  // Rule 30 on this ring does not repeat within the 2^16 steps after which the search polls.
  EXPECT_THROW(ca_transient_period(CA(3, 2, 30), ring, true), Cancelled);
  EXPECT_THROW(
      evolve_ca(CA(3, 2, 30), ring, 10, true, [](uint64_t, const RowView&) { return true; }),
      Cancelled);
  clear_cancel();
  EXPECT_EQ(ca_transient_period(CA(3, 2, 30), ring, true, 100), PackedResult{});
}

TEST(PackedBudget, RowsAndOrbitsAreCheckedBeforeAllocating) {
  set_memory_limit(64 * 1024);
  EXPECT_THROW(PackedRow(1'000'000), MemoryBudgetError);
  EXPECT_NO_THROW(PackedRow(100'000));
  uvector orbit;
  EXPECT_THROW(orbit_ca(CA(3, 2, 90), uvector(1000, 0), 100, 0, orbit), MemoryBudgetError);
  set_memory_limit(0);
  EXPECT_EQ(memory_in_use(), 0u);
}

}  // namespace
}  // namespace symdyn
