// The census engine against classify_ca and balanced_ca: whole small rule spaces, and random
// rules of every width and number of states, drawn so that every class and every filter
// is met (random tables mostly fail the first balance test).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/census.h>
#include <symdyn/debruijn.h>

namespace symdyn {
namespace {

// Classifies `ca` both ways and compares the classes and every balance the engine reports.
void expect_same(CensusEngine& engine, const CA& ca, std::array<int, 4>& classes) {
  const int expected = classify_ca(ca);
  const int got = engine.classify(ca);
  ASSERT_EQ(got, expected) << "width " << ca.width << " k " << ca.k << " rule " << ca.rule;
  ++classes[static_cast<size_t>(expected)];
  for (uint32_t m = 1; m <= 3; ++m) {
    if (engine.balance(m) >= 0) {
      ASSERT_EQ(engine.balance(m), balanced_ca(ca, m)) << "m " << m << " rule " << ca.rule;
    }
  }
  if (ca.k == 2 && ca.width <= 6) {
    ASSERT_EQ(engine.classify_binary(ca.rule.get_ui()), expected) << "rule " << ca.rule;
  }
}

CA from_table(uint32_t width, uint32_t k, const uvector& table) {
  CA ca(width, k, 0);
  from_digits(table, ca.rule, static_cast<int32_t>(k));
  return ca;
}

TEST(CensusEngine, WholeSmallSpacesMatchClassifyCa) {
  struct Space {
    uint32_t width;
    uint32_t k;
    std::array<int, 4> classes;  // the census, from classify_ca
  };
  const std::vector<Space> spaces = {
      {1, 2, {2, 0, 0, 2}},
      {2, 2, {10, 0, 2, 4}},
      {3, 2, {226, 16, 8, 6}},
      {1, 3, {21, 0, 0, 6}},
      {2, 3, {}},
      {4, 2, {}},
  };
  for (const Space& space : spaces) {
    CensusEngine engine(space.width, space.k);
    std::array<int, 4> classes{};
    const uint64_t rules = bounded_power(space.k, engine.table_size(), UINT32_MAX);
    for (uint64_t r = 0; r < rules; ++r) {
      expect_same(engine, CA(space.width, space.k, mpz_class(static_cast<unsigned long>(r))),
                  classes);
    }
    if (space.classes != std::array<int, 4>{}) {
      EXPECT_EQ(classes, space.classes);
    }
  }
}

TEST(CensusEngine, RandomRulesOfEveryWidthAndStateCountMatchClassifyCa) {
  std::mt19937_64 gen(27);
  for (uint32_t k = 2; k <= 4; ++k) {
    for (uint32_t width = 1; width <= 6; ++width) {
      CensusEngine engine(width, k);
      const uint32_t T = engine.table_size();
      const uint32_t c = T / k;
      // Big de Bruijn graphs leave the bit rows: fewer rules there.
      const int rounds = c <= 64 ? 300 : c <= 256 ? 8 : 3;
      std::array<int, 4> classes{};
      uvector table(T);
      for (int round = 0; round < rounds; ++round) {
        switch (round % 4) {
          case 0:  // any table
            for (auto& d : table) d = static_cast<int32_t>(gen() % k);
            break;
          case 1:  // balanced on single cells
            for (uint32_t d = 0; d < T; ++d) table[d] = static_cast<int32_t>(d % k);
            std::shuffle(table.begin(), table.end(), gen);
            break;
          case 2:    // permutive in the rightmost cell: onto
          case 3: {  // the same, composed with a shift or a map permutive in the leftmost cell
            uvector f(c);
            for (auto& d : f) d = static_cast<int32_t>(gen() % k);
            for (uint32_t d = 0; d < T; ++d) table[d] = static_cast<int32_t>((f[d / k] + d) % k);
            if (round % 4 == 3 && width >= 2) {
              // Half of them left-permutive instead: the leftmost cell shifts the rest.
              if (gen() % 2 == 0) {
                for (uint32_t d = 0; d < T; ++d)
                  table[d] = static_cast<int32_t>((f[d % c] + d / c) % k);
              }
              // And now and then a bijection: a permutation of the states after a shift.
              if (gen() % 3 == 0) {
                std::vector<int32_t> perm(k);
                for (uint32_t s = 0; s < k; ++s) perm[s] = static_cast<int32_t>(s);
                std::shuffle(perm.begin(), perm.end(), gen);
                const uint32_t cell = static_cast<uint32_t>(gen() % width);
                const uint32_t place =
                    power(static_cast<int32_t>(k), static_cast<int32_t>(width - 1 - cell));
                for (uint32_t d = 0; d < T; ++d) table[d] = perm[d / place % k];
              }
            }
            break;
          }
        }
        expect_same(engine, from_table(width, k, table), classes);
      }
      if (c <= 64 && width >= 2) {
        EXPECT_GT(classes[0], 0) << "width " << width << " k " << k;
        EXPECT_GT(classes[3], 0) << "width " << width << " k " << k;
        EXPECT_GT(classes[1] + classes[2], 0) << "width " << width << " k " << k;
      }
    }
  }
}

TEST(CensusEngine, CompositionsOfOntoRulesStayOntoAndMatch) {
  // Products of elementary onto rules: widths 5 and 7, two states, every class but 0 expected,
  // plus compositions with a non-onto rule.
  const std::vector<int> rules = {15, 30, 45, 60, 90, 102, 105, 106, 150, 170, 204, 110, 43};
  std::array<int, 4> classes5{}, classes7{};
  CensusEngine engine5(5, 2), engine7(7, 2);
  for (int a : rules) {
    for (int b : rules) {
      CA ab;
      compose_ca(CA(3, 2, a), CA(3, 2, b), ab);
      expect_same(engine5, ab, classes5);
      CA abc;
      compose_ca(ab, CA(3, 2, 30), abc);
      expect_same(engine7, abc, classes7);
    }
  }
  EXPECT_GT(classes5[1], 0);
  EXPECT_GT(classes5[2], 0);
  EXPECT_GT(classes5[3], 0);
}

TEST(CensusEngine, ARuleOfAnotherSpaceIsTakenModuloItsTable) {
  CensusEngine engine(3, 2);
  EXPECT_EQ(engine.classify(CA(3, 2, 256 + 30)), 1);
  EXPECT_EQ(engine.classify_binary(256 + 170), 3);
  const std::vector<uint16_t> table = {0, 1, 0, 1, 0, 1, 0, 1};  // rule 170
  EXPECT_EQ(engine.classify(table.data()), 3);
  EXPECT_EQ(engine.balance(1), 1);
}

TEST(RuleWalk, StepsMatchTheNumbersAndTheirDigits) {
  struct Walk {
    uint32_t width;
    uint32_t k;
    std::string first;
    std::string stride;
  };
  const std::vector<Walk> walks = {
      {3, 2, "0", "1"},                               // a binary table: the number is the table
      {5, 2, "4294967200", "7"},                      // to the top of the width-5 space
      {2, 3, "990", "3"},                             // decimal carries that add a digit
      {3, 3, "7625597484000", "61"},                  // the three-state nearest-neighbour space
      {7, 2, "18446744073709551610", "3"},            // across 2^64
      {7, 2, "5", "340282366920938463463374607431"},  // a stride past 64 bits
      {1, 300, "123456789", "299"},                   // many states, one cell
  };
  for (const Walk& w : walks) {
    RuleWalk walk(w.width, w.k, mpz_class(w.first), mpz_class(w.stride));
    mpz_class rule(w.first);
    const uint32_t T = CensusEngine(w.width, w.k).table_size();
    uvector expected(T);
    for (int step = 0; step < 40; ++step, rule += mpz_class(w.stride), walk.next()) {
      ASSERT_EQ(walk.decimal(), rule.get_str()) << w.first << " + " << step << " * " << w.stride;
      ASSERT_EQ(walk.number(), rule);
      rule_table(CA(w.width, w.k, rule), expected);
      const uint16_t* table = walk.table();
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), table)) << rule;
      if (walk.binary()) {
        ASSERT_EQ(walk.value(), rule.get_ui());
      }
    }
  }
}

TEST(BalancedRuleCensus, CountsTheClassesOfTheRulesBalancedOnSingleCells) {
  struct Space {
    uint32_t width;
    uint32_t k;
    uint64_t balanced;  // (k^w)! / ((k^(w-1))!)^k
  };
  for (const Space& space :
       std::vector<Space>{{3, 2, 70}, {4, 2, 12870}, {2, 3, 1680}, {1, 4, 24}}) {
    ASSERT_EQ(single_cell_balanced_rules(space.width, space.k), space.balanced);
    // Against classify_ca over the whole space: only the unbalanced rules are missing.
    ClassCounts expected{};
    const uint64_t rules =
        bounded_power(space.k, bounded_power(space.k, space.width, 64), UINT32_MAX);
    uint64_t unbalanced = 0;
    for (uint64_t r = 0; r < rules; ++r) {
      const CA ca(space.width, space.k, mpz_class(static_cast<unsigned long>(r)));
      if (balanced_ca(ca, 1) == 0) {
        ++unbalanced;
        continue;
      }
      ++expected[static_cast<size_t>(classify_ca(ca))];
    }
    EXPECT_EQ(unbalanced + space.balanced, rules);
    EXPECT_EQ(balanced_rule_census(space.width, space.k, 0, space.balanced), expected);
    // Cut into three ranges at uneven ranks, the counts add up to the same.
    const uint64_t a = space.balanced / 3 + 1, b = 2 * space.balanced / 3 + 2;
    ClassCounts parts{};
    for (const auto& [from, to] :
         {std::pair{uint64_t{0}, a}, std::pair{a, b}, std::pair{b, space.balanced}}) {
      const ClassCounts part = balanced_rule_census(
          space.width, space.k, mpz_class(static_cast<unsigned long>(from)), to - from);
      for (int c = 0; c < 4; ++c) parts[c] += part[c];
    }
    EXPECT_EQ(parts, expected) << "width " << space.width << " k " << space.k;
  }
  // A range from inside the space: the tables of ranks r .. r+99 follow the r-th in
  // lexicographic order (found here by stepping from the first one); each that is the least
  // of its images under the mirror and the permutations of the states counts its distinct
  // images (built here from their definition: t'(sigma x reflected) = sigma t(x)).
  const uint64_t start = 140;
  uvector table(9);
  for (int d = 0; d < 9; ++d) table[d] = d / 3;
  for (uint64_t i = 0; i < start; ++i) std::next_permutation(table.begin(), table.end());
  ClassCounts expected{};
  for (int i = 0; i < 100; ++i, std::next_permutation(table.begin(), table.end())) {
    std::set<uvector> images;
    std::array<int32_t, 3> sigma{0, 1, 2};
    do {
      for (const bool mirror : {false, true}) {
        uvector image(9);
        for (int e = 0; e < 9; ++e) {
          const int left = sigma[e / 3], right = sigma[e % 3];
          image[mirror ? right * 3 + left : left * 3 + right] = sigma[table[e]];
        }
        images.insert(image);
      }
    } while (std::next_permutation(sigma.begin(), sigma.end()));
    if (*images.begin() == table) {
      expected[static_cast<size_t>(classify_ca(from_table(2, 3, table)))] += images.size();
    }
  }
  EXPECT_GT(expected[0] + expected[1] + expected[2] + expected[3], 0u);
  EXPECT_EQ(balanced_rule_census(2, 3, start, 100), expected);
}

}  // namespace
}  // namespace symdyn
