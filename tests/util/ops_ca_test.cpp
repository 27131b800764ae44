/*
 * Tests the cellular automaton operations on automata built from elementary rule numbers, such as
 * 90 or 110. Some answers are plain ints, others are atoms whose class is asserted before the
 * value inside is read. Orbits serve as a second check on composition, since running the composed
 * automaton shows what it does to cells. Arguments of the wrong class must end the program with
 * status 1 and a fixed message.
 */
#include <gtest/gtest.h>

#include <symdyn/ops.h>

#include "util_test_helpers.h"

namespace symdyn {
namespace {

using namespace testing_util;

struct BalanceCase {
  int rule;
  UList m;
  int32_t expected;
};

TEST(BalancedCA, OptionalBlockLength) {
  // Rule 43 has four ones in its eight table entries and rule 110 has five, so 110 already fails
  // at length 1. Rule 43 fails first at length 3, which shows that the block length is really
  // used.
  const std::vector<BalanceCase> cases = {
      {43, UList(), 1},  {43, UList(1), 1},  {43, UList(2), 1}, {43, UList(3), 0},
      {110, UList(), 0}, {110, UList(1), 0}, {90, UList(4), 1},
  };
  for (const BalanceCase& c : cases)
    EXPECT_EQ(balancedCA(ca_of(c.rule), c.m).ivalue(), c.expected) << c.rule << " " << printed(c.m);
}

TEST(ClassifyCA, FourClassesOfElementaryRules) {
  // The codes run from 0 for rule 110, which is not surjective, to 3 for rule 170, a shift and
  // therefore reversible.
  const std::vector<std::pair<int, int32_t>> cases = {{110, 0}, {90, 2}, {30, 1}, {170, 3}};
  for (auto [rule, expected] : cases) EXPECT_EQ(classifyCA(ca_of(rule)).ivalue(), expected) << rule;
}

TEST(OrbitCA, Rule90FromOneCellFixedBoundary) {
  // The list holds automaton, start cells, steps and boundary flag. The answer is flat, with
  // steps+1 rows of n cells: 00100, 01010, 10001. With flag 0 the cells beyond the ends count as
  // 0.
  const UList orbit = orbitCA(list({ca_of(90), ints({0, 0, 1, 0, 0}), UList(2), UList(0)}));
  ASSERT_EQ(orbit.atom_type(), INTARR);
  EXPECT_EQ(intarr_value(orbit), (uvector{0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1}));
}

TEST(OrbitCA, CyclicBoundaryWraps) {
  const UList orbit = orbitCA(list({ca_of(90), ints({1, 0, 0, 0}), UList(1), UList(1)}));
  // The last cell turns 1 because its right neighbour wraps to cell 0.
  EXPECT_EQ(intarr_value(orbit), (uvector{1, 0, 0, 0, 0, 1, 0, 1}));
}

TEST(OrbitCA, RefusesAnOrbitBeyond32BitCounts) {
  // Here (INT32_MAX+1)*3 is 6442450944, more than 2^32. Steps of -1 below give zero rows, hence an
  // empty orbit.
  EXPECT_EXIT(orbitCA(list({ca_of(90), ints({0, 1, 0}), UList(INT32_MAX), UList(0)})),
              testing::ExitedWithCode(1),
              "^error: orbitCA: \\(steps\\+1\\)\\*n cells do not fit in 32 bits\n$");
  EXPECT_EQ(intarr_value(orbitCA(list({ca_of(90), ints({1}), UList(-1), UList(0)}))).size(), 0u);
}

TEST(ComposeCA, AppliesFirstThenSecond) {
  // 204 is the identity and 170 the shift by one cell, so 170 then 170 shifts by two.
  const UList twice = composeCA(ca_of(170), ca_of(170));
  ASSERT_EQ(twice.atom_type(), CAA);
  // Two rules of width 3 overlap in one cell, so the width is 3+3-1 = 5.
  EXPECT_EQ(ca_value(twice).width, 5u);
  const UList orbit = orbitCA(list({twice, ints({0, 0, 1, 0, 1}), UList(1), UList(1)}));
  EXPECT_EQ(intarr_value(orbit), (uvector{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}));
  EXPECT_EQ(classifyCA(composeCA(ca_of(204), ca_of(30))).ivalue(), 1);
}

TEST(DeBruijnCA, FourStatesEightWindows) {
  const UList m = deBruijnCA(ca_of(110));
  ASSERT_EQ(m.atom_type(), SAA);
  // States are the 2^2 blocks of two cells, and transitions the 2^3 windows of three.
  EXPECT_EQ(sa_value(m).numStates(), 4u);
  EXPECT_EQ(sa_value(m).numTransitions(), 8u);
}

TEST(MaxSubsetCA, TwoSemiautomataWithOrWithoutLabels) {
  const UList plain = maxSubsetCA(ca_of(30));
  ASSERT_EQ(list_length(plain), 2);
  ASSERT_EQ(plain.car().atom_type(), SAA);
  ASSERT_EQ(plain.cdr().car().atom_type(), SAA);
  EXPECT_TRUE(sa_value(plain.car()).labels.is_nil());
  const UList labelled = maxSubsetCA(ca_of(30), UList(0));
  EXPECT_FALSE(sa_value(labelled.cdr().car()).labels.is_nil());
  // Labels change nothing else.
  EXPECT_EQ(sa_value(plain.car()).numStates(), sa_value(labelled.car()).numStates());
}

TEST(CAOperationErrors, WrongClassMessagesAndStatus) {
  const auto exits = testing::ExitedWithCode(1);
  EXPECT_EXIT(composeCA(ca_of(90), UList(3)), exits, "^error: CAAtom: wrong atom type\n$");
  EXPECT_EXIT(classifyCA(sa_of(1, 1, {})), exits, "^error: CAAtom: wrong atom type\n$");
  EXPECT_EXIT(balancedCA(ca_of(90), UList("2")), exits, "^error: ivalue: wrong atom\n$");
  // The optional int is read before the automaton.
  EXPECT_EXIT(balancedCA(UList(1), UList("2")), exits, "^error: ivalue: wrong atom\n$");
  EXPECT_EXIT(deBruijnCA(UList()), exits, "^error: CAAtom: wrong atom type\n$");
  EXPECT_EXIT(maxSubsetCA(ca_of(90), list({UList(1)})), exits, "^error: ivalue: wrong atom\n$");
  EXPECT_EXIT(orbitCA(list({UList(90), ints({1}), UList(1), UList(0)})), exits,
              "^error: CAAtom: wrong atom type\n$");
  EXPECT_EXIT(orbitCA(list({ca_of(90), list({UList("1")}), UList(1), UList(0)})), exits,
              "^error: ivalue: wrong atom\n$");
  // The boundary flag is missing, and the nil read in its place is not an int.
  EXPECT_EXIT(orbitCA(list({ca_of(90), ints({1}), UList(1)})), exits,
              "^error: ivalue: wrong atom\n$");
}

}  // namespace
}  // namespace symdyn
