/*
 * Checks the deterministic automaton record and the conversions built on it. Transitions live in
 * one flat matrix stored letter by letter, and the final states are a set whose capacity follows
 * the number of states. Most tests start from a small two-state automaton, change one aspect, and
 * look at the raw matrix or at the derived graph, transition list or sink. Several targets are
 * already filled, to show that old contents are replaced.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <symdyn/dfa.h>
#include <symdyn/graph.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::printed;

// Two states over two letters: letter 0 swaps the states, letter 1 fixes them.
DFA swap_fix() {
  DFA D(2, 2);
  D.trans(0, 0) = 1;
  D.trans(1, 0) = 0;
  D.trans(0, 1) = 0;
  D.trans(1, 1) = 1;
  D.finst.insert(1);
  return D;
}

TEST(DfaRecord, ConstructionSizesMatrixAndFinalSet) {
  DFA empty;
  EXPECT_EQ(empty.numStates(), 0u);
  EXPECT_EQ(empty.trmat.size(), 0u);
  EXPECT_EQ(empty.finst.capacity(), 0);
  EXPECT_TRUE(empty.labels.is_nil());

  DFA D(3, 2);
  EXPECT_EQ(D.numStates(), 3u);
  EXPECT_EQ(D.numSymbols(), 2u);
  EXPECT_EQ(D.trmat, uvector(6, 0));
  EXPECT_EQ(D.trmat.capacity(), 6u);
  EXPECT_EQ(D.finst.capacity(), 3);
  EXPECT_EQ(D.numFinal(), 0);
  EXPECT_EQ(D.initial, 0);
  const MachineFlags f = D.flags();
  // Four flags at 2 each add up to 8.
  EXPECT_EQ(f.epsFree + f.accessible + f.deterministic + f.minimal, 8);
}

TEST(DfaRecord, MatrixIsLetterMajor) {
  DFA D = swap_fix();
  // Entry a * n + q holds the target of state q under letter a, so the first two entries belong to
  // letter 0 and the last two to letter 1.
  EXPECT_EQ(D.trmat, (uvector{1, 0, 0, 1}));
  D.trans(1, 1) = 0;
  EXPECT_EQ(D.trmat[3], 0);
}

TEST(DfaRecord, CopySharesLabelsAndCopiesMatrix) {
  DFA D = swap_fix();
  D.labels = cons(UList(7), cons(UList(8), UList()));
  D.minimal = 1;
  DFA C(D);
  // The copy points to the same label list, whereas its matrix is separate, as the write through C
  // below shows.
  EXPECT_EQ(C.labels.get(), D.labels.get());
  EXPECT_EQ(C.minimal, 1);
  EXPECT_EQ(C.trmat.capacity(), 4u);
  C.trans(0, 0) = 0;
  EXPECT_EQ(D.trans(0, 0), 1);
  EXPECT_FALSE(C == D);
}

TEST(DfaRecord, ResetKeepsExistingEntriesAndEmptiesFinals) {
  DFA D = swap_fix();
  D.initial = 1;
  // Entries keep their flat position, not their meaning: index 2 was state 0 under letter 1 with
  // two states, and is state 2 under letter 0 with three. A caller that changes the number of
  // states has to refill the matrix. The initial state also survives.
  D.reset(3, 2, 1, 2, 2, 2, UList(5));
  EXPECT_EQ(D.numStates(), 3u);
  EXPECT_EQ(D.trmat, (uvector{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(D.finst.capacity(), 3);
  EXPECT_EQ(D.numFinal(), 0);
  EXPECT_EQ(D.initial, 1);
  EXPECT_EQ(D.epsFree, 1);
  EXPECT_EQ(printed(D.labels), "5");
}

TEST(DfaRecord, EqualityIgnoresLabelsFlagsAndFinalOrder) {
  DFA A = swap_fix();
  DFA B = swap_fix();
  B.labels = cons(UList(1), UList());
  B.accessible = 0;
  EXPECT_TRUE(A == B);

  DFA C(3, 1), E(3, 1);
  C.finst.insert(0);
  C.finst.insert(2);
  E.finst.insert(2);
  E.finst.insert(0);
  EXPECT_TRUE(C == E);
  E.initial = 1;
  EXPECT_FALSE(C == E);

  DFA F = swap_fix();
  F.trans(1, 1) = 0;
  EXPECT_FALSE(A == F);
  DFA G = swap_fix();
  G.finst.insert(0);
  EXPECT_FALSE(A == G);
  EXPECT_FALSE(A == DFA(2, 1));
  EXPECT_TRUE(A == A);
}

TEST(DfaRecord, TransitionGraphHasOneEdgePerPairInFirstOccurrenceOrder) {
  DFA one;
  // Both letters loop on the single state, and the graph merges them into one edge.
  one_state_dfa(2, false, one);
  Graph G;
  transitionGraph(one, G);
  EXPECT_EQ(G.size(), 1);
  EXPECT_EQ(G.nedges, 1);

  // State 0: letter 0 -> 2, letter 1 -> 1, letter 2 -> 2.
  DFA D(3, 3);
  D.trans(0, 0) = 2;
  D.trans(0, 1) = 1;
  D.trans(0, 2) = 2;
  transitionGraph(D, G);
  EXPECT_EQ(G.succ[0], (uvector{2, 1}));
  EXPECT_EQ(G.succ[1], (uvector{0}));
  // State 0 contributes two edges. States 1 and 2 still have their zero entries, so each adds a
  // single edge to state 0.
  EXPECT_EQ(G.nedges, 4);
}

TEST(DfaRecord, DfaToSaListsTransitionsStateMajor) {
  DFA D = swap_fix();
  D.minimal = 1;
  D.labels = cons(UList("x"), cons(UList("y"), UList()));
  SA S(5, 1);
  S.addTransition(0, 0, 0);
  dfa_to_sa(D, S);
  EXPECT_EQ(S.numStates(), 2u);
  EXPECT_EQ(S.numSymbols(), 2u);
  // The list runs through the letters of state 0 first and then those of state 1, unlike the
  // matrix order.
  const std::vector<Transition> expected{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  EXPECT_EQ(S.transitions, expected);
  EXPECT_EQ(S.minimal, 2);
  EXPECT_EQ(S.labels.get(), D.labels.get());

  // The third argument leaves the labels out and does not affect the transitions.
  dfa_to_sa(D, S, true);
  EXPECT_TRUE(S.labels.is_nil());
  EXPECT_EQ(S.transitions, expected);
}

TEST(DfaRecord, OneStateDfa) {
  DFA D = swap_fix();
  one_state_dfa(2, true, D);
  EXPECT_EQ(D.numStates(), 1u);
  EXPECT_EQ(D.trmat, (uvector{0, 0}));
  EXPECT_EQ(D.trmat.capacity(), 2u);
  EXPECT_EQ(D.finst.capacity(), 1);
  EXPECT_EQ(D.finst.members(), (uvector{0}));
  EXPECT_EQ(D.initial, 0);

  one_state_dfa(0, false, D);
  EXPECT_TRUE(D.trmat.empty());
  EXPECT_EQ(D.numFinal(), 0);
}

TEST(DfaRecord, FindSink) {
  // 0 -> 1 -> 2 -> 2 over one letter.
  DFA D(3, 1);
  D.trmat = {1, 2, 2};
  EXPECT_EQ(find_sink(D), 2);
  D.finst.insert(2);
  EXPECT_EQ(find_sink(D), -1);  // the only self-looping state is final

  // With no letters there is nothing to leave a state by, so every non-final state qualifies.
  // State 0 is final, and of 1 and 2 the lower is returned.
  DFA Z(3, 0);
  Z.finst.insert(0);
  EXPECT_EQ(find_sink(Z), 1);
  EXPECT_EQ(find_sink(DFA()), -1);
}

}  // namespace
}  // namespace symdyn
