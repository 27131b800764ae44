#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include <symdyn/ops.h>
#include <symdyn/sgops.h>
#include <symdyn/sgroup.h>

#include "util_test_helpers.h"

namespace symdyn {
namespace {

using namespace testing_util;

// The swap of two points, one generator.
UList swap_table() {
  return ints({2, 1, 1, 0});
}
// Two equal constant generators on two points.
UList constants_table() {
  return ints({2, 2, 0, 0, 0, 0});
}

TEST(MakeSG, DetailLevelFromTheOptionalInt) {
  struct LevelCase {
    UList level;
    bool equations;
    bool dclasses;
  };
  const std::vector<LevelCase> cases = {
      {UList(), true, false}, {UList(1), true, false}, {UList(0), false, false},
      {UList(2), true, true}, {UList(-1), true, true}, {UList(7), true, true},
  };
  for (const LevelCase& c : cases) {
    const UList S = makeSG(swap_table(), c.level);
    ASSERT_EQ(S.atom_type(), SGA);
    EXPECT_EQ(sg_value(S).size, 2u);
    EXPECT_EQ(!equationsSG(S).is_nil(), c.equations) << printed(c.level);
    EXPECT_EQ(!dClassListSG(S).is_nil(), c.dclasses) << printed(c.level);
  }
}

TEST(MakeSG, SwapAtLevelsOneAndTwo) {
  const UList level1 = makeSG(swap_table(), UList());
  EXPECT_EQ(printed(namesSG(level1)), "(a, aa)");
  EXPECT_EQ(printed(equationsSG(level1)), "((aaa, a))");
  EXPECT_TRUE(dClassListSG(level1).is_nil());
  EXPECT_EQ(aperiodicSG(level1).ivalue(), 0);
  EXPECT_EQ(printed(dClassListSG(makeSG(swap_table(), UList(2)))), "(((1, 1, 2), 2, 1, 1, 2))");
}

TEST(MakeSG, RepeatedGeneratorEquation) {
  const UList S = makeSG(constants_table());
  EXPECT_EQ(printed(namesSG(S)), "(a)");
  EXPECT_EQ(printed(equationsSG(S)), "((b, a), (aa, a))");
  EXPECT_EQ(aperiodicSG(S).ivalue(), 1);
  const UList answer = equationsSG(S);
  EXPECT_EQ(answer.car().car().atom_type(), STRING);
}

TEST(MakeSG, TableOfTheBuilderLayout) {
  // Entry i + n*j is the image of point i under generator j: a = (1, 2, 2).
  const UList S = makeSG(ints({3, 1, 1, 2, 2}), UList(2));
  EXPECT_EQ(printed(namesSG(S)), "(a, aa)");
  EXPECT_EQ(sg_value(S).elements, (uvector{1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(printed(dClassListSG(S)), "(((1, 1, 1), 3, 3, 3))");
}

// Each listing operation writes what its listing writes, and answers nil.
TEST(PrintOperations, WriteTheListingsOnStandardOutput) {
  const UList S = makeSG(swap_table(), UList(2));
  const SGroup& held = sg_value(S);
  using Printer = std::ostream& (*)(std::ostream&, const SGroup&);
  const std::vector<std::pair<UList (*)(UList), Printer>> cases = {
      {printElementsSG, print_elements},
      {printNamesSG, print_names},
      {printEquationsSG, print_equations},
      {printDClassesSG, print_dclasses},
  };
  for (const auto& [op, printer] : cases) {
    std::ostringstream expected;
    printer(expected, held);
    testing::internal::CaptureStdout();
    const UList answer = op(S);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
    EXPECT_TRUE(answer.is_nil());
  }
}

TEST(PrintOperations, NothingWithoutEquationsOrDClasses) {
  const UList S = makeSG(swap_table(), UList(0));
  testing::internal::CaptureStdout();
  printEquationsSG(S);
  printDClassesSG(S);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(SGOperationErrors, WrongClassMessagesAndStatus) {
  const auto exits = testing::ExitedWithCode(1);
  const char* sg_msg = "^error: SGAtom: wrong atom type\n$";
  const char* int_msg = "^error: ivalue: wrong atom\n$";
  EXPECT_EXIT(dClassListSG(UList(1)), exits, sg_msg);
  EXPECT_EXIT(dClassListSG(UList()), exits, sg_msg);
  EXPECT_EXIT(namesSG(swap_table()), exits, sg_msg);
  EXPECT_EXIT(equationsSG(ca_of(90)), exits, sg_msg);
  EXPECT_EXIT(aperiodicSG(UList("S")), exits, sg_msg);
  EXPECT_EXIT(printElementsSG(UList(2)), exits, sg_msg);
  EXPECT_EXIT(printDClassesSG(UList(2)), exits, sg_msg);
  EXPECT_EXIT(makeSG(list({UList("2"), UList(1), UList(1), UList(0)})), exits, int_msg);
  EXPECT_EXIT(makeSG(list({UList(2), UList(1), UList(1), UList("0")})), exits, int_msg);
  EXPECT_EXIT(makeSG(swap_table(), UList("2")), exits, int_msg);
  // A table shorter than n*k is refused before the walk.
  EXPECT_EXIT(makeSG(ints({2, 2, 1, 0})), exits, "^error: ");
}

// The transition semigroup of a DFA against the closure of its letters' maps under
// composition, built directly; the monoid has the identity besides.
TEST(TransitionSG, RandomMachinesAgainstTheClosureOfTheirLetters) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 1 + trial % 5, k = 1 + trial % 3;
    uvector trmat(static_cast<size_t>(n) * k);
    for (auto& v : trmat) v = static_cast<int32_t>(rng() % n);
    std::set<std::vector<int32_t>> closure, frontier;
    for (int a = 0; a < k; ++a)
      frontier.insert({trmat.begin() + a * n, trmat.begin() + (a + 1) * n});
    while (!frontier.empty()) {
      closure.insert(frontier.begin(), frontier.end());
      std::set<std::vector<int32_t>> next;
      for (const auto& t : frontier)
        for (int a = 0; a < k; ++a) {
          std::vector<int32_t> u(n);
          for (int q = 0; q < n; ++q) u[q] = trmat[a * n + t[q]];
          if (!closure.count(u)) next.insert(u);
        }
      frontier.swap(next);
    }
    for (int monoid = 0; monoid <= 1; ++monoid) {
      const UList S = transitionSG(dfa_of(n, k, trmat, 0, {}), UList(monoid));
      const SGroup& sg = sg_value(S);
      std::set<std::vector<int32_t>> got;
      for (size_t e = 0; e < sg.size; ++e)
        got.insert({sg.elements.begin() + e * n, sg.elements.begin() + (e + 1) * n});
      std::set<std::vector<int32_t>> expected = closure;
      std::vector<int32_t> identity(n);
      for (int q = 0; q < n; ++q) identity[q] = q;
      if (monoid != 0) expected.insert(identity);
      EXPECT_EQ(got, expected) << trial;
      EXPECT_EQ(sg.size, got.size());
    }
  }
}

TEST(TransitionSG, OptionsMachinesAndTheEmptyMachine) {
  const UList dfa = dfa_of(2, 1, {1, 0}, 0, {});
  EXPECT_EQ(printed(namesSG(transitionSG(dfa))), "(a, aa)");
  // (monoid level): the identity is named b, and level 2 lays out the D-classes.
  const UList monoid = transitionSG(dfa, list({UList(1), UList(2)}));
  EXPECT_EQ(printed(namesSG(monoid)), "(a, b)");
  EXPECT_FALSE(dClassListSG(monoid).is_nil());
  // An SA through its subset DFA: from {1, 2}, a leads to {1} and b to {2}, and from there
  // on the same; so three points, and a and b are the two constants onto {1} and {2}.
  const UList sa = sa_of(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}});
  const UList fromSaValue = transitionSG(sa);
  const SGroup& fromSa = sg_value(fromSaValue);
  EXPECT_EQ(fromSa.degree, 3u);
  EXPECT_EQ(fromSa.size, 2u);
  EXPECT_TRUE(transitionSG(dfa_of(0, 2, {}, 0, {})).is_nil());
}

TEST(StructureSG, ListOfTheSizeAndTheDClasses) {
  EXPECT_EQ(printed(structureSG(swap_table())), "(2, (2, 1, 1, 2, 2, 1, 1, (2, 1)))");
  // Past 32 bits the numbers are big integers.
  uvector t;
  const int n = 13;
  for (int p = 0; p < n; ++p) t.push_back(p == 0 ? 1 : p == 1 ? 0 : p);
  for (int p = 0; p < n; ++p) t.push_back((p + 1) % n);
  const UList big = structureSG(cons(UList(n), cons(UList(2), uvector_to_list(t, 0))));
  // The symmetric group on 13 points: 13! elements, one D-class.
  EXPECT_EQ(printed(big),
            "(6227020800, (13, 1, 1, 6227020800, 6227020800, 1, 1, (2, 1, 3, 4, 5, 6, 7, 8, 9, 10, "
            "11, 12, 13)))");
}

}  // namespace
}  // namespace symdyn
