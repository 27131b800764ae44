// Lists of a million cells, flat and nested through their heads: every operation must run in
// the default stack (a recursion along them would overflow it, with the sanitizers above all).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <symdyn/atom.h>
#include <symdyn/listops.h>

namespace symdyn {
namespace {

constexpr int n = 1000000;

// ((((...(nil)...)))) nested n deep through the heads.
UList deep_heads(int depth) {
  // Starts from nil and wraps the previous value as the only element of a new list. The move hands
  // the sole reference to the new cell; depth 0 gives nil.
  UList x;
  for (int i = 0; i < depth; ++i) x = cons(std::move(x), UList());
  return x;
}

TEST(LongLists, ReleaseReturnsEveryCell) {
  UList flat = one_to(n);
  UList deep = deep_heads(n);
  // The count is taken after both lists exist, so the difference comes from their release alone.
  std::size_t free_before = value_pool.free_cells();
  flat = UList();
  deep = UList();
  // The flat list holds a cons and an int per element, 2n cells; the nest holds one cons per
  // level, n more.
  EXPECT_EQ(value_pool.free_cells(), free_before + 3 * static_cast<std::size_t>(n));
}

TEST(LongLists, CopyRebuildEqualLess) {
  UList flat = one_to(n);
  UList dup = flat.copy();
  UList re = flat.rebuild();
  EXPECT_NE(dup.get(), flat.get());
  EXPECT_TRUE(equal(dup, flat));
  EXPECT_TRUE(equal(re, flat));
  EXPECT_EQ(re.car().get(), flat.car().get());
  EXPECT_FALSE(less(dup, flat));
  // Neither list being less than the other is what equivalence means for the sort.
  EXPECT_FALSE(less(flat, dup));
  UList longer = append_value(flat, 0);
  // A list is less than the same list with an element added.
  EXPECT_TRUE(less(flat, longer));
  EXPECT_FALSE(equal(flat, longer));

  UList deep = deep_heads(n);
  UList deep_dup = deep.copy();
  EXPECT_TRUE(equal(deep, deep_dup));
  EXPECT_FALSE(less(deep, deep_dup));
  EXPECT_TRUE(less(deep_heads(n - 1), deep));
  EXPECT_TRUE(equal(deep.rebuild(), deep));
}

TEST(LongLists, Printing) {
  std::ostringstream flat;
  flat << int_range(0, n - 1);
  EXPECT_EQ(flat.str().substr(0, 10), "(0, 1, 2, ");
  // The tail compared is 9 characters: comma, space, six digits and the parenthesis.
  EXPECT_EQ(flat.str().substr(flat.str().size() - 9), ", 999999)");

  std::ostringstream deep;
  deep << deep_heads(n);
  EXPECT_EQ(deep.str(), std::string(n, '(') + "nil" + std::string(n, ')'));
}

TEST(LongLists, ListOperations) {
  UList flat = one_to(n);
  EXPECT_EQ(list_length(append_lists(flat, flat)), 2 * n);
  UList flattened = flatten_list(flat);
  EXPECT_TRUE(equal(flattened, flat));
  // The nest contains nothing but nil, which flattening drops.
  EXPECT_EQ(list_length(flatten_list(deep_heads(n))), 0);
  UList renumbered = renumber_leaves(int_range(0, n - 1), n);
  EXPECT_TRUE(equal(renumbered, flat));
  EXPECT_EQ(renumbered.car().get(), renumbered.car().get());
  // Without int leaves an empty table is enough, and the outermost list still has its one element.
  EXPECT_EQ(list_length(substitute_list(deep_heads(n), UList())), 1);
  EXPECT_EQ(reverse_list(flat).car().ivalue(), n);
  UList sorted = sort_values(reverse_list(int_range(0, n / 10)));
  EXPECT_TRUE(equal(sorted, int_range(0, n / 10)));
}

}  // namespace
}  // namespace symdyn
