// Expressions in and out: parsing against the set meaning of random trees, the error table,
// the limits, and state elimination read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/language.h>
#include <symdyn/regex.h>

#include "brute.h"

namespace symdyn {
namespace {

using brute::Word;

// Parses and determinizes in one call. A parse failure is recorded without stopping the test, so
// the caller then goes on with whatever D holds. With letters at 0 the alphabet comes from the
// expression itself.
DFA dfa_of(const std::string& expr, int32_t letters = 0) {
  DFA D;
  RegexError error;
  EXPECT_TRUE(regex_to_dfa(expr, letters, D, error)) << expr << ": " << error.message;
  return D;
}

TEST(Regex, RandomExpressionsMatchTheirMeaningOnAllShortWords) {
  std::mt19937 rng(2601);
  // The larger alphabet gets the shorter bound because the number of words grows as k to the
  // length: 2^8 = 256 against 3^5 = 243 at the longest length.
  for (const auto& [k, max] : {std::pair{2, 8}, std::pair{3, 5}}) {
    const std::vector<Word> all = brute::all_words(k, max);
    for (int trial = 0; trial < 150; ++trial) {
      const brute::Node tree = brute::random_node(rng, k, 12);
      const std::string text = brute::print(tree, rng, k);
      // Entry i is the verdict for all[i], so both vectors must keep the same order.
      const std::vector<char> in = brute::meaning(tree, all, k, max);
      // The alphabet size is passed explicitly because a random tree may never use its last
      // letter, and an inferred alphabet would then be too small.
      const DFA D = dfa_of(text, k);
      ASSERT_EQ(D.numSymbols(), static_cast<uint32_t>(k));
      for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(brute::accepts(D, all[i]), in[i] != 0) << text << " on " << brute::text(all[i]);
      // The Thompson automaton itself has the same words.
      FA M;
      RegexError error;
      ASSERT_TRUE(regex_to_fa(text, k, M, error));
      DFA again;
      language_of(M, again);
      // This compares whole automata, not just words, so both routes must reach the same minimal
      // machine with the same state numbering.
      EXPECT_TRUE(again == D) << text;
    }
  }
}

TEST(Regex, MinimalCanonicalDfaOfTextbookExpressions) {
  struct Case {
    const char* expr;
    int32_t letters;
    // The count includes the dead state where one is needed. Over one letter a{3} has states for
    // 0, 1, 2 and 3 letters read plus a dead one, 5 in all; "()" over two letters has an accepting
    // start and a dead state.
    uint32_t states;
  };
  // (a|b)*abb: 4 states and no dead one; a*b*: 3 with the dead state.
  for (const Case c :
       {Case{"(a|b)*abb", 0, 4}, Case{"a*b*", 0, 3}, Case{"()", 2, 2}, Case{"[]", 2, 1},
        Case{"a{3}", 1, 5}, Case{"a{2,}", 1, 3}, Case{"[^b]c", 3, 4}, Case{" ( a | b ) * ", 0, 1}})
    EXPECT_EQ(dfa_of(c.expr, c.letters).numStates(), c.states) << c.expr;
  // An inferred alphabet runs from a up to the highest letter named, so "c" alone gives three
  // symbols; an expression naming no letter still gets one.
  EXPECT_EQ(dfa_of("c").numSymbols(), 3u);
  EXPECT_EQ(dfa_of("[a-e]").numSymbols(), 5u);
  EXPECT_EQ(dfa_of(".").numSymbols(), 1u);
  EXPECT_EQ(regex_letters("x|()"), 24);
}

TEST(Regex, MalformedExpressionsNameTheColumnAndTheCause) {
  struct Case {
    const char* expr;
    int32_t letters;
    // Columns count bytes from 1, spaces included. An error at the end of the text lies one past
    // the last byte, so "a|" fails at column 3.
    int32_t column;
    const char* message;
  };
  const Case cases[] = {
      {"", 0, 1, "column 1: expected a letter, '.', '[' or '(', found the end"},
      {"a|", 0, 3, "column 3: expected a letter, '.', '[' or '(', found the end"},
      {"|a", 0, 1, "column 1: expected a letter, '.', '[' or '(', found '|'"},
      {"*a", 0, 1, "column 1: expected a letter, '.', '[' or '(', found '*'"},
      {"a(|b)", 0, 3, "column 3: expected a letter, '.', '[' or '(', found '|'"},
      {"(ab", 0, 4, "column 4: expected ')' to close the '(' of column 1, found the end"},
      {"a (b (c)", 0, 9, "column 9: expected ')' to close the '(' of column 3, found the end"},
      {"ab)", 0, 3, "column 3: ')' without a matching '('"},
      {"aB", 0, 2,
       "column 2: expected a letter, '.', '[', '(', '|', an operator or the end, found 'B'"},
      {"(aB)", 0, 3,
       "column 3: expected a letter, '.', '[', '(', '|', ')' or an operator, found 'B'"},
      {"a\xc3\xa9", 0, 2,
       "column 2: expected a letter, '.', '[', '(', '|', an operator or the end, found byte 0xC3"},
      {"abc", 2, 3, "column 3: letter 'c' is outside the alphabet a-b"},
      {"[a-z]", 1, 4, "column 4: letter 'z' is outside the alphabet a"},
      {"[ab", 0, 4, "column 4: expected a letter or ']', found the end"},
      {"[a-]", 0, 4, "column 4: expected a letter after '-', found ']'"},
      {"[c-a]", 0, 2, "column 2: empty range c-a"},
      {"[a.]", 0, 3, "column 3: expected a letter or ']', found '.'"},
      {"a{", 0, 3, "column 3: expected a number, found the end"},
      {"a{x}", 0, 3, "column 3: expected a number, found 'x'"},
      {"a{2", 0, 4, "column 4: expected ',' or '}', found the end"},
      {"a{2,x}", 0, 5, "column 5: expected a number or '}', found 'x'"},
      {"a{2,3", 0, 6, "column 6: expected '}', found the end"},
      {"a{3,2}", 0, 2, "column 2: repetition {3,2} has its upper bound below its lower bound"},
      {"a{99999999999}", 0, 3, "column 3: repetition count too large (at most 2147483647)"},
  };
  for (const Case& c : cases) {
    FA M;
    RegexError error;
    EXPECT_FALSE(regex_to_fa(c.expr, c.letters, M, error)) << c.expr;
    EXPECT_EQ(error.column, c.column) << c.expr;
    EXPECT_EQ(error.message, c.message) << c.expr;
  }
}

TEST(Regex, RandomTextEitherParsesOrNamesAColumnInside) {
  std::mt19937 rng(2606);
  const std::string chars = "abc.[]^-(){},0123*+?| x";
  set_memory_limit(uint64_t{256} << 20);  // a{3210}{3210}: the budget, not the machine, says no
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text;
    // The length, 0 to 11, is drawn once in the loop's initializer, so the empty text is covered
    // too.
    for (uint32_t i = rng() % 12; i > 0; --i) text += chars[rng() % chars.size()];
    FA M;
    RegexError error;
    // Running out of budget is accepted as a third outcome, since a short text can still ask for a
    // huge repetition.
    try {
      if (!regex_to_fa(text, 3, M, error)) {
        EXPECT_GE(error.column, 1) << text;
        EXPECT_LE(error.column, static_cast<int32_t>(text.size()) + 1) << text;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(error.message.rfind("column " + std::to_string(error.column) + ": ", 0), 0u);
      } else {
        EXPECT_EQ(M.numInitial(), 1) << text;
      }
    } catch (const MemoryBudgetError&) {
    }
  }
  // The limit is global, so it has to be lifted before other tests run.
  set_memory_limit(0);
}

TEST(Regex, DeepLongAndHugeExpressionsStayWithinTheBudget) {
  // Nesting far deeper than any call stack would allow, and a long flat expression.
  const std::string deep = std::string(200000, '(') + "a" + std::string(200000, ')') + "*";
  // The parentheses change nothing and the star covers the whole group, leaving a* over one
  // letter: a single accepting state.
  EXPECT_EQ(dfa_of(deep).numStates(), 1u);
  std::string flat;
  for (int i = 0; i < 5000; ++i) flat += "ab|";
  flat += "b";
  // The 5000 equal alternatives collapse to the language {ab, b}: start, after a, accepting and
  // dead.
  EXPECT_EQ(dfa_of(flat).numStates(), 4u);
  // Counts that ask for more memory than the budget has end with the budget's error.
  set_memory_limit(uint64_t{256} << 20);
  // Each count fits the parser's 2147483647 bound, so the texts are well formed and only their
  // expansion is too big; the nested one asks for 10^10 copies of a.
  for (const char* huge : {"a{2000000000}", "(a{100000}){100000}", "(ab|c){10000000,}"}) {
    FA M;
    RegexError error;
    EXPECT_THROW(regex_to_fa(huge, 0, M, error), MemoryBudgetError) << huge;
  }
  // A small automaton whose epsilon-free form is quadratic: the budget stops that growth too.
  DFA D;
  RegexError error;
  // Any run of the 30000 optional copies can be skipped, so each position reaches all later ones:
  // about 30000^2 / 2 = 450 million moves without epsilons.
  EXPECT_THROW(regex_to_dfa("a?{30000}", 0, D, error), MemoryBudgetError);
  set_memory_limit(0);
  // D is still in scope here, so the failed call must not leave memory charged in it either.
  EXPECT_EQ(memory_in_use(), 0u);
}

TEST(Regex, StateEliminationWritesShortFixedTexts) {
  struct Case {
    const char* expr;
    int32_t letters;
    // The exact spelling is checked, not just the language: a|b becomes "." only because it covers
    // the whole two-letter alphabet, while a|b|c over four letters becomes a range.
    const char* text;
  };
  for (const Case c :
       {Case{"[]", 2, "[]"}, Case{"()", 2, "()"}, Case{"a*", 1, "a*"}, Case{"a|b", 2, "."},
        Case{"a|b|c", 4, "[a-c]"}, Case{"a|c", 3, "[ac]"}, Case{"aa*", 1, "a+"},
        Case{"(a|b)*", 2, ".*"}, Case{"ab?", 2, "ab?"}, Case{"a*b", 2, "a*b"}})
    EXPECT_EQ(dfa_to_regex(dfa_of(c.expr, c.letters)), c.text) << c.expr;
}

TEST(Regex, StateEliminationReadsBackToTheSameLanguage) {
  std::mt19937 rng(26);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    const DFA D = brute::random_dfa(rng, 1 + static_cast<int32_t>(rng() % 5), k);
    DFA minimal;
    language_of(D, minimal);
    const std::string text = dfa_to_regex(D);
    EXPECT_EQ(text, dfa_to_regex(D));  // the same machine, the same text
    // Passing k keeps the alphabets equal even when the text does not mention the last letter.
    EXPECT_TRUE(dfa_of(text, k) == minimal) << text;
  }
  // An FA with empty-word moves and several initial states.
  FA M(3, 2, {{0, 0, 1}, {1, EPSILON, 2}, {2, 1, 2}});
  // Starting in 0 gives one a followed by any number of b; starting in 2, which is also final,
  // gives b* including the empty word. Together they form a?b*.
  M.initials.insert(0);
  M.initials.insert(2);
  M.finals.insert(2);
  DFA expected;
  language_of(M, expected);
  EXPECT_TRUE(dfa_of(fa_to_regex(M), 2) == expected) << fa_to_regex(M);
}

}  // namespace
}  // namespace symdyn
