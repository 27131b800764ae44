// Output files under SIGKILL and in directories that cannot be written: every file named as
// OUT or -o is the old file or the new one, never a mixture, and what a killed run leaves
// behind is removed by the next run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_cli.h"

namespace symdyn::testing_cli {
namespace {

namespace fs = std::filesystem;

// Starts the symdyn program on output files that already hold known text, then reads those files
// back and compares their bytes. One test kills the running program with SIGKILL after random
// delays; the other runs it on files in a directory that refuses new entries. Both work in the
// scratch directory that the base class provides, and the fixture adds a count of leftover
// temporaries and a teardown that unlocks the directory again.
class OutputFiles : public test_support::ScratchDir {
 protected:
  // Entries of a directory without write permission cannot be unlinked by an ordinary user, so the
  // permission comes back before the base class tears down. The error_code overload keeps this
  // from throwing in a test that never made "locked".
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
    ScratchDir::TearDown();
  }
  int temporaries() const {
    int count = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      // The length test comes first because n.size() - 4 would wrap around for a shorter name.
      count += n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0;
    }
    return count;
  }
};

// Every writer, killed at random moments of its run: the output stays the old file or
// becomes the new one, and the next complete run removes the temporaries the kills left.
TEST_F(OutputFiles, SigkillDuringAWriteLeavesTheOldOrTheNewFile) {
  const std::string machine = path("m.sa");
  // With k = 13 the machine has 15 states and its DFA 2^14 = 16384, which makes the written file
  // large.
  std::ofstream(machine) << nth_from_end(13);
  const std::string dfa = path("m.dfa");
  ASSERT_EQ(symdyn({"determinize", machine, dfa}).status, 0);
  struct Writer {
    std::string out;
    std::vector<std::string> args;
  };
  const std::vector<Writer> writers = {
      {path("out.dfa"), {"determinize", machine, path("out.dfa")}},
      {path("out.png"), {"draw", "30", "--len", "3000", "--steps", "3000", "-o", path("out.png")}},
      {path("out.pbm"), {"draw", "110", "--len", "4000", "--steps", "4000", "-o", path("out.pbm")}},
      {path("out.att"), {"convert", dfa, path("out.att")}},
      {path("out.mata"), {"convert", dfa, path("out.mata")}},
  };
  std::mt19937 rng(29);
  for (const Writer& w : writers) {
    const std::string old = "an earlier result\n";
    std::ofstream(w.out) << old;
    // This undisturbed run yields both the bytes to compare with and the duration that bounds the
    // kill delays.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(symdyn(w.args).status, 0) << w.out;
    const auto took = std::chrono::steady_clock::now() - t0;
    const std::string fresh = slurp(w.out);
    ASSERT_GT(fresh.size(), 100000u) << w.out;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    int killed_mid_write = 0;
    for (int round = 0; round < 12; ++round) {
      // An earlier round may have finished and left the new file, so the old text is put back each
      // time.
      std::ofstream(w.out, std::ios::trunc) << old;
      const pid_t pid = start_symdyn(w.args);
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(micros, 1))(rng)));
      kill(pid, SIGKILL);
      int status = 0;
      // Reaping the child first ensures that it has stopped writing before the file is read.
      waitpid(pid, &status, 0);
      const std::string now = slurp(w.out);
      EXPECT_TRUE(now == old || now == fresh)
          << w.out << " round " << round << ": " << now.size() << " bytes";
      // A run that exited before the signal came is not counted; if all twelve did, the rounds
      // would have shown nothing.
      killed_mid_write += WIFSIGNALED(status) ? 1 : 0;
    }
    EXPECT_GT(killed_mid_write, 0) << w.out;
    ASSERT_EQ(symdyn(w.args).status, 0) << w.out;
    EXPECT_EQ(slurp(w.out), fresh);
    EXPECT_EQ(temporaries(), 0) << w.out;
  }
}

TEST_F(OutputFiles, AFileInADirectoryThatIsNotWritableIsLeftAsItWas) {
  const std::string machine = path("m.sa");
  std::ofstream(machine) << nth_from_end(2);
  const std::string locked = path("locked");
  fs::create_directory(locked);
  const std::vector<std::string> outs = {locked + "/out.dfa", locked + "/out.png",
                                         locked + "/out.mata", locked + "/cover.sa",
                                         locked + "/basins.dot"};
  for (const std::string& out : outs) {
    std::ofstream(out) << "an earlier result\n";
    // The files themselves stay writable by anyone, so a refusal can come only from the directory.
    chmod(out.c_str(), 0666);
  }
  chmod(locked.c_str(), 0555);
  // The unprivileged user must still be able to pass through the scratch directory and read the
  // machine.
  chmod(dir_.c_str(), 0755);
  chmod(machine.c_str(), 0644);
  // Root may write any directory: the commands then run as an unprivileged user.
  std::string prefix;
  if (geteuid() == 0) {
    if (run_scripts({"setpriv --reuid=65534 --regid=65534 --clear-groups true"})[0].status != 0)
      GTEST_SKIP() << "running as root without setpriv: no unprivileged user to run as";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const std::vector<Result> runs = run_scripts({
      prefix + kSymdyn + " determinize " + machine + " " + outs[0],
      prefix + kSymdyn + " draw 30 --len 40 --steps 40 -o " + outs[1],
      prefix + kSymdyn + " convert " + machine + " " + outs[2],
      prefix + kSymdyn + " shift --full 2 --fischer " + outs[3],
      prefix + kSymdyn + " basins 30 --len 4 --dot " + outs[4],
  });
  for (size_t i = 0; i < outs.size(); ++i) {
    EXPECT_EQ(runs[i].status, 1);
    EXPECT_EQ(runs[i].err,
              "error: cannot replace " + outs[i] + " safely: its directory is not writable\n");
    EXPECT_EQ(slurp(outs[i]), "an earlier result\n");
  }
}

}  // namespace
}  // namespace symdyn::testing_cli
