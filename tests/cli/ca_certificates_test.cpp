// The certificate columns of classify and the inverse command, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::Result;
using symdyn::testing_cli::symdyn;

// Runs the classify and inverse commands and compares exit status and output with literal text or
// with values worked out here. Two tests go further: one sends the class 3 rules found by classify
// to inverse and expects the same answer, the other recomputes the neighbourhood columns from the
// rule number's bits. The tests share no state, so they can run in any order.
TEST(ClassifyWitness, ColumnsAfterBalanced) {
  // Together these rules reach all four classes: 110, 232 and 0 give class 0, 30 gives 1, 90 and
  // 150 give 2, 170 and 15 give 3. Rule 232 is balanced and still class 0, so neither column can
  // stand in for the other.
  const std::vector<std::string> rules{"30", "90", "110", "170", "150", "232", "0", "15"};
  std::vector<std::string> args{"classify", "--witness", "--welch"};
  args.insert(args.end(), rules.begin(), rules.end());
  Result r = symdyn(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The witness changes form with the class: one word for 0, two words for 1 and 2,
  // rule;width;offset for 3. Rule 0 writes no 1, hence its word 1. For the shift 170, rule 2 on
  // one cell is the identity, and offset -1 moves it back. Class 0 rows keep four empty fields, so
  // the column count stays fixed.
  EXPECT_EQ(r.out,
            "30,1,1,0/1,1,1,4,1\n"
            "90,2,1,0/1,1,4,1,4\n"
            "110,0,0,01010,,,,\n"
            "170,3,1,2;1;-1,4,1,1,1\n"
            "150,2,1,000/011,1,4,1,4\n"
            "232,0,1,01001,,,,\n"
            "0,0,0,1,,,,\n"
            "15,3,1,1;1;1,1,1,4,1\n");
  EXPECT_EQ(symdyn({"classify", "--witness", "110", "170"}).out, "110,0,0,01010\n170,3,1,2;1;-1\n");
  EXPECT_EQ(symdyn({"classify", "--welch", "60", "110"}).out, "60,2,1,1,2,2,2\n110,0,0,,,,\n");
  EXPECT_EQ(symdyn({"classify", "--witness", "--welch", "--format", "json", "30", "110"}).out,
            "{\"rule\":30,\"class\":1,\"balanced\":1,\"witness\":\"0/1\",\"welch_left\":1,"
            "\"welch_middle\":1,\"welch_right\":4,\"degree\":1}\n"
            "{\"rule\":110,\"class\":0,\"balanced\":0,\"witness\":\"01010\",\"welch_left\":null,"
            "\"welch_middle\":null,\"welch_right\":null,\"degree\":null}\n");
  // Three states, a permutation of one cell: its own inverse.
  EXPECT_EQ(symdyn({"classify", "--witness", "--width", "1", "--states", "3", "5", "0"}).out,
            "5,3,1,5;1;0\n0,0,0,1\n");
}

TEST(ClassifyWitness, ClassThreeWitnessIsTheInverseCommandsAnswer) {
  const Result all = symdyn({"classify", "--width", "4", "--all", "--witness", "--jobs", "2"});
  ASSERT_EQ(all.status, 0) << all.err;
  std::istringstream in(all.out);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, ',');) f.push_back(part);
    // The semicolons keep the witness in one field. getline yields nothing after a final comma, so
    // an empty witness would give three fields and stop the test here.
    ASSERT_EQ(f.size(), 4u) << line;
    if (f[1] != "3") continue;
    std::string expected = f[3];
    for (char& c : expected)
      if (c == ';') c = ',';
    EXPECT_EQ(symdyn({"inverse", "--width", "4", f[0]}).out, expected + "\n") << f[0];
    ++checked;
  }
  // Without this count the test would also pass if no row had class 3.
  EXPECT_EQ(checked, 16);
}

TEST(ClassifyNeighbourhood, ColumnsLastAndEveryElementaryRuleByFlippingCells) {
  EXPECT_EQ(symdyn({"classify", "--neighbourhood", "170", "204", "240", "12", "30", "0"}).out,
            "170,3,1,1,1\n204,3,1,1,0\n240,3,1,1,-1\n12,0,0,2,-1\n30,1,1,3,-1\n0,0,0,0,0\n");
  EXPECT_EQ(symdyn({"classify", "--witness", "--welch", "--neighbourhood", "--format", "json",
                    "170", "12"})
                .out,
            "{\"rule\":170,\"class\":3,\"balanced\":1,\"witness\":\"2;1;-1\",\"welch_left\":4,"
            "\"welch_middle\":1,\"welch_right\":1,\"degree\":1,\"neighbourhood\":1,"
            "\"neighbourhood_offset\":1}\n"
            "{\"rule\":12,\"class\":0,\"balanced\":0,\"witness\":\"11\",\"welch_left\":null,"
            "\"welch_middle\":null,\"welch_right\":null,\"degree\":null,\"neighbourhood\":2,"
            "\"neighbourhood_offset\":-1}\n");
  // Two cells of three states: rule 5 is the table 2,1,0,...: both cells matter.
  EXPECT_EQ(symdyn({"classify", "--width", "2", "--states", "3", "--neighbourhood", "5"}).out,
            "5,0,0,2,-1\n");
  // Every elementary rule: the cells that change the new state when flipped, directly.
  const Result all = symdyn({"classify", "--all", "--neighbourhood", "--jobs", "2"});
  ASSERT_EQ(all.status, 0) << all.err;
  // The run without the flag supplies the first three columns, so the comparison bears on the two
  // added ones.
  std::istringstream plain(symdyn({"classify", "--all"}).out);
  std::string expected, line;
  for (int rule = 0; rule < 256 && std::getline(plain, line); ++rule) {
    // Both start outside 0 to 2: last stays -1 when no cell matters, as for the constant rules 0
    // and 255.
    int first = 3, last = -1;
    for (int cell = 0; cell < 3; ++cell) {  // cell 0 leftmost, the most significant bit
      const int bit = 4 >> cell;
      bool uses = false;
      for (int window = 0; window < 8; ++window)
        uses = uses || ((rule >> window & 1) != (rule >> (window ^ bit) & 1));
      if (uses) {
        first = std::min(first, cell);
        last = cell;
      }
    }
    // The span runs from the first to the last cell that matters, with unused cells between them
    // counted, and its offset is relative to the middle cell. Rule 90 ignores the middle, yet
    // gives 3,-1; rule 12 uses cells 0 and 1 and gives 2,-1.
    expected +=
        line + "," +
        (last < 0 ? "0,0" : std::to_string(last - first + 1) + "," + std::to_string(first - 1)) +
        "\n";
  }
  EXPECT_EQ(all.out, expected);
}

TEST(InverseCommand, AnswersAndStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // 3915 and 11535 are each other's inverses, so both directions are listed. A rule without an
  // inverse is an answer, not an error: status 3, with the text on standard output and nothing on
  // standard error.
  const std::vector<Case> cases = {
      {{"inverse", "170"}, 0, "2,1,-1\n"},
      {{"inverse", "15"}, 0, "1,1,1\n"},
      {{"inverse", "--width", "4", "3915"}, 0, "11535,4,0\n"},
      {{"inverse", "--width", "4", "11535"}, 0, "3915,4,0\n"},
      {{"inverse", "--width", "4", "13155"}, 0, "14643,4,-2\n"},
      {{"inverse", "30"}, 3, "not one-to-one\n"},
      {{"inverse", "--width", "2", "--states", "3", "0"}, 3, "not one-to-one\n"},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.err, "") << c.args.back();
  }
  // Wrong counts of rules, numbers out of range (256 is one past the last elementary rule) and a
  // word that is no number all end with status 2 and the usage text.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"inverse"},
                                             {"inverse", "1", "2"},
                                             {"inverse", "256"},
                                             {"inverse", "--width", "13", "1"},
                                             {"inverse", "--states", "37", "1"},
                                             {"inverse", "--states", "1", "1"},
                                             {"inverse", "x"}}) {
    const Result r = symdyn(bad);
    EXPECT_EQ(r.status, 2) << bad.back();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: symdyn inverse"), std::string::npos) << r.err;
  }
}

}  // namespace
