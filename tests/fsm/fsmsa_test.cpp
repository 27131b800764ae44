/*
 * Checks SA, a machine made of a state count, a symbol count and a transition list, against exact
 * expected lists, so the order of transitions is part of what is tested. Property flags read 1 for
 * yes, 0 for no and 2 for not known. States count from 0 in transitions, while default labels
 * count from 1. Results come back through output arguments whose old contents must vanish, which
 * is why several tests reuse a filled one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/budget.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/intset.h>

#include "fsm_fixtures.h"

namespace symdyn {
namespace {

using Ts = std::vector<Transition>;

// The parentheses of the call keep the commas of a braced list from splitting a macro's arguments.
ilist list_of(std::initializer_list<int32_t> xs) {
  return ilist(xs);
}

TEST(Transition, NaturalOrderIsLexicographicWithEpsilonFirst) {
  // The epsilon move has the largest target, so its place ahead of state 0's other moves shows
  // that the symbol is compared before the target.
  Ts ts = {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {0, EPSILON, 5}, {0, 0, 1}};
  SA M(3, 2, ts);
  M.sort();
  EXPECT_EQ(M.transitions, (Ts{{0, EPSILON, 5}, {0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {1, 0, 0}}));
}

TEST(FSMachine, FlagsAndLabels) {
  SA fresh;
  EXPECT_EQ(fresh.numStates(), 0u);
  EXPECT_EQ(fresh.getEpsFree(), 2);
  // Asking settles the flag: with no transitions the answer is yes, and the unknown 2 becomes a
  // stored 1.
  EXPECT_TRUE(fresh.isEpsFree());
  EXPECT_EQ(fresh.getEpsFree(), 1);

  // Without explicit flags, the constructor sets epsFree from the transitions it is given.
  SA withEps(2, 1, Ts{{0, 0, 1}, {1, EPSILON, 0}});
  EXPECT_EQ(withEps.getEpsFree(), 0);
  SA without(2, 1, Ts{{0, 0, 1}});
  EXPECT_EQ(without.getEpsFree(), 1);

  SA plain(3, 1);
  EXPECT_FALSE(plain.hasLabels());
  EXPECT_EQ(printed(plain.stateLabels()), "(1, 2, 3)");

  UList labs = cons(UList("x"), cons(UList("y"), nil));
  // The numbers after the two sizes are epsFree, accessible, deterministic and minimal, in that
  // order.
  SA labelled(2, 1, 1, 0, 1, 0, labs);
  EXPECT_TRUE(labelled.hasLabels());
  MachineFlags f = labelled.flags();
  EXPECT_EQ((std::vector<int32_t>{f.epsFree, f.accessible, f.deterministic, f.minimal}),
            (std::vector<int32_t>{1, 0, 1, 0}));
  // Taken while labelled already holds its reference, so the count falls to before - 1 once set
  // replaces the labels.
  const int before = ref_count_of(labs);
  {
    SA copy(labelled);
    EXPECT_EQ(copy.labels.get(), labs.get());  // shared, not copied
    EXPECT_EQ(ref_count_of(labs), before + 1);
  }
  EXPECT_EQ(ref_count_of(labs), before);
  labelled.refMinimal() = 1;
  EXPECT_EQ(labelled.getMinimal(), 1);
  labelled.set(4, 2, 2, 2, 2, 2, UList());
  EXPECT_EQ(ref_count_of(labs), before - 1);
  EXPECT_EQ(printed(labelled.stateLabels()), "(1, 2, 3, 4)");
}

// Building the graph of a large machine stops at a cancellation request.
TEST(SA, TransitionGraphHeedsCancellation) {
  std::vector<Transition> cycle;
  for (int32_t q = 0; q < 1000; ++q) cycle.push_back({q, 0, (q + 1) % 1000});
  const SA big(1000, 1, cycle);
  Graph G;
  request_cancel();
  EXPECT_THROW(big.transitionGraph(G), Cancelled);
  // The request must be withdrawn before the second build, which has to finish and give exactly
  // 1000 edges in the graph the stopped build was given.
  clear_cancel();
  big.transitionGraph(G);
  EXPECT_EQ(G.nedges, 1000);
}

TEST(SA, ReverseTwiceGivesNaturalOrder) {
  Ts ts = {{2, 1, 0}, {0, 0, 1}, {1, 0, 2}, {0, EPSILON, 2}, {1, 1, 1}};
  SA M(3, 2, ts);
  // Swaps source and target, then sorts: {2, 1, 0} becomes {0, 1, 2} and moves to the front. A
  // second call therefore restores the transitions but not their first order.
  M.reverse();
  EXPECT_EQ(M.transitions, (Ts{{0, 1, 2}, {1, 0, 0}, {1, 1, 1}, {2, EPSILON, 0}, {2, 0, 1}}));
  M.reverse();
  SA sorted(3, 2, ts);
  sorted.sort();
  EXPECT_EQ(M.transitions, sorted.transitions);
}

TEST(SA, SortBySymbolGroupsSymbolsThenSources) {
  SA M(3, 2, Ts{{2, 1, 0}, {1, 0, 2}, {0, 1, 1}, {0, 0, 1}});
  M.sort(true);
  EXPECT_EQ(M.transitions, (Ts{{0, 0, 1}, {1, 0, 2}, {0, 1, 1}, {2, 1, 0}}));
}

TEST(SA, SuccessorsAndImage) {
  SA M(4, 2, Ts{{0, 0, 3}, {0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {2, 1, 0}, {3, 0, 1}});
  M.sort();
  ilist out = list_of({7, 7});
  EXPECT_EQ(M.successors(0, 0, out), 2u);
  EXPECT_EQ(out, list_of({1, 3}));
  EXPECT_EQ(M.successors(2, 0, out), 0u);  // no transition: the old entries are gone too
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(M.successors(3, 1, out), 0u);

  // State 0 is listed twice and target 1 is reached from 3, 0 and 1, yet the image is a set in
  // ascending order: {1} with {1, 3} and {1, 2} gives 1, 2, 3.
  EXPECT_EQ(M.image(list_of({3, 0, 1, 0}), 0, out), 3u);
  EXPECT_EQ(out, list_of({1, 2, 3}));
  EXPECT_EQ(M.image(list_of({2}), 0, out), 0u);
}

TEST(SA, SuccessorTableListsTargetsPerSymbolAndState) {
  SA M(3, 2, Ts{{1, 1, 2}, {0, 0, 1}, {1, 1, 0}, {2, 0, 2}});
  // Nine filled entries must shrink to 2 symbols * 3 states = 6, old contents gone. The index is
  // symbol * 3 + state, so state 1 under symbol 1 is entry 4.
  std::vector<ilist> table(9, list_of({5}));
  M.successorTable(table);
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table[4], list_of({2, 0}));  // state 1 under symbol 1, in transition order
  EXPECT_EQ(table[0], list_of({1}));
  EXPECT_EQ(table[2], list_of({2}));
  EXPECT_TRUE(table[1].empty());
}

TEST(SA, TransitionAndEpsilonGraphs) {
  SA M(3, 2, Ts{{0, 0, 1}, {0, 1, 1}, {1, EPSILON, 2}, {1, EPSILON, 2}, {2, 0, 0}});
  Graph G;
  M.transitionGraph(G);
  EXPECT_EQ(G.nvertices, 3u);
  // Parallel moves merge and epsilon moves count: 0 to 1 under two symbols is one edge, the
  // doubled 1 to 2 another, 2 to 0 the third.
  EXPECT_EQ(G.nedges, 3);
  EXPECT_EQ(G.succ[0], (uvector{1}));
  Graph E;
  EXPECT_TRUE(M.epsilonGraph(E));
  EXPECT_EQ(E.nedges, 2);  // no duplicate test here
  EXPECT_EQ(E.succ[1], (uvector{2, 2}));
  SA free(2, 1, Ts{{0, 0, 1}});
  EXPECT_FALSE(free.epsilonGraph(E));
  EXPECT_EQ(E.nedges, 0);
}

TEST(SA, GraphsStartFreshInAReusedGraph) {
  // A graph that held a larger machine's edges must not keep them.
  SA big(4, 1, Ts{{0, EPSILON, 3}, {1, EPSILON, 2}, {1, 0, 3}, {3, 0, 0}});
  SA small(2, 1, Ts{{0, 0, 1}});
  Graph G;
  big.transitionGraph(G);
  small.transitionGraph(G);
  EXPECT_EQ(G.nvertices, 2u);
  EXPECT_EQ(G.nedges, 1);
  EXPECT_EQ(G.succ, (std::vector<uvector>{{1}, {}}));
  Graph E;
  big.epsilonGraph(E);
  EXPECT_FALSE(small.epsilonGraph(E));
  EXPECT_EQ(E.nedges, 0);
  EXPECT_EQ(E.succ, (std::vector<uvector>{{}, {}}));
}

TEST(SA, SelectKeepsTransitionsInsideTheSetRenumbered) {
  SA M(3, 2, Ts{{0, 0, 1}, {1, 1, 0}, {1, 0, 2}, {2, 0, 2}, {0, 1, 0}});
  // Inserted as 1 then 0, yet both states keep their numbers: renumbering follows state order, not
  // insertion order.
  IntSet low(3);
  low.insert(1);
  low.insert(0);
  SA out;
  M.select(low, out);
  EXPECT_EQ(out.numStates(), 2u);
  EXPECT_EQ(out.numSymbols(), 2u);
  EXPECT_EQ(out.transitions, (Ts{{0, 0, 1}, {1, 1, 0}, {0, 1, 0}}));

  IntSet ends(3);
  ends.insert(2);
  ends.insert(0);
  SA other;
  M.select(ends, other);
  EXPECT_EQ(other.numStates(), 2u);
  EXPECT_EQ(other.transitions, (Ts{{1, 0, 1}, {0, 1, 0}}));  // state 2 became 1
  // select leaves the flag unknown, whereas select_states below reports 1.
  EXPECT_EQ(other.getEpsFree(), 2);
}

TEST(SADeathTest, SelectNeedsASetOfTheMachinesSize) {
  SA M(3, 1, Ts{{0, 0, 1}});
  // The capacity has to match the state count, not the number of members: even an empty set over 4
  // states is refused by a machine with 3.
  IntSet wrong(4);
  SA out;
  EXPECT_DEATH(M.select(wrong, out),
               "fsmsa\\.cpp:[0-9]+: void SA::select\\(const class IntSet &, class SA &\\) "
               "const: Assertion `numStates\\(\\) == sub\\.capacity\\(\\)' failed\\.");
}

TEST(SA, SelectStatesRenumbersInListOrder) {
  SA M(3, 2, Ts{{0, 0, 2}, {1, 0, 0}, {2, 1, 2}, {2, 0, 0}});
  SA out;
  // List position gives the new number: 2 becomes 0 and 0 becomes 1, so {0, 0, 2} turns into {1,
  // 0, 0}. The default labels 3 and 1 still name the old states.
  EXPECT_EQ(M.select_states(out, list_of({2, 0})), 2u);
  EXPECT_EQ(out.transitions, (Ts{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(printed(out.labels), "(3, 1)");
  EXPECT_EQ(out.getEpsFree(), 1);

  SA labelled(3, 2, M.transitions, 2, 2, 2, 2,
              cons(UList("p"), cons(UList("q"), cons(UList("r"), nil))));
  labelled.select_states(out, list_of({1, 2}));
  EXPECT_EQ(printed(out.labels), "(q, r)");
  labelled.select_states(out, list_of({1, 2}), true);
  EXPECT_TRUE(out.labels.is_nil());
  EXPECT_EQ(out.transitions, (Ts{{1, 1, 1}}));
}

TEST(SA, RemoveEpsilonFollowsSymbolMovesByClosures) {
  SA M(3, 1, Ts{{0, 0, 1}, {1, EPSILON, 2}, {2, EPSILON, 0}});
  SA out;
  M.remove_epsilon(out);
  // The closure is taken after the symbol only: 0 reads 0 to reach 1, then 2 and 0 by epsilon
  // moves. State 1 gains no move although it reaches 0 by epsilon moves. Targets stand in the
  // order found, not sorted.
  EXPECT_EQ(out.transitions, (Ts{{0, 0, 1}, {0, 0, 2}, {0, 0, 0}}));
  EXPECT_EQ(out.getEpsFree(), 1);
  EXPECT_EQ(out.numStates(), 3u);
}

TEST(SA, RemoveEpsilonRebuildsUnlessKnownFree) {
  Ts ts = {{1, 0, 0}, {0, 0, 1}};
  UList labs = cons(UList(7), cons(UList(8), nil));
  SA unknown(2, 1, 2, 2, 2, 2, labs);
  unknown.transitions = ts;  // the flag stays unknown
  SA out;
  unknown.remove_epsilon(out);
  EXPECT_EQ(out.transitions, ts);
  EXPECT_TRUE(out.labels.is_nil());
  EXPECT_EQ(out.getEpsFree(), 1);

  // With epsFree known to be 1 the machine is passed on as it is, sharing the label list and
  // keeping the other flags; the rebuild above dropped the labels.
  SA known(2, 1, ts, 2, 1, 0, 2, labs);
  known.remove_epsilon(out);
  EXPECT_EQ(out.labels.get(), labs.get());
  EXPECT_EQ(out.getAccessible(), 1);
  EXPECT_EQ(out.getDeterministic(), 0);
}

}  // namespace
}  // namespace symdyn
