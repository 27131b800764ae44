// The basins and rings commands, byte for byte, and the two against each other.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;

// Runs basins, which gives statistics and drawings of a rule's configurations on a ring, and
// rings, which tells for each length up to a bound whether the rule is one-to-one there. Output is
// compared with literal text, and drawings go to scratch files that are read back as raw bytes, a
// missing one reading as empty. The two commands are then held against each other: a 1 from rings
// must match a basins run in which every configuration has one preimage.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Basins, StatisticsAsTextAndJson) {
  Result r = symdyn({"basins", "110", "--len", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The figures check each other. The in-degree counts add up to the states, 10+15+6+1 = 32, and
  // so do the preimages, 15*1+6*2+1*5 = 32, because each configuration has exactly one successor.
  EXPECT_EQ(r.out,
            "states 32\n"
            "garden_of_eden 10\n"
            "cyclic 1\n"
            "cycles 1:1\n"
            "max_transient 5\n"
            "indegree 0:10 1:15 2:6 5:1\n");
  // Three fixed points and one cycle of length 8 make the 11 cyclic configurations. The output has
  // to be the same whatever the number of jobs.
  r = symdyn({"basins", "30", "--len", "4", "--format", "json", "--jobs", "3"});
  EXPECT_EQ(r.out,
            "{\"states\":16,\"garden_of_eden\":5,\"cyclic\":11,\"cycles\":{\"1\":3,\"8\":1},"
            "\"max_transient\":1,\"indegree\":{\"0\":5,\"1\":6,\"2\":5}}\n");
  r = symdyn({"basins", "1", "--len", "3", "--width", "2", "--states", "3", "--format", "json"});
  EXPECT_EQ(r.out,
            "{\"states\":27,\"garden_of_eden\":22,\"cyclic\":5,\"cycles\":{\"2\":1,\"3\":1},"
            "\"max_transient\":1,\"indegree\":{\"0\":22,\"1\":1,\"2\":3,\"20\":1}}\n");
  // The shift: every configuration on a cycle, one preimage each.
  EXPECT_EQ(symdyn({"basins", "170", "--len", "4"}).out,
            "states 16\ngarden_of_eden 0\ncyclic 16\ncycles 1:2 2:1 4:3\nmax_transient 0\n"
            "indegree 1:16\n");
}

TEST(Basins, DotAndPngDrawings) {
  const std::string dot = scratch_path("basins.dot");
  const std::string png = scratch_path("basins.png");
  Result r = symdyn({"basins", "90", "--len", "3", "--dot", dot, "--png", png});
  ASSERT_EQ(r.status, 0) << r.err;
  // Nodes and edges follow the configuration number, whose lowest digit is the leftmost cell, so
  // number 1 is 100. The boxes are the configurations on a cycle, here the four that map to
  // themselves.
  EXPECT_EQ(read_file(dot),
            "digraph basins {\n  node [shape=circle, fontsize=8];\n"
            "  \"000\" [shape=box];\n  \"100\";\n  \"010\";\n  \"110\" [shape=box];\n"
            "  \"001\";\n  \"101\" [shape=box];\n  \"011\" [shape=box];\n  \"111\";\n"
            "  \"000\" -> \"000\";\n  \"100\" -> \"011\";\n  \"010\" -> \"101\";\n"
            "  \"110\" -> \"110\";\n  \"001\" -> \"110\";\n  \"101\" -> \"101\";\n"
            "  \"011\" -> \"011\";\n  \"111\" -> \"000\";\n}\n");
  // A readable PNG: four fixed points, each with one configuration above it, a column and
  // a gap of two per basin; two rows.
  png_image image{};
  // libpng's simplified API wants a zeroed structure with the version set before the read begins,
  // or it refuses the file.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, png.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 4u * 3 * 6 + 16);
  EXPECT_EQ(image.height, 2u * 24 + 16);
  // Only the header was read, so the state that libpng keeps for the rest of the image has to be
  // released by hand.
  png_image_free(&image);
  // A run that fails leaves an earlier drawing as it was.
  const std::string kept = file_with("kept.dot", "earlier\n");
  // Length 10 is small enough to be drawn, so the run fails on its memory budget with status 1,
  // not on its arguments with status 2.
  r = symdyn({"basins", "90", "--len", "10", "--dot", kept, "--max-memory", "1K"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
  EXPECT_EQ(read_file(kept), "earlier\n");
}

TEST(Rings, OneToOneLengthsAgreeWithBasins) {
  // On a ring of 3 each cell of rule 150 becomes the sum of all three cells, so 100 and 010 both
  // go to 111: hence the 0 at length 3.
  EXPECT_EQ(symdyn({"rings", "150", "--upto", "7"}).out, "1,1\n2,1\n3,0\n4,1\n5,1\n6,0\n7,1\n");
  EXPECT_EQ(symdyn({"rings", "170", "--upto", "2"}).out, "1,1\n2,1\n");
  for (const char* rule : {"30", "45", "60", "105", "154", "204"}) {
    const Result rings = symdyn({"rings", rule, "--upto", "9"});
    // A failed run with no output would leave the loop below without a single comparison.
    ASSERT_EQ(rings.status, 0) << rings.err;
    std::istringstream lines(rings.out);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
      const Result b = symdyn({"basins", rule, "--len", std::to_string(n)});
      // One-to-one on a finite ring means that all 2^n configurations have in-degree 1. The
      // newlines on both sides make the match cover the whole line: for n = 3, "indegree 1:8"
      // matches but "indegree 0:2 1:4 2:2" does not.
      const bool one =
          b.out.find("\nindegree 1:" + std::to_string(1 << n) + "\n") != std::string::npos;
      EXPECT_EQ(line, std::to_string(n) + "," + (one ? "1" : "0")) << "rule " << rule;
    }
  }
}

TEST(Rings, BadInput) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 is for arguments that are refused, status 1 for a run that is accepted and then
  // fails. The border shows at --len: 41 is refused, while 40 is accepted and runs out of budget.
  for (const Case& c : std::vector<Case>{
           {{"basins", "30"}, 2},
           {{"basins", "30", "--len", "0"}, 2},
           {{"basins", "30", "--len", "65"}, 2},
           {{"basins", "30", "--len", "41"}, 2},  // 2^41 configurations
           {{"basins", "30", "--len", "13", "--dot", "x.dot"}, 2},
           {{"basins", "30", "--len", "4", "--format", "csv"}, 2},
           {{"basins", "30", "--len", "4", "--width", "13"}, 2},
           {{"basins", "256", "--len", "4"}, 2},
           {{"basins", "30", "--len", "40"}, 1},  // past the memory budget
           {{"basins", "30", "--len", "20", "--max-memory", "1M"}, 1},
           {{"rings", "30"}, 2},
           {{"rings", "30", "--upto", "0"}, 2},
           {{"rings", "30", "--upto", "3", "--states", "37"}, 2},
           {{"rings", "30", "31", "--upto", "3"}, 2},
       }) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.out, "");
    if (c.status == 1) {
      EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
      // The first newline is also the last character, so the message is a single line. With an
      // empty message both sides would wrap to the same value; the check above rules that out.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
  }
}

}  // namespace
