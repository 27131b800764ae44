// The set lives beside the semigroup sources; it is not a public header.
#include "../../sgroup/intvecset.h"

#include <gtest/gtest.h>

#include <vector>

namespace symdyn {
namespace {

// Buckets, and with them the traversal order, depend on these values. The columns of the D-class
// listings follow that order, so another hash would change printed results.
TEST(IntVectorSet, HashFollowsTheFixedRecurrence) {
  const std::vector<std::pair<uvector, uint32_t>> cases = {
      {{}, 0u},
      {{1}, 1u},
      {{1, 2, 3}, 866759099u},
      {{0, 0, 2, 1, 0, 1}, 2258357816u},
      {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 18587070u},
  };
  for (const auto& [v, h] : cases) EXPECT_EQ(IntVectorSet::hash(v.data(), v.size()), h);
}

// A request is raised to the next count in the list: 1 gives 53 and 194 passes 193 to give 389,
// while a listed count such as 97 stays as it is.
TEST(IntVectorSet, BucketCountsComeFromTheFixedList) {
  EXPECT_EQ(IntVectorSet().bucket_count(), 193u);
  EXPECT_EQ(IntVectorSet(1).bucket_count(), 53u);
  EXPECT_EQ(IntVectorSet(97).bucket_count(), 97u);
  EXPECT_EQ(IntVectorSet::bucket_count_for(194), 389u);
  EXPECT_EQ(IntVectorSet::bucket_count_for(4294967291u), 4294967291u);
}

TEST(IntVectorSet, TraversalGoesByBucketThenChainFront) {
  IntVectorSet set;
  bool added = false;
  // A one-entry vector hashes to its entry, so 0 and 193 share bucket 0.
  EXPECT_EQ(set.insert(uvector{0}, &added), 0);
  EXPECT_TRUE(added);
  EXPECT_EQ(set.insert(uvector{193}), 1);
  EXPECT_EQ(set.insert(uvector{5}), 2);
  // Inserting a known key returns its old number and adds nothing.
  EXPECT_EQ(set.insert(uvector{0}, &added), 0);
  EXPECT_FALSE(added);
  EXPECT_EQ(set.size(), 3u);
  // Traversal yields insertion numbers, not keys. New entries go to the front of their chain, so
  // 193, which is number 1, comes before 0 in bucket 0.
  EXPECT_EQ(set.traversal(), (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(set.find(uvector{193}), 1);
  EXPECT_EQ(set.find(uvector{6}), -1);
  // The length is part of the key, so {0, 0} is not taken for {0}.
  EXPECT_EQ(set.find(uvector{0, 0}), -1);
  EXPECT_EQ(set.key(1)[0], 193);
}

TEST(IntVectorSet, GrowingMovesChainsFrontFirstAndReversesThem) {
  IntVectorSet set;
  // 0 and 75077 = 193 * 389 share bucket 0 both before and after the growth to 389 buckets.
  set.insert(uvector{0});
  set.insert(uvector{75077});
  // These bring the set to 193 entries, as many as it has buckets, without growing it yet.
  for (int32_t x = 1; x <= 191; ++x) set.insert(uvector{x});
  ASSERT_EQ(set.size(), 193u);
  EXPECT_EQ(set.bucket_count(), 193u);
  EXPECT_EQ(set.traversal()[0], 1);
  EXPECT_EQ(set.traversal()[1], 0);
  // Even an attempt that finds its key grows the set once it is full.
  set.insert(uvector{0});
  EXPECT_EQ(set.size(), 193u);
  EXPECT_EQ(set.bucket_count(), 389u);
  // Chains were moved from the front and each entry put at the front of its new chain, so the two
  // in bucket 0 have changed places.
  std::vector<int32_t> order = set.traversal();
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(order[2], 2);  // then 1, 2, ... in bucket order
  EXPECT_EQ(order.size(), 193u);
}

TEST(IntVectorSet, ClearKeepsTheBucketCount) {
  IntVectorSet set;
  for (int32_t x = 0; x < 300; ++x) set.insert(uvector{x, x});
  // 300 entries exceed 193 buckets, so the set has grown once. Clearing keeps that size, and
  // numbering starts again at 0.
  EXPECT_EQ(set.bucket_count(), 389u);
  set.clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(set.bucket_count(), 389u);
  EXPECT_TRUE(set.traversal().empty());
  EXPECT_EQ(set.find(uvector{3, 3}), -1);
  EXPECT_EQ(set.insert(uvector{3, 3}), 0);
}

TEST(HKeyTable, ListsKeepTheirElementsInOrder) {
  HKeyTable table;
  uvector a = {0, 0, 1, 0}, b = {0, 1, 1, 1};
  table.add(a.data(), a.size(), 0);
  table.add(b.data(), b.size(), 1);
  table.add(a.data(), a.size(), 4);
  table.add(a.data(), a.size(), 9);
  int32_t id = table.find(a);
  ASSERT_GE(id, 0);
  EXPECT_EQ(table.length(id), 3);
  std::vector<int32_t> members;
  // next needs only the element number, not the list, so an element can belong to one list at
  // most. A negative number ends the list.
  for (int32_t e = table.first(id); e >= 0; e = table.next(e)) members.push_back(e);
  EXPECT_EQ(members, (std::vector<int32_t>{0, 4, 9}));
  EXPECT_EQ(table.length(table.find(b)), 1);
  EXPECT_EQ(table.find(uvector{1, 1, 0, 1}), -1);
}

}  // namespace
}  // namespace symdyn
