/*
 * Pins the exact text of the semigroup listings: elements, names, equations, D-classes, the
 * summary and the value text that joins them. Small helpers print a listing into a string, and the
 * tests compare it whole or, for long ones, by its beginning. Points, elements and D-classes are
 * numbered from 1 in the text, but the row and column of an H-class from 0.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <symdyn/sgroup.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

using testing::full_monoid;
using testing::make_sgroup;

// Accepts any callable taking a stream and a semigroup. The helpers below pass lambdas, so
// overloads and default arguments are settled inside them.
template <class Print>
std::string text(Print print, const SGroup& sg) {
  std::ostringstream os;
  print(os, sg);
  return os.str();
}

std::string elements_text(const SGroup& sg) {
  return text([](std::ostream& os, const SGroup& s) { print_elements(os, s); }, sg);
}
std::string names_text(const SGroup& sg) {
  return text([](std::ostream& os, const SGroup& s) { print_names(os, s); }, sg);
}
std::string equations_text(const SGroup& sg) {
  return text([](std::ostream& os, const SGroup& s) { print_equations(os, s); }, sg);
}
std::string dclasses_text(const SGroup& sg) {
  return text([](std::ostream& os, const SGroup& s) { print_dclasses(os, s); }, sg);
}
std::string summary_text(const SGroup& sg) {
  return text([](std::ostream& os, const SGroup& s) { print_summary(os, s); }, sg);
}
std::string value_text(const SGroup& sg) {
  return text([](std::ostream& os, const SGroup& s) { print_value_text(os, s); }, sg);
}

TEST(Listings, SwapOfTwoPointsAtLevelTwo) {
  SGroup sg = make_sgroup(2, 1, {1, 0}, 2);
  EXPECT_EQ(elements_text(sg), "   1:  2 1   a\n   2:  1 2   aa\n");
  EXPECT_EQ(names_text(sg), "   1: a\n   2: aa\n");
  EXPECT_EQ(equations_text(sg), "\n# equations: 1\naaa -> a\n\n");
  EXPECT_EQ(dclasses_text(sg), "\n------------ D-class 1: {1,1,2}\n---- H-class 0:0\n 2 1\n 1 2\n");
  // The first line of numbers is size, degree and identity flag. The text ends with the shapes and
  // has no newline after them.
  EXPECT_EQ(summary_text(sg),
            "SGroup  \n2   2  1\n#idem:   1\nby rank: 0  1  \nD-classes: 1\n({1,1,2})");
  EXPECT_EQ(value_text(sg),
            "SGroup\n   2   2   1\n   1\n0  1  \n   1:  2 1   a\n   2:  1 2   aa\n\n"
            "\n# equations: 1\naaa -> a\n\n\n"
            "\n------------ D-class 1: {1,1,2}\n---- H-class 0:0\n 2 1\n 1 2\n");
}

TEST(Listings, SummaryBelowLevelTwoHasNoDClassLines) {
  for (int detail : {0, 1}) {
    // The two elements act on three points, hence "2   3  0" with no identity. Level 1 has
    // equations, but the summary does not mention them.
    SGroup sg = make_sgroup(3, 1, {1, 2, 2}, detail);
    EXPECT_EQ(summary_text(sg), "SGroup  \n2   3  0\n#idem:   1\nby rank: 1  0  0  \n") << detail;
  }
}

TEST(Listings, ShapeListsAreParenthesisedAndCommaSeparated) {
  std::ostringstream empty, two;
  print_shapes(empty, {});
  print_shapes(two, {{1, 3, 1}, {3, 3, 2}});
  EXPECT_EQ(empty.str(), "()");
  EXPECT_EQ(two.str(), "({1,3,1}, {3,3,2})");
}

// The number 10 takes two digits, so every image gets a field of 3 instead of 2, in the element
// list and in the D-class cells alike.
TEST(Listings, TenPointsPrintImagesInWidthThree) {
  SGroup sg = make_sgroup(10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 2);
  const std::string elements =
      "   1:   2  3  4  5  6  7  8  9 10  1   a\n"
      "   2:   3  4  5  6  7  8  9 10  1  2   aa\n";
  EXPECT_EQ(elements_text(sg).substr(0, elements.size()), elements);
  const std::string dclasses =
      "\n------------ D-class 1: {1,1,10}\n---- H-class 0:0\n"
      "  2  3  4  5  6  7  8  9 10  1\n  3  4  5  6  7  8  9 10  1  2\n";
  EXPECT_EQ(dclasses_text(sg).substr(0, dclasses.size()), dclasses);
}

TEST(Listings, FullMonoidOnThreePointsLaysItsDClassesOutInHashOrder) {
  // Columns come in the traversal order of a hash set, so the image {3} stands before {1} and {2}.
  // A change to the hash or to the bucket counts would reorder this text.
  SGroup sg = make_sgroup(3, 3, full_monoid(3), 2);
  EXPECT_EQ(summary_text(sg),
            "SGroup  \n27   3  1\n#idem:   10\nby rank: 3  6  1  \nD-classes: 3\n"
            "({1,3,1}, {3,3,2}, {1,1,6})");
  // In D-class 2 a row fixes which two points share an image: points 1 and 2 in row 0, 1 and 3 in
  // row 1, 2 and 3 in row 2. The columns are the images {1,2}, {1,3} and {2,3}. Members of a cell
  // follow their element numbers.
  EXPECT_EQ(dclasses_text(sg), R"(
------------ D-class 1: {1,3,1}
---- H-class 0:0
 3 3 3
---- H-class 0:1
 1 1 1
---- H-class 0:2
 2 2 2

------------ D-class 2: {3,3,2}
---- H-class 0:0
 2 2 1
 1 1 2
---- H-class 0:1
 1 1 3
 3 3 1
---- H-class 0:2
 2 2 3
 3 3 2
---- H-class 1:0
 2 1 2
 1 2 1
---- H-class 1:1
 1 3 1
 3 1 3
---- H-class 1:2
 2 3 2
 3 2 3
---- H-class 2:0
 1 2 2
 2 1 1
---- H-class 2:1
 3 1 1
 1 3 3
---- H-class 2:2
 3 2 2
 2 3 3

------------ D-class 3: {1,1,6}
---- H-class 0:0
 2 1 3
 2 3 1
 1 2 3
 3 2 1
 1 3 2
 3 1 2
)");
  // Left sides go by length, then alphabetically. None of them contains another, so each equation
  // is needed.
  EXPECT_EQ(equations_text(sg), R"(
# equations: 17
ac -> c
cc -> c
aaa -> a
aab -> b
aba -> bb
abb -> ba
baa -> b
bab -> a
bba -> ab
bbb -> aa
bbc -> abc
caa -> c
cbc -> cba
bcabc -> cabc
cabcab -> cabc
cabcba -> cabcb
cabcbb -> cabca

)");
}

TEST(Listings, ValueTextWidensItsHeaderFromAThousandElements) {
  // All 5^5 = 3125 maps are generated, and from 1000 on the header fields are 8 wide instead of 4.
  // The idempotent count is 5 + 80 + 90 + 20 + 1 = 196. Element lines keep their narrow numbers.
  SGroup sg = make_sgroup(5, 3, full_monoid(5), 1);
  const std::string head =
      "SGroup\n    3125       5       1\n     196\n5  80  90  20  1  \n"
      "   1:  2 1 3 4 5   a\n";
  EXPECT_EQ(value_text(sg).substr(0, head.size()), head);
}

TEST(Listings, EmptySemigroupListsNothing) {
  SGroup sg = make_sgroup(2, 0, {}, 2);
  EXPECT_EQ(elements_text(sg), "");
  EXPECT_EQ(names_text(sg), "");
  EXPECT_EQ(dclasses_text(sg), "");
  // The equation heading is printed even with nothing to list, unlike the other listings, which
  // stay empty.
  EXPECT_EQ(equations_text(sg), "\n# equations: 0\n\n");
  // A default SGroup has degree 0, so no counts follow "by rank:", whereas the one above would
  // show a zero for each of its two ranks.
  EXPECT_EQ(summary_text(SGroup{}), "SGroup  \n0   0  0\n#idem:   0\nby rank: \n");
}

}  // namespace
}  // namespace symdyn
