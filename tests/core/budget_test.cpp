/*
 * Checks the accounting of memory against a limit, the reading and printing of sizes, and the two
 * ways to cancel work: a flag and a polled function. The limit, the bytes in use, the flag and the
 * poll are shared by the whole process, so tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <symdyn/budget.h>

namespace symdyn {
namespace {

TEST(Budget, ChargesUpToTheLimitAndReportsBoth) {
  set_memory_limit(1000);
  const uint64_t base = memory_in_use();
  ASSERT_EQ(base, 0u);
  {
    // The inner block ends the charge's life, which must return its bytes.
    MemoryCharge charge(600);
    charge.add(400);
    EXPECT_EQ(memory_in_use(), 1000u);
    try {
      charge.add(1);
      FAIL() << "no error past the limit";
    } catch (const MemoryBudgetError& e) {
      EXPECT_STREQ(e.what(), "needs more than 1001 B of memory (limit 1000 B; set --max-memory)");
    }
    EXPECT_EQ(charge.bytes(), 1000u);  // a refused charge leaves the old one
    charge.set(10);
    EXPECT_EQ(memory_in_use(), 10u);
    // With 10 bytes in use, 991 more would make 1001, one past the limit, while 990 reach it
    // exactly.
    EXPECT_THROW(memory_check(991), MemoryBudgetError);
    EXPECT_NO_THROW(memory_check(990));
  }
  EXPECT_EQ(memory_in_use(), 0u);
  // Zero does not forbid all memory: the limit read back is a larger one.
  set_memory_limit(0);
  EXPECT_GT(memory_limit(), 1000u);
}

TEST(Budget, SizesParseAndFormat) {
  const struct {
    const char* text;
    uint64_t bytes;
  } good[] = {{"123", 123},         {"64K", 65536},       {"100M", 104857600},
              {"1.5G", 1610612736}, {"2gib", 2147483648}, {"7kb", 7168}};
  for (const auto& c : good) {
    uint64_t bytes = 0;
    EXPECT_TRUE(parse_size(c.text, bytes)) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
  for (const char* bad : {"", "0", "M", "12X", "-5", "1e3", "99999999999E"}) {
    uint64_t bytes = 0;
    EXPECT_FALSE(parse_size(bad, bytes)) << bad;
  }
  EXPECT_EQ(format_size(512), "512 B");
  EXPECT_EQ(format_size(1536), "1.5 KiB");
  EXPECT_EQ(format_size(64u << 20), "64 MiB");
}

bool always() {
  return true;
}

TEST(Budget, CancellationByFlagAndByPoll) {
  EXPECT_NO_THROW(check_cancel());
  request_cancel();
  EXPECT_THROW(check_cancel(), Cancelled);
  clear_cancel();
  EXPECT_NO_THROW(check_cancel());
  set_cancel_poll(always);
  EXPECT_THROW(check_cancel(), Cancelled);
  set_cancel_poll(nullptr);
  EXPECT_NO_THROW(check_cancel());
}

int polls = 0;
// Returning false lets check_cancel go on, so the counter is the only effect of a poll.
bool count_poll() {
  ++polls;
  return false;
}

// Polls come 20 ms apart, unless a front end makes the next one due sooner or later.
TEST(Budget, PollsAreRateLimitedAndCanBeBroughtForward) {
  set_cancel_poll(count_poll);
  polls = 0;
  poll_cancel_after(std::chrono::nanoseconds(0));
  check_cancel();
  check_cancel();  // within 20 ms of the first
  EXPECT_EQ(polls, 1);
  poll_cancel_after(std::chrono::nanoseconds(0));
  check_cancel();
  EXPECT_EQ(polls, 2);
  poll_cancel_after(std::chrono::hours(1));
  check_cancel();
  EXPECT_EQ(polls, 2);
  poll_cancel_after(std::chrono::nanoseconds(0));  // as the other tests expect it
  set_cancel_poll(nullptr);
}

}  // namespace
}  // namespace symdyn
