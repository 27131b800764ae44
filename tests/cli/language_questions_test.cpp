// Quotients by a word (language lquotient/rquotient), emptiness and universality with a
// witness (empty, universal) and the size of a language (count --summary), run as programs:
// output byte for byte, and on random machines against brute force over short words.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/ioatom.h>
#include <symdyn/language.h>
#include <symdyn/values.h>

#include "lang/brute.h"
#include "run_cli.h"

namespace {

using symdyn::DFA;
using symdyn::brute::Word;
using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::symdyn;

using Case = symdyn::testing_cli::CommandCase;
using symdyn::testing_cli::expect_cases;

// Builds expected outputs with the regex command itself. The letter count has to be given because
// a quotient keeps the alphabet of its operand: ab* alone would have two letters, but as a
// quotient of ab*c it has three.
std::string regex_out(const std::string& expr, int letters) {
  return symdyn({"regex", expr, "--letters", std::to_string(letters)}).out;
}

// Serves both as the input file of a command and as its expected output, so the writer used here
// must give the same layout as the commands print.
std::string dfa_text(const DFA& D) {
  std::ostringstream os;
  symdyn::write_dfa(os, D, true);
  return os.str();
}

// An ASSERT cannot be used in a function that returns a value, so the checks record a failure and
// go on. The type is therefore tested again before the conversion, and another kind of value
// yields a default DFA.
DFA parse_dfa(const std::string& text) {
  std::istringstream is(text);
  std::string error;
  const symdyn::UList v = symdyn::read_atom_checked(is, "output", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(v.atom_type(), symdyn::DFAA);
  return v.atom_type() == symdyn::DFAA ? symdyn::dfa_value(v) : DFA();
}

// Takes u by value, so the caller's word stays as it was and can be joined to the next one.
Word concat(Word u, const Word& v) {
  u.insert(u.end(), v.begin(), v.end());
  return u;
}

// A machine with missing moves: the words (ab)* read by an FA over two letters.
const char kAbStar[] = "FA\n2 2\n1 1\n1\n1\n1 1 2\n2 2 1\n";

TEST(LanguageQuestions, QuotientsByAWord) {
  const std::string ab = file_with("abstar.fa", kAbStar);
  const std::string usage =
      "usage: symdyn language OP A [B] [-o OUT]\nRun 'symdyn language --help' for details.\n";
  // The left quotient keeps each w for which the word followed by w is in the language, the right
  // quotient each w for which w followed by the word is. So ab*c gives b*c after ab on the left,
  // and ab* before bc on the right. The empty word, given as 0 or as an empty argument, changes
  // nothing, and a word that leads nowhere, such as bb, leaves the empty language.
  expect_cases({
      {{"language", "lquotient", "re:ab*c", "ab"}, 0, regex_out("b*c", 3), ""},
      {{"language", "rquotient", "re:ab*c", "bc"}, 0, regex_out("ab*", 3), ""},
      {{"language", "lquotient", "re:ab*c", "0"}, 0, regex_out("ab*c", 3), ""},
      {{"language", "rquotient", "re:ab*c", ""}, 0, regex_out("ab*c", 3), ""},
      {{"language", "lquotient", ab, "aba"}, 0, regex_out("b(ab)*", 2), ""},
      {{"language", "rquotient", ab, "b"}, 0, regex_out("(ab)*a", 2), ""},
      {{"language", "lquotient", ab, "bb"}, 0, regex_out("[]", 2), ""},
      // An expression takes the letters of the word; a file keeps its own.
      {{"language", "lquotient", "re:ab", "c"}, 0, regex_out("[]", 3), ""},
      {{"language", "lquotient", ab, "abc"},
       1,
       "",
       "error: the word abc has the letter 'c', outside the 2 letters of " + ab + "\n"},
      {{"language", "rquotient", "re:a", "aB"},
       1,
       "",
       "error: the word aB has 'B', which is no letter (a word is written with the letters a, "
       "b, ...; the empty word as 0)\n"},
      {{"language", "lquotient", "re:a", "a0"},
       1,
       "",
       "error: the word a0 has '0', which is no letter (a word is written with the letters a, "
       "b, ...; the empty word as 0)\n"},
      {{"language", "lquotient", "re:a"},
       2,
       "",
       "symdyn language: lquotient needs an operand A and a WORD\n" + usage},
      {{"language", "rquotient", "re:a", "a", "b"},
       2,
       "",
       "symdyn language: rquotient needs an operand A and a WORD\n" + usage},
      {{"language", "lquotient", "re:a(", "a"},
       1,
       "",
       "error: re:a(: column 3: expected ')' to close the '(' of column 2, found the end\n"},
  });
  // The dash takes the machine from stdin. Reading ab goes from state 1 to 2 and back to 1, so the
  // quotient is the language itself.
  const Result piped = symdyn({"language", "lquotient", "-", "ab"}, kAbStar);
  EXPECT_EQ(piped.out, regex_out("(ab)*", 2));
}

TEST(LanguageQuestions, EmptinessAndUniversalityWithAWitness) {
  const std::string ab = file_with("abstar2.fa", kAbStar);
  const std::string wide =
      file_with("wide.dfa", dfa_text(DFA(1, 27)));  // one state, 27 letters, no final state
  // The witness is the first word by length and then by letters. From c|ba|b it is b, shorter than
  // ba and before c. In the longer universal row the empty word, a, b and aa are accepted, and ab
  // is the first one missing. The wide machine has no words, yet sample reports its 27 letters, so
  // the alphabet is checked before the length.
  expect_cases({
      {{"empty", "re:[]"}, 0, "", ""},
      {{"empty", "re:()"}, 3, "0\n", ""},
      {{"empty", "re:c|ba|b"}, 3, "b\n", ""},
      {{"empty", ab}, 3, "0\n", ""},
      {{"universal", "re:(a|b)*"}, 0, "", ""},
      {{"universal", "re:a*"}, 0, "", ""},
      {{"universal", "re:[]"}, 3, "0\n", ""},
      {{"universal", "re:(a|b)*(a|bb)|()|b"}, 3, "ab\n", ""},
      {{"universal", ab}, 3, "a\n", ""},
      {{"empty", "re:a", "re:b"},
       2,
       "",
       "symdyn empty: expected one operand\nusage: symdyn empty A\n"
       "Run 'symdyn empty --help' for details.\n"},
      {{"universal", wide},
       1,
       "",
       "error: " + wide + ": more than 26 letters cannot be written as words\n"},
      {{"words", wide, "--length", "1"},
       1,
       "",
       "error: " + wide + ": more than 26 letters cannot be written as words\n"},
      {{"sample", wide, "--length", "1"},
       1,
       "",
       "error: " + wide + ": more than 26 letters cannot be written as words\n"},
      {{"empty", "re:(a"},
       1,
       "",
       "error: re:(a: column 3: expected ')' to close the '(' of column 1, found the end\n"},
  });
}

TEST(LanguageQuestions, SizeOfALanguage) {
  const std::string ab = file_with("abstar3.fa", kAbStar);
  const std::string usage =
      "usage: symdyn count A --upto N\nRun 'symdyn count --help' for details.\n";
  // The language a{2,3}|b has the words b, aa and aaa, hence 3, 1 and 3. A shortest length of 0
  // means the empty word is present, while none means there is no word, so the two stay distinct
  // in the output.
  expect_cases({
      {{"count", "re:a{2,3}|b", "--summary"}, 0, "cardinality,3\nshortest,1\nlongest,3\n", ""},
      {{"count", "re:()", "--summary"}, 0, "cardinality,1\nshortest,0\nlongest,0\n", ""},
      {{"count", "re:[]", "--summary"}, 0, "cardinality,0\nshortest,none\nlongest,none\n", ""},
      {{"count", ab, "--summary"}, 0, "cardinality,infinite\nshortest,0\nlongest,infinite\n", ""},
      {{"count", "re:.{100}", "--letters", "2", "--summary"},
       2,
       "",
       "symdyn count: unknown option '--letters'\n" + usage},
      {{"count", "re:a", "--summary", "--upto", "3"},
       2,
       "",
       "symdyn count: --upto and --summary exclude each other\n" + usage},
  });
  // Counts past any machine number.
  const Result big = symdyn({"count", "re:[ab]{100}", "--summary"});
  // Two choices at each of 100 places make 2^100 words, all of the same length.
  EXPECT_EQ(big.out, "cardinality,1267650600228229401496703205376\nshortest,100\nlongest,100\n");
}

// Random machines through the commands, against the library and against brute force: the
// quotients by their definitions on all words up to length 6, the witnesses as the first
// words in the order by length and then by letters, the size from the words of lengths up
// to 2n - 1 (an n-state DFA with infinitely many words has one of a length in n .. 2n - 1).
TEST(LanguageQuestions, RandomMachinesAgainstBruteForce) {
  // A fixed seed repeats the same sequence of draws, so the round number in a failure message is
  // enough to find its machine again.
  std::mt19937 rng(2611);
  // Machines have at most 4 states, so the size check needs lengths up to 2 * 4 - 1 = 7. Raising
  // the number of states means raising this too. Over two letters that makes 255 words.
  constexpr int32_t kMax = 7;
  const std::vector<Word> all = symdyn::brute::all_words(2, kMax);  // by length, letter order
  for (int round = 0; round < 24; ++round) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 4);
    const DFA A = symdyn::brute::random_dfa(rng, n, 2);
    const std::string path = file_with("random" + std::to_string(round) + ".dfa", dfa_text(A));
    Word u;
    // Draws a length from 0 to 3 and then the letters, 0 for a and 1 for b. The empty word comes
    // up too.
    for (uint32_t len = rng() % 4; len > 0; --len) u.push_back(static_cast<int32_t>(rng() % 2));
    const std::string word = u.empty() ? "0" : symdyn::brute::text(u);
    for (const bool left : {true, false}) {
      const Result r = symdyn({"language", left ? "lquotient" : "rquotient", path, word});
      ASSERT_EQ(r.status, 0) << r.err;
      DFA lib;
      // Both library calls write their result to lib. The word goes in as numbers, where the
      // command gets it as text.
      left ? symdyn::language_left_quotient(A, u, lib) : symdyn::language_right_quotient(A, u, lib);
      // Agreement with the library shows that the command passes its operands and prints
      // correctly, but not that the quotient is right. The words below check that apart from it.
      EXPECT_EQ(r.out, dfa_text(lib)) << round;
      const DFA Q = parse_dfa(r.out);
      for (const Word& w : all) {
        // The words are sorted by length, so the first one longer than 6 ends the scan.
        if (w.size() > 6) break;
        // With u = ab and w = b, the left quotient must accept w exactly when A accepts abb, the
        // right one exactly when A accepts bab.
        EXPECT_EQ(symdyn::brute::accepts(Q, w),
                  symdyn::brute::accepts(A, left ? concat(u, w) : concat(w, u)))
            << round << (left ? " left " : " right ") << word << " " << symdyn::brute::text(w);
      }
    }
    // Returns the first word whose membership in A equals the argument, in the form the commands
    // print, or an empty string if there is none. The scan is conclusive: a state that can be
    // reached at all is reached by a word shorter than n, so at most 3 letters.
    auto first = [&](bool in) -> std::string {
      for (const Word& w : all)
        if (symdyn::brute::accepts(A, w) == in)
          return w.empty() ? "0\n" : symdyn::brute::text(w) + "\n";
      return "";
    };
    // The first accepted word is the witness against emptiness, the first rejected one the witness
    // against universality. An empty string means that the property holds.
    const std::string in = first(true), out = first(false);
    const Result empty = symdyn({"empty", path}), universal = symdyn({"universal", path});
    EXPECT_EQ(empty.status, in.empty() ? 0 : 3) << round;
    EXPECT_EQ(empty.out, in) << round;
    EXPECT_EQ(universal.status, out.empty() ? 0 : 3) << round;
    EXPECT_EQ(universal.out, out) << round;
    // The size, from the accepted lengths below 2n.
    uint64_t count = 0;
    bool infinite = false;
    // -1 marks that no accepted word has been seen yet.
    int64_t shortest = -1, longest = -1;
    for (const Word& w : all) {
      const int64_t len = static_cast<int64_t>(w.size());
      if (len >= 2 * n || !symdyn::brute::accepts(A, w)) continue;
      // A run over n or more letters visits some state twice, and that loop can be repeated
      // without end. With n = 2, an accepted word of length 2 or 3 settles it.
      if (len >= n) infinite = true;
      // The count is printed just for finite languages. There the accepted words are shorter than
      // n, so none is cut off by the bound on the length.
      ++count;
      // Holds because the words come in order of length.
      if (shortest < 0) shortest = len;
      longest = std::max(longest, len);
    }
    // The empty language is tested before the infinite one for the longest length, so no accepted
    // word gives none in both lines.
    const std::string expected =
        "cardinality," + (infinite ? std::string("infinite") : std::to_string(count)) +
        "\nshortest," + (shortest < 0 ? std::string("none") : std::to_string(shortest)) +
        "\nlongest," +
        (shortest < 0 ? std::string("none")
         : infinite   ? std::string("infinite")
                      : std::to_string(longest)) +
        "\n";
    EXPECT_EQ(symdyn({"count", path, "--summary"}).out, expected) << round;
  }
}

}  // namespace
