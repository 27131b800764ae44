/*
 * Runs the list operations on small values and compares what they print, which atoms they share,
 * what they write to stdout and how they exit on bad input. A table of named examples feeds one
 * parameterized test; separate tests cover what a printed form can't show, such as the order in
 * which equal elements leave the sort. That order is held against reference_sort, a model that
 * sorts positions, and identities turns lists into strings that can be compared. The death tests
 * pin the error text and exit code 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <symdyn/function.h>
#include <symdyn/listops.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::list;
using test_support::printed;

// Each call allocates its own Function around an identity body, so mapping it returns the elements
// as they are. The name is what tells two of these values apart in the sort tests.
UList fn(const char* name) {
  return UList(new Function(new UnaryBody([](UList a) { return a; }), name));
}

// The value is built inside run, so an operation executes within its own test and not while the
// table is being initialised. The operation string becomes part of the gtest case name, so it must
// be unique in the table and hold only letters, digits and underscores.
struct Example {
  const char* operation;
  std::function<UList()> run;
  const char* printed;
};

class ListExample : public ::testing::TestWithParam<Example> {};

TEST_P(ListExample, PrintsAsStated) {
  EXPECT_EQ(printed(GetParam().run()), GetParam().printed);
}

const Example examples[] = {
    {"int_range_up", [] { return int_range(3, 5); }, "(3, 4, 5)"},
    {"int_range_down", [] { return int_range(5, 3); }, "nil"},
    {"int_range_single", [] { return int_range(-1, -1); }, "(-1)"},
    {"one_to_zero", [] { return one_to(0); }, "nil"},
    {"one_to_three", [] { return one_to(3); }, "(1, 2, 3)"},
    {"range_int", [] { return range_value(2); }, "(1, 2)"},
    {"range_one", [] { return range_value(list({3})); }, "(1, 2, 3)"},
    {"range_two",
     [] {
       // A two-element list gives both ends, inclusive: 4 and 6 yield three values. A plain int or
       // a one-element list gives only the upper end, and counting starts at 1.
       return range_value(list({4, 6}));
     },
     "(4, 5, 6)"},
    {"pick_list",
     [] {
       // Positions count from 0 and may repeat, so 2, 0, 2 yields c, a, c.
       return pick_elements(list({"a", "b", "c"}), list({2, 0, 2}));
     },
     "(c, a, c)"},
    {"pick_past_end",
     [] {
       return pick_elements(list({"a", "b", "c"}), 7);
     },
     "nil"},
    {"pick_int",
     [] {
       return pick_elements(list({"a", "b", "c"}), 1);
     },
     "b"},
    {"pick_negative",
     [] {
       // A negative position picks the first element, as position 0 would; it doesn't count from
       // the end.
       return pick_elements(list({"a", "b", "c"}), -2);
     },
     "a"},
    {"pick_from_nil", [] { return pick_elements(UList(), "not looked at"); }, "nil"},
    {"pick_positions_past_end",
     [] {
       // Position 5 is past the end of a two-element list. It yields nil in its own slot, so the
       // result stays as long as the list of positions and the 0 after it still finds a.
       return pick_elements(list({"a", "b"}), list({1, 5, 0}));
     },
     "(b, nil, a)"},
    {"pick_after_negative",
     [] {
       // The -1 acts as 0 and gives a; the later positions 1 and 2 still count from the head of
       // the list.
       return pick_elements(list({"a", "b", "c"}), list({-1, 1, 2}));
     },
     "(a, b, c)"},
    {"chunk",
     [] {
       // Every chunk has the full size: the last one holds only 3 and is filled up with nil.
       return chunk_list(list({1, 2, 3}), 2);
     },
     "((1, 2), (3, nil))"},
    {"chunk_exact",
     [] {
       return chunk_list(list({1, 2, 3, 4}), 2);
     },
     "((1, 2), (3, 4))"},
    {"chunk_zero",
     [] {
       // No chunk could take an element at size 0, so the answer is nil, the same as for a
       // negative size.
       return chunk_list(list({1, 2, 3}), 0);
     },
     "nil"},
    {"chunk_negative",
     [] {
       return chunk_list(list({1, 2, 3}), -4);
     },
     "nil"},
    {"chunk_nil", [] { return chunk_list(UList(), 3); }, "nil"},
    {"sort_tags",
     [] {
       // Ints come before strings, wherever they stand in the input.
       return sort_values(list({3, "x", 1, 2}));
     },
     "(1, 2, 3, x)"},
    {"sort_texts",
     [] {
       return sort_values(list({"bb", "a", "ab"}));
     },
     "(a, ab, bb)"},
    {"sort_lists",
     [] {
       // The one-element list comes first although 9 is the largest number here. Between the two
       // pairs the first elements decide, 1 before 2.
       return sort_values(list({list({2, 0}), list({9}), list({1, 3})}));
     },
     "((9), (1, 3), (2, 0))"},
    {"sort_functions",
     [] {
       // Functions are equivalent for the order, so this row shows nothing but the tie rule: the
       // second element leads, then the first, then the third.
       return sort_values(list({fn("f"), fn("g"), fn("h")}));
     },
     "(g  1, f  1, h  1)"},
    {"sort_nil", [] { return sort_values(UList()); }, "nil"},
    {"unique",
     [] {
       // Only neighbours are compared: the leading pair of 1s collapses, but the 1 after the 2
       // stays.
       return unique_runs(list({1, 1, 2, 1}));
     },
     "(1, 2, 1)"},
    {"unique_nil", [] { return unique_runs(UList()); }, "nil"},
    {"unique_lists",
     [] {
       // Elements are compared by value, so two separately built lists (1) count as a run.
       return unique_runs(list({list({1}), list({1}), "a", "a"}));
     },
     "((1), a)"},
    {"remove",
     [] {
       return remove_value(2, list({1, 2, 3, 2}));
     },
     "(1, 3)"},
    {"remove_list",
     [] {
       // Whole elements are compared with the value: both lists (1) go, while the bare int 1
       // stays.
       return remove_value(list({1}), list({list({1}), 1, list({1})}));
     },
     "(1)"},
    {"flatten",
     [] {
       // Nesting dissolves at every depth and a nil element adds nothing. A bare nil or int as the
       // whole argument is instead wrapped in a one-element list, as the next rows show.
       return flatten_list(list({list({1, 2}), UList(), list({3, list({4})})}));
     },
     "(1, 2, 3, 4)"},
    {"flatten_nil", [] { return flatten_list(UList()); }, "(nil)"},
    {"flatten_int", [] { return flatten_list(5); }, "(5)"},
    {"flatten_improper", [] { return flatten_list(cons(1, 2)); }, "(1, 2)"},
    {"concat",
     [] {
       // Only one level is opened: the 3 is kept as an element, nil vanishes and the inner (5)
       // stays a list.
       return concat_lists(list({list({1, 2}), 3, UList(), list({4, list({5})})}));
     },
     "(1, 2, 3, 4, (5))"},
    {"transpose",
     [] {
       return transpose_lists(list({list({1, 2, 3}), list({4, 5, 6})}));
     },
     "((1, 4), (2, 5), (3, 6))"},
    {"transpose_short_row",
     [] {
       // The first row fixes the number of columns. The second row has no second element, so nil
       // fills its place.
       return transpose_lists(list({list({1, 2}), list({3})}));
     },
     "((1, 3), (2, nil))"},
    {"transpose_long_row",
     [] {
       // With a first row of one element there is one column, and the 4 of the longer row is
       // dropped.
       return transpose_lists(list({list({1}), list({3, 4})}));
     },
     "((1, 3))"},
    {"transpose_nil", [] { return transpose_lists(UList()); }, "nil"},
    {"cartesian",
     [] {
       // The first list varies slowest: 1 is paired with both letters before 2 is.
       return cartesian_pairs(list({1, 2}), list({"a", "b"}));
     },
     "((1, a), (1, b), (2, a), (2, b))"},
    {"cartesian_nil",
     [] {
       return cartesian_pairs(list({1, 2}), UList());
     },
     "nil"},
    {"cartesian_value",
     [] {
       return cartesian_value(list({list({1}), list({"a", "b"})}));
     },
     "((1, a), (1, b))"},
    {"subsets_nil", [] { return subsets(UList()); }, "(nil)"},
    {"subsets_two",
     [] {
       // Subsets without the first element come before those with it: nil and (b), then (a) and
       // (a, b).
       return subsets(list({"a", "b"}));
     },
     "(nil, (b), (a), (a, b))"},
    {"subsets_three",
     [] {
       return length_value(subsets(list({1, 2, 3})));
     },
     "8"},
    {"merge",
     [] {
       return merge_values(list({1, 3, 5}), list({2, 3, 4, 9}));
     },
     "(1, 2, 3, 3, 4, 5, 9)"},
    {"merge_empty", [] { return merge_values(UList(), list({2})); }, "(2)"},
    {"reverse",
     [] {
       return reverse_list(list({1, list({2}), 3}));
     },
     "(3, (2), 1)"},
    {"reverse_improper", [] { return reverse_list(cons(1, 2)); }, "(nil, 1)"},
    {"append",
     [] {
       return append_lists(list({1, 2}), list({3}));
     },
     "(1, 2, 3)"},
    {"append_nil", [] { return append_lists(UList(), list({3})); }, "(3)"},
    {"append_value",
     [] {
       // The second argument goes in as one element, so (3) stays nested, where append_lists would
       // splice in its 3.
       return append_value(list({1, 2}), list({3}));
     },
     "(1, 2, (3))"},
    {"push_value",
     [] {
       return push_value(list({1, 2}), 0);
     },
     "(0, 1, 2)"},
    {"length",
     [] {
       // Only the top level counts, so (2, 3) is one element. In the rows below, a bare int has
       // length 1 and an improper tail counts as one more element.
       return length_value(list({1, list({2, 3}), 4}));
     },
     "3"},
    {"length_int", [] { return length_value(5); }, "1"},
    {"length_nil", [] { return length_value(UList()); }, "0"},
    {"length_improper", [] { return length_value(cons(1, 2)); }, "2"},
    {"map",
     [] {
       return map_function(fn("id"), list({1, "a"}));
     },
     "(1, a)"},
    {"map_non_function",
     [] {
       // Applying something that isn't a function gives nil per element, so the result keeps the
       // length of the list.
       return map_function(5, list({1, 2}));
     },
     "(nil, nil)"},
    {"substitute_list",
     [] {
       // Int leaves are positions in the table, counted from 0: 0 becomes a, 2 becomes c, 1
       // becomes b. Nil leaves and the nesting stay as they are.
       return substitute_list(list({0, list({2, UList()}), 1}), list({"a", "b", "c"}));
     },
     "(a, (c, nil), b)"},
    {"substitute_improper",
     [] {
       // The improper tail is a leaf too and is looked up like the head: 1 becomes b.
       return substitute_list(cons(0, 1), list({"a", "b"}));
     },
     "(a, b)"},
    {"substitute_nil", [] { return substitute_list(UList(), UList()); }, "nil"},
    {"renumber",
     [] {
       // Each leaf grows by one. The second argument is the size of the allowed range, so with 3
       // the leaves may be 0, 1 and 2.
       return renumber_leaves(list({0, list({1, 2})}), 3);
     },
     "(1, (2, 3))"},
};

INSTANTIATE_TEST_SUITE_P(Stated, ListExample, ::testing::ValuesIn(examples),
                         [](const auto& info) { return std::string(info.param.operation); });

// Pointers are compared here, because a copied element would print just like a shared one.
TEST(ListOps, ResultsShareTheElementsAndLeaveTheArgumentsAlone) {
  UList shared = list({7});
  UList a = list({shared, 1});
  UList b = list({2});
  UList joined = append_lists(a, b);
  EXPECT_EQ(joined.car().get(), shared.get());
  // The first argument has two cells, so two steps along the result must reach the very cell of
  // the second list and not a copy of it.
  EXPECT_EQ(joined.cdr().cdr().get(), b.get());
  EXPECT_NE(joined.get(), a.get());
  EXPECT_EQ(printed(a), "((7), 1)");
  EXPECT_EQ(sort_values(list({shared})).car().get(), shared.get());
  UList one = list({5});
  // With nothing to reorder, a one-element list comes back as the same cell.
  EXPECT_EQ(sort_values(one).get(), one.get());
  EXPECT_EQ(printed(renumber_leaves(shared, 8)), "(8)");
  // Had the renumbering written into its argument, this would print (8).
  EXPECT_EQ(printed(shared), "(7)");
}

TEST(ListOps, PrintLineWritesTheValueAndAnEndOfLine) {
  ::testing::internal::CaptureStdout();
  UList answer = print_line(list({1, "a"}));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "(1, a)\n");
  EXPECT_TRUE(answer.is_nil());
}

// The sort as the steps state it, on the positions of the input, with `key_less` standing for
// `less` on the elements.
std::vector<int> reference_sort(std::vector<int> items,
                                const std::function<bool(int, int)>& key_less) {
  if (items.size() <= 1) return items;
  std::vector<int> even, odd;
  for (std::size_t i = 0; i < items.size(); ++i) (i % 2 == 0 ? even : odd).push_back(items[i]);
  // The reversal shapes the order of ties. Three equal items 0, 1, 2 split into 0, 2 and 1;
  // reversed, the first half is 2, 0 and comes back as 0, 2, giving 1, 0, 2 in the end. Without
  // the reversal the result would be 1, 2, 0.
  std::reverse(even.begin(), even.end());
  std::reverse(odd.begin(), odd.end());
  even = reference_sort(even, key_less);
  odd = reference_sort(odd, key_less);
  std::vector<int> out;
  std::size_t i = 0, j = 0;
  // An item of the even half goes out only when strictly less, so on a tie the odd half is served
  // first.
  while (i < even.size() && j < odd.size())
    out.push_back(key_less(even[i], odd[j]) ? even[i++] : odd[j++]);
  // One half is used up by now, so at most one of these two inserts adds anything.
  out.insert(out.end(), even.begin() + static_cast<long>(i), even.end());
  out.insert(out.end(), odd.begin() + static_cast<long>(j), odd.end());
  return out;
}

// Identity of an element of a sorted list: the int atom itself (equal ints are told apart by
// their cells), or a function's name (every handle owns its own function object).
std::string identity(const Atom* a) {
  // An address identifies an atom only while that atom lives, so callers must keep handles on the
  // elements they compare.
  if (a->atom_type() == FUNC) return static_cast<const Function*>(a)->name;
  return std::to_string(reinterpret_cast<std::uintptr_t>(a));
}

// Follows the cells until the first atom that isn't a cons: nil gives an empty vector, and an
// improper tail is left out.
std::vector<std::string> identities(const UList& l) {
  std::vector<std::string> out;
  for (const Atom* c = l.get(); c->atom_type() == CONS;
       c = static_cast<const ConsAtom*>(c)->cdr_.get()) {
    out.push_back(identity(static_cast<const ConsAtom*>(c)->car_.get()));
  }
  return out;
}

TEST(SortValues, ThreeEqualIntsComeOutSecondFirstThird) {
  std::vector<UList> ints = {UList(4), UList(4), UList(4)};
  UList sorted = sort_values(list({ints[0], ints[1], ints[2]}));
  EXPECT_EQ(identities(sorted),
            (std::vector<std::string>{identity(ints[1].get()), identity(ints[0].get()),
                                      identity(ints[2].get())}));
}

// The 0 goes first because it is smaller. Then the two 1s tie, and y from the second list precedes
// x from the first.
TEST(MergeValues, OnTiesTheSecondListGoesFirst) {
  UList x(1), y(1), z(0);
  EXPECT_EQ(identities(merge_values(list({x}), list({z, y}))),
            (std::vector<std::string>{identity(z.get()), identity(y.get()), identity(x.get())}));
}

TEST(SortValues, TiesFollowTheAlternatingSplitAndTheMergeRule) {
  std::mt19937 rng(7);
  // The lengths run 1, 4, 7 and so on up to 118, giving even and odd splits; the fixed seed makes
  // a failing round repeatable.
  for (int round = 0; round < 40; ++round) {
    int n = 1 + round * 3;
    // Ints of few distinct values (ties), in odd rounds with function values among them (all
    // equivalent for `less`).
    std::vector<UList> items;
    for (int i = 0; i < n; ++i) {
      // The index makes the names distinct, which identity needs to tell functions apart.
      std::string name("f");
      name += std::to_string(i);
      bool function = round % 2 == 1 && rng() % 5 == 0;  // even rounds: ints only
      items.push_back(function ? fn(name.c_str()) : UList(static_cast<int32_t>(rng() % 3)));
    }
    UList input;
    // Built from the back because cons prepends. The cells refer to the atoms held in items, so
    // addresses taken from items match those found in the sorted list.
    for (auto it = items.rbegin(); it != items.rend(); ++it) input = cons(*it, std::move(input));
    std::vector<int> positions(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i;
    // Positions are sorted in place of values, so that the order of equal elements stays visible.
    std::vector<int> order = reference_sort(positions, [&items](int x, int y) {
      return less(items[static_cast<std::size_t>(x)], items[static_cast<std::size_t>(y)]);
    });
    std::vector<std::string> expected;
    for (int p : order) expected.push_back(identity(items[static_cast<std::size_t>(p)].get()));
    EXPECT_EQ(identities(sort_values(input)), expected) << "round " << round;
  }
}

TEST(ListOpsDeathTest, IntsAreRequiredWhereTheOperationNeedsThem) {
  // The anchors demand that the message is all that reaches stderr.
  const char* wrong = "^error: ivalue: wrong atom\n$";
  EXPECT_EXIT(range_value("x"), ::testing::ExitedWithCode(1), wrong);
  EXPECT_EXIT(range_value(UList()), ::testing::ExitedWithCode(1), wrong);
  EXPECT_EXIT(range_value(list({1, "b"})), ::testing::ExitedWithCode(1), wrong);
  EXPECT_EXIT(pick_elements(list({1}), list({0, "b"})), ::testing::ExitedWithCode(1), wrong);
  EXPECT_EXIT(chunk_list(list({1}), "2"), ::testing::ExitedWithCode(1), wrong);
  // Leaf 0 fits the table of one value, so the failure comes from the string leaf after it.
  EXPECT_EXIT(substitute_list(list({0, "a"}), list({1})), ::testing::ExitedWithCode(1), wrong);
}

TEST(ListOpsDeathTest, LeafOutsideTheTableIsAnError) {
  EXPECT_EXIT(substitute_list(list({0, 3}), list({"a", "b"})), ::testing::ExitedWithCode(1),
              "^error: substitute_leaves: leaf 3 outside the table of 2 values\n$");
  // A negative leaf is an error here, unlike a negative position in pick_elements. The message
  // names substitute_leaves because renumbering reports through the same leaf check.
  EXPECT_EXIT(renumber_leaves(list({-1}), 4), ::testing::ExitedWithCode(1),
              "^error: substitute_leaves: leaf -1 outside the table of 4 values\n$");
  // A leaf of the wrong type before one outside the table: the first one decides.
  EXPECT_EXIT(substitute_list(list({list({"a"}), 5}), list({1, 2, 3})),
              ::testing::ExitedWithCode(1), "^error: ivalue: wrong atom\n$");
}

// The check answers for the first bad leaf in the map's order (nested heads before later
// elements, the final tail last), so a caller that asks first reports what the operation would.
TEST(CheckLeaves, FirstBadLeafInTheOrderOfTheMap) {
  // One tree with the answer expected for a table of 3 values. The problem text is empty when
  // every leaf fits; wrong_type separates a leaf that isn't an int from an int out of range.
  struct Case {
    UList tree;
    std::string problem;
    bool wrong_type;
    std::size_t used;
  };
  const std::string outside = "substitute_leaves: leaf 5 outside the table of 3 values";
  const std::vector<Case> cases = {
      {list({0, list({2, UList()}), 1}), "", false, 3},
      {UList(), "", false, 0},
      {list({list({5}), "a"}), outside, false, 0},
      {list({list({"a"}), 5}), "ivalue: wrong atom", true, 0},
      {cons(list({1}), 5), outside, false, 2},  // the improper tail comes after the elements
  };
  for (const Case& c : cases) {
    const LeavesCheck check = check_leaves(c.tree, 3);
    EXPECT_EQ(check.problem, c.problem) << printed(c.tree);
    EXPECT_EQ(check.wrong_type, c.wrong_type) << printed(c.tree);
    // The used field is compared only for trees without a problem: leaves 0, 2 and 1 give 3, and
    // nil gives 0.
    if (c.problem.empty()) {
      EXPECT_EQ(check.used, c.used) << printed(c.tree);
    }
  }
}

}  // namespace
}  // namespace symdyn
