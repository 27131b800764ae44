/*
 * Tests the operations on semiautomata, finite automata and DFAs, mostly through their printed
 * form, which is 1-based while the builders take 0-based states. Several machines are built twice
 * with their transitions in different orders, to show that answers do not depend on storage order
 * and that arguments stay unchanged. Two small DFAs, even_a and ends_in_b, serve as operands for
 * products, quotients and language comparisons. Operations that branch on the class answer nil or
 * an empty machine for foreign values, while those bound to one class end the program, which
 * EXPECT_EXIT observes in a child process.
 */
#include <gtest/gtest.h>

#include <symdyn/dfa.h>
#include <symdyn/ops.h>
#include <symdyn/ops_fsm.h>
#include <symdyn/words.h>

#include "util_test_helpers.h"

namespace symdyn {
namespace {

using namespace testing_util;
using Ts = std::vector<Transition>;

// 1 -a-> 2, 1 -a-> 3, 2 -b-> 1, 3 -a-> 3, 3 -b-> 2 (1-based).
const Ts kWalk = {{0, 0, 1}, {0, 0, 2}, {1, 1, 0}, {2, 0, 2}, {2, 1, 1}};

// Even number of a's over {a, b}: a swaps the states, b fixes them; accepts in state 0.
UList even_a() {
  // The table is grouped by letter, so entry q + 2*letter is the target of state q: a gives 1, 0
  // and b gives 0, 1.
  return dfa_of(2, 2, uvector{1, 0, 0, 1}, 0, {0});
}
// Last letter is b: every letter a leads to 0, every b to 1; accepts in state 1.
UList ends_in_b() {
  return dfa_of(2, 2, uvector{0, 0, 1, 1}, 0, {1});
}

// One walk: image is the printed set after the last letter, trace the printed list of the start
// and the set after each letter.
struct WalkCase {
  const char* name;
  UList states;
  const char* word;
  const char* image;
  const char* trace;
};

TEST(ImageAndTraceSA, FollowTheWordFromIntOrListStarts) {
  const std::vector<WalkCase> cases = {
      {"int start", UList(1), "a", "(2, 3)", "(1, (2, 3))"},
      {"two letters", UList(1), "ab", "(1, 2)", "(1, (2, 3), (1, 2))"},
      {"list start", ints({3, 1}), "a", "(2, 3)", "((3, 1), (2, 3))"},
      {"dead end", UList(2), "aa", "nil", "(2, nil, nil)"},
      {"letter outside the alphabet", UList(1), "c", "nil", "(1, nil)"},
      {"empty word keeps order and repeats", ints({3, 1, 3}), "", "(3, 1, 3)", "((3, 1, 3))"},
      {"empty word, int start", UList(2), "", "(2)", "(2)"},
  };
  Ts reversed(kWalk.rbegin(), kWalk.rend());
  // The same expectations hold for all three machines. The FA's own initial state plays no part,
  // because the walk begins at the states passed in.
  const std::vector<UList> machines = {sa_of(3, 2, kWalk), fa_of(3, 2, kWalk, {0}, {1}),
                                       sa_of(3, 2, reversed)};
  for (const UList& m : machines)
    for (const WalkCase& c : cases) {
      // For "ab" from state 1, a leads to {2, 3}; then b takes 2 to 1 and 3 to 2, which gives (1,
      // 2).
      EXPECT_EQ(printed(imageSA(m, c.states, UList(c.word))), c.image)
          << c.name << " " << printed(m);
      EXPECT_EQ(printed(traceSA(m, c.states, UList(c.word))), c.trace)
          << c.name << " " << printed(m);
    }
}

TEST(ImageAndTraceSA, StartsAtTheIntLimitsReachNothing) {
  const UList m = sa_of(3, 2, kWalk);
  EXPECT_TRUE(imageSA(m, UList(INT32_MIN), UList("a")).is_nil());
  // With the empty word no state is looked up, so even an impossible number comes back as given.
  EXPECT_EQ(printed(imageSA(m, ints({INT32_MIN, 1}), UList(""))), printed(ints({INT32_MIN, 1})));
  EXPECT_EQ(printed(traceSA(m, ints({INT32_MIN}), UList("a"))),
            printed(list({ints({INT32_MIN}), UList()})));
}

TEST(ImageAndTraceSA, OtherClassesAnswerNil) {
  // A DFA is refused here too, although it could be walked; only the SA and FA classes are
  // accepted in the cases above.
  for (const UList& x : {even_a(), UList(3), UList(), ca_of(90)}) {
    EXPECT_TRUE(imageSA(x, UList(1), UList("a")).is_nil()) << printed(x);
    EXPECT_TRUE(traceSA(x, UList(1), UList("a")).is_nil()) << printed(x);
  }
}

TEST(ImageSA, LeavesAnUnsortedMachineAsItWas) {
  const UList m = sa_of(3, 2, Ts(kWalk.rbegin(), kWalk.rend()));
  imageSA(m, UList(1), UList("ab"));
  // Compared in stored order, so any sorting of the argument itself during the walk would fail
  // here.
  EXPECT_EQ(sa_value(m).transitions, Ts(kWalk.rbegin(), kWalk.rend()));
}

TEST(ProductDFA, OptionFormsChooseIntersectionUnionAndLabels) {
  // Product state (p, q) gets number p + 2*q, counted from 0. Accepting in both means p = 0 and q
  // = 1, which is state 3 in print; accepting in either gives 1, 3 and 4.
  const std::string intersection = "DFA[ 4, 2, ((2, 1, 2, 1), (3, 4, 3, 4)), 1, (3)]";
  const std::string union_form = "DFA[ 4, 2, ((2, 1, 2, 1), (3, 4, 3, 4)), 1, (1, 3, 4)]";
  // A first option of 0 selects the union, and other ints the intersection. The list of three
  // zeros counts as no options at all, so it gives a plain intersection.
  const std::vector<std::pair<UList, std::string>> cases = {
      {UList(), intersection},    {UList(1), intersection},        {ints({1, 1}), intersection},
      {ints({1}), intersection},  {ints({0, 0, 0}), intersection}, {UList(0), union_form},
      {ints({0, 1}), union_form}, {UList(7), intersection},
  };
  for (const auto& [options, expected] : cases) {
    const UList p = productDFA(even_a(), ends_in_b(), options);
    EXPECT_EQ(printed(p), expected) << printed(options);
    EXPECT_TRUE(labelsFSM(p).is_nil()) << printed(options);
  }
  // The second int of a pair asks for labels when it is 0. They show the first factor running
  // fastest.
  const UList labelled = productDFA(even_a(), ends_in_b(), ints({1, 0}));
  EXPECT_EQ(printed(labelsFSM(labelled)), "((1, 1), (2, 1), (1, 2), (2, 2))");
}

TEST(SynchronizeSA, AnswersTheWordFirstAndTheStateSecond) {
  const Ts three = {{0, 0, 1}, {1, 0, 2}, {2, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 0}};
  // The word need not be shortest. After aa the set is still full, b leaves {0, 1}, aa moves it to
  // {2, 0} and b merges it into 0; baab alone would also do.
  EXPECT_EQ(printed(synchronizeSA(sa_of(3, 2, three))), "(aabaab, 1)");
  const UList answer = synchronizeSA(sa_of(2, 2, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  ASSERT_EQ(answer.car().atom_type(), STRING);
  ASSERT_EQ(answer.cdr().car().atom_type(), INT);
  EXPECT_EQ(printed(answer), "(b, 1)");
  // A machine stored out of natural order gives the same answer.
  EXPECT_EQ(printed(synchronizeSA(sa_of(3, 2, Ts(three.rbegin(), three.rend())))), "(aabaab, 1)");
}

TEST(SynchronizeSA, NoSynchronizingWordAnswersNil) {
  // Here the single letter permutes the states, as a swap and then as the identity, so no word can
  // shrink the set.
  EXPECT_TRUE(synchronizeSA(sa_of(2, 1, {{0, 0, 1}, {1, 0, 0}})).is_nil());
  EXPECT_TRUE(synchronizeSA(sa_of(2, 1, {{0, 0, 0}, {1, 0, 1}})).is_nil());
  // Without states there is no state to answer either.
  EXPECT_TRUE(synchronizeSA(sa_of(0, 1, {})).is_nil());
}

TEST(FischerSA, SizesThenTheAutomaton) {
  const UList answer = fischerSA(sa_of(2, 2, {{0, 0, 1}, {1, 1, 0}}));
  ASSERT_EQ(list_length(answer), 2);
  // The last of the three sizes is the state count of the automaton that follows.
  EXPECT_EQ(printed(answer.car()), "(4, 4, 2)");
  const UList F = answer.cdr().car();
  ASSERT_EQ(F.atom_type(), SAA);
  EXPECT_EQ(sa_value(F).numStates(), 2u);
  EXPECT_EQ(sa_value(F).numTransitions(), 2u);
  EXPECT_TRUE(sa_value(F).labels.is_nil());
}

TEST(MinimizeFSM, MergesEquivalentStatesOfEachMachineKind) {
  // 0 -> 1 -> 2 -> 1 over one letter, 1 and 2 final: 1 and 2 are equivalent.
  const UList D = dfa_of(3, 1, uvector{1, 2, 1}, 0, {1, 2});
  // States 1 and 2 merge into class 2, and both classes go there, hence the row (2, 2).
  EXPECT_EQ(printed(minimizeFSM(D)), "DFA[ 2, 1, ((2, 2)), 1, (2)]");
  // The int 0 asks for labels; each class lists its old states from the highest down.
  EXPECT_EQ(printed(labelsFSM(minimizeFSM(D, UList(0)))), "((1), (3, 2))");
}

TEST(MinimizeFSM, SemiautomatonThroughItsSubsetAutomaton) {
  const UList M = sa_of(2, 2, {{0, 0, 1}, {1, 1, 0}});
  const UList minimal = minimizeFSM(M);
  ASSERT_EQ(minimal.atom_type(), DFAA);
  // The reachable subsets are {1, 2}, {2}, {1} and the empty set. They differ in which letters
  // they can read, so none merge.
  EXPECT_EQ(sizeOf(minimal).ivalue(), 4);
  EXPECT_TRUE(equal(minimal, minimizeFSM(dfaFSM(M))));
  EXPECT_TRUE(equal(minimal, minimizeFSM(faSA(M))));
  EXPECT_TRUE(labelsFSM(minimal).is_nil());
}

TEST(ClassBranchingOperations, OtherClassesGiveTheEmptyResult) {
  // The string "SA" is included to show that the class of the atom decides, not its text.
  for (const UList& x : {UList(5), UList(), ca_of(90), UList("SA")}) {
    const UList d = dfaFSM(x);
    ASSERT_EQ(d.atom_type(), DFAA);
    EXPECT_EQ(dfa_value(d)._n, 0u);
    const UList m = minimizeFSM(x);
    ASSERT_EQ(m.atom_type(), DFAA);
    EXPECT_EQ(dfa_value(m)._n, 0u);
    const UList g = graphFSM(x);
    ASSERT_EQ(g.atom_type(), GRAPH);
    EXPECT_EQ(graph_value(g).nvertices, 0u);
    EXPECT_EQ(subsetCountFSM(x).ivalue(), 0);
    EXPECT_TRUE(labelsFSM(x).is_nil());
    EXPECT_TRUE(accessibleFSM(x).is_nil());
  }
  // A DFA is neither an SA nor an FA for the subset construction.
  EXPECT_EQ(dfa_value(dfaFSM(even_a()))._n, 0u);
}

TEST(ClassBranchingOperations, EachMachineKind) {
  const UList sa = sa_of(2, 2, {{0, 0, 1}, {1, 1, 0}});
  const UList fa = fa_of(3, 1, {{0, 0, 1}, {2, 0, 1}}, {0}, {1});
  const UList dfa = dfa_of(3, 1, uvector{0, 0, 0}, 0, {0});
  EXPECT_EQ(subsetCountFSM(sa).ivalue(), 4);
  EXPECT_EQ(subsetCountFSM(fa).ivalue(), 3);  // {0}, {1}, {}
  // For a DFA the count is its own number of states, here 3, although just state 0 can be reached.
  EXPECT_EQ(subsetCountFSM(dfa).ivalue(), 3);
  // The first two numbers are vertices and edges.
  EXPECT_EQ(printed(graphFSM(sa)), "Graph[2, 2, 4, ((2), (1))]");
  EXPECT_EQ(printed(graphFSM(fa)), "Graph[3, 2, 4, ((2), (), (2))]");
  EXPECT_EQ(printed(graphFSM(dfa)), "Graph[3, 3, 4, ((1), (1), (1))]");
  // The subsets {0}, {1} and the empty set become states 1, 2 and 3; the empty set loops on
  // itself.
  EXPECT_EQ(printed(dfaFSM(fa)), "DFA[ 3, 1, ((2, 3, 3)), 1, (2)]");
  // State 2 (0-based) cannot be reached.
  const UList fa_part = accessibleFSM(fa);
  ASSERT_EQ(fa_part.atom_type(), FAA);
  EXPECT_EQ(fa_value(fa_part).numStates(), 2u);
  // All states of this DFA lead to 0, so 1 and 2 both drop out and a single looping state remains.
  const UList dfa_part = accessibleFSM(dfa);
  ASSERT_EQ(dfa_part.atom_type(), DFAA);
  EXPECT_EQ(printed(dfa_part), "DFA[ 1, 1, ((1)), 1, (1)]");
}

TEST(LabelsFSM, SharesTheLabelValue) {
  SA M(2, 1);
  M.labels = list({UList("p"), UList("q")});
  const UList m(new SAAtom(M));
  const UList labels = labelsFSM(m);
  // Compares pointers, not contents: a copied label list would print the same and still fail.
  EXPECT_EQ(labels.get(), sa_value(m).labels.get());
  const UList minimal = minimizeFSM(m, UList(0));
  EXPECT_EQ(labelsFSM(minimal).get(), dfa_value(minimal).labels.get());
}

TEST(MachineCopies, ReversalsLeaveTheirArgumentUnchanged) {
  const UList sa = sa_of(3, 1, {{0, 0, 1}, {2, 0, 0}, {1, 0, 2}});
  // The answer is sorted by source, while the argument printed next must keep its own unsorted
  // order.
  EXPECT_EQ(printed(reverseSA(sa)), "SA[ 3, 1, ((1,1,3), (2,1,1), (3,1,2))]");
  EXPECT_EQ(printed(sa), "SA[ 3, 1, ((1,1,2), (3,1,1), (2,1,3))]");
  const UList fa = fa_of(2, 1, {{0, 0, 1}}, {0}, {1});
  // Besides turning each transition round, the initial and final states change places.
  EXPECT_EQ(printed(reverseFA(fa)), "FA[ 2, 1, ((2,1,1)), (2), (1)]");
  EXPECT_EQ(printed(fa), "FA[ 2, 1, ((1,1,2)), (1), (2)]");
}

TEST(MachineConstructions, OneAlgorithmEach) {
  const UList sa = sa_of(2, 2, {{0, 0, 1}, {1, 1, 0}});
  // Reading an SA as an FA makes all of its states both initial and final.
  EXPECT_EQ(printed(faSA(sa)), "FA[ 2, 2, ((1,1,2), (2,2,1)), (1, 2), (1, 2)]");
  EXPECT_EQ(sa_value(pairSA(sa)).numStates(), 3u);
  // The product has 2*3 states even though the second factor has no transitions.
  EXPECT_EQ(sa_value(productSA(sa, sa_of(3, 2, {}))).numStates(), 6u);
  const UList subsets = subsetSA(sa, list({ints({1, 2})}));
  EXPECT_EQ(sa_value(subsets).numStates(), 4u);
  EXPECT_TRUE(sa_value(subsets).labels.is_nil());
  EXPECT_FALSE(sa_value(subsetSA(sa, list({ints({1, 2})}), UList(0))).labels.is_nil());
  // The table comes as n, k and then the 0-based targets, letter by letter.
  EXPECT_EQ(printed(tableDFA(even_a())), "(2, 2, 1, 0, 0, 1)");
  const UList quotient = quotientDFA(even_a(), ends_in_b(), UList(1));
  // The quotient of two DFAs is an FA, so its class has to be checked before fa_value.
  ASSERT_EQ(quotient.atom_type(), FAA);
  EXPECT_EQ(fa_value(quotient).numStates(), 2u);
  EXPECT_TRUE(equal(wordsDFA(even_a(), UList(2)), accepted_words(dfa_value(even_a()), 2)));
  EXPECT_EQ(list_length(wordsDFA(even_a(), UList(-2))), 3);
}

TEST(RemoveEpsilon, SemiautomatonAndFiniteAutomaton) {
  const UList sa = sa_of(3, 1, {{0, 0, 1}, {1, EPSILON, 2}, {2, EPSILON, 0}});
  // The closure is taken after the letter: 1 reads a into 2, and epsilon extends that to 3 and 1.
  // States 2 and 3 gain no transitions. The extra 9 in the list is ignored.
  EXPECT_EQ(printed(removeEpsSA(list({sa, UList(9)}))), "SA[ 3, 1, ((1,1,2), (1,1,3), (1,1,1))]");
  const UList fa = fa_of(3, 1, {{0, EPSILON, 1}, {1, 0, 2}}, {0}, {2});
  // As the closure comes after letters, epsilon moves at the start are covered by enlarging the
  // initial set from 1 to 1 and 2.
  EXPECT_EQ(printed(removeEpsFA(fa)), "FA[ 3, 1, ((2,1,3)), (1, 2), (3)]");
}

TEST(MinimizeMethodFSM, MethodsAgreeUpToTheCanonicalNumbering) {
  // Even a's, with the states given in the other order: hopcroft keeps blocks as they come,
  // brzozowski and auto number from the initial state.
  const UList swapped = dfa_of(3, 2, uvector{1, 0, 2, 0, 1, 2}, 1, {1});
  for (const char* method : {"brzozowski", "auto"}) {
    const UList got = minimizeMethodFSM(swapped, UList(method));
    ASSERT_EQ(got.atom_type(), DFAA) << method;
    // State 2 of the input cannot be reached and vanishes; the old initial state 1 is renumbered
    // 0.
    EXPECT_EQ(dfa_value(got).trmat, (uvector{1, 0, 0, 1})) << method;
    EXPECT_EQ(dfa_value(got).initial, 0);
    EXPECT_EQ(dfa_value(got).finst.members(), (uvector{0}));
  }
  EXPECT_TRUE(dfa_value(minimizeMethodFSM(swapped, UList("hopcroft"))) ==
              dfa_value(minimizeFSM(swapped, UList(1))));
  // An unknown method name answers nil instead of stopping the program, and so does a value that
  // is not a machine.
  EXPECT_TRUE(minimizeMethodFSM(swapped, UList("fast")).is_nil());
  EXPECT_TRUE(minimizeMethodFSM(UList(3), UList("auto")).is_nil());
}

TEST(LanguageOperations, AnswersWithCounterexampleWords) {
  // Words with an even number of a's against words ending in b: neither includes the other.
  EXPECT_EQ(printed(includesFSM(even_a(), ends_in_b())), "(0, )");  // the empty word
  // The first argument is the language to be contained in the second. The word ab ends in b but
  // has one a, so it is in the first language only.
  EXPECT_EQ(printed(includesFSM(ends_in_b(), even_a())), "(0, ab)");
  EXPECT_EQ(printed(equivalentFSM(even_a(), even_a(), UList(1))), "(1, )");
  EXPECT_EQ(printed(equivalentFSM(ends_in_b(), even_a())), "(0, )");
  // An SA's language: every word it can read. 1 -a-> 2 -b-> 1 reads the prefixes of (ab)*.
  const UList alternating = sa_of(2, 2, {{0, 0, 1}, {1, 1, 0}});
  // One state with a loop for each letter reads every word over {a, b}.
  const UList all = sa_of(1, 2, {{0, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(printed(includesFSM(alternating, all)), "(1, )");
  EXPECT_EQ(printed(includesFSM(all, alternating, UList(1))), "(0, aa)");
  // As an FA: from state 1 only, or (as the SA reads) from both.
  EXPECT_EQ(printed(equivalentFSM(alternating, fa_of(2, 2, {{0, 0, 1}, {1, 1, 0}}, {0}, {0, 1}))),
            "(0, b)");
  EXPECT_EQ(
      printed(equivalentFSM(alternating, fa_of(2, 2, {{0, 0, 1}, {1, 1, 0}}, {0, 1}, {0, 1}))),
      "(1, )");
  // Different alphabets, or not a machine: nil.
  EXPECT_TRUE(includesFSM(even_a(), sa_of(1, 1, {{0, 0, 0}})).is_nil());
  EXPECT_TRUE(equivalentFSM(even_a(), UList(1)).is_nil());
}

TEST(SynchronizeExactSA, FindsWordsTheGreedyMethodMisses) {
  // Partial and nondeterministic: 1 -a-> {1, 2}, 2 -b-> 2, 1 -b-> nothing. The greedy method
  // merges {1, 2} by b (leaving {2}); the exact search agrees; "ab" is not needed.
  const UList M = sa_of(2, 2, {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}});
  // Letter b has no move from state 1, so that state simply drops out of the set and {2} remains.
  EXPECT_EQ(printed(synchronizeExactSA(M)), "(b, 2)");
  EXPECT_EQ(printed(synchronizeExactSA(M, UList(1))), "(b, 2)");
  // The four-state cycle with one merging letter: the greedy word has 12 letters, the
  // shortest 9.
  const Ts cycle = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 0},
                    {0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 0}};
  EXPECT_EQ(printed(synchronizeExactSA(sa_of(4, 2, cycle))), "(aaabaaabaaab, 1)");
  // The int 1 selects the exact search. The greedy word opens with aaa, which only rotates the
  // full set; starting with b saves those three letters.
  EXPECT_EQ(printed(synchronizeExactSA(sa_of(4, 2, cycle), UList(1))), "(baaabaaab, 1)");
  EXPECT_TRUE(synchronizeExactSA(sa_of(2, 1, {{0, 0, 1}, {1, 0, 0}})).is_nil());
  EXPECT_TRUE(synchronizeExactSA(sa_of(0, 1, {})).is_nil());
}

TEST(FSMOperationErrors, WrongClassMessagesAndStatus) {
  const auto exits = testing::ExitedWithCode(1);
  const UList sa = sa_of(2, 1, {{0, 0, 1}});
  const UList fa = fa_of(2, 1, {{0, 0, 1}}, {0}, {1});
  const char* sa_msg = "^error: SAAtom: wrong atom type\n$";
  const char* fa_msg = "^error: FAAtom: wrong atom type\n$";
  const char* dfa_msg = "^error: DFAAtom: wrong atom type\n$";
  const char* int_msg = "^error: ivalue: wrong atom\n$";
  // An FA is not converted for an operation that wants an SA; classes must match exactly.
  EXPECT_EXIT(faSA(fa), exits, sa_msg);
  EXPECT_EXIT(reverseSA(UList(1)), exits, sa_msg);
  EXPECT_EXIT(pairSA(even_a()), exits, sa_msg);
  EXPECT_EXIT(productSA(sa, fa), exits, sa_msg);
  EXPECT_EXIT(subsetSA(UList(), list({ints({1})})), exits, sa_msg);
  EXPECT_EXIT(subsetSA(sa, list({ints({1})}), UList("x")), exits, int_msg);
  EXPECT_EXIT(removeEpsSA(list({fa})), exits, sa_msg);
  EXPECT_EXIT(fischerSA(fa), exits, sa_msg);
  EXPECT_EXIT(synchronizeSA(even_a()), exits, sa_msg);
  EXPECT_EXIT(reverseFA(sa), exits, fa_msg);
  EXPECT_EXIT(removeEpsFA(sa), exits, fa_msg);
  // The second operand is checked as well as the first.
  EXPECT_EXIT(productDFA(even_a(), sa), exits, dfa_msg);
  EXPECT_EXIT(productDFA(even_a(), even_a(), UList("x")), exits, int_msg);
  // In an option pair the second entry must be an int too.
  EXPECT_EXIT(productDFA(even_a(), even_a(), list({UList(1), UList("x")})), exits, int_msg);
  EXPECT_EXIT(quotientDFA(even_a(), even_a(), UList("x")), exits, int_msg);
  EXPECT_EXIT(quotientDFA(fa, even_a()), exits, dfa_msg);
  EXPECT_EXIT(wordsDFA(even_a(), UList("2")), exits, int_msg);
  EXPECT_EXIT(wordsDFA(sa, UList(2)), exits, dfa_msg);
  EXPECT_EXIT(tableDFA(fa), exits, dfa_msg);
  EXPECT_EXIT(imageSA(sa, UList(1), UList(1)), exits, "^error: svalue: wrong atom\n$");
  EXPECT_EXIT(traceSA(sa, list({UList("1")}), UList("a")), exits, int_msg);
  // Optional ints are read first, whatever the class of the machine.
  EXPECT_EXIT(minimizeFSM(UList(4), UList("x")), exits, int_msg);
  EXPECT_EXIT(dfaFSM(sa, list({UList(0)})), exits, int_msg);
  EXPECT_EXIT(accessibleFSM(UList(), UList("x")), exits, int_msg);
}

}  // namespace
}  // namespace symdyn
