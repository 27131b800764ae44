// The symdyn command under hostile conditions: failed and interrupted writes, interrupts
// during long runs, a memory budget, and value files that are cut off or corrupt.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::nth_from_end;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::run_scripts;
using symdyn::testing_cli::slurp;
using symdyn::testing_cli::start_symdyn;
using symdyn::testing_cli::symdyn;
namespace fs = std::filesystem;

// Puts the symdyn program into situations where it must stop early, and checks its exit status,
// its error text and what is left on disk. The fixture writes input files into a scratch directory
// and lists its entries, so that a test can prove no temporary stayed behind. Tests that need
// shell limits, mounts or environment variables build quoted scripts, while the signal tests start
// the program in the background, wait until it is busy, send the signal and collect the status
// through a bounded wait.
class Robustness : public symdyn::test_support::ScratchDir {
 protected:
  // The unnamed stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before the path is handed to a program. Text with NUL bytes is written at its full
  // length.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting lets the tests compare against a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }
  bool has_temporary() const {
    const auto all = names();
    return std::any_of(all.begin(), all.end(), [](const std::string& n) {
      return n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0;
    });
  }
};

// Inside single quotes the shell takes spaces and dollar signs literally. The text must not
// contain a single quote, which would end the quoting.
std::string sh_quote(const std::string& s) {
  return "'" + s + "'";
}

// The exit status once the process ends within `limit`, else -1 (and the process is killed).
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wstatus = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG makes waitpid return 0 while the child still runs. Death by a signal gives -1 just
    // as a timeout does, so a caller that expects 143 (128 + SIGTERM 15) or 130 (128 + SIGINT 2)
    // also proves that the program exited by itself.
    if (waitpid(pid, &wstatus, WNOHANG) == pid)
      return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The blocking wait after SIGKILL reaps the child, so no process outlives the test.
  kill(pid, SIGKILL);
  waitpid(pid, &wstatus, 0);
  return -1;
}

TEST_F(Robustness, AFailedWriteLeavesThePreviousOutput) {
  const std::string machine = write("m.sa", nth_from_end(9));
  const std::string out = path("out.dfa");
  ASSERT_EQ(symdyn({"determinize", machine, out}).status, 0);
  const std::string good = slurp(out);
  // A shell counts ulimit -f in blocks of 512 or 1024 bytes, so the limit of 2 below allows at
  // most 2048 bytes. A result above 4096 bytes is sure to hit it.
  ASSERT_GT(good.size(), 4096u);
  write("old.png", "an earlier image");
  // A file size limit makes the writes fail on a regular file as a full disk would.
  const std::string bin = sh_quote(symdyn::testing_cli::kSymdyn);
  const std::vector<Result> runs = run_scripts({
      "ulimit -f 2; " + bin + " determinize " + sh_quote(machine) + " " + sh_quote(out),
      "ulimit -f 2; " + bin + " draw 30 --len 400 --steps 400 -o " + sh_quote(path("old.png")),
  });
  EXPECT_EQ(runs[0].status, 1);
  // Crossing the limit also raises SIGXFSZ, whose default action kills the process. This message
  // and status 1 show that the program received the write error instead.
  EXPECT_EQ(runs[0].err, "error: cannot write " + out + ": File too large\n");
  EXPECT_EQ(runs[1].status, 1);
  EXPECT_EQ(runs[1].err, "error: cannot write " + path("old.png") + ": File too large\n");
  EXPECT_EQ(slurp(out), good);
  EXPECT_EQ(slurp(path("old.png")), "an earlier image");
  // The exact list also shows that neither failed run left a temporary file.
  EXPECT_EQ(names(), (std::vector<std::string>{"m.sa", "old.png", "out.dfa"}));
}

TEST_F(Robustness, AFullFileSystemLeavesThePreviousOutput) {
  // A small file system of its own, mounted in a private mount namespace (needs the right to
  // make one: root in a container allows it, elsewhere the test is skipped).
  const std::string small = write("small.sa", nth_from_end(1));
  // The small machine has 4 subset states and the big one 2^13 = 8192, so the first result fits
  // into the small file system and the second does not.
  const std::string big = write("big.sa", nth_from_end(12));
  fs::create_directory(path("fs"));
  const std::string fsdir = path("fs");
  const std::string bin = sh_quote(symdyn::testing_cli::kSymdyn);
  const std::string out = fsdir + "/out.dfa";
  // The first result is written and copied outside, then a filler of 24 * 4k = 96k leaves at most
  // 32k of the 128k for the big one. The dollar sign before the question mark is escaped so that
  // the inner shell expands it after the failed run; the outer shell would otherwise insert its
  // own status. Exit 77 marks a missing right to mount.
  const Result r = run_scripts({
      "unshare -m true 2>/dev/null || exit 77; unshare -m sh -c \"mount -t tmpfs -o size=128k "
      "tmpfs " +
          sh_quote(fsdir) + " 2>/dev/null || exit 77; " + bin + " determinize " + sh_quote(small) +
          " " + sh_quote(out) + " && cp " + sh_quote(out) + " " + sh_quote(path("expected")) +
          " && dd if=/dev/zero of=" + sh_quote(fsdir + "/filler") +
          " bs=4k count=24 2>/dev/null && " + bin + " determinize " + sh_quote(big) + " " +
          sh_quote(out) + "; echo status \\$?; cmp " + sh_quote(out) + " " +
          sh_quote(path("expected")) + " && ls -a " + sh_quote(fsdir) + "\"",
  })[0];
  if (r.status == 77 || r.status == 127) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(r.err, "error: cannot write " + out + ": No space left on device\n");
  // cmp prints nothing when the files are equal and lets ls run only then, so this text proves the
  // old contents and the absence of a temporary together.
  EXPECT_EQ(r.out, "status 1\n.\n..\nfiller\nout.dfa\n");
}

TEST_F(Robustness, SigtermDuringAWriteLeavesThePreviousOutput) {
  const std::string image = write("diagram.pbm", "an earlier image");
  const pid_t pid = start_symdyn({"draw", "30", "--len", "20000", "--steps", "20000", "-o", image});
  // The temporary file appears when the writing begins.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!has_temporary() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(has_temporary());
  // The pause lets some of the image reach the temporary file, so that the signal arrives in the
  // middle of the writing.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_for(pid, std::chrono::seconds(10)), 143);
  EXPECT_EQ(slurp(image), "an earlier image");
  EXPECT_EQ(names(), std::vector<std::string>{"diagram.pbm"});
}

// The three generators are the 8-cycle, the swap of 0 and 1, and a map that merges 0 and 1;
// together they generate all 8^8 maps.
TEST_F(Robustness, SigintStopsALongSemigroupRun) {
  // The full transformation monoid of 8 points: 16777216 elements, seconds of work.
  const pid_t pid = start_symdyn({"semigroup", "8", "3", "1", "2", "3", "4", "5",       "6", "7",
                                  "0",         "1", "0", "2", "3", "4", "5", "6",       "7", "0",
                                  "0",         "2", "3", "4", "5", "6", "7", "--level", "0"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  // Generous for a loaded machine; the enumeration checks the flag once per batch.
  EXPECT_EQ(wait_for(pid, std::chrono::seconds(3)), 130);
  // The stopping time is recorded for the report; the bound is enforced by the wait above.
  RecordProperty("stop_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - sent)
                                                 .count()));
}

TEST_F(Robustness, SigintStopsAReadThatWaitsForInput) {
  int feed[2];
  ASSERT_EQ(pipe(feed), 0);
  const pid_t pid = start_symdyn({"dot", "-"}, feed[0]);
  close(feed[0]);
  // A header and then nothing: the reader waits for the rest.
  ASSERT_EQ(::write(feed[1], "SA 2 1\n", 7), 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGINT);
  EXPECT_EQ(wait_for(pid, std::chrono::seconds(3)), 130);
  // The write end stays open until the program has ended, since a closed pipe would give it end of
  // input in place of a blocked read.
  close(feed[1]);
}

TEST_F(Robustness, TheMemoryBudgetEndsARunWithOneErrorLine) {
  // One transition a hundred thousand times: the reader's list grows with the file.
  std::string text = "SA\n3 2\n";
  // Six bytes a line make about 600000 bytes of text, against budgets of 262144 and 67108864
  // bytes.
  for (int i = 0; i < 100000; ++i) text += "1 1 2\n";
  const std::string machine = write("copies.sa", text);
  const std::string bin = sh_quote(symdyn::testing_cli::kSymdyn);
  // The order matters to the loops below: the first three set the same small limit by an option
  // after the command, an option before it and the environment; the last two have ample room or no
  // explicit limit.
  const std::vector<Result> runs = run_scripts({
      bin + " minimize " + sh_quote(machine) + " --max-memory 256K",
      bin + " --max-memory=256K minimize " + sh_quote(machine),
      "SYMDYN_MAX_MEMORY=256K " + bin + " minimize " + sh_quote(machine),
      bin + " minimize " + sh_quote(machine) + " --max-memory 64M",
      bin + " minimize " + sh_quote(machine),
  });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].status, 1) << i;
    EXPECT_EQ(runs[i].out, "") << i;
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(runs[i].err.rfind("error: needs more than ", 0), 0u) << runs[i].err;
    EXPECT_NE(runs[i].err.find(" of memory (limit 256 KiB; set --max-memory)\n"), std::string::npos)
        << runs[i].err;
    EXPECT_EQ(std::count(runs[i].err.begin(), runs[i].err.end(), '\n'), 1) << runs[i].err;
  }
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(runs[i].status, 0) << runs[i].err;
    EXPECT_EQ(runs[i].out.rfind("DFA\n", 0), 0u) << i;
  }
  // A word, a zero, a missing value and an option given twice are usage errors with status 2,
  // unlike the status 1 of an exhausted budget.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--max-memory", "lots", "dot", machine},
           {"dot", machine, "--max-memory", "0"},
           {"dot", machine, "--max-memory"},
           {"--max-memory", "1G", "dot", "--max-memory=2G", machine}}) {
    const Result r = symdyn(bad);
    EXPECT_EQ(r.status, 2) << bad[1];
    EXPECT_EQ(r.err.rfind("symdyn: --max-memory", 0), 0u) << r.err;
  }
}

TEST_F(Robustness, CutOffOrCorruptFilesAreErrorsWithTheirLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The messages carry the line where reading failed. The text with a NUL byte needs its explicit
  // length, 7 + 6 + 8 = 21, because construction from a plain literal would stop at the NUL after
  // 13 bytes.
  const std::vector<Case> cases = {
      {"SA 3 2\n1 1 2\n2 2\n",
       ":3: SA: the transition starting with 2 is cut short (the input ends)"},
      {"SA 3 2\n1 1 2\n2 2 12345678901\n",
       ":3: the number 12345678901 where a transition goes is out of range"},
      {std::string("SA 3 2\n1 1 2\n\0 2 2 3\n", 21), ":3: SA: a control byte in the transitions"},
      {"FA 3 2\n1 1\n1\n3\n1 1 2\n2 1",
       ":6: FA: the transition starting with 2 is cut short (the input ends)"},
  };
  for (const Case& c : cases) {
    const std::string file = write("bad.sa", c.text);
    const Result r = symdyn({"determinize", file});
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: " + file + c.message + "\n");
  }
  // Input that never yields a token ends instead of being read forever.
  const Result zeros = symdyn({"dot", "/dev/zero"});
  EXPECT_EQ(zeros.status, 1);
  EXPECT_EQ(zeros.err,
            "error: /dev/zero:1: a first word of more than 1048576 bytes is no keyword\n");
}

}  // namespace
