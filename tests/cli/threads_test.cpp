// Threads that the system refuses to create: a process limit or a small address space. The
// commands go on with the threads they could make, with the output of one thread.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_cli.h"

namespace symdyn::testing_cli {
namespace {

struct Case {
  std::string args;  // the command line after "symdyn", without --jobs
  std::string out;   // a file it writes, or "" for its standard output
};

std::vector<Case> cases() {
  // Machines of 3 states take the unpacked engine, which shares rows out between threads.
  const std::string png = scratch_path("threads.png");
  return {
      {"classify --width 3 --all", ""},
      {"sweep --rules 0-255 --lengths 1-12", ""},
      {"evolve 30 --len 100000 --steps 50 --width 5 --states 3", ""},
      {"draw 1234 --len 100000 --steps 30 --states 3 -o " + png, png},
  };
}

// Runs every case under `limit` (shell commands run before it) with `jobs` threads and
// compares with one thread, unlimited.
void expect_as_with_one_thread(const std::string& prefix, const std::string& limit,
                               const std::string& jobs) {
  for (const Case& c : cases()) {
    const std::string alone = kSymdyn + " " + c.args + " --jobs 1";
    const Result want = run_scripts({alone})[0];
    ASSERT_EQ(want.status, 0) << c.args << ": " << want.err;
    const std::string want_file = c.out.empty() ? "" : slurp(c.out);
    if (!c.out.empty()) std::filesystem::remove(c.out);
    const Result got = run_scripts({prefix + "bash -c '" + limit + "; exec " + kSymdyn + " " +
                                    c.args + " --jobs " + jobs + "'"})[0];
    EXPECT_EQ(got.status, 0) << c.args << " under " << limit << ": " << got.err;
    EXPECT_EQ(got.err, "") << c.args << " under " << limit;
    EXPECT_EQ(got.out, want.out) << c.args << " under " << limit;
    if (!c.out.empty()) {
      EXPECT_EQ(slurp(c.out), want_file) << c.args << " under " << limit;
      // No temporary of this file is left (other tests write beside it at the same time).
      const std::filesystem::path file(c.out);
      const std::string stem = "." + file.filename().string() + ".";
      for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string n = e.path().filename().string();
        EXPECT_NE(n.rfind(stem, 0), 0u) << "left behind: " << n;
      }
    }
  }
}

TEST(RefusedThreads, AProcessLimitLeavesTheOutputAsWithOneThread) {
  // The limit on processes binds no root process: the commands then run as another user.
  std::string prefix;
  if (geteuid() == 0) {
    if (run_scripts({"setpriv --reuid=65534 --regid=65534 --clear-groups true"})[0].status != 0)
      GTEST_SKIP() << "running as root without setpriv: the process limit would not bind";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  if (run_scripts({"bash -c 'ulimit -u 5'"})[0].status != 0)
    GTEST_SKIP() << "no bash with ulimit -u here";
  expect_as_with_one_thread(prefix, "ulimit -u 5", "8");
}

TEST(RefusedThreads, ASmallAddressSpaceLeavesTheOutputAsWithOneThread) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  // A thousand thread stacks of 8 MiB do not fit in 1.5 GB.
  expect_as_with_one_thread("", "ulimit -v 1500000", "1024");
#endif
}

}  // namespace
}  // namespace symdyn::testing_cli
