/*
 * Checks the evolution of cellular automata: single steps, recorded orbits and the search for
 * transient and period. Random automata run through orbit_ca and are compared row by row with
 * reference_step, which reads every window directly. init_row_ca and step_ca are also called on
 * padded arrays, to show how the pads are filled for the following step. The search is held
 * against stated results and against recorded orbits, and the death tests cover bad cells, state
 * counts and tables.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <symdyn/caevol.h>

namespace symdyn {
namespace {

// Straightforward update: cell j reads cells j-h .. j-h+width-1, wrapped or 0 outside.
uvector reference_step(const uvector& table, const uvector& c, uint32_t width, uint32_t k,
                       bool cyclic) {
  const int n = static_cast<int>(c.size());
  // The window reaches h cells to the left and width - h - 1 to the right: two and one for width
  // 4.
  const int h = static_cast<int>(width / 2);
  uvector next(c.size());
  for (int j = 0; j < n; ++j) {
    int64_t d = 0;
    for (int t = 0; t < static_cast<int>(width); ++t) {
      int pos = j - h + t;
      int cell = 0;
      if (cyclic) {
        // In C++ the remainder of a negative number isn't positive: with n = 5, position -1 gives
        // -1, and adding n before the second remainder makes it 4.
        cell = c[static_cast<std::size_t>(((pos % n) + n) % n)];
      } else if (pos >= 0 && pos < n) {
        cell = c[static_cast<std::size_t>(pos)];
      }
      // Reads the window as a base-k number with the leftmost cell most significant, so 1, 0, 0 is
      // entry 4 when k is 2.
      d = d * k + cell;
    }
    next[static_cast<std::size_t>(j)] = table[static_cast<std::size_t>(d)];
  }
  return next;
}

// An orbit of one step holds the start followed by the new configuration, so cutting off the first
// config.size() cells leaves the step.
uvector one_step(const CA& ca, const uvector& config, int cyclic) {
  uvector orbit;
  orbit_ca(ca, config, 1, cyclic, orbit);
  return uvector(orbit.begin() + static_cast<std::ptrdiff_t>(config.size()), orbit.end());
}

TEST(Step, ElementaryExamples) {
  struct Case {
    int rule;
    uvector config;
    int cyclic;
    uvector next;
  };
  // Rule 90 has ones at windows 1, 3, 4 and 6. In the first row cell 1 reads 001 = 1 and becomes
  // 1, cell 2 reads 010 = 2 and becomes 0, and cell 3 reads 100 = 4 and becomes 1.
  const std::vector<Case> cases = {
      {90, {0, 0, 1, 0, 0}, 0, {0, 1, 0, 1, 0}},
      {90, {0, 0, 1, 0, 0}, 1, {0, 1, 0, 1, 0}},
      {90, {1, 0, 0, 0}, 0, {0, 1, 0, 0}},
      {90, {1, 0, 0, 0}, 1, {0, 1, 0, 1}},  // cell 3 sees cell 0 and cell 0 sees cell 3
      {128, {1}, 1, {1}},                   // a single cell is its own neighbour on both sides
      {128, {1}, 0, {0}},
      {90, {1}, 1, {0}},
      {170, {0, 1, 1, 0, 1}, 1, {1, 1, 0, 1, 0}},
      {170, {1, 0, 0, 0, 1}, 0, {0, 0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(one_step(CA(3, 2, c.rule), c.config, c.cyclic), c.next)
        << "rule " << c.rule << " cyclic " << c.cyclic;
  }
}

TEST(Step, EvenWidthsReachFurtherLeft) {
  // Width 2, rule 6: the new cell is the exclusive or of cells j-1 and j.
  EXPECT_EQ(one_step(CA(2, 2, 6), {1, 0, 0, 1}, 0), (uvector{1, 1, 0, 1}));
  // Only cell 0 differs from the fixed case: its left neighbour is now cell 3, and 1 xor 1 is 0.
  EXPECT_EQ(one_step(CA(2, 2, 6), {1, 0, 0, 1}, 1), (uvector{0, 1, 0, 1}));
  // Width 4, rule 2^8: only window 1000 gives 1, i.e. cell j-2 alive and j-1 .. j+1 dead.
  EXPECT_EQ(one_step(CA(4, 2, 256), {1, 0, 0, 0, 0}, 0), (uvector{0, 0, 1, 0, 0}));
  // The live cell 4 is two to the left of position 6, which wraps to cell 1.
  EXPECT_EQ(one_step(CA(4, 2, 256), {0, 0, 0, 0, 1}, 1), (uvector{0, 1, 0, 0, 0}));
}

TEST(Step, AgreesWithDirectUpdateForAnyWidthAndStateCount) {
  std::mt19937 gen(12345);
  for (uint32_t width = 1; width <= 5; ++width) {
    for (uint32_t k = 2; k <= 4; ++k) {
      if (width == 5 && k == 4) continue;  // keeps the table small
      const CA probe(width, k, 0);
      const int32_t T = table_size(probe);
      uvector table_digits(static_cast<std::size_t>(T));
      // Draws the table first and derives the rule number from it, so rule_table must give back
      // the same digits before any step is tested.
      for (auto& d : table_digits) d = static_cast<int32_t>(gen() % k);
      CA ca(width, k, 0);
      from_digits(table_digits, ca.rule, static_cast<int32_t>(k));
      uvector table;
      rule_table(ca, table);
      ASSERT_EQ(table, table_digits);
      const std::size_t min_n = width / 2 == 0 ? 1 : width / 2;  // cyclic wrap needs n >= h
      for (std::size_t n = min_n; n <= 7; ++n) {
        for (int cyclic = 0; cyclic <= 1; ++cyclic) {
          uvector config(n);
          for (auto& c : config) c = static_cast<int32_t>(gen() % k);
          const int steps = 4;
          uvector orbit;
          orbit_ca(ca, config, steps, cyclic, orbit);
          // The orbit includes the start, hence one row more than there are steps.
          ASSERT_EQ(orbit.size(), (steps + 1) * n);
          uvector expected = config;
          // Each row is compared before expected moves on, so time 0 checks the start itself.
          for (int i = 0; i <= steps; ++i) {
            const uvector row(orbit.begin() + static_cast<std::ptrdiff_t>(i * n),
                              orbit.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
            ASSERT_EQ(row, expected) << "width " << width << " k " << k << " n " << n << " cyclic "
                                     << cyclic << " time " << i;
            expected = reference_step(table, expected, width, k, cyclic != 0);
          }
        }
      }
    }
  }
}

TEST(Step, PadsAndRowPairForm) {
  // Width 5 (h = 2) on 3 cells: the pads wrap two cells on each side.
  uvector table;
  const CA ca(5, 2, mpz_class("4294901760"));  // 1 for windows 16 .. 31: cell j-2 alive
  rule_table(ca, table);
  // Seven entries are three cells with a pad of h = 2 on either side.
  int32_t a[7] = {0, 0, 1, 1, 0, 0, 0};
  // The 9s show any entry the step leaves unwritten, pads included.
  int32_t b[7] = {9, 9, 9, 9, 9, 9, 9};
  init_row_ca(a, {1, 1, 0}, 5, 1);
  // The left pad repeats the last two cells, 1 and 0, and the right pad the first two, 1 and 1.
  EXPECT_EQ(uvector(a, a + 7), (uvector{1, 0, 1, 1, 0, 1, 1}));
  step_ca(a, b, 0, table, 3, 5, 2, 32, 1);  // flag 0: a into b
  // Each cell takes the value two to its left, so 1, 1, 0 becomes 1, 0, 1. The pads of the new row
  // are already wrapped around, ready for the next step.
  EXPECT_EQ(uvector(b, b + 7), (uvector{0, 1, 1, 0, 1, 1, 0}));
  EXPECT_EQ(uvector(a, a + 7), (uvector{1, 0, 1, 1, 0, 1, 1}));  // source unchanged
  step_ca(a, b, 1, table, 3, 5, 2, 32, 1);                       // flag 1: b into a
  EXPECT_EQ(uvector(a, a + 7), (uvector{1, 1, 0, 1, 1, 0, 1}));
  // Fixed boundary: zero pads, whatever the destination held before.
  int32_t c[7] = {0, 0, 0, 0, 0, 0, 0};
  int32_t d[7] = {9, 9, 9, 9, 9, 9, 9};
  init_row_ca(c, {1, 1, 0}, 5, 0);
  EXPECT_EQ(uvector(c, c + 7), (uvector{0, 0, 1, 1, 0, 0, 0}));
  step_ca(c, d, table, 3, 5, 2, 32, 0);
  // Cells 0 and 1 look into the zero pad and die; cell 2 sees the live cell 0.
  EXPECT_EQ(uvector(d, d + 7), (uvector{0, 0, 0, 0, 1, 0, 0}));
}

TEST(Orbit, LengthAndContents) {
  const CA ca(3, 2, 90);
  const uvector start = {0, 0, 1, 0, 0};
  // The 7s must be gone afterwards, since the orbit is replaced and not appended to.
  uvector orbit = {7, 7, 7};
  orbit_ca(ca, start, 0, 0, orbit);
  EXPECT_EQ(orbit, start);
  orbit_ca(ca, start, 2, 0, orbit);
  EXPECT_EQ(orbit, (uvector{0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1}));
  orbit = {7, 7, 7};
  // A negative number of steps empties the orbit, while zero steps still record the start.
  orbit_ca(ca, start, -1, 0, orbit);
  EXPECT_TRUE(orbit.empty());
  orbit = {7, 7, 7};
  orbit_ca(ca, uvector{}, 5, 1, orbit);
  EXPECT_TRUE(orbit.empty());
}

// One search with its expected answer: trans is the time at which the cycle is entered and per its
// length. Both are 0 when no repetition shows up within the bound, so per = 0 marks a failed
// search and a fixed point has per = 1.
struct SearchCase {
  const char* name;
  int rule;
  uvector config;
  int32_t bound;
  int cyclic;
  int32_t trans, per;
};

uvector single(std::size_t n, std::size_t cell) {
  uvector c(n, 0);
  c[cell] = 1;
  return c;
}

TEST(TransientPeriod, KnownOrbits) {
  // A repetition counts when trans + per is at most the bound. The cyclic shift of 9 cells returns
  // at time 9, so bound 9 finds it and bound 8 doesn't. With a fixed boundary the live cell leaves
  // after 9 steps and the empty row repeats at time 10.
  const std::vector<SearchCase> cases = {
      {"fixed point", 204, {1, 0, 1, 1, 0, 0, 1}, 100, 0, 0, 1},
      {"rule 0 dies", 0, {0, 1, 0}, 100, 0, 1, 1},
      {"rule 0 from zero", 0, {0, 0, 0}, 100, 1, 0, 1},
      {"shift cyclic", 170, single(9, 8), 100, 1, 0, 9},
      {"shift fixed", 170, single(9, 8), 100, 0, 9, 1},
      {"rule 90 fixed", 90, {0, 0, 1, 0, 0}, 100, 0, 1, 2},
      {"rule 90 middle of 8", 90, single(8, 4), 16384, 0, 0, 14},
      {"rule 90 cyclic 8", 90, single(8, 4), 16384, 1, 4, 1},
      {"bound too small", 170, single(9, 8), 8, 1, 0, 0},
      {"repetition at the bound", 170, single(9, 8), 9, 1, 0, 9},
      {"transient at the bound", 170, single(9, 8), 10, 0, 9, 1},
      {"bound zero", 204, {1}, 0, 0, 0, 0},
      {"bound negative", 204, {1}, -4, 0, 0, 0},
      {"rule 30 wide", 30, single(32, 16), 100, 1, 0, 0},
      {"empty configuration", 30, {}, 10, 0, 0, 1},
      {"empty configuration, no step", 30, {}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Neither value is -1 in a correct answer, so an output left unset would fail the comparison.
    int32_t trans = -1, per = -1;
    transient_periodic_ca(trans, per, CA(3, 2, c.rule), c.config, c.bound, c.cyclic);
    EXPECT_EQ(trans, c.trans) << c.name;
    EXPECT_EQ(per, c.per) << c.name;
  }
}

TEST(TransientPeriod, AgreesWithTheRecordedOrbit) {
  // The configuration at time trans + per equals the one at time trans, and no earlier pair.
  for (int rule : {18, 30, 45, 54, 73, 110, 150}) {
    for (int cyclic = 0; cyclic <= 1; ++cyclic) {
      const uvector start = single(11, 5);
      int32_t trans = 0, per = 0;
      transient_periodic_ca(trans, per, CA(3, 2, rule), start, 5000, cyclic);
      // A period of 0 would mean the search gave up, and the checks below would then compare a row
      // with itself.
      ASSERT_GE(per, 1) << rule;
      uvector orbit;
      orbit_ca(CA(3, 2, rule), start, trans + per, cyclic, orbit);
      std::vector<uvector> rows;
      for (int32_t i = 0; i <= trans + per; ++i) {
        rows.emplace_back(orbit.begin() + i * 11, orbit.begin() + (i + 1) * 11);
      }
      EXPECT_EQ(rows[static_cast<std::size_t>(trans + per)], rows[static_cast<std::size_t>(trans)]);
      // Both loops stop short of the last row. If all rows before it differ, time trans + per is
      // the first repetition, which makes both numbers the smallest possible.
      for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        for (std::size_t j = i + 1; j + 1 < rows.size(); ++j) {
          EXPECT_NE(rows[i], rows[j]) << "rule " << rule << " times " << i << " " << j;
        }
      }
    }
  }
}

TEST(TransientPeriod, LongConfiguration) {
  // 10^5 cells: the trie is 10^5 deep, so neither insertion nor release may recurse.
  int32_t trans = 0, per = 0;
  // Three steps only move the live cell three places to the left, so the four rows differ and
  // nothing is found.
  transient_periodic_ca(trans, per, CA(3, 2, 170), single(100000, 99999), 3, 0);
  EXPECT_EQ(trans, 0);
  EXPECT_EQ(per, 0);
  // Rule 0 clears the row in one step, and the empty row repeats in the next.
  transient_periodic_ca(trans, per, CA(3, 2, 0), single(100000, 99999), 3, 0);
  EXPECT_EQ(trans, 1);
  EXPECT_EQ(per, 1);
}

TEST(EvolutionDeath, RequiresTwoStates) {
  int32_t trans = 0, per = 0;
  EXPECT_DEATH(transient_periodic_ca(trans, per, CA(3, 3, 0), uvector{0, 1}, 10, 0),
               "caevol\\.cpp:[0-9]+: void transient_periodic_ca\\(int &, int &, const struct CA "
               "&, const class uvector &, int, int\\): Assertion `k==2' failed\\.");
}

TEST(EvolutionDeath, RejectsCellsOutsideTheStates) {
  uvector orbit;
  int32_t trans = 0, per = 0;
  // Cells must lie in 0 to k - 1. A 2 with k = 2 would make the window 0, 2, 0 read as 4, the same
  // entry as 1, 0, 0.
  EXPECT_DEATH(orbit_ca(CA(3, 2, 90), {0, 2, 0}, 1, 0, orbit), "step_ca.*Assertion");
  EXPECT_DEATH(orbit_ca(CA(3, 2, 90), {0, 0, 0, -1}, 1, 1, orbit), "step_ca.*Assertion");
  EXPECT_DEATH(orbit_ca(CA(2, 3, 90), {0, 3}, 1, 0, orbit), "step_ca.*Assertion");
  EXPECT_DEATH(transient_periodic_ca(trans, per, CA(3, 2, 90), {0, 2, 0}, 10, 0),
               "step_ca.*Assertion");
}

TEST(EvolutionDeath, RejectsAutomataWithoutATable) {
  uvector orbit;
  // These cases end in an error message and exit code 1 and not in an assertion: one state here,
  // then 3^21 and 2^31 entries, which exceed a signed 32-bit size, and last a window of no cells.
  EXPECT_EXIT(orbit_ca(CA(3, 1, 0), {0, 0}, 1, 0, orbit), testing::ExitedWithCode(1),
              "^error: CA: ");
  EXPECT_EXIT(orbit_ca(CA(21, 3, 0), {0, 0}, 1, 0, orbit), testing::ExitedWithCode(1),
              "^error: CA: ");
  int32_t trans = 0, per = 0;
  EXPECT_EXIT(transient_periodic_ca(trans, per, CA(31, 2, 0), {0, 0}, 1, 0),
              testing::ExitedWithCode(1), "^error: CA: ");
  EXPECT_EXIT(orbit_ca(CA(0, 2, 1), {0, 1}, 1, 0, orbit), testing::ExitedWithCode(1),
              "^error: CA: ");
}

}  // namespace
}  // namespace symdyn
