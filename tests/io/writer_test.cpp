/*
 * Compares the text that the writers for automata, cellular automata and semigroups produce with
 * exact expected strings, so a change in spacing, numbering or line breaks shows at once. The
 * WriteForms cases write into string streams, while the WriteAtomFile cases send values through
 * write_atom to files in a scratch directory and check contents, permissions and messages. States
 * and letters are stored from 0 and appear in the text from 1.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include <symdyn/ioatom.h>
#include <symdyn/sgroup.h>
#include <symdyn/values.h>

#include "io_fixtures.h"

namespace symdyn {
namespace {

using io_test::list;
using io_test::printed;
using io_test::set_of;
using io_test::slurp;

// Each triple is source, letter, target: {0, 0, 1} is written as "1 1 2". EPSILON is written as
// letter 0, so the last triple becomes "2 0 1".
const std::vector<Transition> kLoopAndEps = {{0, 0, 0}, {0, 0, 1}, {1, EPSILON, 0}};

// The flag has to be passed on every call, because default arguments are not part of a function
// pointer's type.
template <class M>
std::string file_form(std::ostream& (*writer)(std::ostream&, const M&, bool), const M& m,
                      bool nolabels) {
  std::ostringstream os;
  writer(os, m, nolabels);
  return os.str();
}

TEST(WriteForms, SemiautomatonWithAndWithoutLabels) {
  SA m(2, 1, kLoopAndEps);
  const std::string body = "SA\n   2   1\n   1   1   1\n   1   1   2\n   2   0   1\n";
  EXPECT_EQ(file_form(write_sa, m, false), body);
  // Labels may mix strings and numbers. Their line follows the body only when the flag is false;
  // without labels there is no such line at all.
  m.labels = list({UList("x"), UList(7)});
  EXPECT_EQ(file_form(write_sa, m, false), body + "(x, 7)\n");
  EXPECT_EQ(file_form(write_sa, m, true), body);
}

TEST(WriteForms, FiniteAutomatonListsItsStateSets) {
  // The second header line counts initial and final states. The initial states then come out as "3
  // 1", in the order they were put in, not sorted.
  const FA m(3, 1, {{0, 0, 2}}, set_of(3, {2, 0}), set_of(3, {1}));
  EXPECT_EQ(file_form(write_fa, m, false),
            "FA\n   3   1\n   2   1\n   3   1\n   2\n   1   1   3\n");
  // No initial state: an empty line stands for the list.
  const FA none(2, 1, {}, set_of(2, {}), set_of(2, {0, 1}));
  EXPECT_EQ(file_form(write_fa, none, false), "FA\n   2   1\n   0   2\n\n   1   2\n");
}

TEST(WriteForms, DfaRowsPerLetter) {
  DFA d(3, 2);
  // One row of targets per letter: the first three entries send states 0, 1, 2 to 1, 2, 0 and are
  // written "2 3 1". Unlike the FA form, the second header line starts with the initial state
  // itself, here 2, and only then counts the final states.
  d.trmat = {1, 2, 0, 0, 0, 2};
  d.initial = 1;
  d.finst.insert(2);
  d.labels = list({UList(1), UList(2), UList(3)});
  EXPECT_EQ(file_form(write_dfa, d, false),
            "DFA\n   3   2\n   2   1\n   3\n   2   3   1\n   1   1   3\n(1, 2, 3)\n");
  // Over no letters: the header lines and the final states, no rows.
  DFA none(2, 0);
  none.finst.insert(0);
  EXPECT_EQ(file_form(write_dfa, none, true), "DFA\n   2   0\n   1   1\n   1\n");
}

TEST(WriteForms, ThousandStatesWidenTheHeaderOnly) {
  SA m(1000, 2, {{998, 1, 0}, {999, 1, 999}});
  // A number that fills its field still gets a blank before it, so that it reads back alone.
  EXPECT_EQ(file_form(write_sa, m, true), "SA\n    1000       2\n 999   2   1\n 1000   2 1000\n");
  DFA d(1000, 1);
  d.initial = 999;
  const std::string text = file_form(write_dfa, d, true);
  EXPECT_EQ(text.substr(0, 39), "DFA\n    1000       1\n    1000       0\n\n");
  // The single letter gives one row of 1000 targets in fields of 8, plus a newline. The 39
  // characters before it are 4 for the tag line, two header lines of 17 and the empty line of
  // final states.
  EXPECT_EQ(text.size(), 39u + 8000u + 1u);
  // Fewer than 1000 members keep fields of 4, whatever the state numbers.
  FA fa(2000, 1);
  fa.initials.insert(1499);
  fa.initials.insert(9);
  EXPECT_EQ(file_form(write_fa, fa, true), "FA\n    2000       1\n       2       0\n 1500  10\n\n");
  // A cellular automaton keeps fields of 4 in its header even at 1000 states, so just the
  // separating blank is added.
  std::ostringstream os;
  write_ca(os, CA(1000, 2, 5));
  EXPECT_EQ(os.str(), "CA\n 1000   2\n5\n");
}

TEST(WriteForms, CellularAutomatonAndSemigroup) {
  std::ostringstream os;
  // The rule is an arbitrary-precision integer, written in full with its sign on a line of its
  // own.
  write_ca(os, CA(3, 2, mpz_class("-1234567890123456789012345678901234567890")));
  EXPECT_EQ(os.str(), "CA\n   3   2\n-1234567890123456789012345678901234567890\n");

  SGroupBuilder builder(2, 1, uvector{1, 0});
  SGroup sg;
  generate(builder, sg, 1);
  std::ostringstream sgText;
  std::ostringstream reference;
  write_sg(sgText, sg);
  print_value_text(reference, sg);
  EXPECT_EQ(sgText.str().substr(0, 7), "SGroup\n");
  EXPECT_EQ(sgText.str(), reference.str());
}

TEST(WriteForms, RawWriterIgnoresValuesWithoutFileForm) {
  // All three values share one stream, so stray output from the number or the graph would show up
  // before the CA text.
  std::ostringstream os;
  write_atom_raw(os, UList(5), false);
  write_atom_raw(os, UList(new GraphAtom(2, 0)), false);
  write_atom_raw(os, UList(new CAAtom(CA(3, 2, 110))), false);
  EXPECT_EQ(os.str(), "CA\n   3   2\n110\n");
}

class WriteAtomFile : public io_test::ScratchDir {};

TEST_F(WriteAtomFile, BareNameLeavesLabelsOutAndTheFlagChooses) {
  SA m(2, 1, {{0, 0, 1}});
  m.labels = list({UList("a"), UList("b")});
  const UList sa(new SAAtom(m));
  const std::string body = "SA\n   2   1\n   1   1   2\n";

  // A bare path leaves the labels out. In a list of path and flag, 0 writes them and 2 leaves them
  // out.
  EXPECT_TRUE(write_atom(sa, UList(path("bare"))).is_nil());
  EXPECT_EQ(slurp(path("bare")), body);
  write_atom(sa, list({UList(path("with")), UList(0)}));
  EXPECT_EQ(slurp(path("with")), body + "(a, b)\n");
  write_atom(sa, list({UList(path("without")), UList(2)}));
  EXPECT_EQ(slurp(path("without")), body);
}

TEST_F(WriteAtomFile, OtherValuesAreWrittenInPrintedFormAndReadBackAsNil) {
  const UList value = list({UList(1), UList("ab"), UList(new GraphAtom(1, 0))});
  write_atom(value, UList(path("list")));
  EXPECT_EQ(slurp(path("list")), "(1, ab, Graph[1, 0, 4, (())])\n");
  EXPECT_TRUE(read_atom(UList(path("list"))).is_nil());

  SGroupBuilder builder(2, 1, uvector{1, 0});
  SGroup sg;
  generate(builder, sg, 1);
  const UList sgValue(new SGAtom(sg));
  write_atom(sgValue, UList(path("sg")));
  // A semigroup goes the same way as the list above: its printed form plus a newline, which
  // read_atom turns into nil although the file holds a whole value.
  EXPECT_EQ(slurp(path("sg")), printed(sgValue) + "\n");
  EXPECT_TRUE(read_atom(UList(path("sg"))).is_nil());
}

// The inner block closes the stream, so the 1000 characters are on disk before write_atom opens
// the file. Without truncation most of them would remain after the short new text.
TEST_F(WriteAtomFile, ExistingFilesAreTruncated) {
  {
    std::ofstream out(path("old"));
    out << std::string(1000, 'x');
  }
  write_atom(UList(new CAAtom(CA(3, 2, 30))), UList(path("old")));
  EXPECT_EQ(slurp(path("old")), "CA\n   3   2\n30\n");
}

TEST_F(WriteAtomFile, NewFilesGetMode0664BeforeTheUmask) {
  // The umask belongs to the whole process, so it is restored before the assertions, which may
  // leave the test early. 0664 loses nothing to 002 and becomes 0640 under 027.
  const mode_t saved = umask(002);
  write_atom(UList(1), UList(path("a")));
  umask(027);
  write_atom(UList(1), UList(path("b")));
  umask(saved);
  struct stat a {};
  struct stat b {};
  ASSERT_EQ(stat(path("a").c_str(), &a), 0);
  ASSERT_EQ(stat(path("b").c_str(), &b), 0);
  EXPECT_EQ(a.st_mode & 0777, 0664u);
  EXPECT_EQ(b.st_mode & 0777, 0640u);
}

TEST_F(WriteAtomFile, UnwritablePathsAreReported) {
  // The first path is an existing directory, the second lies below directories that do not exist.
  // Since write_atom returns nil on success too, the message is what tells the failure apart.
  for (const std::string& name : {dir_.string(), path("no/such/dir")}) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(write_atom(UList(1), UList(name)).is_nil());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "write_atom:  cannot open " + name + "\n");
  }
}

TEST(WriteAtomDeathTest, BadFileSpecificationsExit) {
  // Each call runs in a child process, so its exit does not end the test run. A number cannot
  // serve as path, a list needs its flag as well, and the string "1" does not count as a number.
  const UList v(1);
  EXPECT_EXIT(write_atom(v, UList(3)), ::testing::ExitedWithCode(1),
              "^error: svalue: wrong atom\n$");
  EXPECT_EXIT(write_atom(v, list({UList(3), UList(0)})), ::testing::ExitedWithCode(1),
              "^error: svalue: wrong atom\n$");
  EXPECT_EXIT(write_atom(v, list({UList("/dev/null")})), ::testing::ExitedWithCode(1),
              "^error: ivalue: wrong atom\n$");
  EXPECT_EXIT(write_atom(v, list({UList("/dev/null"), UList("1")})), ::testing::ExitedWithCode(1),
              "^error: ivalue: wrong atom\n$");
}

TEST(WriteAtom, AFullDeviceIsReported) {
  // This device opens normally and refuses the data, so the error can appear only when the text is
  // actually written out, not at opening.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ::testing::internal::CaptureStderr();
  write_atom(UList(new SAAtom(SA(2, 1, kLoopAndEps))), UList("/dev/full"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error: write_atom: cannot write /dev/full: No space left on device\n");
}

}  // namespace
}  // namespace symdyn
