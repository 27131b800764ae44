// Value operations on regular languages.
#include <climits>
#include <string>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/language.h>
#include <symdyn/ops_lang.h>
#include <symdyn/regex.h>
#include <symdyn/values.h>

#include "value_args.h"

namespace symdyn {

namespace {

// The minimal DFA of a machine value; false for another class.
bool language_value(const UList& machine, DFA& out) {
  // The tag is tested before any accessor runs, so each accessor sees only a value of its own
  // class. In the default case out stays as the caller made it, and the callers here answer false
  // with nil instead of reading it.
  switch (machine.atom_type()) {
    case SAA:
      language_of(sa_value(machine), out);
      return true;
    case FAA:
      language_of(fa_value(machine), out);
      return true;
    case DFAA:
      language_of(dfa_value(machine), out);
      return true;
    default:
      return false;
  }
}

UList dfa_result(const DFA& D) {
  return UList(new DFAAtom(D));
}

// The fit is tested before get_si, so the narrowing cast never drops digits. 2147483647 comes back
// as an int value, while 2147483648 becomes an IntegerAtom.
UList number_value(const mpz_class& n) {
  return n.fits_sint_p() && n <= INT32_MAX ? UList(static_cast<int32_t>(n.get_si()))
                                           : UList(new IntegerAtom(n.get_mpz_t()));
}

}  // namespace

// The result has three forms that a caller must tell apart: nil for an argument of the wrong type
// or a letter count out of range, a string holding the parser's message when regex_to_dfa fails,
// and otherwise a DFA value.
UList regexDFA(UList expr, UList letters) {
  if (expr.atom_type() != STRING) return UList();
  // k stays 0 only when letters is nil. An explicit 0 is refused below, so regex_to_dfa sees 0
  // exactly when no count was given.
  int32_t k = 0;
  if (!letters.is_nil()) {
    if (letters.atom_type() != INT) return UList();
    k = letters.ivalue();
    if (k < 1 || k > kRegexMaxLetters) return UList();
  }
  DFA D;
  RegexError error;
  if (!regex_to_dfa(expr.svalue(), k, D, error)) return UList(error.message);
  return dfa_result(D);
}

UList languageFSM(UList op, UList a, UList b) {
  if (op.atom_type() != STRING) return UList();
  const std::string name = op.svalue();
  const bool binary = name == "union" || name == "intersect" || name == "minus" || name == "xor" ||
                      name == "concat";
  const bool unary = name == "complement" || name == "star" || name == "reverse";
  if (!binary && !unary) return UList();
  // One comparison catches both arity errors: a binary operation with b nil compares true with
  // true, and a unary one with b present compares false with false. Both return nil.
  if (binary == b.is_nil()) return UList();
  DFA A, B, out;
  if (!language_value(a, A)) return UList();
  if (unary) {
    if (name == "complement") {
      language_complement(A, out);
    } else if (name == "star") {
      language_star(A, out);
    } else {
      language_reverse(A, out);
    }
    return dfa_result(out);
  }
  // B has to be filled before its symbol count is read, which the left-to-right order of ||
  // ensures. Machines over different alphabets give nil.
  if (!language_value(b, B) || A.numSymbols() != B.numSymbols()) return UList();
  if (name == "concat") {
    language_concat(A, B, out);
  } else {
    // The last branch needs no test of its own: the names were limited above and concat is already
    // handled, so only xor is left.
    language_combine(A, B,
                     name == "union"       ? LanguageOp::union_of
                     : name == "intersect" ? LanguageOp::intersection
                     : name == "minus"     ? LanguageOp::difference
                                           : LanguageOp::symmetric_difference,
                     out);
  }
  return dfa_result(out);
}

UList quotientWordFSM(UList machine, UList word, UList right) {
  DFA A, out;
  if (word.atom_type() != STRING || !language_value(machine, A)) return UList();
  if (!right.is_nil() && right.atom_type() != INT) return UList();
  std::vector<int32_t> u;
  // Letters become symbols counted from 0, so "ba" gives 1, 0. The negative test comes first
  // because the unsigned cast would turn a negative value into a large one. An empty word passes
  // and leaves u empty.
  for (const char c : std::string(word.svalue())) {
    const int32_t a = c - 'a';
    if (a < 0 || static_cast<uint32_t>(a) >= A.numSymbols()) return UList();
    u.push_back(a);
  }
  // A nil or 0 flag selects the left quotient; another int selects the right one.
  if (!right.is_nil() && right.ivalue() != 0) {
    language_right_quotient(A, u, out);
  } else {
    language_left_quotient(A, u, out);
  }
  return dfa_result(out);
}

UList countWordsFSM(UList machine, UList upto) {
  DFA A;
  // The sign is checked before the cast to uint32_t, where -1 would become 4294967295.
  if (upto.atom_type() != INT || upto.ivalue() < 0 || !language_value(machine, A)) return UList();
  const std::vector<mpz_class> counts = count_words(A, static_cast<uint32_t>(upto.ivalue()));
  UList out;
  for (auto it = counts.rbegin(); it != counts.rend(); ++it) out = cons(number_value(*it), out);
  return out;
}

UList languageEmptyFSM(UList machine, UList universal) {
  DFA A;
  // The witness is spelled from 'a' upwards, so the alphabet is held to kRegexMaxLetters here.
  if (!language_value(machine, A) || A.numSymbols() > static_cast<uint32_t>(kRegexMaxLetters))
    return UList();
  if (!universal.is_nil() && universal.atom_type() != INT) return UList();
  std::vector<int32_t> witness;
  const bool yes = !universal.is_nil() && universal.ivalue() != 0
                       ? language_is_universal(A, &witness)
                       : language_is_empty(A, &witness);
  std::string text;
  // The witness is spelled only for a negative answer: symbols 2, 0 become "ca". Empty text next
  // to a 0 flag therefore means that the witness is the empty word, not that it is absent.
  if (!yes)
    for (const int32_t a : witness) text += static_cast<char>('a' + a);
  return make_list(UList(yes ? 1 : 0), UList(text));
}

UList languageSizeFSM(UList machine) {
  DFA A;
  if (!language_value(machine, A)) return UList();
  const LanguageSize size = language_size(A);
  // The count is converted only for a finite language; an infinite one puts the string "infinite"
  // in the same place, so a caller must check the type of the first element.
  return make_list(size.infinite ? UList("infinite") : number_value(size.count),
                   UList(static_cast<int32_t>(size.shortest)),
                   UList(static_cast<int32_t>(size.longest)));
}

UList toRegexFSM(UList machine) {
  DFA A;
  if (!language_value(machine, A) || A.numSymbols() > static_cast<uint32_t>(kRegexMaxLetters))
    return UList();
  return UList(dfa_to_regex(A));
}

}  // namespace symdyn
