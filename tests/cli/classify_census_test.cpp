// classify over whole rule spaces: a width-5 shard against classify_ca and balanced_ca, rule
// spaces past 64 bits, and the pieces of --out (they concatenate to the single run, a rerun
// skips the pieces already written).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/debruijn.h>

#include "run_cli.h"

namespace {

using symdyn::CA;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;
namespace fs = std::filesystem;

using symdyn::testing_cli::slurp;

// The files of a directory in name order.
std::vector<fs::path> files_of(const std::string& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  // A directory iterator gives its entries in no particular order, and both the indexing and the
  // joining below rely on name order.
  std::sort(files.begin(), files.end());
  return files;
}

// Joins the files with nothing between them. This equals the single run only because piece numbers
// are padded with zeros: piece-02 sorts before piece-10, where piece-2 would come after it.
std::string concatenated(const std::string& dir) {
  std::string all;
  for (const auto& file : files_of(dir)) all += slurp(file);
  return all;
}

// A fresh directory for this process, removed at the end of the test.
struct ScratchDir {
  // The constructor clears what an earlier run left but makes no directory, so the command under
  // test has to create it. Files must be read before the object goes out of scope.
  std::string path;
  explicit ScratchDir(const std::string& name) : path(scratch_path(name)) { fs::remove_all(path); }
  ~ScratchDir() { fs::remove_all(path); }
};

TEST(ClassifyCensus, AWidth5ShardMatchesClassifyCaAndBalancedCa) {
  // A prime stride, so that the shard meets every low digit of the rule numbers.
  const uint64_t stride = 65521, first = 12345;
  // Shard i/n of a plain run takes the rules i, i+n, i+2n and so on. Here that is 65551 of the
  // 2^32 rules, few enough to classify again one at a time.
  const Result r = symdyn({"classify", "--width", "5", "--all", "--block", "3", "--shard",
                           std::to_string(first) + "/" + std::to_string(stride)});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected;
  int onto = 0;
  // The counter needs 64 bits: the bound 2^32 does not fit in 32, and a narrower counter would
  // wrap and never reach it.
  for (uint64_t rule = first; rule < (uint64_t{1} << 32); rule += stride) {
    const CA ca(5, 2, mpz_class(static_cast<unsigned long>(rule)));
    const int cls = symdyn::classify_ca(ca);
    onto += cls != 0;
    expected += std::to_string(rule) + "," + std::to_string(cls) + "," +
                std::to_string(symdyn::balanced_ca(ca, 3)) + "\n";
  }
  // Keeps the comparison from resting on class 0 alone, which a command that printed 0 for each
  // rule would also satisfy.
  EXPECT_GT(onto, 0);
  // Compared as a plain truth value, because a mismatch would otherwise print both texts, each
  // with tens of thousands of lines.
  EXPECT_TRUE(r.out == expected);
}

TEST(ClassifyCensus, PiecesConcatenateToTheSingleRun) {
  // The spaces hold 2^16 = 65536 and 3^9 = 19683 rules. Neither 7 nor 12 divides either number, so
  // the pieces cannot all be of one size and a rounding slip at a border would lose or repeat a
  // rule.
  const std::vector<std::vector<std::string>> spaces = {
      {"--width", "4"},
      {"--width", "2", "--states", "3", "--format", "json", "--block", "2"},
  };
  for (const auto& space : spaces) {
    std::vector<std::string> args{"classify", "--all"};
    args.insert(args.end(), space.begin(), space.end());
    const Result whole = symdyn(args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    // 7 pieces in one run, and 12 pieces (two-digit names) over three shards.
    ScratchDir seven("pieces7"), twelve("pieces12");
    std::vector<std::string> one_run = args;
    for (const char* more : {"--pieces", "7", "--out", seven.path.c_str(), "--jobs", "3"})
      one_run.emplace_back(more);
    const Result run = symdyn(one_run);
    ASSERT_EQ(run.status, 0) << run.err;
    // With --out the lines go to the piece files and standard output stays empty.
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(files_of(seven.path).size(), 7u);
    EXPECT_TRUE(concatenated(seven.path) == whole.out) << args[3];
    // Together with --pieces, --shard deals out whole pieces, not rules: shard 0/3 of 12 writes
    // pieces 0, 3, 6 and 9. The three runs fill one directory without touching each other's files.
    for (int shard = 0; shard < 3; ++shard) {
      std::vector<std::string> part = args;
      for (const std::string& more :
           {std::string("--pieces"), std::string("12"), std::string("--out"), twelve.path,
            std::string("--shard"), std::to_string(shard) + "/3"})
        part.push_back(more);
      ASSERT_EQ(symdyn(part).status, 0);
    }
    const auto files = files_of(twelve.path);
    ASSERT_EQ(files.size(), 12u);
    // The number is as wide as the largest index, here 11, so the first piece is 00.
    EXPECT_EQ(files[0].filename().string().substr(0, 8), "piece-00");
    EXPECT_TRUE(concatenated(twelve.path) == whole.out) << args[3];
  }
}

TEST(ClassifyCensus, ARerunSkipsThePiecesAlreadyWritten) {
  ScratchDir dir("resume");
  const std::vector<std::string> args{"classify", "--width", "4",     "--all",
                                      "--pieces", "5",       "--out", dir.path};
  std::vector<std::string> first = args;
  first.insert(first.end(), {"--shard", "1/2"});
  ASSERT_EQ(symdyn(first).status, 0);
  auto files = files_of(dir.path);
  ASSERT_EQ(files.size(), 2u);  // pieces 1 and 3
  EXPECT_EQ(files[0].filename(), "piece-1.csv");
  EXPECT_EQ(files[1].filename(), "piece-3.csv");
  // A piece that is there is complete: the rerun leaves it as it is and writes the others.
  std::ofstream(files[0]) << "kept\n";
  // This run has no --shard and so covers all five pieces; it has to add 0, 2 and 4 to the two
  // already there.
  ASSERT_EQ(symdyn(args).status, 0);
  files = files_of(dir.path);
  ASSERT_EQ(files.size(), 5u);
  // The mark survives although it is no valid output: a piece counts as done by its name alone,
  // and its content is not checked. A partly written file under a final name would therefore stay
  // for good.
  EXPECT_EQ(slurp(dir.path + "/piece-1.csv"), "kept\n");
  EXPECT_EQ(slurp(dir.path + "/piece-0.csv").substr(0, 6), "0,0,0\n");
  // No temporary files are left beside the pieces.
  for (const auto& file : files) EXPECT_EQ(file.filename().string().rfind("piece-", 0), 0u);
}

TEST(ClassifyCensus, SpacesPastThe32BitLimitRunInPieces) {
  // The three-state nearest-neighbour space (3^27 rules): piece p of 10^9 holds 7625 or 7626
  // rules from floor(p 3^27 / 10^9); its lines equal those of the rules listed one by one.
  const std::string rules = "7625597484987";
  // The first piece, one from the middle and the last, where rounding at the ends of the space
  // would show.
  for (const uint64_t piece : {uint64_t{0}, uint64_t{123456789}, uint64_t{999999999}}) {
    ScratchDir dir("three");
    const Result r =
        symdyn({"classify", "--width", "3", "--states", "3", "--all", "--block", "2", "--pieces",
                "1000000000", "--out", dir.path, "--shard", std::to_string(piece) + "/1000000000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto files = files_of(dir.path);
    ASSERT_EQ(files.size(), 1u);
    char name[32];
    // The largest index, 999999999, has nine digits, hence the padding to nine.
    std::snprintf(name, sizeof name, "piece-%09llu.csv", static_cast<unsigned long long>(piece));
    EXPECT_EQ(files[0].filename(), name);
    // The product is taken before the division and can reach about 7.6 * 10^21, past 64 bits,
    // hence the big integers. Piece 0 runs from 0 up to 7625, exclusive. Each piece ends where the
    // next begins, so there are no gaps or overlaps, and the last one ends exactly at 3^27.
    mpz_class from = mpz_class(rules) * mpz_class(std::to_string(piece)) / 1000000000;
    const mpz_class to = mpz_class(rules) * mpz_class(std::to_string(piece + 1)) / 1000000000;
    std::vector<std::string> listed{"classify", "--width", "3", "--states", "3", "--block", "2"};
    for (; from < to; ++from) listed.push_back(from.get_str());
    const Result one_by_one = symdyn(listed);
    ASSERT_EQ(one_by_one.status, 0) << one_by_one.err;
    EXPECT_TRUE(slurp(files[0]) == one_by_one.out) << "piece " << piece;
  }
  // Width 7: 2^128 rules, pieces of 2^100 rules are too many for one run, and a shard of the
  // whole space too.
  EXPECT_EQ(symdyn({"classify", "--width", "7", "--all", "--pieces", "268435456", "--out",
                    scratch_path("never")})
                .status,
            2);
  EXPECT_EQ(symdyn({"classify", "--width", "7", "--all", "--shard", "0/1000"}).status, 2);
}

TEST(ClassifyCensus, PiecesNeedAnOutputDirectoryAndTheWholeSpace) {
  // Each of --pieces and --out needs the other, both need --all in place of listed rules, and the
  // number of pieces must be at least 1.
  const std::vector<std::vector<std::string>> cases = {
      {"classify", "--all", "--pieces", "4"},
      {"classify", "--all", "--out", "somewhere"},
      {"classify", "30", "--pieces", "4", "--out", "somewhere"},
      {"classify", "--all", "--pieces", "0", "--out", "somewhere"},
  };
  for (const auto& args : cases) {
    const Result r = symdyn(args);
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_EQ(r.out, "");
  }
  // A refused command must not leave the output directory behind.
  EXPECT_FALSE(fs::exists("somewhere"));
  // A directory that cannot be made or written: one error line, status 1.
  const std::string file = symdyn::testing_cli::file_with("not_a_dir", "x\n");
  // The parent is a regular file, so making the directory fails even for root, which a test based
  // on permissions would not ensure.
  const Result r = symdyn({"classify", "--all", "--pieces", "2", "--out", file + "/sub"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
}

TEST(ClassifyCensus, GnuParallelOverShardsOfPiecesGivesTheSingleRun) {
  // The text is checked and not just the status, because another tool is also installed under the
  // name parallel and takes different arguments.
  const Result version = symdyn::testing_cli::run_scripts({"parallel --version 2>/dev/null"})[0];
  if (version.out.find("GNU parallel") == std::string::npos) {
    GTEST_SKIP() << "GNU parallel is not installed (make deps installs it)";
  }
  ScratchDir dir("parallel");
  const std::string classify = "'" + symdyn::testing_cli::kSymdyn + "' classify --width 4 --all";
  // Four processes write into one directory at the same time, each its own shard of the ten
  // pieces. The cat starts only if all of them succeed, and the shell expands the pattern in name
  // order, which is piece order for the one-digit names 0 to 9.
  const std::vector<Result> runs = symdyn::testing_cli::run_scripts({
      classify,
      "parallel --will-cite " + classify + " --pieces 10 --out '" + dir.path +
          "' --jobs 1 --shard {}/4 ::: 0 1 2 3 && cat '" + dir.path + "'/piece-*.csv",
  });
  ASSERT_EQ(runs[0].status, 0) << runs[0].err;
  ASSERT_EQ(runs[1].status, 0) << runs[1].err;
  EXPECT_TRUE(runs[1].out == runs[0].out);
}

// The class counts of classify --all's lines.
std::string counts_of(const std::string& lines) {
  // The class is the one digit after the first comma: in "110,0,0" the comma is at 3 and the digit
  // at 4. This holds for the CSV lines only, not for JSON. Classes that never occur are still
  // printed with 0, as census prints them.
  std::array<uint64_t, 4> counts{};
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) ++counts[line[line.find(',') + 1] - '0'];
  std::string text;
  for (int c = 0; c < 4; ++c) text += std::to_string(c) + "," + std::to_string(counts[c]) + "\n";
  return text;
}

TEST(Census, CountsAreThoseOfClassifyAllAndShardsAddUp) {
  // Small spaces of 256, 65536, 19683 and 3125 rules, so that classify can list each one in full
  // for the comparison.
  const std::vector<std::vector<std::string>> spaces = {{"--width", "3"},
                                                        {"--width", "4"},
                                                        {"--width", "2", "--states", "3"},
                                                        {"--width", "1", "--states", "5"}};
  for (const auto& space : spaces) {
    std::vector<std::string> all{"classify", "--all"}, census{"census"};
    all.insert(all.end(), space.begin(), space.end());
    census.insert(census.end(), space.begin(), space.end());
    const Result whole = symdyn(census);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, counts_of(symdyn(all).out)) << space[1];
    std::array<uint64_t, 4> sums{};
    // Five shards divide none of the first three spaces evenly, so the sums also cover shards of
    // unequal size.
    for (int shard = 0; shard < 5; ++shard) {
      std::vector<std::string> part = census;
      part.insert(part.end(), {"--shard", std::to_string(shard) + "/5", "--jobs", "2"});
      std::istringstream in(symdyn(part).out);
      // A line such as "0,226" adds 226 to class 0: the class is its first character and the count
      // starts at the third.
      for (std::string line; std::getline(in, line);)
        sums[line[0] - '0'] += std::stoull(line.substr(2));
    }
    std::string summed;
    for (int c = 0; c < 4; ++c) summed += std::to_string(c) + "," + std::to_string(sums[c]) + "\n";
    EXPECT_EQ(summed, whole.out) << space[1];
  }
  // Without options the space is the 256 elementary rules: 226+16+8+6 = 256.
  EXPECT_EQ(symdyn({"census"}).out, "0,226\n1,16\n2,8\n3,6\n");
  // census takes no rule, and shard numbers start at 0, so 2/2 is one past the last.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"census", "30"}, {"census", "--width", "13"}, {"census", "--shard", "2/2"}}) {
    EXPECT_EQ(symdyn(args).status, 2) << args[1];
  }
}

}  // namespace
