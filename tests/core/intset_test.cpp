/*
 * Checks an integer set that keeps its members in insertion order beside a membership test, and
 * the printing of such members. Insert, clear, reset, copy and move must keep the two views in
 * agreement, so tests look at both the list and contains(). Capacity is part of a set's value:
 * members lie from 0 to capacity - 1.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include <symdyn/intset.h>

namespace symdyn {
namespace {

IntSet make_set(int32_t capacity, const uvector& members) {
  IntSet s(capacity);
  for (int32_t m : members) s.insert(m);
  return s;
}

TEST(IntSet, KeepsInsertionOrderAndIgnoresRepeats) {
  IntSet s(10);
  EXPECT_TRUE(s.insert(3));
  EXPECT_TRUE(s.insert(7));
  EXPECT_FALSE(s.insert(3));
  EXPECT_EQ(s.members(), (uvector{3, 7}));
  EXPECT_EQ(s.size(), 2);
  EXPECT_TRUE(s.contains(7));
  EXPECT_FALSE(s.contains(4));
  EXPECT_EQ(s[1], 7);
  s.clear();
  EXPECT_EQ(s.capacity(), 10);
  EXPECT_EQ(s.size(), 0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(s.contains(i));
  // Refilled after a clear: the old members are gone from the bits as well.
  s.insert(7);
  EXPECT_EQ(s.members(), (uvector{7}));
  EXPECT_FALSE(s.contains(3));
}

TEST(IntSet, DefaultHasCapacityZero) {
  IntSet s;
  EXPECT_EQ(s.capacity(), 0);
  EXPECT_TRUE(s.empty());
}

TEST(IntSet, ResetChangesCapacityAndEmpties) {
  // Member 4 is valid in both the old and the new capacity, so its absence afterwards shows that
  // reset clears membership and not just the list.
  IntSet s = make_set(5, {4, 0});
  s.reset(40);
  EXPECT_EQ(s.capacity(), 40);
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(s.contains(4));
  s.insert(39);
  EXPECT_TRUE(s.contains(39));
}

TEST(IntSet, EqualityIgnoresOrderButNotCapacity) {
  struct Case {
    int32_t cap_a;
    uvector a;
    int32_t cap_b;
    uvector b;
    bool equal;
  };
  // Capacity 40 with member 35 goes past what a single 32-bit word of membership bits could hold.
  const Case cases[] = {
      {4, {1, 2}, 4, {2, 1}, true}, {4, {1, 2}, 5, {1, 2}, false}, {4, {1, 2}, 4, {1, 3}, false},
      {4, {1}, 4, {1, 2}, false},   {0, {}, 0, {}, true},          {40, {35, 0}, 40, {0, 35}, true},
  };
  for (const Case& c : cases) {
    IntSet a = make_set(c.cap_a, c.a), b = make_set(c.cap_b, c.b);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
  }
  IntSet s = make_set(3, {2});
  EXPECT_TRUE(s == s);
}

TEST(IntSet, AssignmentCopiesMembersInOrder) {
  IntSet src = make_set(8, {5, 1, 6});
  IntSet same(8);
  // The target starts with a member that the source lacks, so a stale membership bit would show up
  // after assignment.
  same.insert(2);
  same = src;
  EXPECT_EQ(same.members(), (uvector{5, 1, 6}));
  EXPECT_FALSE(same.contains(2));
  IntSet other(3);
  other = src;
  EXPECT_EQ(other.capacity(), 8);
  EXPECT_TRUE(other == src);
  src.insert(0);
  EXPECT_FALSE(other.contains(0));
}

TEST(IntSet, MovedFromIsEmptyWithCapacityZero) {
  IntSet src = make_set(40, {39, 2});
  IntSet dst(std::move(src));
  EXPECT_EQ(dst.members(), (uvector{39, 2}));
  EXPECT_EQ(src.capacity(), 0);
  EXPECT_TRUE(src.empty());
  // A moved-from set has no room for members, so it needs a reset before it can be filled again.
  src.reset(5);
  src.insert(4);
  EXPECT_EQ(src.members(), (uvector{4}));
}

std::string members_text(const uvector& entries, int32_t offset) {
  std::ostringstream os;
  print_members(entries, os, offset);
  return os.str();
}

TEST(PrintMembers, WidthFourUpTo999EntriesThenEight) {
  // The offset is added before printing, and the width is a minimum: 99999 becomes 100000, whose
  // six digits fill more than four columns and run straight on from the 10.
  EXPECT_EQ(members_text({0, 9, 99999}, 1), "   1  10100000\n");
  EXPECT_EQ(members_text({}, 1), "\n");
  EXPECT_EQ(members_text({-1}, 0), "  -1\n");
  EXPECT_EQ(members_text(uvector(999, 6), 1), [] {
    std::string s;
    for (int i = 0; i < 999; ++i) s += "   7";
    return s + "\n";
  }());
  // The number of entries selects the width, not their size: the same value 7 takes four columns
  // in a list of 999 and eight in a list of 1000.
  EXPECT_EQ(members_text(uvector(1000, 6), 1), [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "       7";
    return s + "\n";
  }());
}

TEST(PrintMembers, SetMembersInInsertionOrder) {
  std::ostringstream os;
  print_members(make_set(10, {3, 0, 7}), os, 1);
  EXPECT_EQ(os.str(), "   4   1   8\n");
}

}  // namespace
}  // namespace symdyn
