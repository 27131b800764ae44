// The value operations on languages: results as the library's, nil for every bad argument.
#include <gtest/gtest.h>

#include <string>

#include <symdyn/dfa.h>
#include <symdyn/language.h>
#include <symdyn/ops_lang.h>
#include <symdyn/regex.h>
#include <symdyn/values.h>

namespace symdyn {
namespace {

DFA dfa_of(const std::string& expr) {
  DFA D;
  RegexError error;
  EXPECT_TRUE(regex_to_dfa(expr, 2, D, error));
  return D;
}

TEST(OpsLang, OperationsAnswerMinimalDfasAndNilForBadArguments) {
  const UList a = regexDFA(UList("(a|b)*aa(a|b)*"));
  const UList b = regexDFA(UList("b*"), UList(2));
  ASSERT_EQ(a.atom_type(), DFAA);
  EXPECT_TRUE(dfa_value(languageFSM(UList("minus"), a, b)) == dfa_of("(a|b)*aa(a|b)*"));
  EXPECT_TRUE(dfa_value(languageFSM(UList("union"), a, b)) == dfa_of("b*|(a|b)*aa(a|b)*"));
  EXPECT_TRUE(dfa_value(languageFSM(UList("complement"), a)) == dfa_of("(b|ab)*a?"));
  EXPECT_TRUE(dfa_value(quotientWordFSM(a, UList("a"))) == dfa_of("a(a|b)*|(a|b)*aa(a|b)*"));
  EXPECT_TRUE(dfa_value(quotientWordFSM(b, UList("b"), UList(1))) == dfa_of("b*"));
  EXPECT_EQ(std::string(toRegexFSM(languageFSM(UList("complement"), a)).svalue()), "(b|ab)*a?");
  EXPECT_EQ(std::string(regexDFA(UList("a|")).svalue()),
            "column 3: expected a letter, '.', '[' or '(', found the end");
  // Counts past 32 bits come as big integers.
  const UList counts = countWordsFSM(regexDFA(UList(".*"), UList(2)), UList(40));
  EXPECT_EQ(counts.car().ivalue(), 1);
  UList last = counts;
  while (!last.cdr().is_nil()) last = last.cdr();
  EXPECT_EQ(last.car().atom_type(), INTEGER);
  for (const UList& bad :
       {languageFSM(UList("frob"), a, b), languageFSM(UList("union"), a),
        languageFSM(UList("star"), a, b), languageFSM(UList("union"), a, regexDFA(UList("c"))),
        languageFSM(UList("union"), a, UList(3)), regexDFA(UList(3)),
        regexDFA(UList("a"), UList(27)), quotientWordFSM(a, UList("c")),
        countWordsFSM(a, UList(-1)), toRegexFSM(UList("x"))})
    EXPECT_TRUE(bad.is_nil());
}

}  // namespace
}  // namespace symdyn
