// Work on several threads and in several processes: the same lines in the same order for any
// --jobs, shards that add up to the whole run (also through GNU parallel), and the ordered
// work queue underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <symdyn/capacked.h>

#include "../../cli/parallel.h"
#include "run_cli.h"

namespace {

using symdyn::test_support::lines;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::run_scripts;
using symdyn::testing_cli::symdyn;

// `args` is a copy, so the caller's list keeps its base form and can be extended again for the
// next run.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(Jobs, OutputIsTheSameForEveryNumberOfThreads) {
  const std::vector<std::vector<std::string>> runs = {
      {"classify", "--width", "4", "--all"},
      {"classify", "--width", "2", "--states", "3", "--all", "--block", "2", "--format", "json"},
      {"classify", "30", "90", "110", "170", "15", "43", "--shard", "1/2"},
      {"sweep", "--rules", "0-255", "--lengths", "1-14", "--seed", "random", "--cyclic"},
      {"sweep", "--rules", "0-80", "--width", "2", "--states", "3", "--lengths", "1-6", "--format",
       "json"},
      // 2^15 configurations per item: each item is split between threads.
      {"sweep", "--rules", "28-33", "--lengths", "15", "--seed", "all"},
      {"sweep", "--rules", "100-102", "--width", "4", "--lengths", "13-15", "--seed", "all",
       "--cyclic"},
  };
  for (const auto& args : runs) {
    // The single-thread output is the reference for the other runs. It must not be empty, or two
    // runs that print nothing would count as equal.
    const Result one = symdyn(with(args, {"--jobs", "1"}));
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_FALSE(one.out.empty());
    // 16 is more threads than some runs have items: rules 100-102 on lengths 13-15 make 9.
    for (const char* jobs : {"3", "16"}) {
      const Result many = symdyn(with(args, {"--jobs", jobs}));
      ASSERT_EQ(many.status, 0) << many.err;
      EXPECT_TRUE(many.out == one.out)
          << args[0] << " " << args[1] << " " << args[2] << " with --jobs " << jobs;
    }
  }
}

TEST(Jobs, SeedAllSplitOverThreadsFindsTheFirstLongestPeriod) {
  // 2^15 starting patterns per item: two stretches, in dictionary order with cell 0 first.
  const int len = 15;
  for (const bool cyclic : {false, true}) {
    std::vector<std::string> args{"sweep",  "--rules", "109-110", "--lengths", std::to_string(len),
                                  "--seed", "all",     "--jobs",  "5"};
    if (cyclic) args.push_back("--cyclic");
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 2u);
    for (unsigned rule : {109u, 110u}) {
      symdyn::PackedResult best{0, 0};
      std::string witness(len, '0');
      for (uint64_t s = 0; s < (uint64_t{1} << len); ++s) {
        uint64_t x = 0;
        std::string pattern;
        for (int j = 0; j < len; ++j) {
          // For s = 1 the shift reaches bit 0 at j = 14, so the pattern is fourteen zeros and a
          // one while x is 1 << 14. Counting s upwards therefore walks the patterns in dictionary
          // order, although cell 0 is the lowest bit of x.
          const uint64_t cell = s >> (len - 1 - j) & 1;
          x |= cell << j;
          pattern += static_cast<char>('0' + cell);
        }
        const auto got = symdyn::packed_transient_period(rule, cyclic, x, len, 16384);
        // Strictly greater keeps the earliest pattern among equal periods, the tie rule the
        // command must follow whichever thread finishes first.
        if (got.period > best.period) {
          best = got;
          witness = pattern;
        }
      }
      EXPECT_EQ(rows[rule - 109], std::to_string(rule) + ",15,all," + (cyclic ? "1," : "0,") +
                                      std::to_string(best.transient) + "," +
                                      std::to_string(best.period) + "," + witness);
    }
  }
}

TEST(Shards, ClassifyShardsTogetherGiveTheWholeRun) {
  const std::vector<std::string> args{"classify", "--width", "4", "--all"};
  const Result whole = symdyn(args);
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::vector<std::string> joined;
  for (int i = 0; i < 3; ++i) {
    const Result part = symdyn(with(args, {"--shard", std::to_string(i) + "/3"}));
    ASSERT_EQ(part.status, 0) << part.err;
    for (const auto& row : lines(part.out)) joined.push_back(row);
  }
  // The rows come grouped by shard, so they go back into rule order before the comparison. stoull
  // reads the leading number and stops at the first other character; a plain text sort would put
  // 10 before 2. A rule that is missing or done twice leaves the lists unequal.
  std::sort(joined.begin(), joined.end(), [](const std::string& a, const std::string& b) {
    return std::stoull(a) < std::stoull(b);
  });
  EXPECT_TRUE(joined == lines(whole.out));
  EXPECT_EQ(
      symdyn({"classify", "--format", "json", "30", "110"}).out,
      "{\"rule\":30,\"class\":1,\"balanced\":1}\n{\"rule\":110,\"class\":0,\"balanced\":0}\n");
}

TEST(Shards, GnuParallelOverFourShardsGivesTheSingleRun) {
  // If the program is absent, the shell's complaint is discarded and the output lacks the name, so
  // the test is skipped. A different tool called parallel is skipped the same way.
  const Result version = run_scripts({"parallel --version 2>/dev/null"})[0];
  if (version.out.find("GNU parallel") == std::string::npos) {
    GTEST_SKIP() << "GNU parallel is not installed (make deps installs it)";
  }
  const std::string sweep = "'" + symdyn::testing_cli::kSymdyn +
                            "' sweep --rules 0-255 --lengths 1-12 --seed middle --cyclic --jobs 1";
  // The shards print in whatever order they finish, so sort restores the order of the single run:
  // by rule, then by length, both as numbers. Without pipefail a pipeline's status is that of
  // sort, so a shard that fails shows up in the comparison of the rows, not in the status.
  const std::vector<Result> runs = run_scripts({
      sweep,
      "parallel --will-cite " + sweep + " --shard {}/4 ::: 0 1 2 3 | sort -t, -k1,1n -k2,2n",
  });
  ASSERT_EQ(runs[0].status, 0) << runs[0].err;
  ASSERT_EQ(runs[1].status, 0) << runs[1].err;
  EXPECT_EQ(lines(runs[0].out).size(), 256u * 12);
  EXPECT_TRUE(runs[1].out == runs[0].out);
}

// ---- the ordered work queue -------------------------------------------------------------

TEST(OrderedParallel, ResultsArriveInTaskOrder) {
  for (unsigned jobs : {1u, 2u, 7u}) {
    // `next` and `seen` have no lock, so the test relies on the queue not overlapping calls that
    // fetch tasks, nor calls that consume results.
    uint64_t next = 0;
    std::vector<uint64_t> seen;
    symdyn::cli::ordered_parallel<uint64_t, uint64_t>(
        jobs,
        [&](uint64_t& task) {
          if (next == 5000) return false;
          task = next++;
          return true;
        },
        [](const uint64_t& task) {
          // Uneven work, so that later tasks often finish first.
          uint64_t x = task;
          for (uint64_t i = 0; i < (task % 7) * 500; ++i) x = x * 6364136223846793005u + 1;
          // The last term is zero whatever x holds, so the expected result stays task * task.
          return task * task + (x & 0);
        },
        [&](const uint64_t& task, uint64_t&& result) {
          EXPECT_EQ(result, task * task);
          seen.push_back(task);
        });
    ASSERT_EQ(seen.size(), 5000u) << "jobs " << jobs;
    for (uint64_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i) << "jobs " << jobs;
  }
}

TEST(OrderedParallel, AFailureStopsTheRunAndReachesTheCaller) {
  // From a worker, and from the consumer, with workers still busy.
  for (const bool in_worker : {true, false}) {
    for (unsigned jobs : {1u, 4u}) {
      uint64_t next = 0;
      std::atomic<uint64_t> worked{0};
      // The call sits in a lambda because the comma between its template arguments would split the
      // arguments of EXPECT_THROW.
      const auto run = [&] {
        symdyn::cli::ordered_parallel<uint64_t, uint64_t>(
            jobs,
            [&](uint64_t& task) {
              task = next++;
              return true;  // endless without the failure
            },
            [&](const uint64_t& task) {
              ++worked;
              if (in_worker && task == 300) throw std::runtime_error("task 300");
              return task;
            },
            [&](const uint64_t& task, uint64_t&&) {
              if (!in_worker && task == 300) throw std::runtime_error("consumer");
            });
      };
      // Tasks never run out, so the exception is the one way for run() to end. Tasks 0 to 300
      // account for 301 calls of the worker; with 4 jobs the limit below is 301 + 16 + 4 = 321,
      // which leaves room for 20 tasks taken ahead of the failing one.
      EXPECT_THROW(run(), std::runtime_error);
      // The window keeps the workers close to the consumer.
      EXPECT_LE(worked.load(), 301u + 4 * jobs + jobs);
    }
  }
}

}  // namespace
