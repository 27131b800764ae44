/*
 * Checks the DOT text drawn for graphs and cellular automata, comparing graphs character by
 * character and automata only by whether anything is drawn. Values that can't be drawn give an
 * empty text rather than an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <symdyn/dot.h>
#include <symdyn/values.h>

namespace symdyn {
namespace {

TEST(GraphDot, EveryEdgeDrawnWithItsLabel) {
  struct Case {
    Graph graph;
    std::string dot;
  };
  // Vertices are numbered from 0 in the graph but from 1 in the drawing, so edge 0 -> 1 appears as
  // 1 -> 2.
  Graph plain(2);
  plain.add_edge(0, 1);
  plain.add_edge(0, 1);  // parallel edges stay apart in a multigraph
  Graph labelled(2, 2);
  labelled.add_edge(0, 1, 1);
  // Label 1 is drawn as the letter b, while 30, past the letters, is drawn as a number.
  labelled.add_edge(1, 1, 30);
  const std::vector<Case> cases = {
      {Graph(), "digraph Graph {\n  rankdir=LR;\n  node [shape=circle];\n}\n"},
      {plain,
       "digraph Graph {\n  rankdir=LR;\n  node [shape=circle];\n  1;\n  2;\n  1 -> 2;\n"
       "  1 -> 2;\n}\n"},
      {labelled,
       "digraph Graph {\n  rankdir=LR;\n  node [shape=circle];\n  1;\n  2;\n"
       "  1 -> 2 [label=\"b\"];\n  2 -> 2 [label=\"30\"];\n}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(dot_text(UList(new GraphAtom(c.graph))), c.dot);
}

TEST(CaDot, RefusedSizesDrawNothing) {
  struct Case {
    uint32_t width, k;
    bool drawn;
  };
  for (const Case& c : std::vector<Case>{
           {3, 2, true}, {1, 2, false}, {2, 1, false}, {16, 2, true}, {17, 2, false}}) {
    const CA ca(c.width, c.k, 0);
    // An empty problem text means drawable, and dot_text must agree with it. With k = 2, width 16
    // is still drawn and 17 is refused.
    EXPECT_EQ(ca_dot_problem(ca).empty(), c.drawn) << c.width << " " << c.k;
    EXPECT_EQ(dot_text(UList(new CAAtom(ca))).empty(), !c.drawn) << c.width << " " << c.k;
  }
}

TEST(Dot, OtherValuesDrawNothing) {
  EXPECT_EQ(dot_text(UList()), "");
  EXPECT_EQ(dot_text(UList(7)), "");
}

}  // namespace
}  // namespace symdyn
