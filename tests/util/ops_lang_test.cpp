// The value operations on languages: results as the library's, nil for every bad argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/language.h>
#include <symdyn/ops_lang.h>
#include <symdyn/regex.h>
#include <symdyn/values.h>

namespace symdyn {
namespace {

// Builds the expected side of a comparison straight from the library's parser, over the two
// letters a and b. A parse error is recorded as a test failure but doesn't stop the test.
DFA dfa_of(const std::string& expr) {
  DFA D;
  RegexError error;
  EXPECT_TRUE(regex_to_dfa(expr, 2, D, error));
  return D;
}

TEST(OpsLang, OperationsAnswerMinimalDfasAndNilForBadArguments) {
  // The words containing aa. No word of b* does, so subtracting b below must give this language
  // back unchanged.
  const UList a = regexDFA(UList("(a|b)*aa(a|b)*"));
  const UList b = regexDFA(UList("b*"), UList(2));
  ASSERT_EQ(a.atom_type(), DFAA);
  EXPECT_TRUE(dfa_value(languageFSM(UList("minus"), a, b)) == dfa_of("(a|b)*aa(a|b)*"));
  EXPECT_TRUE(dfa_value(languageFSM(UList("union"), a, b)) == dfa_of("b*|(a|b)*aa(a|b)*"));
  EXPECT_TRUE(dfa_value(languageFSM(UList("complement"), a)) == dfa_of("(b|ab)*a?"));
  // Removing a leading a leaves words that start with a, whose aa straddled the cut, or words that
  // still contain aa.
  EXPECT_TRUE(dfa_value(quotientWordFSM(a, UList("a"))) == dfa_of("a(a|b)*|(a|b)*aa(a|b)*"));
  EXPECT_TRUE(dfa_value(quotientWordFSM(b, UList("b"), UList(1))) == dfa_of("b*"));
  EXPECT_EQ(std::string(toRegexFSM(languageFSM(UList("complement"), a)).svalue()), "(b|ab)*a?");
  // A malformed expression answers with a message string, not nil; column 3 is just past the two
  // characters read.
  EXPECT_EQ(std::string(regexDFA(UList("a|")).svalue()),
            "column 3: expected a letter, '.', '[' or '(', found the end");
  // Counts past 32 bits come as big integers.
  const UList counts = countWordsFSM(regexDFA(UList(".*"), UList(2)), UList(40));
  EXPECT_EQ(counts.car().ivalue(), 1);
  UList last = counts;
  while (!last.cdr().is_nil()) last = last.cdr();
  EXPECT_EQ(last.car().atom_type(), INTEGER);
  // In turn: an unknown operation, a missing operand, one too many, alphabets of different size, a
  // non-DFA operand, a non-string expression, too many letters, a letter outside the alphabet, a
  // negative length and a non-DFA.
  for (const UList& bad :
       {languageFSM(UList("frob"), a, b), languageFSM(UList("union"), a),
        languageFSM(UList("star"), a, b), languageFSM(UList("union"), a, regexDFA(UList("c"))),
        languageFSM(UList("union"), a, UList(3)), regexDFA(UList(3)),
        regexDFA(UList("a"), UList(27)), quotientWordFSM(a, UList("c")),
        countWordsFSM(a, UList(-1)), toRegexFSM(UList("x"))})
    EXPECT_TRUE(bad.is_nil());
}

// The answer lists of emptiness, universality and size, for languages whose facts are known.
TEST(OpsLang, EmptinessUniversalityAndSizeAsLists) {
  auto text = [](const UList& v) { return std::string(v.svalue()); };
  // The last case's count is past 32 bits: a big integer.
  EXPECT_EQ(languageSizeFSM(regexDFA(UList("[ab]{40}"))).car().atom_type(), INTEGER);
  // An empty word or gap can mean either the empty word or no witness, so the flag beside it
  // decides: [] and () both have word "", with empty 1 and 0.
  struct Case {
    std::string expr;
    int empty;
    std::string word;  // the witness of emptiness
    int universal;
    std::string gap;  // the witness of universality
    std::string count;
    int shortest, longest;
  };
  // For ba|bb{2,5}, the words are ba and three to six b's: 1 + 4 = 5 words, lengths 2 to 6.
  for (const Case& c : std::vector<Case>{
           {"[]", 1, "", 0, "", "0", -1, -1},
           {"()", 0, "", 0, "a", "1", 0, 0},
           {".*", 0, "", 1, "", "infinite", 0, -1},
           {"b(a|b)*|()|a", 0, "", 0, "aa", "infinite", 0, -1},
           {"ba|bb{2,5}", 0, "ba", 0, "", "5", 2, 6},
           {"[ab]{40}", 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, "", "1099511627776", 40,
            40},
       }) {
    // The alphabet size is given explicitly because [] and () name no letters, yet the gap of ()
    // must be a.
    const UList m = regexDFA(UList(c.expr), UList(2));
    const UList e = languageEmptyFSM(m), u = languageEmptyFSM(m, UList(1));
    EXPECT_EQ(e.car().ivalue(), c.empty) << c.expr;
    EXPECT_EQ(text(e.cdr().car()), c.word) << c.expr;
    EXPECT_EQ(u.car().ivalue(), c.universal) << c.expr;
    EXPECT_EQ(text(u.cdr().car()), c.gap) << c.expr;
    const UList size = languageSizeFSM(m);
    const UList n = size.car();
    // The count arrives as a string when infinite, else as an int or a big integer, so all are
    // compared as text.
    EXPECT_EQ(n.atom_type() == STRING ? text(n)
              : n.atom_type() == INT  ? std::to_string(n.ivalue())
                                      : mpz_class(integer_value(n)).get_str(),
              c.count)
        << c.expr;
    EXPECT_EQ(size.cdr().car().ivalue(), c.shortest) << c.expr;
    // Both the empty and the infinite languages give -1 here; the count tells them apart.
    EXPECT_EQ(size.cdr().cdr().car().ivalue(), c.longest) << c.expr;
  }
  // Wrapped by hand, since regexDFA answers nil for 27 letters.
  DFA wide(1, 27);
  for (const UList& bad : {languageEmptyFSM(UList("x")), languageSizeFSM(UList(3)),
                           languageEmptyFSM(UList(new DFAAtom(wide))),
                           languageEmptyFSM(regexDFA(UList("a")), UList("yes"))})
    EXPECT_TRUE(bad.is_nil());
}

}  // namespace
}  // namespace symdyn
