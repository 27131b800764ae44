#include "check.h"

#include <gtest/gtest.h>

namespace symdyn {
namespace {

TEST(Check, FailedCheckNamesFileLineFunctionAndCondition) {
  int k = 3;
  // clang-format off: the condition text is part of the message
  EXPECT_DEATH(SYMDYN_CHECK(k==2, "void f(int)"),
               "check_test\\.cpp:[0-9]+: void f\\(int\\): Assertion `k==2' failed\\.");
  // clang-format on
}

TEST(Check, PassingCheckDoesNothing) {
  int k = 2;
  SYMDYN_CHECK(k==2, "void f(int)");
  SUCCEED();
}

}  // namespace
}  // namespace symdyn
