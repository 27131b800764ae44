// The umbrella header must compile on its own and bring in the whole public interface.
#include <gtest/gtest.h>

#include <symdyn/symdyn.h>

namespace symdyn {
namespace {

TEST(Umbrella, BringsInTheLibraryTypes) {
  CA ca(3, 2, 110);
  uvector table;
  rule_table(ca, table);
  EXPECT_EQ(table.size(), 8u);
  EXPECT_TRUE(nil.is_nil());
}

}  // namespace
}  // namespace symdyn
