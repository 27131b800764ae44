/*
 * Checks the diagnostic helpers through their visible effects: captured output streams, files left
 * on disk, child processes that die, and the C library's random sequence. Output capture is
 * process-wide, so a capture is started just before the call and collected right after it. The
 * text slot tests follow one owning buffer through successive replacements.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <symdyn/diagnostics.h>

namespace symdyn {
namespace {

TEST(PrintError, WritesTheLineOnStderrOnly) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  print_error("ivalue: wrong atom");
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "error: ivalue: wrong atom\n");
  EXPECT_EQ(out, "");
}

std::string memory_output(const std::string& text) {
  testing::internal::CaptureStdout();
  print_memory(text);
  return testing::internal::GetCapturedStdout();
}

TEST(PrintMemory, TextMatchingNothingPrintsOnlyThePrefix) {
  EXPECT_EQ(memory_output("zq-no-process-has-this-9f3c1e"), "memory: ");
}

// If the search text ever reached a shell unquoted, one of the touch commands or the redirection
// would create a file in the fresh directory. The directory staying empty is therefore the
// evidence that the text was treated as data. The process id in its name keeps parallel runs
// apart.
TEST(PrintMemory, ShellMetacharactersAreOnlySearchedFor) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("print_memory_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string();
  const std::string text = "zq9'\"; touch " + d + "/a; $(touch " + d + "/b) `touch " + d +
                           "/c` | touch " + d + "/d & * ? > " + d + "/e\n";
  EXPECT_EQ(memory_output(text), "memory: ");
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(PrintMemory, OwnProcessGivesTwoColumns) {
  // Spaces around the id keep it from matching inside a longer number: " 123 " does not occur in "
  // 41234 ".
  std::string pid = " ";
  pid += std::to_string(getpid());
  pid += ' ';
  std::string out = memory_output(pid);
  const std::string prefix = "memory: ";
  ASSERT_EQ(out.compare(0, prefix.size(), prefix), 0) << out;
  std::istringstream lines(out.substr(prefix.size()));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // Two spaces separate the columns. The digit checks below also reject a third column or extra
    // padding, since a leftover space is not a digit.
    size_t gap = line.find("  ");
    ASSERT_NE(gap, std::string::npos) << line;
    std::string vsz = line.substr(0, gap), rss = line.substr(gap + 2);
    ASSERT_FALSE(vsz.empty() || rss.empty()) << line;
    ASSERT_EQ(vsz.find_first_not_of("0123456789"), std::string::npos) << line;
    ASSERT_EQ(rss.find_first_not_of("0123456789"), std::string::npos) << line;
    EXPECT_GE(std::stol(vsz), std::stol(rss));
    ++count;
  }
  EXPECT_GE(count, 1);
  EXPECT_EQ(out.back(), '\n');
}

TEST(RandomInRange, StaysInRangeWithoutReseeding) {
  for (int i = 0; i < 20; ++i) EXPECT_EQ(random_in_range(5, 5), 5);
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    int32_t r = random_in_range(-3, 3);
    ASSERT_GE(r, -3);
    ASSERT_LE(r, 3);
    seen.insert(r);
  }
  // The range -3 to 3 holds seven values, both ends included, and 2000 draws are ample to meet
  // them all.
  EXPECT_EQ(seen.size(), 7u);
  // Replaying the seed predicts the results: a call takes one rand() value r and returns a + r %
  // (b - a + 1). The second call must match the second value, which fails if the function reseeds
  // or draws twice.
  std::srand(7);
  int first = std::rand(), second = std::rand();
  std::srand(7);
  EXPECT_EQ(random_in_range(10, 19), 10 + first % 10);
  EXPECT_EQ(random_in_range(0, 99), second % 100);
  // The full 32-bit range does not overflow.
  int32_t wide = random_in_range(INT32_MIN, INT32_MAX);
  EXPECT_GE(wide, INT32_MIN);
}

TEST(RandomInRangeDeath, EmptyRangeIsRefused) {
  EXPECT_DEATH(random_in_range(2, 1), "Assertion `a<=b' failed");
}

TEST(ReplaceText, CopiesIntoEmptyAndOccupiedSlots) {
  std::unique_ptr<char[]> slot;
  replace_text(slot, "first");
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot.get(), "first");
  char source[] = "second text";
  replace_text(slot, source);
  source[0] = 'X';  // the slot holds its own copy
  EXPECT_STREQ(slot.get(), "second text");
  replace_text(slot, "");
  EXPECT_EQ(slot[0], '\0');
  replace_text(slot, nullptr);
  EXPECT_EQ(slot[0], '\0');
}

TEST(ReplaceText, SourceMayBeTheSlotsOwnText) {
  std::unique_ptr<char[]> slot;
  replace_text(slot, "self");
  // The source points into the buffer being replaced, so the copy has to be finished before the
  // old buffer is released.
  replace_text(slot, slot.get());
  EXPECT_STREQ(slot.get(), "self");
}

}  // namespace
}  // namespace symdyn
