// The evolution commands on automata of any width and number of states: evolve's rows against
// the library's 32-bit reference orbit, sweep and period against the trie search (two states)
// or a plain search for the first repeated row (more states), seeds of digits and files, and
// colour pictures.
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>

#include "run_cli.h"

namespace {

using symdyn::CA;
using symdyn::uvector;
using symdyn::test_support::lines;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;

// States 0-9 become '0'-'9' and 10-35 become 'a'-'z', so state 35 is the last one with a digit.
// That fits the limit on --states, where 37 is refused.
char digit(int32_t state) {
  return static_cast<char>(state < 10 ? '0' + state : 'a' + state - 10);
}

// The starting configuration the commands make for `seed`.
uvector seed_cells(const std::string& seed, const mpz_class& rule, int len, unsigned k) {
  // Cells that a seed does not set stay 0, so a short pattern is filled up with zeros on the
  // right.
  uvector config(static_cast<std::size_t>(len), 0);
  if (seed == "left") {
    config[0] = 1;
  } else if (seed == "middle") {
    // With an even length this is the right one of the two central cells: cell 4 of 8, and also
    // cell 4 of 9.
    config[config.size() / 2] = 1;
  } else if (seed == "right") {
    config[config.size() - 1] = 1;
  } else if (seed == "random") {
    // The generator is seeded with the length plus the low 32 bits of the rule, wrapping at 2^32;
    // rule 30 on 41 cells gives srand(71). The command has to use the same sum and draw its cells
    // from left to right, or the expected rows would start from another configuration.
    srand(static_cast<unsigned>(len) + static_cast<uint32_t>(mpz_get_ui(rule.get_mpz_t())));
    for (auto& cell : config) cell = static_cast<int32_t>(static_cast<unsigned>(rand()) % k);
  } else {
    // Digits beyond the last cell are ignored here. '9' sorts before the letters, so one
    // comparison separates the two kinds: "0a5a" gives 0, 10, 5, 10.
    for (std::size_t i = 0; i < seed.size() && i < config.size(); ++i) {
      config[i] = seed[i] <= '9' ? seed[i] - '0' : seed[i] - 'a' + 10;
    }
  }
  return config;
}

// orbit_ca's rows as evolve writes them.
std::string orbit_text(const CA& ca, const uvector& config, int steps, bool cyclic) {
  uvector orbit;
  symdyn::orbit_ca_reference(ca, config, steps, cyclic ? 1 : 0, orbit);
  std::string text;
  // The orbit is one flat array of steps + 1 rows, with the starting configuration as row 0. A
  // line break follows each config.size() cells, the last row included.
  for (std::size_t i = 0; i < orbit.size(); ++i) {
    text += digit(orbit[i]);
    if ((i + 1) % config.size() == 0) text += '\n';
  }
  return text;
}

// A rule of `bits` random bits.
mpz_class random_rule(std::mt19937_64& random, unsigned bits) {
  mpz_class rule = 0;
  for (unsigned b = 0; b < bits; b += 32)
    rule = (rule << 32) + static_cast<unsigned long>(random() >> 32);
  // The loop gathers whole 32-bit pieces, so it may hold more bits than asked for; the remainder
  // cuts off the excess. For 2 bits, one piece is taken modulo 4.
  return rule % (mpz_class(1) << bits);
}

// One automaton with its starting row. The rule is decimal text because it can exceed a machine
// word: width 7 with two states already has rules of 128 bits.
struct Shape {
  unsigned width;
  unsigned k;
  std::string rule;
  int len;
  int steps;
  bool cyclic;
  std::string seed;
};

// Length and steps are left out because the commands take them differently: evolve wants --len and
// --steps, while period takes the length as a plain argument that the caller appends.
std::vector<std::string> shape_args(const char* command, const Shape& s) {
  std::vector<std::string> args{
      command,  s.rule, "--width", std::to_string(s.width), "--states", std::to_string(s.k),
      "--seed", s.seed};
  if (s.cyclic) args.push_back("--cyclic");
  return args;
}

// ---- evolve -----------------------------------------------------------------------------

TEST(Evolve, RowsAreTheLibraryOrbit) {
  const std::vector<Shape> cases = {
      {3, 2, "30", 41, 20, false, "middle"},
      {3, 2, "110", 65, 30, false, "right"},
      {1, 2, "1", 5, 3, false, "01101"},  // width 1: every cell flips
      {2, 3, "1815", 17, 12, true, "random"},
      {4, 2, "27030", 9, 10, true, "left"},  // even width: one more cell to the left
      {5, 2, "2868868705", 70, 25, true, "random"},
      // Rings shorter than the half width (3 pad cells on each side).
      {7, 2, "340282366920938463463374607431768211297", 2, 8, true, "11"},
      {7, 2, "340282366920938463463374607431768211297", 1, 5, true, "1"},
      {3, 4, "123456789", 33, 15, false, "random"},
      {2, 11, "98765432109876543210", 12, 6, true, "0a5a"},  // digits beyond 9
      // More states than the bit planes take: rows of int cells.
      {2, 20,
       "3074185296307418529630741852963074185296307418529630741852963074185296307418529630741852963"
       "07418529630741852963074185296307418529630741852963074185296",
       15, 5, true, "random"},
  };
  for (const Shape& c : cases) {
    auto args = shape_args("evolve", c);
    args.insert(args.end(), {"--len", std::to_string(c.len), "--steps", std::to_string(c.steps)});
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const mpz_class rule(c.rule);
    const CA ca(c.width, c.k, rule);
    // The comparison covers the whole text, so a missing final line break or an extra row fails as
    // well as a wrong cell.
    EXPECT_EQ(r.out, orbit_text(ca, seed_cells(c.seed, rule, c.len, c.k), c.steps, c.cyclic))
        << "width " << c.width << " states " << c.k << " rule " << c.rule;
  }
}

TEST(Evolve, WideRowsAreTheSameOnEveryNumberOfThreads) {
  // 50000 cells make three stretches of at least 2^14 cells.
  const std::vector<Shape> cases = {
      {3, 2, "30", 50000, 12, true, "random"},
      {4, 3, "1234567890123456789012345", 50000, 6, false, "random"},
  };
  for (const Shape& c : cases) {
    const mpz_class rule(c.rule);
    const uvector config = seed_cells(c.seed, rule, c.len, c.k);
    const std::string expected = orbit_text(CA(c.width, c.k, rule), config, c.steps, c.cyclic);
    uvector orbit;
    symdyn::orbit_ca_reference(CA(c.width, c.k, rule), config, c.steps, c.cyclic, orbit);
    int population = 0;
    // The population belongs to the last row alone, so counting starts config.size() cells before
    // the end of the orbit. A cell in state 2 counts once, like one in state 1.
    for (std::size_t j = orbit.size() - config.size(); j < orbit.size(); ++j) {
      population += orbit[j] != 0;
    }
    for (const char* jobs : {"1", "3", "8"}) {
      auto args = shape_args("evolve", c);
      args.insert(args.end(), {"--len", std::to_string(c.len), "--steps", std::to_string(c.steps),
                               "--jobs", jobs});
      const Result r = symdyn(args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == expected) << "jobs " << jobs << " rule " << c.rule;
      // With --stats the command must print a summary line in place of the rows, so the same
      // arguments serve for both checks.
      args.push_back("--stats");
      const Result stats = symdyn(args);
      ASSERT_EQ(stats.status, 0) << stats.err;
      const std::string head = "steps=" + std::to_string(c.steps) +
                               " cells=" + std::to_string(c.len) +
                               " population=" + std::to_string(population) + " seconds=";
      // Searching backwards from position 0 can match at the very start only, which makes this a
      // test for the prefix.
      ASSERT_EQ(stats.out.rfind(head, 0), 0u) << stats.out;
      // Seconds with three decimals, then the end of the line.
      const std::string seconds = stats.out.substr(head.size());
      const auto dot = seconds.find('.');
      // The size check leaves room for the point, three digits and the line break: in "0.012\n"
      // the point is at 1 and the size is 6. Requiring dot > 0 demands a digit before the point.
      EXPECT_TRUE(dot != std::string::npos && dot > 0 && seconds.size() == dot + 5 &&
                  seconds.back() == '\n' &&
                  seconds.find_first_not_of("0123456789.\n") == std::string::npos)
          << stats.out;
    }
  }
}

// ---- sweep and period --------------------------------------------------------------------

// Three consecutive rules from `first` on lengths 1-9, against the trie search.
void expect_trie_results(unsigned width, const mpz_class& first, const char* seed, bool cyclic) {
  // The sum is wrapped in mpz_class because GMP's operators return expression objects, which have
  // to become a number before get_str().
  const std::string range = first.get_str() + "-" + mpz_class(first + 2).get_str();
  std::vector<std::string> args{"sweep",   "--width", std::to_string(width),
                                "--rules", range,     "--lengths",
                                "1-9",     "--seed",  seed};
  if (cyclic) args.push_back("--cyclic");
  const Result r = symdyn(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = lines(r.out);
  // Three rules on nine lengths give 27 rows, with the length changing fastest. The loops below
  // walk in the same order, and `row` runs along with them.
  ASSERT_EQ(rows.size(), 27u);
  std::size_t row = 0;
  for (int i = 0; i < 3; ++i) {
    const mpz_class rule = first + i;
    for (int len = 1; len <= 9; ++len) {
      int32_t t = 0;
      int32_t p = 0;
      // The sweep is given no --bound, so for an orbit that does not close in time the two sides
      // agree only if 16384 is the command's limit too.
      symdyn::transient_periodic_ca_trie(t, p, CA(width, 2, rule), seed_cells(seed, rule, len, 2),
                                         16384, cyclic);
      const std::string expected = rule.get_str() + "," + std::to_string(len) + "," + seed + "," +
                                   (cyclic ? "1" : "0") + "," + std::to_string(t) + "," +
                                   std::to_string(p);
      ASSERT_EQ(rows[row++], expected) << "width " << width;
    }
  }
}

TEST(Sweep, AnyWidthWithTwoStatesGivesTheTrieSearchResults) {
  // Widths up to 7 (rules of up to 128 bits), lengths below and above the half width, both
  // boundaries.
  std::mt19937_64 random(17);
  for (unsigned width : {1u, 2u, 4u, 5u, 6u, 7u}) {
    for (const char* seed : {"middle", "random"}) {
      for (const bool cyclic : {false, true}) {
        // With two states a rule has one bit for each of the 2^width neighbourhoods, so width 7
        // needs 128 bits.
        const unsigned bits = 1u << width;
        mpz_class first = random_rule(random, bits);
        // The range ends at first + 2, which must stay below 2^bits. For width 1 there are the
        // rules 0-3: a first rule of 2 or 3 would run past the end and is moved to 0 or 1.
        if (first + 2 >= mpz_class(1) << bits) first -= 2;
        expect_trie_results(width, first, seed, cyclic);
      }
    }
  }
  // A ring of 2 cells under width 6 reads pad cells left over from earlier steps: rule 30005
  // then closes its orbit differently from a search on rows with fresh pads.
  expect_trie_results(6, 30004, "random", true);
}

// The first repeated row of orbit_ca's orbit: (time of its first occurrence, period).
std::pair<int, int> first_repetition(const CA& ca, const uvector& config, int steps, bool cyclic) {
  uvector orbit;
  // The whole orbit is computed before the search, even if it repeats early, so time and memory
  // grow with steps * config.size().
  symdyn::orbit_ca_reference(ca, config, steps, cyclic ? 1 : 0, orbit);
  std::map<std::vector<int32_t>, int> seen;
  const std::size_t n = config.size();
  for (int t = 0; t <= steps; ++t) {
    std::vector<int32_t> row(orbit.begin() + static_cast<std::ptrdiff_t>(t * n),
                             orbit.begin() + static_cast<std::ptrdiff_t>((t + 1) * n));
    // emplace leaves an existing entry alone and returns it, so it->second is the time of the
    // first occurrence. For rows A, B, C, B the second B arrives at t = 3 and the result is {1,
    // 2}.
    const auto [it, fresh] = seen.emplace(row, t);
    if (!fresh) return {it->second, t - it->second};
  }
  // No repetition within the given steps yields {0, 0}, the same pair the commands print when
  // their bound is too small.
  return {0, 0};
}

TEST(Period, MoreStatesFindTheFirstRepeatedConfiguration) {
  std::mt19937_64 random(3);
  struct Kind {
    unsigned width;
    unsigned k;
  };
  for (const Kind kind : {Kind{2, 3}, Kind{3, 3}, Kind{1, 4}, Kind{4, 3}, Kind{2, 5}}) {
    // The table has k^width entries and each can take k values, so there are k^(k^width) rules.
    // Width 2 with 3 states has 9 entries and 3^9 = 19683 rules.
    unsigned entries = 1;
    for (unsigned i = 0; i < kind.width; ++i) entries *= kind.k;
    mpz_class rules;
    mpz_ui_pow_ui(rules.get_mpz_t(), kind.k, entries);
    for (int trial = 0; trial < 4; ++trial) {
      // The draw must be wider than the number of rules, or the high ones could not occur. For 2
      // cells and 5 states, 5^25 takes 59 bits and 2 * 25 + 64 = 114 are drawn; the surplus also
      // keeps the remainder nearly even.
      const mpz_class rule = random_rule(random, 2 * entries + 64) % rules;
      for (int len = 1; len <= 6; ++len) {
        for (const bool cyclic : {false, true}) {
          // The steps field is 0 because shape_args does not read it and period has no use for it.
          const Shape s{kind.width, kind.k, rule.get_str(), len, 0, cyclic, "random"};
          auto args = shape_args("period", s);
          args.push_back(std::to_string(len));
          const Result r = symdyn(args);
          ASSERT_EQ(r.status, 0) << r.err;
          // K^6 configurations at most: the orbit repeats within that many steps.
          const auto [t, p] = first_repetition(
              CA(kind.width, kind.k, rule), seed_cells("random", rule, len, kind.k), 15626, cyclic);
          // t + p is the number of distinct rows in the orbit, so it cannot exceed 5^6 = 15625
          // here. The first_repetition search therefore always finds a repeat, and the expected
          // period is at least 1.
          EXPECT_EQ(r.out, rule.get_str() + "," + std::to_string(len) + ",random," +
                               (cyclic ? "1," : "0,") + std::to_string(t) + "," +
                               std::to_string(p) + "\n")
              << "width " << kind.width << " states " << kind.k;
          // The bound is the trie search's: transient + period steps find it, one fewer not.
          args.insert(args.end(), {"--bound", std::to_string(t + p - 1)});
          // An orbit that is not found is still reported, with 0,0 in place of transient and
          // period. If the seed is a fixed point, t + p is 1 and the bound passed is 0, which the
          // command has to accept.
          EXPECT_EQ(lines(symdyn(args).out)[0], rule.get_str() + "," + std::to_string(len) +
                                                    ",random," + (cyclic ? "1" : "0") + ",0,0");
        }
      }
    }
  }
}

TEST(Period, LatticesBeyondOneWord) {
  // The fields after `args` repeat its content for the library call and have to be kept in step
  // with it. The expected line also takes the rule and the length from args[1] and args[2], so
  // these two must stay in that position.
  struct Case {
    std::vector<std::string> args;
    int width;
    // An int holds the rules used here, the largest being 1771476585, but not all rules of width
    // 5, which go up to 2^32 - 1.
    int rule;
    int len;
    std::string seed;
    bool cyclic;
    // A case without --bound in `args` has to name the command's default here, which the first
    // case takes as 16384.
    int bound;
  };
  const std::vector<Case> cases = {
      {{"period", "170", "100", "--seed", "right", "--cyclic"}, 3, 170, 100, "right", true, 16384},
      {{"period", "30", "200", "--seed", "middle", "--bound", "3000"},
       3,
       30,
       200,
       "middle",
       false,
       3000},
      {{"period", "1771476585", "150", "--width", "5", "--seed", "random", "--cyclic", "--bound",
        "5000"},
       5,
       1771476585,
       150,
       "random",
       true,
       5000},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    int32_t t = 0;
    int32_t p = 0;
    const mpz_class rule(c.rule);
    symdyn::transient_periodic_ca_trie(t, p, CA(c.width, 2, rule),
                                       seed_cells(c.seed, rule, c.len, 2), c.bound, c.cyclic);
    EXPECT_EQ(r.out, c.args[1] + "," + c.args[2] + "," + c.seed + "," + (c.cyclic ? "1," : "0,") +
                         std::to_string(t) + "," + std::to_string(p) + "\n");
  }
}

// ---- seeds ------------------------------------------------------------------------------

TEST(Seed, PatternsOfDigitsAndFiles) {
  const std::string file = scratch_path("seed.txt");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(file) << "0120\n 21\n";
  const Result from_file = symdyn({"evolve", "1815", "--width", "2", "--states", "3", "--len", "8",
                                   "--steps", "3", "--seed", "@" + file});
  const Result inline_pattern = symdyn({"evolve", "1815", "--width", "2", "--states", "3", "--len",
                                        "8", "--steps", "3", "--seed", "012021"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out, inline_pattern.out);
  // The line break and the space in the file are skipped, so its digits join to 012021; two zeros
  // then fill the 8 cells.
  EXPECT_EQ(lines(from_file.out)[0], "01202100");
  // Result lines name the file, not its contents.
  const Result period = symdyn({"period", "1815", "8", "--width", "2", "--states", "3", "--seed",
                                "@" + file, "--format", "json"});
  // The path is searched for as it stands, so this relies on scratch_path giving a name that JSON
  // does not need to escape.
  EXPECT_NE(period.out.find("\"seed\":\"@" + file + "\""), std::string::npos) << period.out;

  struct Bad {
    std::string content;  // empty: no file at all
    std::string message;
  };
  for (const Bad& bad :
       {Bad{"0130", "found '3'"}, Bad{" \n", "holds no pattern"}, Bad{"", "cannot read"}}) {
    const std::string path = scratch_path("bad.txt");
    // A file left by an earlier run would spoil the case that needs the file to be missing, so it
    // is removed first.
    std::remove(path.c_str());
    if (!bad.message.starts_with("cannot")) std::ofstream(path) << bad.content;
    const Result r =
        symdyn({"period", "1815", "8", "--width", "2", "--states", "3", "--seed", "@" + path});
    // A bad seed file ends with status 1 and an "error: " line, unlike bad arguments, which end
    // with status 2 and the usage text.
    EXPECT_EQ(r.status, 1) << bad.message;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(bad.message), std::string::npos) << r.err;
    std::remove(path.c_str());
  }
  std::remove(file.c_str());
}

// ---- draw -------------------------------------------------------------------------------

std::vector<uint8_t> read_rgb(const std::string& path, uint32_t& width, uint32_t& height) {
  // libpng's simplified interface wants the structure zeroed and the version set before reading
  // begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure the result is empty and width and height keep the caller's values. The callers
  // start them at 0 and assert the size first, so they stop before indexing into an empty vector.
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The format has to be set before PNG_IMAGE_SIZE, which depends on it. libpng converts whatever
  // the file holds to three bytes per pixel, so this alone does not show how the picture was
  // stored.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, so pixel (x, y) starts at byte 3 * (y * width +
  // x).
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  width = image.width;
  height = image.height;
  return pixels;
}

TEST(Draw, MoreStatesInColour) {
  struct Case {
    std::vector<std::string> extra;
    std::vector<uint32_t> palette;  // 0xRRGGBB per state
    int scale;
  };
  // The first case passes no colours and so pins the default palette for three states. The second
  // shows that the leading # is optional, and it draws each cell as a 2 by 2 block.
  const std::vector<Case> cases = {
      {{}, {0xffffff, 0x000000, 0xe41a1c}, 1},
      {{"--colors", "#102030,405060,708090"}, {0x102030, 0x405060, 0x708090}, 2},
  };
  const mpz_class rule(1815);
  const int len = 23;
  const int steps = 9;
  uvector orbit;
  // One orbit serves both cases, since colours and scale do not change the cells. Rule, length and
  // steps appear again as text in the arguments below and must match these constants.
  symdyn::orbit_ca_reference(CA(2, 3, rule), seed_cells("random", rule, len, 3), steps, 1, orbit);
  for (const Case& c : cases) {
    const std::string path = scratch_path("colour.png");
    std::vector<std::string> args{
        "draw",   "1815",   "--width",  "2",       "--states",
        "3",      "--len",  "23",       "--steps", "9",
        "--seed", "random", "--cyclic", "--scale", std::to_string(c.scale),
        "-o",     path};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    uint32_t width = 0;
    uint32_t height = 0;
    const auto pixels = read_rgb(path, width, height);
    ASSERT_EQ(width, static_cast<uint32_t>(len * c.scale));
    ASSERT_EQ(height, static_cast<uint32_t>((steps + 1) * c.scale));
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        // Integer division maps a pixel back to its cell. At scale 2, pixel x = 3, y = 2 belongs
        // to column 1 of row 1, which is orbit[1 * 23 + 1].
        const uint32_t colour =
            c.palette[static_cast<std::size_t>(orbit[(y / c.scale) * len + x / c.scale])];
        const uint8_t* px = &pixels[3 * (y * width + x)];
        ASSERT_EQ((uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2], colour)
            << "pixel " << x << "," << y;
      }
    }
    std::remove(path.c_str());
  }
}

TEST(Draw, TwoStatesWithColoursAreAnRgbPicture) {
  const std::string path = scratch_path("two.png");
  const Result r =
      symdyn({"draw", "90", "--len", "9", "--steps", "4", "--colors", "ff0000,00ff00", "-o", path});
  ASSERT_EQ(r.status, 0) << r.err;
  uint32_t width = 0;
  uint32_t height = 0;
  const auto pixels = read_rgb(path, width, height);
  ASSERT_EQ(width, 9u);
  ASSERT_EQ(height, 5u);
  uvector orbit;
  // The command line names no width, states, seed or boundary, so this call also fixes the
  // defaults: width 3, two states, a single 1 in the middle and no wrapping.
  symdyn::orbit_ca_reference(CA(3, 2, 90), seed_cells("middle", 90, 9, 2), 4, 0, orbit);
  // At scale 1 pixels and cells share the same index, so orbit[i] is compared with the three bytes
  // from 3 * i. State 0 must be pure red and state 1 pure green.
  for (std::size_t i = 0; i < orbit.size(); ++i) {
    const uint8_t* px = &pixels[3 * i];
    EXPECT_EQ(px[0], orbit[i] == 0 ? 255 : 0) << "pixel " << i;
    EXPECT_EQ(px[1], orbit[i] == 0 ? 0 : 255) << "pixel " << i;
    EXPECT_EQ(px[2], 0) << "pixel " << i;
  }
  std::remove(path.c_str());
}

TEST(Draw, WideRowsAreTheSameOnEveryNumberOfThreads) {
  // Three states: rows of int cells, stepped in stretches by several threads.
  std::string images[2];
  const char* jobs[2] = {"1", "4"};
  for (int i = 0; i < 2; ++i) {
    const std::string path = scratch_path(std::string("wide") + jobs[i] + ".png");
    const Result r =
        symdyn({"draw", "1815", "--width", "2", "--states", "3", "--len", "70001", "--steps", "20",
                "--seed", "random", "--cyclic", "--jobs", jobs[i], "-o", path});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(path, std::ios::binary);
    images[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
  }
  // Two unreadable or empty files would compare equal, so the size is checked too. The comparison
  // is of file bytes, which means the compressed data must match as well as the pixels.
  EXPECT_GT(images[0].size(), 1000u);
  EXPECT_TRUE(images[0] == images[1]);
}

// ---- bad arguments ----------------------------------------------------------------------

TEST(Arguments, ShapesSeedsColoursAndJobs) {
  // Several cases sit just past a limit: 19683 is 3^9, one more than the last rule of width 2 with
  // 3 states; "011001" has six digits for five cells; shard 2/2 is out of range because shards
  // count from 0. A single colour is too few for two states.
  const std::vector<std::vector<std::string>> cases = {
      {"sweep", "--rules", "1", "--lengths", "4", "--width", "0"},
      {"sweep", "--rules", "1", "--lengths", "4", "--states", "1"},
      {"sweep", "--rules", "1", "--lengths", "4", "--states", "37"},
      {"sweep", "--rules", "1", "--lengths", "4", "--width", "23"},     // 2^23 table entries
      {"sweep", "--rules", "10-16", "--lengths", "4", "--width", "2"},  // 16 rules of width 2
      {"sweep", "--rules", "1", "--lengths", "4", "--jobs", "0"},
      {"sweep", "--rules", "1", "--lengths", "4", "--jobs", "two"},
      {"sweep", "--rules", "1", "--lengths", "1-21", "--states", "3", "--width", "1", "--seed",
       "all"},  // 3^21 configurations
      {"sweep", "--rules", "1", "--lengths", "4", "--seed", "0120"},
      {"period", "19683", "5", "--width", "2", "--states", "3"},
      {"period", "5", "5", "--states", "3", "--seed", "0130"},
      {"period", "5", "5", "--seed", "@"},
      {"evolve", "30", "--steps", "4"},
      {"evolve", "30", "--len", "5"},
      {"evolve", "30", "--len", "5", "--steps", "-1"},
      {"evolve", "30", "--len", "0", "--steps", "1"},
      {"evolve", "30", "--len", "5", "--steps", "1", "--seed", "011001"},
      {"evolve", "30", "31", "--len", "5", "--steps", "1"},
      {"draw", "5", "--states", "3", "--len", "5", "--steps", "4", "-o", "x.pbm"},
      {"draw", "30", "--len", "5", "--steps", "4", "--colors", "ffffff", "-o", "x.png"},
      {"draw", "30", "--len", "5", "--steps", "4", "--colors", "ffffff,00000g", "-o", "x.png"},
      {"draw", "30", "--len", "5", "--steps", "4", "--colors", "fff,000", "-o", "x.png"},
      {"draw", "30", "--len", "5", "--steps", "4", "--colors", "ffffff,000000", "-o", "x.pbm"},
      {"classify", "--all", "--shard", "2/2"},
      {"classify", "30", "--format", "xml"},
      {"classify", "30", "--jobs", "1025"},
  };
  for (const auto& args : cases) {
    const Result r = symdyn(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown << r.err;
    EXPECT_NE(r.err.find("usage: symdyn "), std::string::npos) << shown << r.err;
    // Standard output must stay empty, so arguments have to be checked before the first result is
    // printed.
    EXPECT_EQ(r.out, "") << shown;
  }
}

}  // namespace
