// The cellular-automaton subcommands run as programs: classify, sweep (against the orbit
// tool), period (against the trie search) and draw (against orbit_ca).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/capacked.h>

#include "run_cli.h"

namespace {

using symdyn::CA;
using symdyn::uvector;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::run_scripts;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;
using symdyn::testing_cli::symdyn_on_terminal;

// Pieces come from getline, so empty text gives no parts and a trailing separator adds no empty
// part: "a,b," gives two. Empty parts in the middle are kept. A CSV row whose last field is empty
// therefore comes back one field short, which the callers' size checks notice.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// Output with and without a final newline splits into the same lines, so the row counts below do
// not test for that newline.
std::vector<std::string> lines(const std::string& text) {
  return split(text, '\n');
}

// ---- classify --------------------------------------------------------------------------

TEST(Classify, OneCsvLinePerRuleInTheOrderGiven) {
  // The columns are rule, class and balance flag. The rules are out of numeric order on purpose,
  // so a program that sorted its arguments would fail. Rule 43 shows that the last two columns are
  // independent: class 0, yet balanced at the default block length.
  const Result r = symdyn({"classify", "30", "90", "110", "170", "15", "43"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "30,1,1\n90,2,1\n110,0,0\n170,3,1\n15,3,1\n43,0,1\n");
  // Rule 43 is balanced on single cells and on pairs, not on blocks of three.
  EXPECT_EQ(symdyn({"classify", "--block", "2", "43"}).out, "43,0,1\n");
  // The value is joined with "=" here and stands as a separate argument in the check before, so
  // both spellings of an option are covered.
  EXPECT_EQ(symdyn({"classify", "--block=3", "43"}).out, "43,0,0\n");
  // Rule numbers beyond 64 bits: width 7 has 2^128 rules; the largest maps everything to 1.
  EXPECT_EQ(symdyn({"classify", "--width", "7", "340282366920938463463374607431768211455"}).out,
            "340282366920938463463374607431768211455,0,0\n");
}

// The class column must not depend on the block length, so the same four counts are expected in
// each round. Only the balance column changes: a longer block is a stricter test, and fewer rules
// pass it.
TEST(Classify, AllElementaryRulesFallIntoTheKnownClasses) {
  for (const char* block : {"1", "2", "5"}) {
    const Result r = symdyn({"classify", "--all", "--block", block});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 256u);
    std::map<std::string, int> classes;
    int balanced = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto f = split(rows[i], ',');
      ASSERT_EQ(f.size(), 3u);
      // With --all the rules must come in ascending order, one row each, so the row index is the
      // rule number.
      EXPECT_EQ(f[0], std::to_string(i));
      ++classes[f[1]];
      balanced += f[2] == "1";
    }
    // The four counts add up to 256, and the three nonzero classes to 16 + 8 + 6 = 30, the number
    // of surjective elementary rules.
    EXPECT_EQ(classes["0"], 226);
    EXPECT_EQ(classes["1"], 16);
    EXPECT_EQ(classes["2"], 8);
    EXPECT_EQ(classes["3"], 6);
    // On single cells a rule is balanced when four of its eight table entries are 1, which gives
    // C(8,4) = 70 rules. At block length 5 the count is down to 30, the same as the nonzero
    // classes together. One character is enough to tell the block lengths apart because each is a
    // single digit.
    EXPECT_EQ(balanced, block[0] == '1' ? 70 : block[0] == '2' ? 34 : 30) << "block " << block;
  }
}

// ---- sweep against the orbit tool -------------------------------------------------------

struct Variant {
  const char* seed;  // sweep's --seed
  const char* flag;  // the orbit tool's option
  bool cyclic;
};

// The position in this array is the key that ties sweep_rows, scripts and items together in the
// test below, whose modulus and vector sizes are written as 8. A new variant means changing those
// too.
const Variant kVariants[] = {
    {"left", "-l", false}, {"middle", "-m", false}, {"right", "-r", false}, {"random", "-R", false},
    {"left", "-l", true},  {"middle", "-m", true},  {"right", "-r", true},  {"random", "-R", true},
};

// Pads on the left to six characters, so "14" gets four spaces, and leaves longer numbers whole.
// The size test comes before the subtraction because the sizes are unsigned: 6 - 7 would wrap to a
// huge count.
std::string width6(const std::string& number) {
  return std::string(number.size() < 6 ? 6 - number.size() : 0, ' ') + number;
}

// The orbit tool's result line for one sweep CSV line.
std::string as_orbit_line(const std::string& csv) {
  // The fields are rule, length, seed, cyclic, transient and period. For example
  // "90,5,middle,0,1,2" becomes "CA: 90  cyclic: 0  trans/per:" followed by the two padded
  // numbers. Length and seed have no place in the orbit line, so callers must pair the lines by
  // position.
  const auto f = split(csv, ',');
  // A row of another shape, such as one with the witness field of --seed all, turns into text that
  // cannot match, so the comparison fails and shows the row instead of indexing past the fields.
  if (f.size() != 6) return "malformed: " + csv;
  return "CA: " + f[0] + "  cyclic: " + f[3] + "  trans/per: " + width6(f[4]) + " " + width6(f[5]);
}

TEST(Sweep, MatchesTheOrbitToolOnEveryRuleAndLengthUpTo12) {
  constexpr int kLengths = 12;
  // Each (rule, length) item is checked once, under one of the eight seed and boundary
  // variants in turn, so every variant is met on every rule and length class.
  std::vector<std::vector<std::string>> sweep_rows;
  // Every variant is swept over the full 256 x 12 grid, although only an eighth of each result is
  // compared. That keeps the index of an item the same in all eight results.
  for (const Variant& v : kVariants) {
    std::vector<std::string> args{"sweep", "--rules", "0-255", "--lengths",
                                  "1-12",  "--seed",  v.seed};
    if (v.cyclic) args.push_back("--cyclic");
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "progress is drawn only on a terminal";
    sweep_rows.push_back(lines(r.out));
    ASSERT_EQ(sweep_rows.back().size(), 256u * kLengths);
  }
  // One script per variant collects many orbit runs, and items[v] records which sweep row each of
  // its output lines belongs to. The two must grow in step.
  std::vector<std::string> scripts(8);
  std::vector<std::vector<int>> items(8);
  for (int rule = 0; rule < 256; ++rule) {
    for (int len = 1; len <= kLengths; ++len) {
      // Rule 10 at length 3 gives 13 % 8 = 5, the cyclic middle seed. Twelve consecutive lengths
      // take one rule through all eight variants, and at a fixed length each variant gets 32
      // rules.
      const int v = (rule + len) % 8;
      const Variant& var = kVariants[v];
      // The program path is in single quotes because the shell splits the line at spaces. Each
      // command ends in a newline, so the script runs them one after another.
      scripts[v] += "'" + symdyn::testing_cli::kOrbit + "' " + var.flag +
                    (var.cyclic ? " -c " : " ") + std::to_string(rule) + " " + std::to_string(len) +
                    "\n";
      // Sweep rows run by rule, then by length from 1, so rule 2 at length 3 is row 2 * 12 + 2 =
      // 26.
      items[v].push_back(rule * kLengths + (len - 1));
    }
  }
  const std::vector<Result> orbit = run_scripts(scripts);
  int compared = 0;
  for (int v = 0; v < 8; ++v) {
    ASSERT_EQ(orbit[v].status, 0) << orbit[v].err;
    const auto got = lines(orbit[v].out);
    // The pairing below is by position, so a missing or extra line would shift every later
    // comparison. The count is checked first.
    ASSERT_EQ(got.size(), items[v].size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string& csv = sweep_rows[v][static_cast<std::size_t>(items[v][i])];
      ASSERT_EQ(as_orbit_line(csv), got[i]) << "sweep line " << csv;
      ++compared;
    }
  }
  // Guards against loops that pass because they compared nothing: 8 variants with 384 items each
  // make 3072.
  EXPECT_EQ(compared, 256 * kLengths);
}

// Lines sorted by work item: rule, then length.
std::vector<std::string> by_work_item(std::vector<std::string> rows, bool json) {
  // The key is a pair of integers, since sorting the text itself would put rule 10 before rule 2.
  const auto key = [json](const std::string& row) {
    if (!json) {
      const auto f = split(row, ',');
      return std::make_pair(std::stoi(f[0]), std::stoi(f[1]));
    }
    const auto num = [&row](const std::string& field) {
      // Searches for the quoted name with its colon. The value starts field.size() + 3 characters
      // later, for the two quotes and the colon: 7 for "rule". stoi then stops at the comma after
      // the number.
      const auto at = row.find("\"" + field + "\":");
      return std::stoi(row.substr(at + field.size() + 3));
    };
    return std::make_pair(num("rule"), num("length"));
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&key](const std::string& a, const std::string& b) { return key(a) < key(b); });
  return rows;
}

TEST(Sweep, ShardsTogetherGiveTheUnshardedRun) {
  struct Case {
    std::vector<std::string> args;
    int shards;
    bool json;
  };
  // The second case has 21 rules x 5 lengths = 105 items over 4 shards, so one shard gets 27 and
  // the others 26. It also covers the JSON rows and the seed that tries every pattern.
  const std::vector<Case> cases = {
      // 256 x 11 items: not a multiple of 3, so the shards differ in size.
      {{"sweep", "--rules", "0-255", "--lengths", "1-11", "--seed", "middle", "--cyclic"},
       3,
       false},
      {{"sweep", "--rules", "20-40", "--lengths", "3-7", "--seed", "all", "--format", "json"},
       4,
       true},
  };
  for (const Case& c : cases) {
    const Result whole = symdyn(c.args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> joined;
    // Starts at the largest value so that the first shard's size replaces it.
    std::size_t smallest = SIZE_MAX;
    std::size_t largest = 0;
    for (int i = 0; i < c.shards; ++i) {
      // Each shard starts from a fresh copy of the arguments. Appending to a shared list would
      // repeat --shard, and a repeated option is a usage error, as the argument tests show for
      // --rules.
      auto args = c.args;
      args.push_back("--shard");
      args.push_back(std::to_string(i) + "/" + std::to_string(c.shards));
      const Result part = symdyn(args);
      ASSERT_EQ(part.status, 0) << part.err;
      const auto rows = lines(part.out);
      smallest = std::min(smallest, rows.size());
      largest = std::max(largest, rows.size());
      joined.insert(joined.end(), rows.begin(), rows.end());
    }
    // The items must be spread evenly: 2816 over three shards gives 938, 939 and 939. The unsigned
    // difference cannot wrap, since largest is at least smallest once one shard has been counted.
    EXPECT_LE(largest - smallest, 1u);
    // Only the joined shards are sorted, so this also requires the unsharded run to print in
    // work-item order. Equality fails on an item that two shards share as well as on one that none
    // of them took.
    EXPECT_EQ(by_work_item(joined, c.json), lines(whole.out));
  }
}

// The expected rows are found by brute force: every configuration of the lattice is searched, and
// the longest period is kept with its transient and pattern.
TEST(Sweep, SeedAllReportsTheLongestPeriodAndItsFirstWitness) {
  for (const bool cyclic : {false, true}) {
    std::vector<std::string> args{"sweep", "--rules", "0-255", "--lengths", "1-6", "--seed", "all"};
    if (cyclic) args.push_back("--cyclic");
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 256u * 6);
    std::size_t row = 0;
    for (int rule = 0; rule < 256; ++rule) {
      for (int len = 1; len <= 6; ++len) {
        // Patterns in dictionary order, cell 0 first.
        int best_t = 0;
        // Below any real period, so the first pattern is taken in any case and the witness is not
        // left empty.
        int best_p = -1;
        std::string witness;
        for (int s = 0; s < (1 << len); ++s) {
          uvector config(static_cast<std::size_t>(len));
          std::string pattern;
          for (int j = 0; j < len; ++j) {
            // Cell 0 takes the highest bit, so counting s upwards visits the patterns in
            // dictionary order. With len 3, s = 1 is shifted by 2, 1 and 0 and gives "001".
            config[static_cast<std::size_t>(j)] = s >> (len - 1 - j) & 1;
            pattern += static_cast<char>('0' + config[static_cast<std::size_t>(j)]);
          }
          int32_t t = 0;
          int32_t p = 0;
          // Six cells have at most 2^6 = 64 configurations, so a repetition shows up long before
          // 16384 steps and the bound does not affect the answer.
          symdyn::transient_periodic_ca(t, p, CA(3, 2, rule), config, 16384, cyclic);
          // The strict comparison keeps the first of several patterns with equal periods, which is
          // the witness the program has to report. With >= it would be the last one.
          if (p > best_p) {
            best_t = t;
            best_p = p;
            witness = pattern;
          }
        }
        const std::string expected = std::to_string(rule) + "," + std::to_string(len) + ",all," +
                                     (cyclic ? "1," : "0,") + std::to_string(best_t) + "," +
                                     std::to_string(best_p) + "," + witness;
        // The loops run by rule, then length, as the program's rows do, so a running index is
        // enough to pair them.
        ASSERT_EQ(rows[row++], expected);
      }
    }
  }
}

TEST(Sweep, JsonLinesAndLatticesBeyondOneWord) {
  // The numbers can be followed by hand: 00100 goes to 01010, then 10001, then back to 01010. One
  // step leads into a cycle of length two.
  const Result r =
      symdyn({"sweep", "--rules", "90", "--lengths", "5", "--seed", "middle", "--format", "json"});
  EXPECT_EQ(r.out,
            "{\"rule\":90,\"length\":5,\"seed\":\"middle\",\"cyclic\":false,\"transient\":1,"
            "\"period\":2}\n");
  // Beyond 64 cells the search steps padded rows instead of packed words.
  const Result longer = symdyn({"sweep", "--rules", "0-255", "--lengths", "65-66", "--seed",
                                "middle", "--cyclic", "--bound", "5000"});
  ASSERT_EQ(longer.status, 0) << longer.err;
  const auto rows = lines(longer.out);
  ASSERT_EQ(rows.size(), 512u);
  // Each script takes 64 consecutive rules. Joining the results in script order therefore gives
  // ascending rules again, with length 65 before 66, which is the order of the sweep rows.
  std::vector<std::string> scripts(4);
  for (int rule = 0; rule < 256; ++rule) {
    for (int len : {65, 66}) {
      // The bound has to equal the sweep's --bound. A rule that does not repeat within 5000 steps
      // must be given up at the same step on both sides for the lines to agree.
      scripts[static_cast<std::size_t>(rule / 64)] += "'" + symdyn::testing_cli::kOrbit +
                                                      "' -c -m -b 5000 " + std::to_string(rule) +
                                                      " " + std::to_string(len) + "\n";
    }
  }
  std::vector<std::string> orbit;
  for (const Result& part : run_scripts(scripts)) {
    ASSERT_EQ(part.status, 0) << part.err;
    for (const auto& line : lines(part.out)) orbit.push_back(line);
  }
  ASSERT_EQ(orbit.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(as_orbit_line(rows[i]), orbit[i]);
}

// ---- period -----------------------------------------------------------------------------

TEST(Period, PackedSearchEqualsTheTrieSearchUpTo20Cells) {
  for (unsigned rule = 0; rule < 256; ++rule) {
    for (int n = 1; n <= 20; ++n) {
      for (int cyclic = 0; cyclic < 2; ++cyclic) {
        // The first, middle and last cell. On one or two cells some of these coincide, which only
        // repeats a check.
        for (int cell : {0, n / 2, n - 1}) {
          uvector config(static_cast<std::size_t>(n), 0);
          config[static_cast<std::size_t>(cell)] = 1;
          int32_t t = 0;
          int32_t p = 0;
          // 2^20 + 1 steps always see a repetition on 20 cells.
          symdyn::transient_periodic_ca(t, p, CA(3, 2, static_cast<int>(rule)), config,
                                        (1 << 20) + 1, cyclic);
          const auto x = symdyn::pack_cells(config);
          const auto got = symdyn::packed_transient_period(rule, cyclic != 0, x, n);
          ASSERT_EQ(got.transient, static_cast<uint64_t>(t))
              << "rule " << rule << " n " << n << " cell " << cell << " cyclic " << cyclic;
          ASSERT_EQ(got.period, static_cast<uint64_t>(p))
              << "rule " << rule << " n " << n << " cell " << cell << " cyclic " << cyclic;
          // The bound: exactly transient + period steps find it, one step fewer does not.
          const uint64_t steps = got.transient + got.period;
          EXPECT_EQ(symdyn::packed_transient_period(rule, cyclic != 0, x, n, steps), got);
          // A period that was found is at least 1, so steps is at least 1 and the unsigned
          // subtraction cannot wrap. For a fixed point with no transient the bound passed here is
          // 0.
          EXPECT_EQ(symdyn::packed_transient_period(rule, cyclic != 0, x, n, steps - 1),
                    symdyn::PackedResult{});
        }
      }
    }
  }
}

TEST(Period, PackedStepEqualsTheRowStep) {
  // A step of 7 samples 37 rules from 0 to 252, and because 7 is odd the low bits of the rule
  // number keep changing. Lengths 63 and 64 reach the end of the word, where shifts and masks are
  // easiest to get wrong.
  for (unsigned rule = 0; rule < 256; rule += 7) {
    for (int n : {1, 2, 3, 17, 63, 64}) {
      for (int cyclic = 0; cyclic < 2; ++cyclic) {
        uvector config(static_cast<std::size_t>(n));
        // A fixed pattern that repeats 01001: j = 1 gives 10 % 5 = 0 and j = 4 gives 31 % 5 = 1,
        // both below 2, while j = 0, 2 and 3 give 3, 2 and 4.
        for (int j = 0; j < n; ++j) config[static_cast<std::size_t>(j)] = (j * 7 + 3) % 5 < 2;
        uvector orbit;
        symdyn::orbit_ca(CA(3, 2, static_cast<int>(rule)), config, 1, cyclic, orbit);
        // One step yields two rows of n cells in a single vector, the start and its successor. The
        // second half is the row to compare with.
        const uvector next(orbit.begin() + n, orbit.end());
        const uint64_t x = symdyn::pack_cells(config);
        EXPECT_EQ(symdyn::unpack_cells(symdyn::packed_step_rule(rule, cyclic, x, n), n), next)
            << "rule " << rule << " n " << n << " cyclic " << cyclic;
      }
    }
  }
}

TEST(Period, ProgramLinesAgreeWithTheTrieSearch) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The CSV columns are rule, length, seed, cyclic, transient and period, and 0,0 at the end means
  // no repetition within the bound. Rule 170 shows the boundary's effect: on a ring the live cell
  // returns after 5 steps, with open ends it leaves the row after 5 and the empty row stays. The
  // long run needs 2023 + 185040 = 187063 steps and also shows that the seed defaults to left.
  const std::vector<Case> cases = {
      {{"period", "90", "8", "--seed", "middle", "--cyclic"}, "90,8,middle,1,4,1\n"},
      {{"period", "90", "8", "--seed", "middle"}, "90,8,middle,0,0,14\n"},
      {{"period", "184", "3", "--seed", "11", "--cyclic"}, "184,3,11,1,0,3\n"},
      {{"period", "170", "5", "--seed", "right", "--cyclic"}, "170,5,right,1,0,5\n"},
      {{"period", "170", "5", "--seed", "right"}, "170,5,right,0,5,1\n"},
      {{"period", "30", "32", "--seed", "middle", "--cyclic", "--bound", "100"},
       "30,32,middle,1,0,0\n"},
      // Beyond the orbit tool's default bound of 16384 steps.
      {{"period", "30", "24", "--cyclic"}, "30,24,left,1,2023,185040\n"},
      {{"period", "90", "5", "--seed", "middle", "--format", "json"},
       "{\"rule\":90,\"length\":5,\"seed\":\"middle\",\"cyclic\":false,\"transient\":1,"
       "\"period\":2}\n"},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
  }
  // The random seed is the orbit tool's: the same cells for the same rule and length.
  for (int n : {5, 13, 20}) {
    const Result r = symdyn({"period", "110", std::to_string(n), "--seed", "random", "--cyclic"});
    const Result o =
        run_scripts({"'" + symdyn::testing_cli::kOrbit + "' -c -R 110 " + std::to_string(n)})[0];
    // lines() took the newline off, so it is put back. The orbit tool must have printed exactly
    // this one line.
    EXPECT_EQ(as_orbit_line(lines(r.out)[0]) + "\n", o.out);
  }
}

// ---- draw -------------------------------------------------------------------------------

// Pixels of a PNG as 0 (black) / 255 (white), row-major; empty when the file does not read.
std::vector<uint8_t> read_png(const std::string& path, uint32_t& width, uint32_t& height) {
  png_image image{};
  // libpng's simplified reader checks this field, so it must be set before the first call. The
  // rest of the structure has to start as zeros.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // Asks for one 8-bit gray value per pixel whatever depth the file stores. It must be set after
  // the header is read and before PNG_IMAGE_SIZE, which takes the buffer size from it.
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // The row stride of 0 means tightly packed rows, which is what lets the caller index with y *
  // width + x.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  width = image.width;
  height = image.height;
  return pixels;
}

TEST(Draw, PngPixelsAreTheOrbit) {
  struct Case {
    int rule;
    int len;
    int steps;
    bool cyclic;
    std::string seed;
    int scale;
  };
  // The third case has no steps, so the picture is the starting row alone, 27 x 3 pixels at scale
  // 3. Its seed has seven digits on nine cells, which covers a pattern shorter than the row.
  const std::vector<Case> cases = {
      {30, 41, 20, false, "middle", 1},
      {110, 30, 25, true, "random", 2},
      {90, 9, 0, false, "0110001", 3},
      {184, 12, 15, true, "left", 1},
  };
  for (const Case& c : cases) {
    const std::string path = scratch_path("draw.png");
    std::vector<std::string> args{
        "draw",    std::to_string(c.rule),  "--len",  std::to_string(c.len),
        "--steps", std::to_string(c.steps), "--seed", c.seed,
        "--scale", std::to_string(c.scale), "-o",     path};
    if (c.cyclic) args.push_back("--cyclic");
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    uint32_t width = 0;
    uint32_t height = 0;
    const auto pixels = read_png(path, width, height);
    ASSERT_FALSE(pixels.empty());
    ASSERT_EQ(width, static_cast<uint32_t>(c.len * c.scale));
    // The starting row is drawn too, hence steps + 1: 25 steps at scale 2 make 52 pixel rows.
    ASSERT_EQ(height, static_cast<uint32_t>((c.steps + 1) * c.scale));

    uvector config(static_cast<std::size_t>(c.len), 0);
    if (c.seed == "middle") config[config.size() / 2] = 1;
    if (c.seed == "left") config[0] = 1;
    if (c.seed == "random") {
      // Repeats the seeding by length plus rule, 140 for the random case here, and draws the cells
      // from left to right. Both the seed and the order of the rand() calls have to match the
      // program's for the pictures to agree.
      srand(static_cast<unsigned>(c.len + c.rule));
      for (auto& cell : config) cell = rand() % 2;
    }
    // Recognises a digit pattern by its leading 0, which holds for the one pattern among the
    // cases. A new case whose pattern starts with 1 would need this condition widened. Cells past
    // the end of the pattern stay 0.
    if (c.seed[0] == '0') {
      for (std::size_t i = 0; i < c.seed.size(); ++i) config[i] = c.seed[i] - '0';
    }
    uvector orbit;
    symdyn::orbit_ca(CA(3, 2, c.rule), config, c.steps, c.cyclic, orbit);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        // Integer division maps each scale x scale block of pixels to one cell. At scale 2 and
        // length 30, pixel x = 5, y = 3 falls in row 1, cell 2, which is orbit[32].
        const int cell = orbit[(y / c.scale) * c.len + x / c.scale];
        ASSERT_EQ(pixels[y * width + x], cell != 0 ? 0 : 255)
            << "rule " << c.rule << " pixel " << x << "," << y;
      }
    }
    std::remove(path.c_str());
  }
}

// Pixels of a 1-bit gray PNG of any size into `pixels` (one byte per pixel, 0 black), which
// holds room for `capacity` of them; false when the file does not read. Only plain data lives
// in this frame, because libpng leaves it by longjmp on an error.
bool read_large_png(const char* path, png_uint_32* width, png_uint_32* height, uint8_t* pixels,
                    std::size_t capacity) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  // With null handlers libpng uses its default error handling, which jumps to the buffer set up
  // below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // The test for null comes first because png_jmpbuf needs a valid png. setjmp returns 0 on the
  // direct pass. When a later libpng call fails, control comes back here with a nonzero value, and
  // this block frees the structures and closes the file.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    std::fclose(file);
    return false;
  }
  // The reader's own default refuses images of more than a million rows or columns.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_init_io(png, file);
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // Has to be settled before any row is read, since the rows go straight into the caller's buffer.
  // The cast makes the product 64 bits wide where size_t is, so large sides do not wrap around and
  // seem to fit. Width and height are reported even when the image is refused.
  const bool fits = png_get_bit_depth(png, info) == 1 &&
                    png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY &&
                    static_cast<std::size_t>(*width) * *height <= capacity;
  if (fits) {
    // Unpacks the bits without scaling them, so white is 1 here and not 255 as in read_png.
    png_set_packing(png);  // one byte per pixel, 0 or 1
    for (png_uint_32 y = 0; y < *height; ++y) {
      png_read_row(png, pixels + static_cast<std::size_t>(y) * *width, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return fits;
}

TEST(Draw, PngsBeyondAMillionRowsOrColumnsAreWritten) {
  struct Case {
    int len;
    int steps;
  };
  // Only one side passes a million in each case, which keeps the orbits at about nine and three
  // million cells.
  for (const Case c : {Case{9, 1000000}, Case{1000003, 2}}) {
    const std::string path = scratch_path("large.png");
    const Result r = symdyn({"draw", "30", "--len", std::to_string(c.len), "--steps",
                             std::to_string(c.steps), "--cyclic", "-o", path});
    ASSERT_EQ(r.status, 0) << r.err;
    uvector config(static_cast<std::size_t>(c.len), 0);
    // The command has no --seed, so this relies on draw starting from the middle cell by default,
    // unlike period, whose default is left.
    config[config.size() / 2] = 1;
    uvector orbit;
    symdyn::orbit_ca(CA(3, 2, 30), config, c.steps, 1, orbit);
    // One byte per cell at the default scale of 1. The size is also the capacity given to the
    // reader, so an image with more pixels than the orbit has cells is refused.
    std::vector<uint8_t> pixels(orbit.size());
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    ASSERT_TRUE(read_large_png(path.c_str(), &width, &height, pixels.data(), pixels.size()));
    EXPECT_EQ(width, static_cast<png_uint_32>(c.len));
    EXPECT_EQ(height, static_cast<png_uint_32>(c.steps + 1));
    for (std::size_t i = 0; i < orbit.size(); ++i) {
      ASSERT_EQ(pixels[i], orbit[i] != 0 ? 0 : 1) << "pixel " << i % c.len << "," << i / c.len;
    }
    std::remove(path.c_str());
  }
}

TEST(Draw, PbmIsRawBitsWithBlackAsOne) {
  // The upper-case extension is deliberate: the image format must be recognised whatever the case
  // of the letters.
  const std::string path = scratch_path("draw.PBM");
  const Result r = symdyn({"draw", "90", "--len", "9", "--steps", "4", "-o", path});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. Reading by iterator keeps the zero bytes.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rule 90 from the middle cell: 000010000, 000101000, 001000100, 010101010, 100000001.
  const std::string expected = std::string("P4\n9 5\n") + '\x08' + '\x00' + '\x14' + '\x00' +
                               '\x22' + '\x00' + '\x55' + '\x00' + '\x80' + '\x80';
  // Nine cells take two bytes per row, with the leftmost cell in the highest bit and the spare
  // bits 0. So 000010000 is 08 00 and 100000001 is 80 80. The expected string is built from single
  // characters because a literal would end at the first zero byte.
  EXPECT_EQ(bytes, expected);
  std::remove(path.c_str());
}

// ---- progress ---------------------------------------------------------------------------

// The terminal text with the control bytes spelled out, for failure messages.
std::string visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\x1b') {
      shown += "\\e";
    } else {
      shown += c;
    }
  }
  return shown;
}

TEST(Progress, StaysOnTheTerminalWhileTheResultsGoElsewhere) {
  // A few seconds of work, so that the line is drawn more than once. With the results in a
  // file nothing needs to make room on the terminal: the line is erased once, at the end.
  const Result r =
      symdyn_on_terminal({"sweep", "--rules", "0-255", "--lengths", "15-16", "--seed", "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out).size(), 512u);
  // A carriage return followed by the terminal sequence that clears to the end of the line.
  const std::string erase = "\r\x1b[K";
  const auto first_erase = r.err.find(erase);
  // The checks depend on an erase being present, so a run that erased nothing passes on its row
  // count alone.
  if (first_erase != std::string::npos) {
    // If the first erase ends the text, it is the only one and nothing was drawn after it.
    EXPECT_EQ(first_erase, r.err.size() - erase.size()) << visible(r.err);
    EXPECT_EQ(r.err.rfind("\rsweep: ", 0), 0u) << visible(r.err);
  }
}

// ---- failures ---------------------------------------------------------------------------

TEST(Arguments, BadArgumentsAreUsageErrorsWithStatus2) {
  // Each entry must be rejected before any result is printed. Several sit just past a limit: 256
  // is the first number beyond the 2^8 rules of width 3, and shard 3/3 fails because shard indices
  // start at 0. The empty entry runs the program with no command at all.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"classify"},
      {"classify", "--all", "30"},
      {"classify", "256"},
      {"classify", "-3"},
      {"classify", "--width", "13", "1"},
      {"classify", "--states", "1", "1"},
      {"classify", "--width", "5", "--all", "--states", "3"},
      {"classify", "--colour", "30"},
      {"classify", "--block", "30", "1"},
      {"sweep", "--lengths", "1-4"},
      {"sweep", "--rules", "0-256", "--lengths", "1-4"},
      {"sweep", "--rules", "9-3", "--lengths", "1-4"},
      {"sweep", "--rules", "1", "--lengths", "0-4"},
      {"sweep", "--rules", "1", "--lengths", "1-33", "--seed", "all"},
      {"sweep", "--rules", "1", "--lengths", "3-6", "--seed", "0110"},  // longer than 3 cells
      {"sweep", "--rules", "1", "--lengths", "4", "--shard", "3/3"},
      {"sweep", "--rules", "1", "--lengths", "4", "--shard", "1/0"},
      {"sweep", "--rules", "1", "--lengths", "4", "--format", "xml"},
      {"sweep", "--rules", "1", "--lengths", "4", "--bound"},
      {"sweep", "--rules", "1", "--rules", "2", "--lengths", "4"},
      {"period", "30"},
      {"period", "30", "16777217"},  // one past 2^24 cells
      {"period", "30", "0"},
      {"period", "30", "5", "--seed", "0120"},
      {"period", "30", "5", "--seed", "011000"},
      {"period", "30x", "5"},
      {"period", "30", "5", "--cyclic=1"},
      {"period", "30", "5", "--bound", "18446744073709551616"},  // one past 2^64 - 1
      {"draw", "30", "--len", "5", "--steps", "4"},
      {"draw", "30", "--len", "5", "--steps", "4", "-o", "x.gif"},
      {"draw", "30", "--len", "5", "-o", "x.png"},
      {"draw", "30", "--len", "1048576", "--steps", "1", "--scale", "2", "-o", "x.png"},
      // Within both sides' limits, but 2^44 pixels: a PBM of two terabytes.
      {"draw", "30", "--len", "1048576", "--steps", "16777215", "-o", "x.pbm"},
      {"semigroup", "2", "1", "1"},
      {"semigroup", "2", "1", "1", "2"},
      {"semigroup", "2", "1", "1", "0", "--level", "1", "--dclasses"},
      {"semigroup", "0", "1"},
      {"semigroup", "1025", "0"},
  };
  for (const auto& args : cases) {
    const Result r = symdyn(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("usage: symdyn "), std::string::npos) << shown << r.err;
    // Standard output must stay empty, so that a script reading it does not mistake an error
    // message for results.
    EXPECT_EQ(r.out, "") << shown;
  }
}

TEST(Arguments, AMalformedRangeIsQuotedWhole) {
  struct Case {
    std::vector<std::string> args;
    std::string quoted;
  };
  // The marks are part of the expected text. A program that split at the dash or slash first and
  // quoted only a fragment, such as '-4', would not match.
  const std::vector<Case> cases = {
      {{"sweep", "--rules", "-1", "--lengths", "4"}, "'-1'"},
      {{"sweep", "--rules", "1", "--lengths", "2--4"}, "'2--4'"},
      {{"sweep", "--rules", "1", "--lengths", "4", "--shard", "1/-3"}, "'1/-3'"},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.quoted), std::string::npos) << r.err;
  }
}

TEST(Arguments, EveryCommandHasHelp) {
  const Result top = symdyn({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* name : {"classify", "sweep", "period", "draw", "evolve", "dot", "minimize",
                           "determinize", "fischer", "sync", "semigroup"}) {
    // The line break and indent before the name and the space after it make this match an entry of
    // the command list, not the word somewhere in a description.
    EXPECT_NE(top.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{name, "--help"}, std::vector<std::string>{"help", name}}) {
      const Result r = symdyn(args);
      EXPECT_EQ(r.status, 0) << name;
      // rfind with position 0 tests for a prefix, so the usage line has to be the first thing
      // printed.
      EXPECT_EQ(r.out.rfind(std::string("usage: symdyn ") + name + " ", 0), 0u) << r.out;
    }
  }
}

TEST(Output, AFailedWriteOnStandardOutputIsAnInputError) {
  const std::string fa = scratch_path("full.txt");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before any command reads it. The contents must be a valid input, or the commands using it
  // would fail for a reason other than the output.
  std::ofstream(fa) << "FA\n3 2\n1 1\n1\n3\n1 1 1\n1 2 1\n1 1 2\n2 2 3\n";
  const std::vector<std::string> commands = {
      "classify 30 90",
      "sweep --rules 0-255 --lengths 1-4",
      "period 30 12 --cyclic",
      "semigroup 2 1 1 0 --elements",
      "evolve 30 --len 200 --steps 100",
      "classify --width 4 --all --jobs 4",
      "sweep --rules 0-255 --lengths 1-12 --jobs 4",
      "dot '" + fa + "'",
      "sync '" + fa + "'",
      "minimize '" + fa + "'",
      "--help",
      "sweep --help",
  };
  std::vector<std::string> scripts;
  for (const auto& c : commands) {
    // On Linux every write to /dev/full fails for lack of space. Short output may sit in a buffer
    // until the program ends, so the failure has to be noticed at the final flush as well as
    // during the run.
    scripts.push_back("'" + symdyn::testing_cli::kSymdyn + "' " + c + " > /dev/full");
  }
  const std::vector<Result> results = run_scripts(scripts);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // Status 1 is for a failure outside the arguments. Wrong arguments give 2.
    EXPECT_EQ(results[i].status, 1) << commands[i];
    EXPECT_EQ(results[i].err.rfind("error: ", 0), 0u) << commands[i] << ": " << results[i].err;
    // Exactly one newline means one message, even where several jobs or many rows run into the
    // same failed stream.
    EXPECT_EQ(std::count(results[i].err.begin(), results[i].err.end(), '\n'), 1)
        << commands[i] << ": " << results[i].err;
  }
  std::remove(fa.c_str());
}

TEST(Arguments, AnUnwritableImageIsAnInputError) {
  // The arguments are well formed and only opening the file can fail, so status 1 is expected and
  // not the usage status 2.
  const Result r =
      symdyn({"draw", "30", "--len", "5", "--steps", "4", "-o", "/nonexistent-dir/x.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
}

}  // namespace
