#include <gtest/gtest.h>

#include <symdyn/check.h>

namespace symdyn {
namespace {

TEST(Check, FailedCheckNamesFileLineFunctionAndCondition) {
  int k = 3;
  // The condition text is part of the message, so the formatter keeps off it.
  // clang-format off
  EXPECT_DEATH(SYMDYN_CHECK(k==2, "void f(int)"),
               "check_test\\.cpp:[0-9]+: void f\\(int\\): Assertion `k==2' failed\\.");
  // clang-format on
}

TEST(Check, PassingCheckDoesNothing) {
  int k = 2;
  // clang-format off
  SYMDYN_CHECK(k==2, "void f(int)");
  // clang-format on
  SUCCEED();
}

}  // namespace
}  // namespace symdyn
