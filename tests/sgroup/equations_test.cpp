/*
 * Checks the equations that generate derives at detail 1, which rewrite a word to the name of the
 * same element. make_equations lists the candidates and reduce_equations removes the redundant
 * ones in place and returns how many stay; generate must reach the same list by itself. The last
 * test applies the equations to random words until none fits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <symdyn/sgroup.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

using testing::full_monoid;
using testing::make_sgroup;

// Both generators send every point to 0, so b equals a. The candidate "ab" goes because it ends
// with "b", already the left side of a kept equation.
TEST(Equations, ClosingEdgesBecomeEquationsThatTheReductionThins) {
  SGroupBuilder builder(2, 2, {0, 0, 0, 0});
  SGroup sg;
  generate(builder, sg, 1);
  EXPECT_EQ(sg.equations, (std::vector<Equation>{{"b", "a"}, {"aa", "a"}}));

  SGroup raw = sg;
  raw.equations.clear();
  make_equations(builder, raw);
  EXPECT_EQ(raw.equations, (std::vector<Equation>{{"b", "a"}, {"aa", "a"}, {"ab", "a"}}));
  EXPECT_EQ(reduce_equations(raw.equations), 2u);
  EXPECT_EQ(raw.equations, sg.equations);
}

// The cube of the swap is the swap again, so "aaa" becomes "a". The powers of (1, 2, 2) stand
// still from the square on, so there "aaa" becomes "aa".
TEST(Equations, SingleGeneratorsCloseTheirCycle) {
  EXPECT_EQ(make_sgroup(2, 1, {1, 0}, 1).equations, (std::vector<Equation>{{"aaa", "a"}}));
  EXPECT_EQ(make_sgroup(3, 1, {1, 2, 2}, 1).equations, (std::vector<Equation>{{"aaa", "aa"}}));
}

TEST(Equations, ReductionDropsLeftSidesEndingWithAKeptOne) {
  // Only left sides decide: "bca" goes because it ends with "ca", even though its right side "y"
  // occurs nowhere else. "acc" ends with no kept left side and stays. The survivors keep their
  // order.
  std::vector<Equation> list = {{"b", "a"},   {"ca", "c"},  {"ab", "a"},
                                {"aca", "c"}, {"acc", "x"}, {"bca", "y"}};
  EXPECT_EQ(reduce_equations(list), 3u);
  EXPECT_EQ(list, (std::vector<Equation>{{"b", "a"}, {"ca", "c"}, {"acc", "x"}}));
  std::vector<Equation> none;
  EXPECT_EQ(reduce_equations(none), 0u);
}

// generate builds the reduced list without materialising what the reduction drops; it must
// agree with the two steps done one after the other.
TEST(Equations, GenerateAgreesWithMakeThenReduce) {
  std::mt19937 rng(5);
  std::vector<std::tuple<int32_t, int32_t, uvector>> inputs = {{4, 3, full_monoid(4)}};
  for (int round = 0; round < 40; ++round) {
    std::uniform_int_distribution<int32_t> size(1, 6), count(1, 4);
    int32_t n = size(rng), k = count(rng);
    std::uniform_int_distribution<int32_t> point(0, n - 1);
    uvector table(static_cast<size_t>(n) * k);
    for (int32_t& x : table) x = point(rng);
    // Copies the first row over the second, which needs k > 1 to stay inside the table. The second
    // generator then adds no element.
    if (k > 1 && round % 3 == 0)  // a repeated generator
      std::copy(table.begin(), table.begin() + n, table.begin() + n);
    inputs.emplace_back(n, k, table);
  }
  for (const auto& [n, k, table] : inputs) {
    SGroupBuilder builder(n, k, table);
    SGroup sg;
    generate(builder, sg, 1);
    SGroup slow = sg;
    slow.equations.clear();
    make_equations(builder, slow);
    reduce_equations(slow.equations);
    EXPECT_EQ(sg.equations, slow.equations) << n << " points, " << k << " generators";
  }
}

TEST(Equations, RewritingAnyWordEndsAtTheNameOfItsElement) {
  const int32_t n = 3;
  const uvector table = full_monoid(n);
  SGroup sg = make_sgroup(n, 3, table, 1);
  std::map<uvector, std::string> name;
  for (uint32_t e = 0; e < sg.size; ++e)
    name[uvector(sg.elements.begin() + e * n, sg.elements.begin() + (e + 1) * n)] = sg.names[e];
  for (const Equation& q : sg.equations) {
    // No left side has another left side inside it.
    for (const Equation& other : sg.equations)
      if (&other != &q) {
        // Otherwise the longer equation would be superfluous, as the shorter one already applies
        // inside it.
        EXPECT_EQ(q.first.find(other.first), std::string::npos) << q.first;
      }
  }
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::string word;
    // Starts as the identity and follows the word letter by letter, so t is the element the word
    // stands for.
    uvector t = {0, 1, 2};
    for (int x = std::uniform_int_distribution<int>(1, 12)(rng); x > 0; --x) {
      int32_t j = std::uniform_int_distribution<int32_t>(0, 2)(rng);
      word.push_back(static_cast<char>('a' + j));
      for (int32_t& v : t) v = table[j * n + v];
    }
    // Each pass tries every equation once at its first match, and the loop ends after a pass
    // without a change. It does end, because a replacement gives a shorter word or an
    // alphabetically earlier one of the same length.
    for (bool changed = true; changed;) {
      changed = false;
      for (const Equation& q : sg.equations) {
        size_t at = word.find(q.first);
        if (at != std::string::npos) {
          word.replace(at, q.first.size(), q.second);
          changed = true;
        }
      }
    }
    EXPECT_EQ(word, name[t]);
  }
}

}  // namespace
}  // namespace symdyn
