// Progress lines of the commands that run the library's long calls: drawn on a terminal,
// never on a pipe, and the results the same either way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;
using symdyn::testing_cli::symdyn_on_terminal;

using symdyn::testing_cli::slurp;

// The words whose 21st letter from the end is a: its subset automaton has 2^21 states, a
// couple of seconds of determinization.
std::string far_letter_machine() {
  const int n = 21;
  std::string text = "FA\n" + std::to_string(n + 1) + " 2 1 1 1 " + std::to_string(n + 1) + "\n";
  text += "1 1 1\n1 2 1\n1 1 2\n";
  for (int i = 2; i <= n; ++i)
    text += std::to_string(i) + " 1 " + std::to_string(i + 1) + "\n" + std::to_string(i) + " 2 " +
            std::to_string(i + 1) + "\n";
  return text;
}

TEST(Progress, LongMachineWorkDrawsALineOnATerminalOnly) {
  const std::string in = file_with("far.fa", far_letter_machine());
  const std::string out = scratch_path("far_terminal.dfa");
  const Result shown = symdyn_on_terminal({"minimize", in, out});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // What is counted, the rate and the time so far, then erased before the result is written.
  EXPECT_EQ(shown.err.rfind("\rsubsets: ", 0), 0u) << shown.err;
  EXPECT_NE(shown.err.find(" subsets, "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("/s, "), std::string::npos) << shown.err;
  const std::string erase = "\r\x1b[K";
  EXPECT_EQ(shown.err.rfind(erase), shown.err.size() - erase.size());

  const std::string quiet = scratch_path("far_pipe.dfa");
  const Result piped = symdyn({"minimize", in, quiet});
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_TRUE(slurp(quiet) == slurp(out));
}

}  // namespace
