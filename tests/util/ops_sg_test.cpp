#include <gtest/gtest.h>

#include <sstream>

#include <symdyn/ops.h>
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
    EXPECT_EQ(!equationsSG(S).is_nil(), c.equations) << text(c.level);
    EXPECT_EQ(!dClassListSG(S).is_nil(), c.dclasses) << text(c.level);
  }
}

TEST(MakeSG, SwapAtLevelsOneAndTwo) {
  const UList level1 = makeSG(swap_table(), UList());
  EXPECT_EQ(text(namesSG(level1)), "(a, aa)");
  EXPECT_EQ(text(equationsSG(level1)), "((aaa, a))");
  EXPECT_TRUE(dClassListSG(level1).is_nil());
  EXPECT_EQ(aperiodicSG(level1).ivalue(), 0);
  EXPECT_EQ(text(dClassListSG(makeSG(swap_table(), UList(2)))), "(((1, 1, 2), 2, 1, 1, 2))");
}

TEST(MakeSG, RepeatedGeneratorEquation) {
  const UList S = makeSG(constants_table());
  EXPECT_EQ(text(namesSG(S)), "(a)");
  EXPECT_EQ(text(equationsSG(S)), "((b, a), (aa, a))");
  EXPECT_EQ(aperiodicSG(S).ivalue(), 1);
  const UList answer = equationsSG(S);
  EXPECT_EQ(answer.car().car().atom_type(), STRING);
}

TEST(MakeSG, TableOfTheBuilderLayout) {
  // Entry i + n*j is the image of point i under generator j: a = (1, 2, 2).
  const UList S = makeSG(ints({3, 1, 1, 2, 2}), UList(2));
  EXPECT_EQ(text(namesSG(S)), "(a, aa)");
  EXPECT_EQ(sg_value(S).elements, (uvector{1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(text(dClassListSG(S)), "(((1, 1, 1), 3, 3, 3))");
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

}  // namespace
}  // namespace symdyn
