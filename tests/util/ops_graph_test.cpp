/*
 * Tests strongly connected components, longest paths and the general size operation. Graphs are
 * built from 0-based edges, while the answers list vertices from 1. The size table covers each
 * kind of value in turn, and the error cases check that foreign classes end the program with
 * status 1.
 */
#include <gtest/gtest.h>

#include <symdyn/listops.h>
#include <symdyn/ops.h>

#include "util_test_helpers.h"

namespace symdyn {
namespace {

using namespace testing_util;

TEST(SccGraph, ComponentsInCompletionOrder) {
  // 1 <-> 2 -> 3, 3 -> 4 -> 4 (1-based); 5 alone.
  const UList g = graph_of(5, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 3}});
  EXPECT_EQ(printed(sccGraph(g)), "((4), (3), (1, 2), (5))");
  EXPECT_EQ(printed(sccGraph(g, UList(0))), "((4), (3), (1, 2), (5))");
  // Flag 1 keeps just the components with a cycle: 4 has a loop and 1 and 2 reach each other,
  // while 3 and 5 fall away.
  EXPECT_EQ(printed(sccGraph(g, UList(1))), "((4), (1, 2))");
}

TEST(SccGraph, CyclicOnlyOnAnAcyclicGraphIsNil) {
  const UList g = graph_of(3, {{0, 1}, {1, 2}, {0, 2}});
  EXPECT_TRUE(sccGraph(g, UList(1)).is_nil());
  EXPECT_EQ(list_length(sccGraph(g)), 3);
  // The length counts edges: 1 to 2 to 3 gives 2, although a direct edge exists.
  EXPECT_EQ(longestPathGraph(g).ivalue(), 2);
}

TEST(SizeOf, ByClass) {
  SA sa(4, 2);
  // An int is its own size, even when negative. A big integer counts the bits of its absolute
  // value, so -1024 gives 11 and zero gives 1.
  const std::vector<std::pair<UList, int32_t>> cases = {
      {UList("abc"), 3},
      {UList(""), 0},
      {ints({1, 2, 3}), 3},
      {UList(), 0},
      {UList(7), 7},
      {UList(-2), -2},
      {ca_of(90), 1},
      {UList(new IntArrAtom(uvector{4, 5})), 2},
      {UList(new IntegerAtom(0L)), 1},
      {UList(new IntegerAtom(255L)), 8},
      {UList(new IntegerAtom("-1024")), 11},
      {UList(new SAAtom(sa)), 4},
      {fa_of(3, 1, {}, {}, {}), 3},
      {dfa_of(5, 1, uvector{0, 0, 0, 0, 0}, 0, {}), 5},
      {makeSG(ints({2, 1, 1, 0})), 2},
      {graph_of(6, {}), 6},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(sizeOf(x).ivalue(), expected) << printed(x);
}

TEST(GraphOperationErrors, WrongClassMessagesAndStatus) {
  const auto exits = testing::ExitedWithCode(1);
  EXPECT_EXIT(sccGraph(UList(1)), exits, "^error: GraphAtom: wrong atom type\n$");
  EXPECT_EXIT(longestPathGraph(sa_of(1, 1, {})), exits, "^error: GraphAtom: wrong atom type\n$");
  EXPECT_EXIT(sccGraph(graph_of(1, {}), UList("1")), exits, "^error: ivalue: wrong atom\n$");
}

}  // namespace
}  // namespace symdyn
