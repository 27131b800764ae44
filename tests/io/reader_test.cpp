/*
 * Feeds small texts to the atom readers and compares the machine, or the complaint, that comes
 * back. Most tests go through read_text, which wraps the text in a stream for read_atom_raw and
 * yields a UList; the tests check its type before looking inside. Texts count states and symbols
 * from 1, the machines from 0. Malformed text gives nil and an error with a line number, on stderr
 * from read_atom_raw and in a string from read_atom_checked. States and symbols out of range stop
 * the program in read_atom_raw, while read_atom_tolerant reports them like other errors. The last
 * test compares the reader with plain stream extraction on random files.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/ioatom.h>
#include <symdyn/values.h>

#include "io_fixtures.h"

namespace symdyn {
namespace {

using io_test::printed;
using io_test::read_text;
using namespace std::string_literals;

TEST(ReadAtom, SemiautomatonTransitionsAndEpsFree) {
  // The header alone is a complete machine: two states, one symbol and no transitions.
  const UList plain = read_text("SA\n   2   1\n");
  ASSERT_EQ(plain.atom_type(), SAA);
  EXPECT_EQ(sa_value(plain).numStates(), 2u);
  EXPECT_EQ(sa_value(plain).numTransitions(), 0u);
  // With no transition on the empty word the reader can settle this flag at 1; one such
  // transition, as in the next text, makes it 0.
  EXPECT_EQ(sa_value(plain).epsFree, 1);

  // Line breaks carry no meaning; the symbol 0 is the empty word.
  const UList eps = read_text("SA 2 1 1 1 1\n1 1\n2   2 0 1");
  ASSERT_EQ(eps.atom_type(), SAA);
  const SA& m = sa_value(eps);
  // After the header 2 1 the numbers group in threes across the line breaks: 1 1 1, then 1 1 2,
  // then 2 0 1. Each is lowered by one, and the symbol 0 becomes EPSILON.
  EXPECT_EQ(m.transitions, (std::vector<Transition>{{0, 0, 0}, {0, 0, 1}, {1, EPSILON, 0}}));
  EXPECT_EQ(m.flags().epsFree, 0);
  // Reading computes epsFree for a semiautomaton but does not analyse the machine further, so
  // these three stay at 2.
  EXPECT_EQ(m.accessible, 2);
  EXPECT_EQ(m.deterministic, 2);
  EXPECT_EQ(m.minimal, 2);
  EXPECT_TRUE(m.labels.is_nil());
}

TEST(ReadAtom, TransitionsEndAtTheEndOrAtTheLabels) {
  // The labels are read past and dropped, whatever their texts hold between the parentheses.
  const std::vector<std::string> texts = {"SA 2 1 1 1 2", "SA 2 1 1 1 2 (1, 2)\n",
                                          "SA 2 1\n1 1 2\n(q(0, ((r\n), \xc3\xa9)\n\n",
                                          "SA 2 1 1 1 2\n(CA[ 110, 3, 2], SA[ 0, 0, ()])"};
  for (const std::string& text : texts) {
    ::testing::internal::CaptureStderr();
    // The capture must be closed by GetCapturedStderr before the next round opens another, since
    // GoogleTest allows one at a time.
    const UList x = read_text(text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << text;
    ASSERT_EQ(x.atom_type(), SAA) << text;
    // The four texts differ only in their tails, so the same single transition must come out of
    // each. The third has unbalanced parentheses inside the labels, which shows that they are not
    // matched up.
    EXPECT_EQ(sa_value(x).transitions, (std::vector<Transition>{{0, 0, 1}})) << text;
    EXPECT_TRUE(sa_value(x).labels.is_nil());
  }
  // The printed order differs from the order read: the text gives the initial state 1 and zero
  // final states before the matrix, while the printed form puts the matrix first.
  EXPECT_EQ(printed(read_text("DFA 1 1 1 0 1\n(q)\n")), "DFA[ 1, 1, ((1)), 1, ()]");
  EXPECT_EQ(printed(read_text("FA 1 1 1 0 1 1 1 1 (x) ")), "FA[ 1, 1, ((1,1,1)), (1), ()]");
  // A width of 3 over 2 states has 2^(2^3) = 256 rules, so 255 is the last one. The printed form
  // puts the rule before the width and the states.
  EXPECT_EQ(printed(read_text("CA 3 2 255\n")), "CA[ 255, 3, 2]");
}

// What follows the body is the end or the labels; anything else, a labels line cut off, and a
// rule that is no rule of its width and states name the line of the fault.
TEST(ReadAtom, MalformedTailsAndRuleNumbersNameTheirLine) {
  const std::string dfa = "DFA\n 2 1\n 1 0\n\n 2 1\n";
  // Each message begins with the line of the fault. For labels cut off that is the last line
  // holding anything but white space: in the case with "2 1 1" after the labels it is 3, although
  // blank lines follow. Bytes outside ASCII are echoed as \x escapes, and a long rule is echoed as
  // its first 40 digits and "...". The number of rules is k^(k^w), as in 3^(3^2) = 19683, and is
  // left as a power when it is huge.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SA 3 2\n1 1 2\nxyz\n2 1 3\n",
       "3: SA: expected a transition or the state labels, found xyz"},
      {"SA 2 1 1 1 2 x 2 1 1", "1: SA: expected a transition or the state labels, found x"},
      {"SA 2 1\n1 1 2\nnil", "3: SA: expected a transition or the state labels, found nil"},
      {"SA 2 1 1 1 2 -x 1 1 1", "1: SA: expected a transition or the state labels, found -x"},
      {"SA 2 1 1 1 2\n\xc3\xa9t\xc3\xa9\n",
       "2: SA: expected a transition or the state labels, found \\xc3\\xa9t\\xc3\\xa9"},
      {"SA 2 1\n\x8f\xff\x01\xa0 1 1 1",
       "2: SA: expected a transition or the state labels, "
       "found \\x8f\\xff\\x01\\xa0"},
      {"FA 2 1 1 1 1 2\n1 1 2\n\nzz", "4: FA: expected a transition or the state labels, found zz"},
      {dfa + " 3\n",
       "6: DFA: expected the end of the input or the state labels after the matrix, found 3"},
      {dfa + "CA 3 2 110\n",
       "6: DFA: expected the end of the input or the state labels after the matrix, found CA"},
      {dfa + "\x02",
       "6: DFA: expected the end of the input or the state labels after the matrix, "
       "found a control byte"},
      {"CA 3 2 110 5",
       "1: CA: expected the end of the input or the state labels after the rule, found 5"},
      // Labels cut off, run on, or holding a byte that no text holds.
      {"SA 2 1 1 1 2\n" + std::string(100000, '('),
       "2: SA: the state labels are cut off (they do not end with a closing parenthesis)"},
      {"SA 2 1\n1 1 2\n(1, (2,\n 3",
       "4: SA: the state labels are cut off (they do not end with a closing parenthesis)"},
      {"SA 2 1 1 1 2\n(1, 2)\n2 1 1\n\n",
       "3: SA: the state labels are cut off (they do not end with a closing parenthesis)"},
      {dfa + "(1, 2",
       "6: DFA: the state labels are cut off (they do not end with a closing "
       "parenthesis)"},
      {"SA 2 1 1 1 2\n(1,\0 2)\n"s, "2: SA: a NUL byte in the state labels"},
      // Rule numbers outside 0 .. k^(k^w) - 1, as the commands refuse them.
      {"CA\n 3 2\n256\n",
       "3: CA: the rule 256 is out of range: there are 256 rules of width 3 "
       "over 2 states"},
      {"CA 3 2 -5",
       "1: CA: the rule -5 is out of range: there are 256 rules of width 3 over 2 "
       "states"},
      {"CA 3 2 99999999999999999999999999",
       "1: CA: the rule 99999999999999999999999999 is out "
       "of range: there are 256 rules of width 3 over 2 "
       "states"},
      {"CA 2 3 19683",
       "1: CA: the rule 19683 is out of range: there are 19683 rules of width 2 "
       "over 3 states"},
      {"CA 8 2 " + std::string(80, '9'), "1: CA: the rule " + std::string(40, '9') +
                                             "... is out of range: there are 2^256 rules "
                                             "of width 8 over 2 states"},
      {"CA 5 5 -1",
       "1: CA: the rule -1 is out of range: there are 5^(5^5) rules of width 5 over "
       "5 states"},
      {"CA 1 1 1", "1: CA: the rule 1 is out of range: there are 1 rules of width 1 over 1 states"},
  };
  for (const auto& [text, message] : cases) {
    std::istringstream is(text);
    std::string error;
    // The checked reader is used because it hands the message back as a string, with the given
    // name in place of "input".
    EXPECT_TRUE(read_atom_checked(is, "m.txt", error).is_nil()) << text;
    EXPECT_EQ(error, "m.txt:" + message) << text;
  }
  // The largest rule of each size is still one.
  EXPECT_EQ(printed(read_text("CA 2 3 19682")), "CA[ 19682, 2, 3]");
  // Here k^(k^w) would be 0^(0^0) = 0 rules, leaving no number in range, yet the rule 0 is
  // accepted for this empty size.
  EXPECT_EQ(printed(read_text("CA 0 0 0")), "CA[ 0, 0, 0]");
}

// The second line holds the counts, 3 initial states and 1 final state, and the two lists follow
// in that order.
TEST(ReadAtom, FiniteAutomatonStateListsKeepFirstInsertionOrder) {
  const UList x = read_text("FA\n 3 2\n 3 1\n 3 1 3\n 2\n 1 2 3\n 3 0 1\n");
  ASSERT_EQ(x.atom_type(), FAA);
  const FA& m = fa_value(x);
  // The list 3 1 3 becomes 2, 0: the repeated state is dropped and the order of first appearance
  // is kept, not sorted.
  EXPECT_EQ(m.initials.members(), (uvector{2, 0}));
  EXPECT_EQ(m.finals.members(), (uvector{1}));
  // The capacity is the number of states. Here the list also has 3 entries; the DFA test below
  // tells the two apart, with one final state and a capacity of 3.
  EXPECT_EQ(m.initials.capacity(), 3);
  EXPECT_EQ(m.transitions, (std::vector<Transition>{{0, 1, 2}, {2, EPSILON, 0}}));
  EXPECT_EQ(m.epsFree, 0);
}

TEST(ReadAtom, DfaMatrixIsLetterMajorAndReadingStopsAtTheEnd) {
  std::istringstream is("DFA 3 2\n 2 1\n 3\n 2 3 1\n 1 1 3\n");
  const UList x = read_atom_raw(is);
  ASSERT_EQ(x.atom_type(), DFAA);
  const DFA& d = dfa_value(x);
  // One row per letter, one column per state: 2 3 1 are the targets under the first letter and 1 1
  // 3 those under the second. State p under letter s is found at s * 3 + p, so trans(2, 1) is
  // entry 5, which is 2.
  EXPECT_EQ(d.trmat, (uvector{1, 2, 0, 0, 0, 2}));
  EXPECT_EQ(d.trans(0, 0), 1);
  EXPECT_EQ(d.trans(2, 1), 2);
  EXPECT_EQ(d.initial, 1);
  EXPECT_EQ(d.finst.members(), (uvector{2}));
  EXPECT_EQ(d.finst.capacity(), 3);
  // Unlike for SA and FA, the reader leaves this flag at 2 for a DFA.
  EXPECT_EQ(d.flags().epsFree, 2);
  // The reader goes on past the matrix to the end of the stream, because it has to see whether
  // labels or stray text follow. A stream therefore holds one machine.
  EXPECT_TRUE(is.eof());
}

TEST(ReadAtom, CellularAutomatonRuleOfAnyLength) {
  // A rule of 45 digits, far beyond 64 bits, so it has to pass through mpz_class without
  // narrowing. It is in range, as width 5 over 3 states gives 3^243 rules.
  const std::string rule = "123456789012345678901234567890123456789012345";
  const UList x = read_text("CA\n   5   3\n" + rule + "\n");
  ASSERT_EQ(x.atom_type(), CAA);
  EXPECT_EQ(ca_value(x), CA(5, 3, mpz_class(rule)));
}

TEST(ReadAtom, OtherKeywordsAnswerNilQuietly) {
  // Keywords must match as whole words and in upper case: "sa", "SAA" and "DFAX" are not keywords,
  // nor is the bracketed form that the printer writes. Unlike a fault after a known keyword, these
  // give nil without a message, as does empty input.
  const std::vector<std::string> texts = {
      "",        "   \n",       "sa 2 1 1 1 1",  "SA[ 2, 1, ((1,1,1))]", "SGroup\n   2   2   1\n",
      "SAA 2 1", "(1, 2, 3)\n", "DFAX 1 1 1 0 1"};
  for (const std::string& text : texts) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(read_text(text).is_nil()) << text;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << text;
  }
}

// Every malformed input answers nil with one error line saying what is wrong.
TEST(ReadAtom, MalformedInputAnswersNilWithOneErrorLine) {
  // The DFA of 100000000 by 20 passes the size check with its 2000000000 targets and fails only
  // when the matrix is read; the one of 65536 by 65536, with 4294967296, is refused at the header.
  // An initial state of a DFA that is out of range is an ordinary error here, while a final state
  // or target out of range stops the program, as the death test below shows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SA", "SA: the header does not hold two numbers"},
      {"DFA 2", "DFA: the header does not hold two numbers"},
      {"FA two 1", "FA: the header does not hold two numbers"},
      {"SA -1 2", "SA: negative size in the header"},
      {"CA 3 -2 110", "CA: negative size in the header"},
      {"SA 268435457 1", "SA: the header sizes 268435457 and 1 are too large"},
      {"DFA 65536 65536 1 0", "DFA: the header sizes 65536 and 65536 are too large"},
      {"SA 99999999999 1", "SA: the header sizes 99999999999 and 1 are too large"},
      {"FA 2 1", "FA: the counts of initial and final states are missing"},
      {"FA 2 1 1 x", "FA: the counts of initial and final states are missing"},
      {"FA 2 1 -1 0", "FA: negative count of initial or final states"},
      {"FA 2 1 2 0 1", "FA: the initial states stop after 1 of 2 numbers"},
      {"FA 2 1 1 2147483647 1 2 1", "FA: the final states stop after 2 of 2147483647 numbers"},
      {"DFA 2 1 1", "DFA: the initial state or the count of final states is missing"},
      {"DFA 2 1 1 -3", "DFA: negative count of final states"},
      {"DFA 2 1 3 0 1 1", "DFA: the initial state 3 is not a state"},
      {"DFA 2 1 0 0 1 1", "DFA: the initial state 0 is not a state"},
      {"DFA 2 1 1 1 x", "DFA: the final states stop after 0 of 1 numbers"},
      {"DFA 2 2 1 0 1 2 1", "DFA: the matrix stops after 3 of 4 targets"},
      // A header that claims two thousand million targets costs nothing when none follow.
      {"DFA 100000000 20 1 0", "DFA: the matrix stops after 0 of 2000000000 targets"},
      {"CA 3 2", "CA: the rule number is missing"},
      {"CA 3 2 12x", "CA: the rule 12x is not a decimal number"},
      {"CA 3 2 " + std::string(50, '7') + "y",
       "CA: the rule " + std::string(40, '7') + "... is not a decimal number"},
  };
  for (const auto& [text, message] : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(read_text(text).is_nil()) << text;
    // Each text is a single line, so the line number is fixed at 1.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: input:1: " + message + "\n");
  }
}

// Data cut off or corrupted inside the body: nil and one error line naming the line where the
// fault is, instead of a machine that silently lacks the rest.
TEST(ReadAtom, CutOffOrCorruptBodiesNameTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A transition cut short: by the end of the input, by a word, by a NUL.
      {"SA\n 3 2\n 1 1 2\n 2 2",
       "4: SA: the transition starting with 2 is cut short (the input ends)"},
      {"SA\n 2 1\n 1 1 2\n 2 1\n(labels)\n",
       "4: SA: the transition starting with 2 is cut short (a word follows)"},
      {"FA\n 2 1\n 1 1\n 1\n 2\n 1 1\0 2\n"s,
       "6: a malformed number (1 and then a byte 0) where a transition goes"},
      {std::string("SA\n 2 1\n 1 1 2\n", 16) + std::string("\0 1 1 1\n", 9),
       "4: SA: a control byte in the transitions"},
      {"SA 2 1\n1 1\n\x01",
       "2: SA: the transition starting with 1 is cut short (a control byte follows)"},
      // Numbers that overflow an int, or do not end where a number ends.
      {"SA\n 3 2\n 1 1 2\n 12345678901 1 1\n",
       "4: the number 12345678901 where a transition goes is out of range"},
      {"SA 3 2\n1 1 99999999999999999999999\n",
       "2: the number 99999999999999999999999 where a transition goes is out of range"},
      {"DFA 2 1\n1 1\n2\n1 2x\n",
       "4: a malformed number (2 and then a byte 120) where a target goes"},
      {"FA 2 1\n1 0\n+\n", "3: FA: the initial states stop after 0 of 1 numbers"},
      {"SA 99999999999999999999 1",
       "1: the number 99999999999999999999 where a header size goes is out of range"},
      // Counts and lists that end early keep their messages, now with the line.
      {"DFA\n 2 2\n 1 1\n 2\n 1 2\n", "5: DFA: the matrix stops after 2 of 4 targets"},
      {"FA\n 3 1\n 2 0\n 1\n", "4: FA: the initial states stop after 1 of 2 numbers"},
      // Tokens past their bounds.
      {"SA 2 1 1 1 " + std::string(5000, '1'), "1: a number of more than 4096 characters"},
  };
  for (const auto& [text, message] : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(read_text(text).is_nil()) << text;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: input:" + message + "\n") << text;
  }
  // Streams that never yield a token end with an error, not a hang: a word without end, and
  // white space without end.
  struct EndlessBlanks : std::streambuf {
    char blanks[4096];
    EndlessBlanks() { std::fill(blanks, blanks + sizeof blanks, ' '); }
    // Hands out the same 4096 blanks at each refill and never signals the end, so only a limit
    // inside the reader can stop the reading.
    int_type underflow() override {
      setg(blanks, blanks, blanks + sizeof blanks);
      return ' ';
    }
  } endless;
  std::istream blank_stream(&endless);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(read_atom_raw(blank_stream).is_nil());
  // The line stays 1 because the blanks hold no line break.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error: input:1: no data in 64 MiB of white space\n");
  // One byte more than the 1048576 allowed for the first word. NUL is not white space, so the
  // whole run counts as a single word.
  std::istringstream zeros(std::string((1 << 20) + 1, '\0'));
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(read_atom_raw(zeros).is_nil());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error: input:1: a first word of more than 1048576 bytes is no keyword\n");
}

TEST(ReadAtom, CheckedReadingNamesTheSourceAndPrintsNothing) {
  // The text of the first case in the test above, so the two readers can be seen to differ only in
  // where the message goes and which name it carries.
  std::istringstream is("SA\n 3 2\n 1 1 2\n 2 2");
  std::string error;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(read_atom_checked(is, "nfa.txt", error).is_nil());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(error, "nfa.txt:4: SA: the transition starting with 2 is cut short (the input ends)");
  std::istringstream good("SA 2 1 1 1 2");
  EXPECT_EQ(read_atom_checked(good, "nfa.txt", error).atom_type(), SAA);
  // The string still held the message of the failed read, so success must clear it; a caller may
  // reuse one string for several reads.
  EXPECT_EQ(error, "");
}

TEST(ReadAtom, EmptyMachinesAreValid) {
  const UList dfa = read_text("DFA 0 0 1 0");
  ASSERT_EQ(dfa.atom_type(), DFAA);
  // The initial state 1 is not a state of a machine without states, but it is accepted here and
  // the result equals a default DFA. With one state or more the range check applies.
  EXPECT_EQ(dfa_value(dfa), DFA());
  // Without letters the matrix has 2 * 0 = 0 targets, so the text ends after the final state 1.
  const UList noLetters = read_text("DFA 2 0 2 1 1");
  ASSERT_EQ(noLetters.atom_type(), DFAA);
  EXPECT_TRUE(dfa_value(noLetters).trmat.empty());
  EXPECT_EQ(dfa_value(noLetters).initial, 1);
  const UList fa = read_text("FA 0 0 0 0");
  ASSERT_EQ(fa.atom_type(), FAA);
  EXPECT_EQ(fa_value(fa).numStates(), 0u);
}

TEST(ReadAtom, TolerantReaderReportsRangeFaults) {
  // The same kinds of fault that stop the program in the death test below. The condition in
  // parentheses is the one that the assertion there prints, followed by an explanation in the
  // counting of the text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SA 2 1 1 2 1",
       "SA: a state or symbol is out of range (0 <= s && s <= k): the symbol 2 is not one of 0 .. "
       "1 "
       "(symbols count from 1, 0 is the empty word)"},
      {"SA 2 1 3 1 1",
       "SA: a state or symbol is out of range (0 < p && p <= n): the state 3 is not one of 1 .. 2 "
       "(states count from 1)"},
      {"FA 2 1 1 0 0",
       "FA: a state or symbol is out of range (0 < q && q <= n): the state 0 is not one of 1 .. 2 "
       "(states count from 1)"},
      {"DFA 2 1 1 0 1 3",
       "DFA: a state or symbol is out of range (0 < q && q <= n): the state 3 is not one of 1 .. 2 "
       "(states count from 1)"},
  };
  for (const auto& [text, message] : cases) {
    std::istringstream is(text);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(read_atom_tolerant(is).is_nil()) << text;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: input:1: " + message + "\n");
  }
  std::istringstream good("SA 2 1 1 1 2");
  EXPECT_EQ(read_atom_tolerant(good).atom_type(), SAA);
}

TEST(ReadAtomDeathTest, StatesAndSymbolsOutOfRangeStopTheProgram) {
  // A regular expression, so the dot and the parentheses are escaped and the line number in the
  // source is left open.
  const std::string where =
      "ioatom\\.cpp:[0-9]+: struct UList read_atom_raw\\(class istream &\\): ";
  // The letters tell which number is at fault: p and q are the ends of a transition and s its
  // symbol; listed initial and final states and matrix targets are checked as q. In "FA 2 1 0 1 0"
  // there are no initial states and the one final state is 0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SA 2 1 1 2 1", "0 <= s && s <= k"}, {"SA 2 1 1 -1 1", "0 <= s && s <= k"},
      {"SA 2 1 3 1 1", "0 < p && p <= n"},  {"SA 2 1 0 1 1", "0 < p && p <= n"},
      {"SA 2 1 1 1 3", "0 < q && q <= n"},  {"FA 2 1 1 0 3", "0 < q && q <= n"},
      {"FA 2 1 0 1 0", "0 < q && q <= n"},  {"FA 2 1 0 0 1 1 3", "0 < q && q <= n"},
      {"DFA 2 1 1 1 5", "0 < q && q <= n"}, {"DFA 2 1 1 0 1 0", "0 < q && q <= n"},
  };
  // Each death test runs the statement in a child process, so the loop survives the abort and goes
  // on. The conditions hold no special characters of a regular expression and need no escaping.
  for (const auto& [text, condition] : cases)
    EXPECT_DEATH(read_text(text), where + "Assertion `" + condition + "' failed\\.") << text;
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F to share one.
class ReadAtomFile : public io_test::ScratchDir {};

TEST_F(ReadAtomFile, ReadsANamedFile) {
  {
    // The inner block closes the stream, and so flushes the text to disk, before the file is read.
    std::ofstream out(path("m.sa"));
    out << "SA\n   2   1\n   1   1   2\n";
  }
  const UList x = read_atom(UList(path("m.sa")));
  ASSERT_EQ(x.atom_type(), SAA);
  EXPECT_EQ(printed(x), "SA[ 2, 1, ((1,1,2))]");
}

TEST_F(ReadAtomFile, MissingFilesAndDirectoriesCannotBeOpened) {
  // Linux lets a directory be opened for reading and fails only at the read, so it is tested
  // beside the missing file; both must give the same line.
  for (const std::string& name : {path("missing.sa"), dir_.string()}) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(read_atom(UList(name)).is_nil());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "read_atom:  cannot open " + name + "\n");
  }
}

TEST(ReadAtomDeathTest, ANameThatIsNoTextExits) {
  // A wrong argument type ends the program by a normal exit with status 1, not by an abort as the
  // range assertions do. The anchors make sure that nothing else is printed.
  EXPECT_EXIT(read_atom(UList(3)), ::testing::ExitedWithCode(1), "^error: svalue: wrong atom\n$");
}

}  // namespace
}  // namespace symdyn

namespace symdyn {
namespace {

// The reader against plain formatted extraction on well-formed files with every kind of
// separator, signs and leading zeros: the same transitions, in the same order.
TEST(ReadAtom, AgreesWithFormattedExtractionOnRandomFiles) {
  // The seed is fixed, so a failing file comes back when the same program is run again.
  std::mt19937 rng(20);
  const std::vector<std::string> blanks = {" ", "\t", "\n", "\r\n", "\v", "\f", "  \n\n "};
  auto blank = [&] { return blanks[rng() % blanks.size()]; };
  // A quarter of the numbers get a plus sign, a quarter get zero to four leading zeros, and the
  // rest are plain. The numbers passed in are not negative, so a prefix cannot land before a minus
  // sign.
  auto written = [&](int x) {
    std::string digits = std::to_string(x);
    switch (rng() % 4) {
      case 0:
        return "+" + digits;
      case 1:
        return std::string(rng() % 5, '0') + digits;
      default:
        return digits;
    }
  };
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 9);
    // There may be no symbols at all; the symbols drawn below run from 0 to k, so transitions on
    // the empty word occur even then.
    const int k = static_cast<int>(rng() % 4);
    std::string text = "SA" + blank() + written(n) + blank() + written(k);
    const int count = static_cast<int>(rng() % 30);
    for (int i = 0; i < count; ++i) {
      for (int x : {1 + static_cast<int>(rng() % n), static_cast<int>(rng() % (k + 1)),
                    1 + static_cast<int>(rng() % n)})
        text += blank() + written(x);
    }
    // Labels on about half of the files. Their opening parenthesis makes the extraction of a
    // number fail, which ends the reference loop just as the end of the text does.
    if (rng() % 2 == 0) text += blank() + "((1, 2), (3))" + blank();

    std::istringstream reference(text);
    std::string keyword;
    int rn = 0;
    int rk = 0;
    // Formatted extraction skips the same white space, accepts a plus sign and reads in decimal,
    // so leading zeros do not turn a number into octal.
    reference >> keyword >> rn >> rk;
    std::vector<Transition> expected;
    // Stops at the first incomplete triple. The symbol 0 becomes -1 here, so the comparison below
    // also relies on EPSILON being -1.
    for (int p = 0, s = 0, q = 0; reference >> p >> s >> q;)
      expected.push_back({p - 1, s - 1, q - 1});

    ::testing::internal::CaptureStderr();
    const UList x = read_text(text);
    ASSERT_EQ(::testing::internal::GetCapturedStderr(), "") << text;
    ASSERT_EQ(x.atom_type(), SAA) << text;
    EXPECT_EQ(sa_value(x).numStates(), static_cast<uint32_t>(rn));
    EXPECT_EQ(sa_value(x).numSymbols(), static_cast<uint32_t>(rk));
    EXPECT_EQ(sa_value(x).transitions, expected) << text;
  }
}

}  // namespace
}  // namespace symdyn
