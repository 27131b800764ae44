/*
 * Checks cellular automata through their de Bruijn machines and graphs, their classification,
 * their block balance and their composition. A rule number is read as a table of base-k digits
 * with one entry per window of cells, and the tests compare results with values worked out from
 * that table. A state or vertex stands for a word of width - 1 cells, and an edge for one full
 * window. The size tests stop in child processes, because those errors end the program.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/debruijn.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>

namespace symdyn {
namespace {

using Ts = std::vector<Transition>;

// The vector is sized to k^width before the call, for example 8 entries for width 3 and two
// states. Entry x is the new state for the window whose cells spell x in base k, with the leftmost
// cell most significant.
uvector table_of(const CA& X) {
  uvector t(power(static_cast<int32_t>(X.k), static_cast<int32_t>(X.width)));
  rule_table(X, t);
  return t;
}

TEST(DebruijnSA, Rule110) {
  // The machine starts with other sizes and a transition of its own, so leftovers would show in
  // the comparisons below.
  SA M(7, 7, Ts{{1, 1, 1}});
  debruijn_sa(CA(3, 2, 110), M);
  EXPECT_EQ(M.numStates(), 4u);
  EXPECT_EQ(M.numSymbols(), 2u);
  // From state s, appending cell c forms window 2s + c; the symbol is that window's table entry
  // and the target is the window modulo 4. State 1 with c = 0 gives window 2, whose bit in 110 is
  // 1, hence 1, 1, 2.
  EXPECT_EQ(
      M.transitions,
      (Ts{{0, 0, 0}, {0, 1, 1}, {1, 1, 2}, {1, 1, 3}, {2, 0, 0}, {2, 1, 1}, {3, 0, 3}, {3, 1, 2}}));
  EXPECT_EQ(M.getEpsFree(), 2);
  EXPECT_TRUE(M.labels.is_nil());
}

TEST(DebruijnSA, EveryStateHasKInAndKOut) {
  SA M;
  debruijn_sa(CA(2, 3, 12345), M);
  ASSERT_EQ(M.numStates(), 3u);
  ASSERT_EQ(M.numTransitions(), 9u);
  std::vector<int> in(3), out(3);
  for (const Transition& t : M.transitions) ++out[t.source], ++in[t.target];
  // These degrees do not depend on the rule, which affects just the symbols: a state has k choices
  // for the cell appended and k for the cell dropped.
  EXPECT_EQ(in, (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(out, (std::vector<int>{3, 3, 3}));
}

TEST(DebruijnGraph, WindowsAsLabelledEdges) {
  Graph G;
  const CA X(3, 2, 110);
  debruijn_graph(X, G);
  const uvector t = table_of(X);
  EXPECT_EQ(G.nvertices, 4u);
  EXPECT_EQ(G.nedges, 8);
  EXPECT_EQ(G.nlabels, 2);
  EXPECT_EQ(G.succ[1], (uvector{2, 3}));
  EXPECT_EQ(G.label[1], (uvector{t[2], t[3]}));
}

TEST(DebruijnGraph, StartsFreshInAReusedGraph) {
  Graph G;
  debruijn_graph(CA(3, 2, 110), G);
  debruijn_graph(CA(2, 2, 6), G);
  EXPECT_EQ(G.nvertices, 2u);
  EXPECT_EQ(G.nedges, 4);
  EXPECT_EQ(G.succ, (std::vector<uvector>{{0, 1}, {0, 1}}));
  // Rule 6 is binary 0110, so windows 0 to 3 give 0, 1, 1, 0, split into two windows per vertex.
  EXPECT_EQ(G.label, (std::vector<uvector>{{0, 1}, {1, 0}}));
}

// All 256 elementary rules: the classification and the balance counts for block lengths 1..5.
TEST(ClassifyCA, AllElementaryRules) {
  const std::map<int, std::set<int>> classes = {
      {1, {30, 45, 75, 86, 89, 101, 106, 120, 135, 149, 154, 166, 169, 180, 210, 225}},
      {2, {60, 90, 102, 105, 150, 153, 165, 195}},
      {3, {15, 51, 85, 170, 204, 240}},
  };
  std::set<int> onto;
  for (const auto& [cls, rules] : classes) onto.insert(rules.begin(), rules.end());
  // These four extra rules are balanced on blocks of length 2 without being onto, so balance at a
  // short length does not prove a rule onto. They drop out from length 3 on.
  std::set<int> balanced2 = onto;
  balanced2.insert({43, 113, 142, 212});

  std::map<int, int> class_count;
  std::vector<int> balanced_count(6, 0);
  for (int r = 0; r < 256; ++r) {
    const CA X(3, 2, r);
    const int cls = classify_ca(X);
    ++class_count[cls];
    if (cls != 0) {
      EXPECT_TRUE(classes.at(cls).count(r)) << "rule " << r << " class " << cls;
    }
    EXPECT_EQ(cls == 0, onto.count(r) == 0) << "rule " << r;

    int ones = 0;
    for (int32_t s : table_of(X)) ones += s;
    EXPECT_EQ(balanced_ca(X, 0), 1);
    // Balance at length 1 means both states occur equally often among the 8 table entries. That
    // holds for C(8,4) = 70 rules, the first count checked at the end.
    EXPECT_EQ(balanced_ca(X, 1), ones == 4 ? 1 : 0) << "rule " << r;
    EXPECT_EQ(balanced_ca(X, 2), balanced2.count(r) ? 1 : 0) << "rule " << r;
    for (uint32_t m = 3; m <= 5; ++m)
      EXPECT_EQ(balanced_ca(X, m), onto.count(r) ? 1 : 0) << "rule " << r << " m " << m;
    for (uint32_t m = 1; m <= 5; ++m) balanced_count[m] += balanced_ca(X, m);
  }
  EXPECT_EQ(class_count, (std::map<int, int>{{0, 226}, {1, 16}, {2, 8}, {3, 6}}));
  // Index 0 stays 0 because the counting loop starts at length 1.
  EXPECT_EQ(balanced_count, (std::vector<int>{0, 70, 34, 30, 30, 30}));
}

TEST(ClassifyCA, OtherWidthsAndStateCounts) {
  EXPECT_EQ(classify_ca(CA(2, 3, 0)), 0);
  // width 1: a permutation of the states is one-to-one
  EXPECT_EQ(classify_ca(CA(1, 3, 1 * 1 + 2 * 3 + 0 * 9)), 3);
  // x + y mod 3 on width 2: onto, every configuration has 3 preimages
  mpz_class rule;
  uvector t = {0, 1, 2, 1, 2, 0, 2, 0, 1};
  from_digits(t, rule, 3);
  EXPECT_EQ(classify_ca(CA(2, 3, rule)), 2);
}

TEST(ComposeCA, IdentityFirstGivesTheRuleOnTheMiddleCells) {
  for (int r : {0, 30, 90, 110, 255}) {
    CA R;
    // The first argument acts first. A cell of the result depends on 3 + 3 - 1 = 5 cells.
    compose_ca(CA(3, 2, 204), CA(3, 2, r), R);
    EXPECT_EQ(R.width, 5u);
    EXPECT_EQ(R.k, 2u);
    const uvector tr = table_of(CA(3, 2, r));
    const uvector t = table_of(R);
    // The shift and mask drop the outer two cells: window 22, binary 10110, leaves 011, so entry 3
    // of the rule applies.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(t[x], tr[(x >> 1) & 7]) << "rule " << r << " x " << x;
    CA L;
    compose_ca(CA(3, 2, r), CA(3, 2, 204), L);
    EXPECT_EQ(L.rule, R.rule);
  }
}

TEST(ComposeCA, ShiftTwiceTakesTheCellTwoToTheRight) {
  CA R;
  compose_ca(CA(3, 2, 170), CA(3, 2, 170), R);
  const uvector t = table_of(R);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(t[x], x & 1) << x;
}

TEST(ComposeCA, CompositionEvolvesLikeBothInTurn) {
  std::mt19937 gen(12345);
  // A configuration has at least 5 cells, the width of the composed rule.
  std::uniform_int_distribution<int> rule(0, 255), bit(0, 1), len(5, 20);
  for (int trial = 0; trial < 200; ++trial) {
    const CA A(3, 2, rule(gen)), B(3, 2, rule(gen));
    CA R;
    compose_ca(A, B, R);
    uvector config(len(gen));
    for (int32_t& cell : config) cell = bit(gen);
    uvector byA, byAB, byR;
    orbit_ca(A, config, 1, 1, byA);
    // The orbit holds the starting row followed by the row after one step, so skipping
    // config.size() entries leaves the new row.
    const uvector afterA(byA.begin() + config.size(), byA.end());
    orbit_ca(B, afterA, 1, 1, byAB);
    orbit_ca(R, config, 1, 1, byR);
    EXPECT_EQ(uvector(byR.begin() + config.size(), byR.end()),
              uvector(byAB.begin() + config.size(), byAB.end()))
        << "A " << A.rule << " B " << B.rule;
  }
}

TEST(ComposeCA, ThreeStates) {
  mpz_class plus;
  from_digits(uvector{0, 1, 2, 1, 2, 0, 2, 0, 1}, plus, 3);  // (x + y) mod 3, width 2
  CA R;
  compose_ca(CA(2, 3, plus), CA(2, 3, plus), R);
  EXPECT_EQ(R.width, 3u);
  const uvector t = table_of(R);
  for (int x = 0; x < 27; ++x) {
    const int a = x / 9, b = x / 3 % 3, c = x % 3;
    // The first pass gives a + b and b + c, and the second adds them. For x = 14 the cells are 1,
    // 1, 2, and 1 + 2 + 2 = 5 gives 2.
    EXPECT_EQ(t[x], (a + 2 * b + c) % 3) << x;
  }
}

TEST(SizeErrors, StopBeforeBuildingTables) {
  // The sizes sit exactly one past the 32-bit range: 2^(30+2) here, 16^(5+3) in the next call, and
  // 2^(16+17-1) for the last composition all equal 2^32.
  EXPECT_EXIT(balanced_ca(CA(3, 2, 30), 30), ::testing::ExitedWithCode(1),
              "error: balanced_ca: k\\^\\(m\\+width-1\\) does not fit in 32 bits");
  EXPECT_EXIT(balanced_ca(CA(4, 16, 1), 5), ::testing::ExitedWithCode(1), "error: balanced_ca");
  CA R;
  EXPECT_EXIT(compose_ca(CA(3, 2, 30), CA(3, 3, 30), R), ::testing::ExitedWithCode(1),
              "error: compose_ca: the automata have different numbers of states");
  EXPECT_EXIT(compose_ca(CA(16, 2, 30), CA(17, 2, 30), R), ::testing::ExitedWithCode(1),
              "error: compose_ca: the table of the composition does not fit in 32 bits");
}

// Width 0 has no words of width-1 cells: every entry stops cleanly instead of dividing by
// the zero de Bruijn count or reading past a table.
TEST(WidthZero, EveryEntryStopsWithAnError) {
  const CA X(0, 2, 1);
  const char* message = "error: CA: the width must be at least 1";
  EXPECT_EXIT(
      {
        SA M;
        debruijn_sa(X, M);
      },
      ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(
      {
        Graph G;
        debruijn_graph(X, G);
      },
      ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(balanced_ca(X, 2), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(classify_ca(X), ::testing::ExitedWithCode(1), message);
  CA R;
  // The bad width is tried in both positions, so checking just one operand would not pass.
  EXPECT_EXIT(compose_ca(X, CA(3, 2, 30), R), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(compose_ca(CA(3, 2, 30), X, R), ::testing::ExitedWithCode(1), message);
}

}  // namespace
}  // namespace symdyn
