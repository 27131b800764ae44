#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <symdyn/caevol.h>

#include "support.h"

namespace {

using symdyn::test_support::Result;
using symdyn::test_support::run_program;

const std::string kOrbit = std::string(SYMDYN_BIN_DIR) + "/orbit";

Result orbit(const std::vector<std::string>& args) {
  return run_program(kOrbit, "orbit", args);
}

std::string result_line(int rule, int cyclic, const char* trans_per) {
  return "CA: " + std::to_string(rule) + "  cyclic: " + std::to_string(cyclic) +
         "  trans/per: " + trans_per + "\n";
}

// One listing line: optional 6-wide time, then the cells between two 0x19 bytes.
std::string row(const std::string& cells, int time = -1) {
  std::string line;
  if (time >= 0) {
    const std::string t = std::to_string(time);
    line += std::string(6 - t.size(), ' ') + t + " ";
  }
  line += '\x19';
  for (char c : cells) line += c == '1' ? '\x02' : ' ';
  return line + "\x19\n";
}

const std::string kUsageTail =
    " [-lmrRcpn] [-b <bound>] [-x <pattern>]  <rule> [<len>]\n"
    "l,m,r:  position of one-point seed\n"
    "R:  random initial configuration\n"
    "c:  cyclic boundary conditions (default: fixed)\n"
    "p:  print orbit\n"
    "n:  enumerate orbit\n"
    "-x pattern:  explicit starting pattern (must be binary)\n"
    "-b bound:  search bound (default: 2^14)\n"
    "\n";

TEST(OrbitTool, ResultLines) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-c", "-m", "90", "8"}, result_line(90, 1, "     4      1")},
      {{"-m", "90", "8"}, result_line(90, 0, "     0     14")},
      {{"110"}, result_line(110, 0, "     0      1")},
      {{"0"}, result_line(0, 0, "     1      1")},
      {{"-c", "-m", "-b", "100", "30", "32"}, result_line(30, 1, "     0      0")},
      {{"-c", "-m", "30", "32"}, result_line(30, 1, "     0      0")},
      {{"-x", "110", "-c", "184"}, result_line(184, 1, "     0      3")},
      {{"-c", "-r", "170", "5"}, result_line(170, 1, "     0      5")},
      {{"-r", "170", "5"}, result_line(170, 0, "     5      1")},
      {{"-r", "-l", "170", "5"}, result_line(170, 0, "     1      1")},  // later seed wins
      {{"-m", "-b", "0", "90", "8"}, result_line(90, 0, "     0      0")},
      {{"-b", "-3", "90"}, result_line(90, 0, "     0      0")},
      {{"-b", "13", "-m", "90", "8"}, result_line(90, 0, "     0      0")},
      {{"-b", "14", "-m", "90", "8"}, result_line(90, 0, "     0     14")},
      // strtol reading: blanks and sign allowed, trailing junk ignored, no digits is 0
      {{"-b", " +14xyz", "-m", " 90abc", "8.5"}, result_line(90, 0, "     0     14")},
      {{"abc"}, result_line(0, 0, "     1      1")},
      // beyond the int32 range the numbers saturate instead of wrapping
      {{"4294967406", "3"}, result_line(2147483647, 0, "     1      1")},
      {{"--", "-4294967296", "3"}, result_line(-2147483648, 0, "     1      1")},
      {{"-b", "99999999999", "0"}, result_line(0, 0, "     1      1")},
      // further operands are ignored
      {{"0", "4", "junk"}, result_line(0, 0, "     1      1")},
  };
  for (const auto& c : cases) {
    const Result r = orbit(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.out, c.out) << joined;
    EXPECT_EQ(r.status, 0) << joined;
    EXPECT_EQ(r.err, "") << joined;
  }
}

TEST(OrbitTool, NumberedOrbitListing) {
  const Result r = orbit({"-n", "-m", "90", "5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, result_line(90, 0, "     1      2") + "\n" + row("00100", 0) + row("01010", 1) +
                       row("10001", 2) + row("01010", 3) + "\n");
  // The exact bytes of one line, as a check on the helper itself.
  EXPECT_NE(r.out.find("     1 \x19 \x02 \x02 \x19\n"), std::string::npos);
}

TEST(OrbitTool, PlainListingsAndSeeds) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-p", "-m", "90", "5"},
       result_line(90, 0, "     1      2") + "\n" + row("00100") + row("01010") + row("10001") +
           row("01010") + "\n"},
      // no repetition within the bound: the listing holds the starting configuration only
      {{"-p", "-c", "-m", "-b", "100", "30", "32"},
       result_line(30, 1, "     0      0") + "\n" + row("00000000000000001000000000000000") + "\n"},
      {{"-p", "-m", "204", "7"},
       result_line(204, 0, "     0      1") + "\n" + row("0001000") + row("0001000") + "\n"},
      {{"-p", "-r", "204", "4"},
       result_line(204, 0, "     0      1") + "\n" + row("0001") + row("0001") + "\n"},
      {{"-p", "204", "4"},
       result_line(204, 0, "     0      1") + "\n" + row("1000") + row("1000") + "\n"},
      {{"-n", "-x", "110", "-c", "184"},
       result_line(184, 1, "     0      3") + "\n" + row("110", 0) + row("101", 1) + row("011", 2) +
           row("110", 3) + "\n"},
      // a length beyond the pattern: the remaining cells are 0
      {{"-p", "-x", "11", "204", "5"},
       result_line(204, 0, "     0      1") + "\n" + row("11000") + row("11000") + "\n"},
      // a length below the pattern's uses its first cells only, so later characters are free
      {{"-p", "-x", "01ab", "204", "2"},
       result_line(204, 0, "     0      1") + "\n" + row("01") + row("01") + "\n"},
  };
  for (const auto& c : cases) {
    const Result r = orbit(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.out, c.out) << joined;
    EXPECT_EQ(r.status, 0) << joined;
  }
}

TEST(OrbitTool, RandomStartIsRepeatable) {
  const Result a = orbit({"-R", "-p", "30", "24"});
  const Result b = orbit({"-R", "-p", "30", "24"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
  // The generator is seeded with len + rule and cell j takes the j-th rand() mod 2.
  srand(24 + 30);
  std::string cells;
  for (int j = 0; j < 24; ++j) cells += rand() % 2 != 0 ? '1' : '0';
  const std::size_t start = a.out.find('\n') + 2;  // after the result line and the empty line
  EXPECT_EQ(a.out.substr(start, 27), row(cells));
  // With -R a pattern only sets the length; its characters need not be binary.
  const Result c = orbit({"-R", "-p", "-x", "abcdefghijklmnopqrstuvwx", "30"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, a.out);
}

TEST(OrbitTool, UsageOnMissingRule) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-c"}, {"-n", "-m", "-b", "5"}, {"-x", "0101"}}) {
    const Result r = run_program(kOrbit, "./my-orbit", args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\nUsage:  ./my-orbit" + kUsageTail);
  }
}

TEST(OrbitTool, UnknownOptionIsReportedAndIgnored) {
  const Result r = orbit({"-q", "0", "4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, result_line(0, 0, "     1      1"));
  EXPECT_NE(r.err.find("'q'"), std::string::npos);
  const Result missing = orbit({"0", "-b"});  // -b without its argument
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, result_line(0, 0, "     1      1"));
  EXPECT_FALSE(missing.err.empty());
}

TEST(OrbitTool, BadInputIsAnErrorBeforeAnyOutput) {
  const std::vector<std::vector<std::string>> cases = {
      {"-x", "1021", "30"}, {"-x", "1 0", "30"}, {"-x", "0z", "30"}, {"-x", "1x", "30", "5"},
      {"30", "0"},          {"--", "30", "-7"},  {"-x", "", "30"},   {"-p", "-c", "--", "30", "-0"},
  };
  for (const auto& args : cases) {
    const Result r = orbit(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.status, 1) << joined;
    EXPECT_EQ(r.out, "") << joined;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << joined << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << joined;  // one line
  }
  EXPECT_NE(orbit({"-x", "12", "30"}).err.find("binary"), std::string::npos);
  EXPECT_NE(orbit({"30", "0"}).err.find("length"), std::string::npos);
}

// Rows of several words and long orbits: the result line is the trie search's on the same
// start, and the listing is the recorded orbit, row for row.
TEST(OrbitTool, LongRowsAgreeWithTheTrieSearchAndTheRecordedOrbit) {
  struct Case {
    bool cyclic;
    std::string seed;
    int32_t bound;
    int rule;
    int len;
  };
  // Bounds below, at and above transient + period (0 + 126 for rule 150 on 129 cells).
  const std::vector<Case> cases = {
      {false, "-m", 16384, 90, 65},  {true, "-m", 16384, 90, 128}, {true, "-R", 16384, 30, 19},
      {false, "-r", 16384, 110, 70}, {true, "-R", 16384, 54, 130}, {true, "-m", 16384, 73, 100},
      {false, "-m", 125, 150, 129},  {false, "-m", 126, 150, 129}, {false, "-l", 127, 150, 129},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {c.seed, "-n", "-b", std::to_string(c.bound)};
    if (c.cyclic) args.push_back("-c");
    args.push_back(std::to_string(c.rule));
    args.push_back(std::to_string(c.len));
    const Result r = orbit(args);
    ASSERT_EQ(r.status, 0);
    const bool cyclic = c.cyclic;
    const std::string& seed = c.seed;
    const int32_t bound = c.bound;
    symdyn::uvector config(static_cast<std::size_t>(c.len), 0);
    if (seed == "-R") {
      srand(static_cast<unsigned>(c.len + c.rule));
      for (auto& cell : config) cell = rand() % 2;
    } else {
      config[seed == "-l" ? 0 : seed == "-m" ? config.size() / 2 : config.size() - 1] = 1;
    }
    const symdyn::CA ca(3, 2, c.rule);
    int32_t trans = 0;
    int32_t per = 0;
    symdyn::transient_periodic_ca_trie(trans, per, ca, config, bound, cyclic ? 1 : 0);
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%6d %6d", trans, per);
    std::string want = result_line(c.rule, cyclic ? 1 : 0, numbers) + "\n";
    symdyn::uvector orbit_cells;
    symdyn::orbit_ca_reference(ca, config, trans + per, cyclic ? 1 : 0, orbit_cells);
    for (int32_t i = 0; i <= trans + per; ++i) {
      std::string cells;
      for (int j = 0; j < c.len; ++j)
        cells += orbit_cells[static_cast<std::size_t>(i * c.len + j)] ? '1' : '0';
      want += row(cells, i);
    }
    EXPECT_EQ(r.out, want + "\n") << c.rule << " " << c.len;
  }
}

// The limit comes from the environment; a run past it says so in one line and fails, and the
// same run within it gives its result.
TEST(OrbitTool, MemoryBudgetFromTheEnvironment) {
  setenv("SYMDYN_MAX_MEMORY", "64K", 1);
  const Result tight = orbit({"0", "1000000"});
  setenv("SYMDYN_MAX_MEMORY", "4M", 1);
  const Result roomy = orbit({"0", "1000000"});
  unsetenv("SYMDYN_MAX_MEMORY");
  EXPECT_EQ(tight.status, 1);
  EXPECT_EQ(tight.out, "");
  EXPECT_EQ(tight.err,
            "error: needs more than 122.1 KiB of memory (limit 64 KiB; set SYMDYN_MAX_MEMORY)\n");
  EXPECT_EQ(roomy.status, 0);
  EXPECT_EQ(roomy.out, result_line(0, 0, "     1      1"));
  EXPECT_EQ(roomy.err, "");
}

}  // namespace
