// The two interchange forms: what the writers write reads back to the same language, the
// readers take the forms as other tools write them, and refuse what they cannot hold.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include <symdyn/langformats.h>
#include <symdyn/language.h>
#include <symdyn/regex.h>

namespace symdyn {
namespace {

// Small machines with 1 to 5 states and 1 to 3 letters. Initial or final states may be missing
// altogether, so empty languages are tested too.
FA random_fa(std::mt19937& rng) {
  const int32_t n = 1 + static_cast<int32_t>(rng() % 5);
  const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
  FA M(n, k);
  for (int32_t i = static_cast<int32_t>(rng() % (2 * n * k + 1)); i > 0; --i) {
    // The cast comes before the subtraction, so a draw of 0 becomes -1 rather than wrapping around
    // as unsigned. With k = 3 the symbols are -1 .. 2.
    const int32_t a = static_cast<int32_t>(rng() % (k + 1)) - 1;  // EPSILON now and then
    M.addTransition(static_cast<int32_t>(rng() % n), a, static_cast<int32_t>(rng() % n));
  }
  M.isEpsFree();
  for (int32_t p = 0; p < n; ++p) {
    if (rng() % 3 == 0) M.initials.insert(p);
    if (rng() % 3 == 0) M.finals.insert(p);
  }
  return M;
}

// The minimal DFA of M's language over `letters` letters.
DFA language(const FA& M, uint32_t letters) {
  DFA D, W;
  language_of(M, D);
  // Widening needs a DFA, hence the first language_of. Words using the added letters are rejected,
  // which can change the machine, so the second call brings it back to the canonical form that ==
  // relies on.
  widen_alphabet(D, letters, W);
  language_of(W, D);
  return D;
}

TEST(Formats, EveryWrittenMachineReadsBackToItsLanguage) {
  std::mt19937 rng(2605);
  for (int trial = 0; trial < 400; ++trial) {
    const FA M = random_fa(rng);
    for (const bool att : {false, true}) {
      std::stringstream file;
      att ? write_att(file, M) : write_mata(file, M);
      FA back;
      std::string error;
      ASSERT_TRUE(att ? read_att(file, back, error) : read_mata(file, back, error)) << error;
      // A file may show fewer letters than M has, for instance when the last one is on no
      // transition. More would be an error, and language() could not widen back to M's alphabet.
      ASSERT_LE(back.numSymbols(), M.numSymbols());
      // States may be numbered differently after reading, so the languages are compared and not
      // the machines.
      EXPECT_TRUE(language(back, M.numSymbols()) == language(M, M.numSymbols()))
          << (att ? "att" : "mata") << "\n"
          << file.str();
    }
  }
}

TEST(Formats, ReadersTakeTheFormsAsOtherToolsWriteThem) {
  DFA expected;
  RegexError re;
  ASSERT_TRUE(regex_to_dfa("(a|b)*ab", 0, expected, re));
  struct Case {
    bool att;
    const char* text;
  };
  // All four describe the words over a and b that end in ab. Letter numbers start at 0 in the
  // first form but at 1 in the second, where "0 1 1" is a move on a. State names need not be
  // consecutive, and the weights 0.5 and 1.5 do not affect the language.
  const Case cases[] = {
      {false,
       "# a comment\n@NFA-explicit\n%Alphabet-auto\n%Initial q0\n%Final q2\nq0 a q0\nq0 b q0\n"
       "q0 a q1\nq1 b q2\n"},
      // Numbers for the letters, a repeated key, a continued line, an epsilon token.
      {false,
       "@NFA-explicit\n%Alphabet-auto\n%Initial s\n%Final\n%Final t\n%Epsilon 9\ns 0 s\n"
       "s 1 s\\\n\ns 9 u\nu 0 v\nv 1 t\n"},
      {true, "0 0 1\n0 0 2\n0 1 1\n1 2 2\n2\n"},
      {true, "# names\n0\t0\ta\t0.5\n0 0 b\n0 7 a\n7 3 <eps>\n3 2 b\n\n2 1.5\n"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    FA M;
    std::string error;
    ASSERT_TRUE(c.att ? read_att(in, M, error) : read_mata(in, M, error)) << error << c.text;
    EXPECT_TRUE(language(M, 2) == expected) << c.text;
  }
  // Only a final line: that state is initial; an empty file: no words at all.
  for (const auto& [text, words] : {std::pair{"5\n", 1}, std::pair{"", 0}}) {
    std::istringstream in(text);
    FA M;
    std::string error;
    ASSERT_TRUE(read_att(in, M, error));
    // Where the only state is both initial and final, just the empty word is accepted, so the
    // count is 1; the empty file gives 0.
    EXPECT_EQ(language_size(language(M, 1)).count, words);
  }
}

TEST(Formats, MalformedFilesNameTheLineAndTheFault) {
  struct Case {
    bool att;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {false, "@NFA-bits\nq0 a q1\n",
       "line 1: section @NFA-bits is not an explicit NFA (@NFA-explicit)"},
      {false, "q0 a q1\n", "line 1: expected the section line @NFA-explicit"},
      {false, "", "line 1: expected the section line @NFA-explicit"},
      {false, "@NFA-explicit\nq0 a\n", "line 2: expected SOURCE SYMBOL TARGET"},
      {false, "@NFA-explicit\n%Colour red\n", "line 2: unknown key %Colour"},
      {false, "@NFA-explicit\nq0 a q1\n@NFA-explicit\n",
       "line 3: a second automaton (@NFA-explicit); one per file"},
      {false, "@NFA-explicit\nq0 a q1\nq1 1 q0\n",
       "line 2: symbol a: symbols must be all letters a-z or all numbers"},
      {false, "@NFA-explicit\nq0 70000 q1\n",
       "line 2: symbol 70000 is past the largest letter number 65535"},
      {true, "0 1 2 3 4\n", "line 1: expected SRC DST LABEL [WEIGHT] or STATE [WEIGHT]"},
      {true, "0 x 1\n", "line 1: state x is not a number"},
      {true, "0 1 ab\n",
       "line 1: label ab is neither a number up to 65536, a letter a-z nor <eps>"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    FA M;
    std::string error;
    EXPECT_FALSE(c.att ? read_att(in, M, error) : read_mata(in, M, error)) << c.text;
    // The whole message is compared, so a change of wording in a reader has to be made in this
    // table as well.
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace symdyn
