// Regular expressions over the letters a, b, c, ...: parsing into automata (Thompson's
// construction, then determinisation and minimisation) and writing automata back as
// expressions by state elimination.
//
// Syntax (blanks are ignored everywhere; the alphabet is the letters a .. the K-th letter):
//   a  b  ...   one letter                  .        any letter
//   [abc] [a-c] a letter of the class       [^ab]    a letter not in the class
//   []          no word at all (the empty language)
//   ()          the empty word              (E)      grouping
//   EF          concatenation               E|F      union (lowest precedence)
//   E*  E+  E?  zero or more, one or more, zero or one
//   E{m} E{m,} E{m,n}  m copies, at least m, between m and n copies
// The postfix operators bind tightest, then concatenation, then `|`.
#pragma once

#include <cstdint>
#include <string>

#include "dfa.h"
#include "fa.h"

namespace symdyn {

/// The largest number of letters an expression can name (a .. z).
inline constexpr int32_t kRegexMaxLetters = 26;

/// Why an expression was refused: the column (1 = the first character; the length + 1 for
/// the end) and the message "column C: WHAT", for instance
/// "column 3: expected a letter, '.', '[' or '(', found the end".
struct RegexError {
  int32_t column = 0;
  std::string message;
};

/// The number of letters an expression uses when none is given: the largest letter written
/// (in a class or a range too), at least 1. Returns 0 for text that is not an expression.
int32_t regex_letters(const std::string& expr);

/// Parses `expr` over `letters` letters (1 .. 26; 0: regex_letters(expr)) and fills M with
/// its Thompson automaton: one initial and one final state, empty-word moves between the
/// pieces, repetitions E{m,n} as copies of E. Returns false and fills `error` for text that
/// does not parse or names a letter outside the alphabet. The parser keeps its own stacks,
/// so nesting depth costs memory, not call depth; the automaton is charged to the memory
/// budget (MemoryBudgetError when E{m,n} asks for more than the budget allows).
bool regex_to_fa(const std::string& expr, int32_t letters, FA& M, RegexError& error);

/// The minimal complete DFA of `expr` (as regex_to_fa), numbered as `canonical_dfa`:
/// breadth first from the initial state 0, letters in order. The Thompson automaton is made
/// epsilon-free on its initial state and the targets of its letter moves (each state moving
/// on the letter moves of its epsilon closure; the growth charged to the memory budget),
/// then determinized by `fa_to_dfa` and minimized. Returns false with `error` as
/// regex_to_fa does.
bool regex_to_dfa(const std::string& expr, int32_t letters, DFA& D, RegexError& error);

/// An expression for the language of M, by state elimination: the states that lie on no
/// path from an initial to a final state are dropped, a new start and a new end state are
/// joined to the initial and final states by the empty word, and the remaining states are
/// eliminated one by one, each time the one whose elimination writes the least text (the
/// length of each incoming label times the outgoing edges less one, of each outgoing label
/// times the incoming edges less one, of its loop times the pairs less one) and, among
/// those, the lowest number. Edge labels are kept simplified: no empty-word
/// factors, unions of letters as a class (`.` for the whole alphabet), E|() as E? (or E when
/// E holds the empty word), E E* as E+. The empty language is written "[]", the language of
/// the empty word alone "()". The same machine always gives the same text; its length is
/// charged to the memory budget (state elimination can grow exponentially). M has at most
/// kRegexMaxLetters letters (a failed check otherwise).
std::string fa_to_regex(const FA& M);

/// fa_to_regex of the FA of D.
std::string dfa_to_regex(const DFA& D);

}  // namespace symdyn
