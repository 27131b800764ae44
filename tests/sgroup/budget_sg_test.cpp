#include <gtest/gtest.h>

#include <symdyn/budget.h>
#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

// Sets a limit for one test and restores the default afterwards.
struct Limit {
  explicit Limit(uint64_t bytes) { set_memory_limit(bytes); }
  ~Limit() { set_memory_limit(0); }
};

uvector cycle(int32_t n) {
  uvector table(n);
  for (int32_t p = 0; p < n; ++p) table[p] = (p + 1) % n;
  return table;
}

// A run past the limit ends with the budget error, leaves nothing charged and no half-filled
// result.
TEST(SGroupBudget, LargeRunsEndWithTheBudgetError) {
  const uint64_t before = memory_in_use();
  {
    Limit limit(uint64_t{64} << 20);
    struct Case {
      int32_t n, k;
      uvector table;
    };
    const Case cases[] = {{1024, 1, cycle(1024)}, {10, 3, testing::full_monoid(10)}};
    for (const Case& c : cases) {
      SGroupBuilder builder(c.n, c.k, c.table);
      SGroup sg;
      EXPECT_THROW(generate(builder, sg, 0), MemoryBudgetError) << c.n;
      EXPECT_EQ(sg.size, 0u);
      EXPECT_TRUE(sg.elements.empty());
    }
    // The structure needs no element table: the same group fits easily.
    SGStructure s;
    sg_structure(1024, 1, cycle(1024), s);
    EXPECT_EQ(s.size, 1024);
  }
  EXPECT_EQ(memory_in_use(), before);
}

TEST(SGroupBudget, CancelledRunsStop) {
  request_cancel();
  SGroupBuilder builder(7, 3, testing::full_monoid(7));
  SGroup sg;
  EXPECT_THROW(generate(builder, sg, 0), Cancelled);
  SGStructure s;
  EXPECT_THROW(sg_structure(7, 3, testing::full_monoid(7), s), Cancelled);
  clear_cancel();
}

}  // namespace
}  // namespace symdyn
