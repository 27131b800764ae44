// The language subcommands (regex, language, count, words, sample, toregex, convert) and the
// re:EXPR operands of the machine commands, run as programs, output byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;

using symdyn::testing_cli::slurp;

// The minimal DFA of (a|b)*abb, numbered breadth first.
const char kAbb[] = "DFA\n   4   2\n   1   1\n   4\n   2   2   2   2\n   1   3   4   1\n";

using Case = symdyn::testing_cli::CommandCase;
using symdyn::testing_cli::expect_cases;

// A row lists the arguments, the exit status, stdout and stderr, in that order. Status 0 goes with
// a result, 1 with an expression or memory budget that fails, 2 with a bad command line.
TEST(LanguageCommands, ExpressionsInAndOut) {
  // A printed DFA gives its states and letters, then the initial state and the number of final
  // states, the final states, and one row per letter with the target of each state. For a over two
  // letters the rows are 2 3 3 and 3 3 3: state 3 is the sink that keeps the table complete. Error
  // columns count from 1 inside the expression, without the re: prefix, so the end of (ab is
  // column 4.
  expect_cases({
      {{"regex", "(a|b)*abb"}, 0, kAbb, ""},
      {{"regex", "a", "--letters", "2"},
       0,
       "DFA\n   3   2\n   1   1\n   2\n   2   3   3\n   3   3   3\n",
       ""},
      {{"toregex", "re:a*b"}, 0, "a*b\n", ""},
      {{"toregex", "re:[]"}, 0, "[]\n", ""},
      {{"toregex", "re:()"}, 0, "()\n", ""},
      {{"toregex", "re:(a|b)*"}, 0, ".*\n", ""},
      {{"regex", "a|"},
       1,
       "",
       "error: column 3: expected a letter, '.', '[' or '(', found the end\n"},
      {{"regex", "abc", "--letters", "2"},
       1,
       "",
       "error: column 3: letter 'c' is outside the alphabet a-b\n"},
      {{"toregex", "re:(ab"},
       1,
       "",
       "error: re:(ab: column 4: expected ')' to close the '(' of column 1, found the end\n"},
      {{"regex", "a{1000000000}", "--max-memory", "64M"},
       1,
       "",
       "error: needs more than 96.9 GiB of memory (limit 64 MiB; set --max-memory)\n"},
  });
  // Letters are written a to z, so 27 is one too many. The fault lies in an option value, hence
  // status 2 and not the 1 of a bad expression.
  const Result bad = symdyn({"regex", "a", "--letters", "27"});
  EXPECT_EQ(bad.status, 2);
  // The written DFA reads back; toregex's text reads back to the same language.
  const std::string out = scratch_path("abb.dfa");
  // With -o the DFA goes to the file that the next steps read, so a failure here has to end the
  // test.
  ASSERT_EQ(symdyn({"regex", "(a|b)*abb", "-o", out}).status, 0);
  EXPECT_EQ(slurp(out), kAbb);
  const std::string text = symdyn({"toregex", out}).out;
  // The text of toregex may differ from (a|b)*abb, so the languages are compared and not the
  // strings. The substr drops the newline that ends the output, which would otherwise become part
  // of the expression.
  EXPECT_EQ(symdyn({"equivalent", out, "re:" + text.substr(0, text.size() - 1)}).status, 0);
}

TEST(LanguageCommands, OperationsOnLanguages) {
  // An FA lists the counts of initial and final states, then those states, then one transition per
  // line as state, letter, state. This one loops in 1 on both letters and reads ab through 2 to 3,
  // so it accepts the words that end in ab.
  const std::string ab = file_with("ab.fa", "FA\n3 2\n1 1\n1\n3\n1 1 1\n1 2 1\n1 1 2\n2 2 3\n");
  // An expression reaches up to its highest letter: re:a alone has one letter, but beside re:c it
  // is widened to three, which gives the union a row for b that leads to the sink. A file keeps
  // its size, so the two-letter FA and re:c are refused.
  expect_cases({
      {{"language", "minus", "re:(a|b)*", "re:(a|b)*aa(a|b)*"},
       0,
       "DFA\n   3   2\n   1   2\n   1   2\n   2   3   3\n   1   1   3\n",
       ""},
      {{"language", "intersect", ab, "re:(a|b)*b"},
       0,
       "DFA\n   3   2\n   1   1\n   3\n   2   2   2\n   1   3   1\n",
       ""},
      {{"language", "complement", "re:a"},
       0,
       "DFA\n   3   1\n   1   2\n   1   3\n   2   3   3\n",
       ""},
      {{"language", "union", "re:a", "re:c"},
       0,
       "DFA\n   3   3\n   1   1\n   2\n   2   3   3\n   3   3   3\n   2   3   3\n",
       ""},
      {{"language", "union", ab, "re:c"},
       1,
       "",
       "error: " + ab + " has 2 letters and re:c has 3; the languages must share their alphabet\n"},
      {{"language", "star", "re:ab"},
       0,
       "DFA\n   3   2\n   1   1\n   1\n   2   3   3\n   3   1   3\n",
       ""},
      {{"language", "frob", "re:a"},
       2,
       "",
       "symdyn language: OP: expected one of "
       "union|intersect|minus|xor|complement|concat|star|reverse|lquotient|rquotient, got "
       "'frob'\n"
       "usage: symdyn language OP A [B] [-o OUT]\nRun 'symdyn language --help' for details.\n"},
  });
  // Each operation through the command agrees with its expression.
  struct Same {
    // Holds the operation and its operands; the loop puts the subcommand in front.
    std::vector<std::string> args;
    // An expression for the same language, written by hand.
    std::string expr;
  };
  // The xor of a* and (a|b)* is the set of words with at least one b, since a* lies inside (a|b)*.
  // Reversing ab* moves the a to the end, giving b*a.
  for (const Same& s : std::vector<Same>{
           {{"union", "re:a*", "re:b*"}, "a*|b*"},
           {{"xor", "re:a*", "re:(a|b)*"}, "(a|b)*b(a|b)*"},
           {{"concat", "re:a*", "re:b"}, "a*b"},
           {{"reverse", "re:ab*"}, "b*a"},
       }) {
    std::vector<std::string> args{"language"};
    args.insert(args.end(), s.args.begin(), s.args.end());
    const Result r = symdyn(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Comparing bytes works because both commands print the minimal DFA in the same breadth first
    // numbering; a change of numbering in one of them would fail here although the languages
    // agree.
    EXPECT_EQ(r.out, symdyn({"regex", s.expr, "--letters", "2"}).out) << s.expr;
  }
}

TEST(LanguageCommands, CountingListingAndSampling) {
  // The first expression describes the words without bb, whose counts are Fibonacci numbers:
  // length 2 has aa, ab and ba, so 3. The empty word prints as 0, while a length without words
  // prints nothing in words and is an error in sample. The last row asks for counts up to
  // 2^300000, numbers that gain a bit with each length and outgrow 64 MiB.
  expect_cases({
      {{"count", "re:(a|ba)*(b|())", "--upto", "6"},
       0,
       "0,1\n1,2\n2,3\n3,5\n4,8\n5,13\n6,21\n",
       ""},
      {{"count", "re:.*", "--letters", "2"},
       2,
       "",
       "symdyn count: unknown option '--letters'\nusage: symdyn count A --upto N\n"
       "Run 'symdyn count --help' for details.\n"},
      {{"words", "re:a*b*", "--length", "3"}, 0, "aaa\naab\nabb\nbbb\n", ""},
      {{"words", "re:()|a", "--length", "0"}, 0, "0\n", ""},
      {{"words", "re:a", "--length", "2"}, 0, "", ""},
      {{"sample", "re:(ab|b)*", "--length", "8", "--count", "4", "--seed", "7"},
       0,
       "bababbab\nbbbbabab\nabababbb\nabbabbab\n",
       ""},
      {{"sample", "re:ab", "--length", "3"}, 1, "", "error: re:ab has no word of length 3\n"},
      {{"count", "re:(a|b)*", "--upto", "300000", "--max-memory", "64M"},
       1,
       "",
       "error: needs more than 64 MiB of memory (limit 64 MiB; set --max-memory)\n"},
  });
  const Result big = symdyn({"count", "re:(a|b|c)*", "--upto", "100"});
  ASSERT_EQ(big.status, 0);
  // This is 3^100, far beyond 64 bits. The newlines on both sides tie the match to a whole line,
  // so extra digits would not pass.
  EXPECT_NE(big.out.find("\n100,515377520732011331036461129765621272702107522001\n"),
            std::string::npos);
}

TEST(LanguageCommands, ConvertKeepsTheLanguageInEveryForm) {
  const std::string mata = scratch_path("m.mata"), att = scratch_path("m.att"),
                    value = scratch_path("m.fa");
  ASSERT_EQ(symdyn({"convert", "re:(a|b)*ab", mata}).status, 0);
  // The mata text writes the letters a and b as 0 and 1 and counts states from q0.
  EXPECT_EQ(slurp(mata),
            "@NFA-explicit\n%Alphabet-auto\n%Initial q0\n%Final q2\nq0 0 q1\nq0 1 q0\nq1 0 q1\n"
            "q1 1 q2\nq2 0 q1\nq2 1 q0\n");
  ASSERT_EQ(symdyn({"convert", mata, att}).status, 0);
  // In this form a line is source, target, letter, and letters start at 1 because 0 stands for the
  // empty word. States are renumbered in the order their names appear in the mata text, q0, q2,
  // q1, so q0 0 q1 becomes 0 2 1 and the final state is 1.
  EXPECT_EQ(slurp(att), "0 2 1\n0 0 2\n1 2 1\n1 0 2\n2 2 1\n2 1 2\n1\n");
  ASSERT_EQ(symdyn({"convert", att, value}).status, 0);
  // Just the keyword is pinned: the result is an FA, whatever its numbering.
  EXPECT_EQ(slurp(value).substr(0, 3), "FA\n");
  // The three files form a chain, each converted from the one before, so a language lost early
  // would show in the later ones too.
  for (const std::string& f : {mata, att, value})
    EXPECT_EQ(symdyn({"equivalent", f, "re:(a|b)*ab"}).status, 0) << f;
  // The brzozowski method numbers states breadth first, as regex does, which allows a comparison
  // of bytes.
  EXPECT_EQ(symdyn({"minimize", "--method", "brzozowski", att}).out,
            symdyn({"regex", "(a|b)*ab"}).out);
  const std::string bits = file_with("bits.mata", "@NFA-bits\n");
  expect_cases({
      {{"convert", bits, "-"},
       1,
       "",
       "error: " + bits + ": line 1: section @NFA-bits is not an explicit NFA (@NFA-explicit)\n"},
  });
}

TEST(LanguageCommands, MachineCommandsTakeExpressions) {
  // includes asks whether the first language lies inside the second. If not, it prints a word of
  // the first that the second lacks, here b, and ends with status 3, which scripts can tell from
  // the 1 of an unreadable operand.
  expect_cases({
      {{"includes", "re:a*", "re:(a|b)*"}, 0, "", ""},
      {{"includes", "re:(a|b)*", "re:a*"}, 3, "b\n", ""},
      {{"equivalent", "re:(a|b)*", "re:(a*b*)*"}, 0, "", ""},
      {{"minimize", "re:a*"}, 0, "DFA\n   1   1\n   1   1\n   1\n   1\n", ""},
      {{"determinize", "re:a*"}, 0, "DFA\n   1   1\n   1   1\n   1\n   1\n", ""},
      {{"dot", "re:a"},
       0,
       "digraph DFA {\n  rankdir=LR;\n  node [shape=circle];\n  1;\n  2 [shape=doublecircle];\n"
       "  3;\n  start [shape=point];\n  start -> 1;\n  1 -> 2 [label=\"a\"];\n"
       "  2 -> 3 [label=\"a\"];\n  3 -> 3 [label=\"a\"];\n}\n",
       ""},
      {{"includes", "re:a(", "re:a"},
       1,
       "",
       "error: re:a(: column 3: expected ')' to close the '(' of column 2, found the end\n"},
  });
}

}  // namespace
