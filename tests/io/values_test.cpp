/*
 * Checks how UList handles hold machines, arrays and big integers: what is shared, what is copied,
 * when references are dropped, and how values compare and print. Each test wraps a value in its
 * atom class, hands the new atom to a UList and reaches the content through the matching accessor,
 * which returns a reference into the atom. Changes made through one handle therefore show in every
 * handle to the same atom, and the copy tests rely on this by changing one side and looking at the
 * other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <symdyn/sgroup.h>
#include <symdyn/values.h>

#include "io_fixtures.h"

namespace symdyn {
namespace {

using io_test::list;
using io_test::printed;
using io_test::set_of;

SA two_state_sa() {
  return SA(2, 1, {{0, 0, 0}, {0, 0, 1}, {1, EPSILON, 0}});
}

TEST(LibraryValues, CopyOfAListCopiesTheMachineWhileHandlesShareIt) {
  const UList wrapped(new SAAtom(two_state_sa()));
  const UList source = list({UList(1), wrapped});
  const UList copied = source.copy();
  // The machine is the second element of the list, so it is the car of the cdr.
  const UList inCopy = copied.cdr().car();
  ASSERT_NE(inCopy.get(), wrapped.get());
  EXPECT_EQ(sa_value(inCopy).transitions, sa_value(wrapped).transitions);

  // Adding a transition to the copy takes it from 3 to 4, while the original must stay at 3.
  sa_value(inCopy).addTransition(1, 0, 1);
  EXPECT_EQ(sa_value(wrapped).numTransitions(), 3u);
  EXPECT_EQ(sa_value(inCopy).numTransitions(), 4u);

  const UList second = wrapped;
  // Assigning a handle copies no machine. The original grows to 4 by this call, and the list built
  // from it earlier sees the same change.
  sa_value(second).addTransition(1, 0, 0);
  EXPECT_EQ(sa_value(wrapped).numTransitions(), 4u);
  EXPECT_EQ(sa_value(source.cdr().car()).numTransitions(), 4u);
}

TEST(LibraryValues, CopiesAreDeepForEveryWrapper) {
  const UList fa(new FAAtom(FA(2, 1, {{0, 0, 1}}, set_of(2, {0}), set_of(2, {1}))));
  UList fa2 = fa.copy();
  // The pattern for each wrapper below: change the copy through its accessor, then check that the
  // original still has its old value.
  fa_value(fa2).initials.insert(1);
  EXPECT_EQ(fa_value(fa).numInitial(), 1);

  DFA d(2, 1);
  const UList dfa(new DFAAtom(d));
  UList dfa2 = dfa.copy();
  dfa_value(dfa2).trmat[0] = 1;
  EXPECT_EQ(dfa_value(dfa).trmat[0], 0);

  const UList ca(new CAAtom(CA(3, 2, 110)));
  UList ca2 = ca.copy();
  ca_value(ca2).rule = 30;
  EXPECT_EQ(ca_value(ca).rule, 110);

  const UList graph(new GraphAtom(2, 0));
  UList graph2 = graph.copy();
  graph_value(graph2).add_edge(0, 1);
  EXPECT_EQ(graph_value(graph).nedges, 0);

  const UList arr(new IntArrAtom(uvector{1, 2}));
  UList arr2 = arr.copy();
  intarr_value(arr2)[0] = 9;
  EXPECT_EQ(intarr_value(arr)[0], 1);

  const UList big(new IntegerAtom(5L));
  UList big2 = big.copy();
  mpz_set_si(integer_value(big2), -5);
  EXPECT_EQ(mpz_get_si(integer_value(big)), 5);
}

TEST(LibraryValues, RebuildCopiesOnlyThePlainTypes) {
  const UList big(new IntegerAtom("123456789012345678901234567890"));
  const UList rebuiltBig = big.rebuild();
  EXPECT_NE(rebuiltBig.get(), big.get());
  EXPECT_EQ(printed(rebuiltBig), "123456789012345678901234567890");
  // The rebuilt number is a separate atom, so it adds no reference to the original.
  EXPECT_EQ(ref_count_of(big), 1);

  const UList arr(new IntArrAtom(uvector{4, 5}));
  const UList rebuiltArr = arr.rebuild();
  EXPECT_NE(rebuiltArr.get(), arr.get());
  EXPECT_EQ(intarr_value(rebuiltArr), (uvector{4, 5}));

  const std::vector<UList> shared = {UList(new DFAAtom(2, 2)), UList(new SAAtom(2, 1)),
                                     UList(new FAAtom(2, 1)),  UList(new CAAtom()),
                                     UList(new SGAtom()),      UList(new GraphAtom())};
  for (const UList& x : shared) {
    const UList rebuilt = x.rebuild();
    EXPECT_EQ(rebuilt.get(), x.get()) << x.atom_type();
    // One reference is held by the vector and one by `rebuilt`. The temporaries that filled the
    // vector are already gone.
    EXPECT_EQ(ref_count_of(x), 2) << x.atom_type();
  }
}

TEST(LibraryValues, TagsAndDefaultConstructions) {
  const std::vector<std::pair<UList, int>> cases = {
      {UList(new IntArrAtom()), INTARR}, {UList(new IntegerAtom()), INTEGER},
      {UList(new SAAtom()), SAA},        {UList(new FAAtom()), FAA},
      {UList(new DFAAtom()), DFAA},      {UList(new CAAtom()), CAA},
      {UList(new SGAtom()), SGA},        {UList(new GraphAtom()), GRAPH}};
  for (const auto& [x, tag] : cases) {
    EXPECT_EQ(x.atom_type(), tag);
    EXPECT_EQ(ref_count_of(x), 1);
    // An atom that is no list cell answers nil for both parts, so asking does not end the program.
    EXPECT_TRUE(x.car().is_nil());
    EXPECT_TRUE(x.cdr().is_nil());
  }
  // The handle needs a name because `fa` refers into its atom; a temporary would free the machine
  // at the end of the statement.
  const UList faValue(new FAAtom(3, 2));
  const FA& fa = fa_value(faValue);
  EXPECT_EQ(fa.initials.capacity(), 3);
  EXPECT_EQ(fa.finals.capacity(), 3);
  const UList sa(new SAAtom(4, 2));
  EXPECT_EQ(sa_value(sa).flags().epsFree, 2);
  EXPECT_TRUE(sa_value(sa).labels.is_nil());
  // Three states times two letters give six targets, all starting at 0.
  EXPECT_EQ(dfa_value(UList(new DFAAtom(3, 2))).trmat, uvector(6, 0));
  EXPECT_EQ(graph_value(UList(new GraphAtom(3, 1))).succ.size(), 3u);
}

TEST(LibraryValues, DestroyingAWrapperReleasesTheMachinesLabels) {
  const UList labels = list({UList("p"), UList("q")});
  {
    SA m = two_state_sa();
    m.labels = labels;
    const UList wrapped(new SAAtom(m));
    // The three references are `labels` itself, the field of `m` and the field of the machine
    // copied into the atom. Leaving the block destroys the last two, which brings the count back
    // to 1.
    EXPECT_EQ(ref_count_of(labels), 3);
  }
  EXPECT_EQ(ref_count_of(labels), 1);
}

TEST(LibraryValues, DfaValuesCompareByMachineOtherWrappersByIdentity) {
  DFA d(2, 1);
  d.finst.insert(1);
  // Two separate atoms with the same machine are equal only for DFAs here. The semiautomata and
  // integers below have the same content and still differ, because they are different atoms.
  EXPECT_TRUE(equal(UList(new DFAAtom(d)), UList(new DFAAtom(d))));
  DFA other = d;
  other.initial = 1;
  EXPECT_FALSE(equal(UList(new DFAAtom(d)), UList(new DFAAtom(other))));
  EXPECT_FALSE(equal(UList(new SAAtom(two_state_sa())), UList(new SAAtom(two_state_sa()))));
  EXPECT_FALSE(equal(UList(new IntegerAtom(3L)), UList(new IntegerAtom(3L))));
}

TEST(LibraryValues, PrintedForms) {
  // An integer array prints two spaces after each number, the last included, and has no frame, so
  // an empty one prints nothing. Text that is not a number, or a null pointer, gives the integer
  // 0.
  const std::vector<std::pair<UList, std::string>> cases = {
      {UList(new IntArrAtom()), ""},
      {UList(new IntArrAtom(uvector{1, 2})), "1  2  "},
      {UList(new IntegerAtom("-12345678901234567890")), "-12345678901234567890"},
      {UList(new IntegerAtom(-7L)), "-7"},
      {UList(new IntegerAtom()), "0"},
      {UList(new IntegerAtom("12x")), "0"},
      {UList(new IntegerAtom(static_cast<const char*>(nullptr))), "0"},
      {UList(new SAAtom(two_state_sa())), "SA[ 2, 1, ((1,1,1), (1,1,2), (2,0,1))]"},
      {UList(new CAAtom(CA(3, 2, 110))), "CA[ 110, 3, 2]"},
      {UList(new GraphAtom()), "Graph[0, 0, 4, ()]"},
      {list({UList(7), UList(new CAAtom(CA(3, 2, 110)))}), "(7, CA[ 110, 3, 2])"},
      // A wrapper in tail position follows the text before it directly.
      {cons(UList(1), UList(new CAAtom(CA(3, 2, 90)))), "(1CA[ 90, 3, 2])"},
  };
  for (const auto& [x, form] : cases) EXPECT_EQ(printed(x), form);
}

TEST(LibraryValues, SemigroupValuesPrintTheirSummary) {
  // The single generator swaps two points. Its powers are the swap and the identity, and only the
  // identity is its own square, hence one idempotent in the summary.
  SGroupBuilder builder(2, 1, uvector{1, 0});
  SGroup sg;
  generate(builder, sg, 1);
  EXPECT_EQ(printed(UList(new SGAtom(sg))), "SGroup  \n2   2  1\n#idem:   1\nby rank: 0  1  \n");
}

TEST(LibraryValuesDeathTest, AccessorsOfTheWrongClassExitWithTheirMessage) {
  const UList anInt(5);
  const UList fa(new FAAtom(2, 1));
  // Wrapping each call in a function<void()> drops the returned reference, so accessors with
  // different return types fit in one table. The message names the class asked for, not the one
  // found, and a nil handle is refused in the same way.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { intarr_value(anInt); }, "IntArrAtom"},
      {[&] { integer_value(anInt); }, "IntegerAtom"},
      {[&] { sa_value(anInt); }, "SAAtom"},
      {[&] { fa_value(anInt); }, "FAAtom"},
      {[&] { dfa_value(anInt); }, "DFAAtom"},
      {[&] { ca_value(anInt); }, "CAAtom"},
      {[&] { sg_value(anInt); }, "SGAtom"},
      {[&] { graph_value(anInt); }, "GraphAtom"},
      // FA derives from SA, but its wrapper is no SAAtom.
      {[&] { sa_value(fa); }, "SAAtom"},
      {[&] { dfa_value(UList()); }, "DFAAtom"},
  };
  // Each call ends its process with status 1, so it runs in a child and the loop can go on to the
  // next row.
  for (const auto& [call, name] : cases)
    EXPECT_EXIT(call(), ::testing::ExitedWithCode(1), "^error: " + name + ": wrong atom type\n$");
}

}  // namespace
}  // namespace symdyn
