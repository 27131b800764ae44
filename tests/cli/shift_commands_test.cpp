// The shift and image commands, run as programs: their outputs byte for byte, the relations'
// statuses, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::symdyn;

// The even shift: blocks of 0s between 1s have even length.
const char kEven[] = "SA\n2 2\n1 2 1\n1 1 2\n2 1 1\n";

// Each expected text is compared whole, so the order of the keys, the digits of the entropies and
// the final newline all count. The cases with "sft" no or false, the even shift and its image,
// have no bowen_franks or det, and their memory is none or null.
TEST(ShiftCommand, InvariantsAsTextAndJson) {
  const std::string even = file_with("shift_even.txt", kEven);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The periodic counts follow from the zeta function. Numerator 1 over 1 - t - t^2 gives 1 3 4 7
  // 11, each from the third on the sum of the two before it. The even shift's numerator 1 + t adds
  // 1 at odd lengths and takes 1 away at even ones: 2 2 5 6 12. The determinant is that of I - A,
  // where A counts the arcs between states: for the full shift on 3 letters it is 1 - 3 = -2, and
  // bowen_franks is then the group of order 2.
  const std::vector<Case> cases = {
      {{"shift", "--forbid", "bb"},
       "states: 2\narcs: 3\nentropy: 0.481211825059603\nentropy_log2: 0.694241913630617\n"
       "polynomial: 1 -1 -1\nperiodic: 1 3 4 7 11 18 29 47 76 123\n"
       "zeta: numerator 1; denominator 1 -1 -1\nsft: yes\nmemory: 1\nirreducible: yes\n"
       "period: 1\nbowen_franks: trivial\ndet: -1\n"},
      {{"shift", even, "--periodic", "5", "--format", "json"},
       "{\"states\":2,\"arcs\":3,\"entropy\":0.481211825059603,\"entropy_log2\":0.694241913630617,"
       "\"polynomial\":[1,-1,-1],\"periodic\":[\"2\",\"2\",\"5\",\"6\",\"12\"],\"zeta\":{"
       "\"numerator\":[1,1],\"denominator\":[1,-1,-1]},\"sft\":false,\"memory\":null,"
       "\"irreducible\":true,\"period\":1}\n"},
      {{"shift", "--full", "3", "--periodic", "3", "--format", "json"},
       "{\"states\":1,\"arcs\":3,\"entropy\":1.09861228866811,\"entropy_log2\":1.58496250072116,"
       "\"polynomial\":[1,-3],\"periodic\":[\"3\",\"9\",\"27\"],\"zeta\":{\"numerator\":[1],"
       "\"denominator\":[1,-3]},\"sft\":true,\"memory\":0,\"irreducible\":true,\"period\":1,"
       "\"bowen_franks\":[2],\"det\":-2}\n"},
      // Rule 90 is onto: its image is the full shift again.
      {{"shift", "--image", "90", "--steps", "2", "--periodic", "2", "--format", "json"},
       "{\"states\":1,\"arcs\":2,\"entropy\":0.693147180559945,\"entropy_log2\":1,"
       "\"polynomial\":[1,-2],\"periodic\":[\"2\",\"4\"],\"zeta\":{\"numerator\":[1],"
       "\"denominator\":[1,-2]},\"sft\":true,\"memory\":0,\"irreducible\":true,\"period\":1,"
       "\"bowen_franks\":[],\"det\":-1}\n"},
      // The shift map (rule 170) takes the even shift onto itself.
      {{"shift", "--image", "170", "--of", even, "--periodic", "4"},
       "states: 2\narcs: 3\nentropy: 0.481211825059603\nentropy_log2: 0.694241913630617\n"
       "polynomial: 1 -1 -1\nperiodic: 2 2 5 6\nzeta: numerator 1 1; denominator 1 -1 -1\n"
       "sft: no\nmemory: none\nirreducible: yes\nperiod: 1\n"},
      // Two loops joined one way: reducible, presented by its minimal automaton.
      {{"shift", file_with("shift_joined.txt", "SA\n2 2\n1 1 1\n1 2 2\n2 2 2\n"), "--periodic", "3",
        "--format", "json"},
       "{\"states\":2,\"arcs\":3,\"entropy\":0,\"entropy_log2\":0,\"polynomial\":[1,-2,1],"
       "\"periodic\":[\"2\",\"2\",\"2\"],\"zeta\":{\"numerator\":[1],\"denominator\":[1,-2,1]},"
       "\"sft\":true,\"memory\":1,\"irreducible\":false,\"period\":0,\"bowen_franks\":[0],"
       "\"det\":0}\n"},
      {{"shift", "--forbid", "a,b", "--periodic", "2", "--format", "json"},
       "{\"states\":0,\"arcs\":0,\"entropy\":null,\"entropy_log2\":null,\"polynomial\":[1],"
       "\"periodic\":[\"0\",\"0\"],\"zeta\":{\"numerator\":[1],\"denominator\":[1]},"
       "\"sft\":true,\"memory\":0,\"irreducible\":false,\"period\":0,\"bowen_franks\":[],"
       "\"det\":1}\n"},
  };
  // The failure messages read args[1], so a case in this table needs at least two arguments.
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
    EXPECT_EQ(r.err, "");
  }
  // --fischer writes the working presentation as an SA file that reads back as the same shift.
  const std::string cover = symdyn::testing_cli::scratch_path("shift_cover.txt");
  // This run writes the file that the next one reads, so their order matters. Equality is judged
  // on the shifts, not on the text of the two files.
  EXPECT_EQ(symdyn({"shift", even, "--fischer", cover}).status, 0);
  EXPECT_EQ(symdyn({"shift", cover, "--equals", even}).status, 0);
}

// The shift named first is the one that has to lie inside the operand of --includes. Status 0 with
// no output means yes; status 3 comes with a word that tells the two shifts apart.
TEST(ShiftCommand, InclusionAndEqualityAnswerByStatusAndWord) {
  const std::string even = file_with("shift_even2.txt", kEven);
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  // Letter a is the 0 and b the 1 of the even shift. The word bab has a single a between two b's,
  // an odd block, so the even shift lacks it, while forbidding only bb still allows it. Every
  // shorter word occurs in the even shift, so no shorter answer exists. Without ba a sequence has
  // no block of a's between two b's, hence the inclusion in the last case.
  const std::vector<Case> cases = {
      {{"shift", "--forbid", "bb", "--includes", even}, "bab\n", 3},
      {{"shift", even, "--includes", even}, "", 0},
      {{"shift", "--full", "2", "--equals", even}, "bab\n", 3},
      {{"shift", "--image", "170", "--of", even, "--equals", even}, "", 0},
      {{"shift", "--forbid", "ba", "--includes", even}, "", 0},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2] << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
  }
}

// The arcs (source, letter, target) of a random graph on n states over two letters, with the
// states lacking an arc in or out removed until none is left (so that the words read from any
// state are the blocks), the rest renumbered.
using Arcs = std::vector<std::array<int, 3>>;
Arcs essential_arcs(Arcs arcs) {
  // One pass is not enough, since removing an arc can strand the next state. With arcs 0 to 1, 1
  // to 2 and 2 to 2, the first pass drops 0 to 1, the second 1 to 2, and the third finds nothing
  // more, leaving the loop.
  for (bool changed = true; changed;) {
    // States index these arrays directly, so they must stay below 16; the test below uses at most
    // 5.
    std::vector<int> in(16, 0), out(16, 0);
    for (const auto& a : arcs) ++out[a[0]], ++in[a[2]];
    const size_t before = arcs.size();
    std::erase_if(arcs, [&](const std::array<int, 3>& a) {
      return !in[a[0]] || !out[a[0]] || !in[a[2]] || !out[a[2]];
    });
    changed = arcs.size() != before;
  }
  std::sort(arcs.begin(), arcs.end());
  // The random draws can repeat an arc, and unique drops only neighbours that are equal, so the
  // sort has to come first.
  arcs.erase(std::unique(arcs.begin(), arcs.end()), arcs.end());
  return arcs;
}

// Writes the arcs as an SA file, whose states and letters count from 1. States that no arc touches
// get no number, so the header counts only those in use: the single arc {2, 1, 2} becomes one
// state and the line "1 2 1".
std::string sa_text(const Arcs& arcs) {
  std::vector<int> number(16, 0);
  int states = 0;
  for (const auto& a : arcs) number[a[0]] = number[a[2]] = 1;
  for (int& v : number) v = v ? ++states : 0;
  std::string text = "SA\n" + std::to_string(states) + " 2\n";
  for (const auto& a : arcs)
    text += std::to_string(number[a[0]]) + " " + std::to_string(a[1] + 1) + " " +
            std::to_string(number[a[2]]) + "\n";
  return text;
}

TEST(ShiftCommand, InclusionAnswersAsIncludesOnEssentialGraphs) {
  // The fixed seed and the left-to-right evaluation inside braces give the same graphs on every
  // run.
  std::mt19937 rng(31);
  int answers[2] = {0, 0};
  for (int round = 0; round < 10; ++round) {
    const int n = 2 + round % 4;
    Arcs x;
    for (int arc = 0; arc < 2 * n; ++arc)
      x.push_back(
          {static_cast<int>(rng() % n), static_cast<int>(rng() % 2), static_cast<int>(rng() % n)});
    // y starts with the arcs of x and gains one or two more, so each word read in x can be read in
    // y too. Inclusion of x in y should therefore hold, while the reverse may fail, which supplies
    // both kinds of answer.
    Arcs y = x;
    for (int extra = 0; extra < 1 + round % 2; ++extra)
      y.push_back(
          {static_cast<int>(rng() % n), static_cast<int>(rng() % 2), static_cast<int>(rng() % n)});
    x = essential_arcs(x);
    y = essential_arcs(y);
    // A graph without a cycle is trimmed to nothing, and such a round is skipped.
    if (x.empty() || y.empty()) continue;
    const std::string a = file_with("shift_incl_a.txt", sa_text(x));
    const std::string b = file_with("shift_incl_b.txt", sa_text(y));
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
      SCOPED_TRACE("round " + std::to_string(round) + "\n" + sa_text(p == a ? x : y) + "in\n" +
                   sa_text(p == a ? y : x));
      const Result shift = symdyn({"shift", p, "--includes", q});
      const Result includes = symdyn({"includes", p, q, "--shortest"});
      EXPECT_EQ(shift.status, includes.status);
      EXPECT_EQ(shift.out, includes.out);
      ++answers[shift.status == 0 ? 0 : 1];
    }
    const Result equals = symdyn({"shift", a, "--equals", b});
    const Result equivalent = symdyn({"equivalent", a, b, "--shortest"});
    EXPECT_EQ(equals.status, equivalent.status);
    // Only the lengths are compared, so the two commands may name different words of the same
    // length.
    EXPECT_EQ(equals.out.size(), equivalent.out.size()) << equals.out << equivalent.out;
  }
  // At least four answers of each kind are required; otherwise the agreement above could rest on
  // one outcome alone.
  EXPECT_GT(answers[0], 3);
  EXPECT_GT(answers[1], 3);
}

TEST(ImageCommand, RowsPerRuleAndStepForAnyJobs) {
  const Result one = symdyn({"image", "126", "18", "--steps", "3"});
  EXPECT_EQ(one.status, 0) << one.err;
  // The rows come in the order of the rules on the command line, so the tail must equal what rule
  // 18 prints by itself. The nine columns line up with the keys of the JSON row below.
  EXPECT_EQ(one.out,
            "126,1,4,4,3,5,0.562399148645924,3,0\n"
            "126,2,18,14,13,23,0.54933536082014,12,0\n"
            "126,3,138,108,106,196,0.538291056887516,13,0\n" +
                symdyn({"image", "18", "--steps", "3"}).out);
  EXPECT_EQ(symdyn({"image", "90", "--steps", "1", "--format", "json"}).out,
            "{\"rule\":90,\"step\":1,\"subset\":1,\"minimal\":1,\"fischer\":1,\"arcs\":2,"
            "\"entropy\":0.693147180559945,\"excluded\":0,\"stable\":true}\n");
  const std::string all = symdyn({"image", "--all", "--steps", "2", "--jobs", "1"}).out;
  // 256 rules of width 3 times 2 steps make 512 rows.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 512);
  EXPECT_EQ(symdyn({"image", "--all", "--steps", "2", "--jobs", "5"}).out, all);
  std::string shards;
  for (const char* shard : {"0/2", "1/2"})
    shards += symdyn({"image", "--all", "--steps", "2", "--shard", shard, "--width", "2"}).out;
  // Comparing sizes leaves the order of the rows open, since the joined shards need not follow the
  // order of the whole run.
  EXPECT_EQ(shards.size(), symdyn({"image", "--all", "--steps", "2", "--width", "2"}).out.size());
}

TEST(ShiftCommand, BadInput) {
  const std::string ca = file_with("shift_ca.txt", "CA\n3 2\n30\n");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 1 is for values, files and sizes that cannot be used, status 2 for a command line of
  // the wrong form. The default alphabet has two letters, so the c in "bc" is already outside it.
  // The file with three letters clashes with --states 2.
  const std::vector<Case> cases = {
      {{"shift", "--forbid", "bc"}, 1},
      {{"shift", "--forbid", ""}, 1},
      {{"shift", "--forbid", "a,,b"}, 1},
      {{"shift", "--forbid", "c", "--letters", "2"}, 1},
      {{"shift", "--image", "256"}, 1},
      {{"shift", "--image", "30", "--steps", "40"}, 1},
      {{"shift", "--full", "2", "--periodic", "1000000"}, 1},
      {{"shift", "--full", "2", "--periodic", "60000", "--max-memory", "64M"}, 1},
      {{"shift", "--image", "30", "--steps", "12", "--max-memory", "200M"}, 1},
      {{"shift", ca}, 1},
      {{"shift", "--image", "30", "--states", "2", "--of",
        file_with("shift_three.txt", "SA\n1 3\n1 3 1\n")},
       1},
      {{"image", "256", "--steps", "2"}, 1},
      {{"image", "30", "--steps", "40"}, 1},
      {{"shift"}, 2},
      {{"shift", "--full", "2", "--forbid", "a"}, 2},
      {{"shift", "--full", "2", "--width", "3"}, 2},
      {{"shift", "--full", "2", "--format", "csv"}, 2},
      {{"image", "30"}, 2},
      {{"image", "--all", "30", "--steps", "1"}, 2},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    // The label uses the last argument because one case has nothing but the command name.
    EXPECT_EQ(r.status, c.status) << c.args.size() << " " << c.args.back() << r.err;
    EXPECT_EQ(r.out, "") << c.args.back();
    // Errors of status 1 must be a single line that starts with "error: "; for status 2 the
    // wording is left open.
    if (c.status == 1) {
      EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

}  // namespace
