/*
 * Tests the conversions between lists and flat containers, in both directions. Lists number states
 * and letters from 1 and the containers from 0, so many calls pass an offset of -1 going in and 1
 * coming out. Results are compared as containers or as printed text. Failing input ends the whole
 * program, so those cases run inside EXPECT_EXIT, which checks exit status and message in a child
 * process.
 */
#include <gtest/gtest.h>

#include <symdyn/ops.h>

#include "util_test_helpers.h"

namespace symdyn {
namespace {

using namespace testing_util;

TEST(ListToUvector, AddsTheOffsetInListOrder) {
  // The four old entries must vanish: the call answers the new length, and v holds just 3-1, 1-1
  // and 3-1, repeats included.
  uvector v{9, 9, 9, 9};
  EXPECT_EQ(list_to_uvector(ints({3, 1, 3}), v, -1), 3u);
  EXPECT_EQ(v, (uvector{2, 0, 2}));
  EXPECT_EQ(list_to_uvector(UList(), v, 0), 0u);
}

TEST(UvectorToList, ForwardAndReversed) {
  const uvector v{0, 1, 5};
  EXPECT_EQ(printed(uvector_to_list(v, 1)), "(1, 2, 6)");
  EXPECT_EQ(printed(uvector_to_list_reversed(v, 1)), "(6, 2, 1)");
  EXPECT_TRUE(uvector_to_list(uvector{}, 1).is_nil());
}

TEST(ListToIntset, KeepsFirstInsertionOrder) {
  IntSet s(2);
  // The third argument replaces the capacity of 2 set above. The shifted members are 2, 0, 2, 1,
  // and the second 2 is dropped.
  list_to_intset(ints({3, 1, 3, 2}), s, 4, -1);
  EXPECT_EQ(s.capacity(), 4);
  EXPECT_EQ(s.members(), (uvector{2, 0, 1}));
}

TEST(ListToTransitions, ShiftsToZeroBasedAndFlagsEpsilon) {
  std::vector<Transition> ts{{7, 7, 7}};
  // The answer is 1 without epsilon and 0 with it; letter 0 in a list stands for EPSILON, as in
  // the triple (2, 0, 1) below.
  EXPECT_EQ(list_to_transitions(list({ints({1, 1, 2}), ints({2, 2, 1})}), ts), 1);
  EXPECT_EQ(ts, (std::vector<Transition>{{0, 0, 1}, {1, 1, 0}}));
  EXPECT_EQ(list_to_transitions(list({ints({1, 1, 2}), ints({2, 0, 1})}), ts), 0);
  EXPECT_EQ(ts, (std::vector<Transition>{{0, 0, 1}, {1, EPSILON, 0}}));
}

TEST(ComponentsToList, AllOrOnlyCyclicComponents) {
  // Vertex v in component comp[v]; component 1 has a loop, 0 and 2 are plain.
  const uvector comp{2, 0, 2, 1};
  const uvector info{0, 1, 2};
  EXPECT_EQ(printed(components_to_list(comp, info, 0)), "((2), (4), (1, 3))");
  // Flag 1 drops the component whose info entry is 0, here component 0 with vertex 2 in list
  // numbering.
  EXPECT_EQ(printed(components_to_list(comp, info, 1)), "((4), (1, 3))");
  EXPECT_TRUE(components_to_list(uvector{0}, uvector{0}, 1).is_nil());
}

TEST(BitsToList, OneEntryPerBitAndRow) {
  BitVector v(3);
  v.set_bit(1);
  EXPECT_EQ(printed(bits_to_list(v, 0)), "(0, 1, 0)");
  EXPECT_EQ(printed(bits_to_list(v, 1)), "(1, 2, 1)");
  BitMatrix m(2, 2);
  m.row(1).set_bit(0);
  EXPECT_EQ(printed(rows_to_list(m, 0)), "((0, 0), (1, 0))");
}

TEST(SelectLabels, KeptOrderWithOrWithoutLabels) {
  EXPECT_EQ(printed(select_labels(UList(), uvector{2, 0}, 3)), "(3, 1)");
  const UList labels = list({UList("x"), UList("y"), UList("z")});
  EXPECT_EQ(printed(select_labels(labels, uvector{2, 0, 1}, 3)), "(z, x, y)");
  // A label list shorter than the machine gives nil for the missing states.
  EXPECT_EQ(printed(select_labels(list({UList("x")}), uvector{1, 0}, 2)), "(nil, x)");
}

TEST(MergeLabels, ClassesInOrderHighestStateFirst) {
  // States 1 and 3 are in class 0, so the first group is (4, 2) in list numbering.
  EXPECT_EQ(printed(merge_labels(UList(), uvector{1, 0, 1, 0}, 4, 2)), "((4, 2), (3, 1))");
  const UList labels = list({UList("p"), UList("q"), UList("r")});
  EXPECT_EQ(printed(merge_labels(labels, uvector{0, 0, 1}, 3, 2)), "((q, p), (r))");
}

// Out-of-range numbers are the caller's business, but shifting them must not overflow.
TEST(ConversionOffsets, WrapAroundAtTheIntLimits) {
  uvector v;
  // INT32_MIN - 1 wraps to INT32_MAX, and adding 1 on the way back restores the original number.
  list_to_uvector(ints({INT32_MIN, 5}), v, -1);
  EXPECT_EQ(v, (uvector{INT32_MAX, 4}));
  EXPECT_EQ(printed(uvector_to_list(v, 1)), printed(ints({INT32_MIN, 5})));
  EXPECT_EQ(printed(uvector_to_list_reversed(v, 1)), printed(ints({5, INT32_MIN})));
  std::vector<Transition> ts;
  list_to_transitions(list({ints({INT32_MIN, INT32_MIN, 1})}), ts);
  EXPECT_EQ(ts, (std::vector<Transition>{{INT32_MAX, INT32_MAX, 0}}));
}

TEST(ConversionErrors, NonIntElementsStopTheProgram) {
  uvector v;
  IntSet s;
  std::vector<Transition> ts;
  EXPECT_EXIT(list_to_uvector(list({UList(1), UList("a")}), v, 0), testing::ExitedWithCode(1),
              "^error: ivalue: wrong atom\n$");
  EXPECT_EXIT(list_to_intset(list({UList("a")}), s, 3, 0), testing::ExitedWithCode(1),
              "^error: ivalue: wrong atom\n$");
  // A short triple reads nil where its target should be.
  EXPECT_EXIT(list_to_transitions(list({ints({1, 1})}), ts), testing::ExitedWithCode(1),
              "^error: ivalue: wrong atom\n$");
}

TEST(ConversionErrors, SetMemberOutsideTheCapacityStops) {
  IntSet s;
  // With capacity 3 and offset -1, just 1, 2 and 3 fit. The inputs 4 and 0 miss by one on either
  // side, and the int limits must be refused even if the shift wraps.
  EXPECT_EXIT(list_to_intset(ints({1, 4}), s, 3, -1), testing::ExitedWithCode(1),
              "^error: list_to_intset: element out of range\n$");
  EXPECT_EXIT(list_to_intset(ints({0}), s, 3, -1), testing::ExitedWithCode(1),
              "^error: list_to_intset: element out of range\n$");
  EXPECT_EXIT(list_to_intset(ints({INT32_MIN}), s, 3, -1), testing::ExitedWithCode(1),
              "^error: list_to_intset: element out of range\n$");
  EXPECT_EXIT(list_to_intset(ints({INT32_MAX}), s, 3, 1), testing::ExitedWithCode(1),
              "^error: list_to_intset: element out of range\n$");
}

}  // namespace
}  // namespace symdyn
