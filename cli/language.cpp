// The language subcommands: regular expressions in and out, the operations on languages,
// counting, listing and sampling words, and the interchange formats.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/langformats.h>
#include <symdyn/language.h>
#include <symdyn/regex.h>
#include <symdyn/values.h>

#include "args.h"
#include "commands.h"
#include "regex_operand.h"
#include "value_file.h"
#include "within_budget.h"

// The syntax of expressions, for the help texts.
#define REGEX_SYNTAX_HELP                                                               \
  "expressions (blanks are ignored; the alphabet is a .. the K-th letter):\n"           \
  "  a b ... z        one letter                .         any letter\n"                 \
  "  [abc] [a-c]      a letter of the class     [^ab]     a letter not in the class\n"  \
  "  []               no word at all            ()        the empty word\n"             \
  "  EF               E then F                  E|F       E or F\n"                     \
  "  E* E+ E?         any number, at least one, at most one E\n"                        \
  "  E{m} E{m,} E{m,n}  m copies of E, at least m, m to n\n"                            \
  "  (E)              grouping; postfix operators bind tightest, then concatenation,\n" \
  "                   then |\n"

// Operands, for the help texts.
#define OPERANDS_HELP                                                                       \
  "An operand is a value file (an SA, FA or DFA; \"-\" reads standard input) or re:EXPR,\n" \
  "an expression over the letters up to the largest it uses; beside another operand with\n" \
  "more letters it takes that operand's letters. Machines of two operands must otherwise\n" \
  "have the same number of letters. Words are written with the letters a, b, ...; the\n"    \
  "empty word is written 0.\n"

namespace symdyn::cli {

namespace {

// Letter numbers start at 0, so {0, 1, 1} becomes "abb". The empty word needs a visible form, and
// "0" cannot be mistaken for a word of letters. Numbers above 25 would run past 'z', which is why
// callers get their machines from word_language.
std::string word_text(const std::vector<int32_t>& word) {
  if (word.empty()) return "0";
  std::string s;
  s.reserve(word.size());
  for (const int32_t a : word) s += static_cast<char>('a' + a);
  return s;
}

// The minimal complete DFA of an operand's language.
DFA operand_language(const std::string& path) {
  // This is the common entry for the commands that work on a language: whatever kind of machine
  // the operand holds, they go on with a DFA in one normal form.
  const UList value = read_value(path);
  DFA D;
  switch (value.atom_type()) {
    case SAA:
      language_of(sa_value(value), D);
      break;
    case FAA:
      language_of(fa_value(value), D);
      break;
    // A DFA goes through language_of as well, because one read from a file may have superfluous
    // states.
    case DFAA:
      language_of(dfa_value(value), D);
      break;
    default:
      input_error(display_name(path) +
                  " holds a cellular automaton (CA); a language needs an SA, "
                  "FA, DFA or re:EXPR");
  }
  return D;
}

// Two operands over one alphabet.
std::pair<DFA, DFA> two_operands(const std::string& pa, const std::string& pb) {
  // Standard input can be read only once; a second read would find it already at its end.
  if (pa == "-" && pb == "-") input_error("only one operand can be standard input");
  // The machines are wrapped as UList values because match_regex_alphabets takes that type and may
  // replace either of them.
  UList a(new DFAAtom(operand_language(pa)));
  UList b(new DFAAtom(operand_language(pb)));
  match_regex_alphabets(pa, a, pb, b);
  // The letter counts are taken after the matching, which may have widened an expression. A
  // difference that is left cannot be settled: a file over two letters beside an expression using
  // c is an error, while an expression over a and b beside a file of three letters has been
  // widened to three.
  const uint32_t ka = dfa_value(a).numSymbols(), kb = dfa_value(b).numSymbols();
  if (ka != kb) {
    input_error(display_name(pa) + " has " + std::to_string(ka) + " letters and " +
                display_name(pb) + " has " + std::to_string(kb) +
                "; the languages must share their alphabet");
  }
  return {dfa_value(a), dfa_value(b)};
}

// The word of a quotient: letters a, b, ... below A's letter count; "0" (or nothing) the empty
// word. An expression operand takes the letters the word uses, as beside another operand.
std::vector<int32_t> word_operand(const std::string& path, DFA& A, const std::string& text) {
  // A is both input and output: for an expression operand it may be replaced by a machine over
  // more letters, so the caller must use A only after this call.
  std::vector<int32_t> word;
  if (text == "0") return word;
  // Starting at -1 makes the letter count 0 for an empty text, so neither test below applies and
  // the empty word is returned, as for "0".
  int32_t largest = -1;
  for (const char c : text) {
    // The range is checked before the subtraction, so each stored number lies in 0 .. 25. A '0'
    // inside a longer word, as in a0, is refused here too.
    if (c < 'a' || c > 'z') {
      input_error("the word " + text + " has '" + std::string(1, c) +
                  "', which is no letter (a word is written with the letters a, b, ...; the "
                  "empty word as 0)");
    }
    word.push_back(c - 'a');
    largest = std::max(largest, c - 'a');
  }
  // The word needs the letters up to its largest, not just those it contains: for "d" largest is 3
  // and four letters are needed.
  const uint32_t letters = static_cast<uint32_t>(largest + 1);
  // Only an expression may grow. With re:ab*c, the word abd needs four letters against three, so A
  // is widened to four and brought back to minimal form by language_of; the word ab needs two and
  // leaves A alone.
  if (letters > A.numSymbols() && path.rfind(kRegexOperandPrefix, 0) == 0) {
    DFA wide;
    widen_alphabet(A, letters, wide);
    language_of(wide, A);
  }
  // What still fails here is a machine from a value, whose alphabet is fixed. Without this test
  // the quotient would follow a letter for which A has no moves.
  if (letters > A.numSymbols()) {
    input_error("the word " + text + " has the letter '" +
                std::string(1, static_cast<char>('a' + largest)) + "', outside the " +
                std::to_string(A.numSymbols()) + " letters of " + display_name(path));
  }
  return word;
}

// The minimal complete DFA of an operand whose words are to be written out. Words are written
// with the letters a .. z: a machine with more letters cannot be listed.
DFA word_language(const std::string& path) {
  // The limit is tested once, before any word is produced, so word_text can turn each letter
  // number into a character without a check of its own.
  DFA D = operand_language(path);
  if (D.numSymbols() > static_cast<uint32_t>(kRegexMaxLetters)) {
    input_error(display_name(path) + ": more than " + std::to_string(kRegexMaxLetters) +
                " letters cannot be written as words");
  }
  return D;
}

// Writes the i-th word of a listing (from 1), a line of its own; a long listing looks for an
// interrupt and passes its lines on now and then.
void put_word(const std::vector<int32_t>& word, uint64_t i) {
  // i must count from 1 so that the pause falls after full blocks: a listing of 10000 words stops
  // to check after words 4096 and 8192. The interrupt check comes before the flush, so a cancelled
  // listing does not first wait for a slow reader.
  std::cout << word_text(word) << "\n";
  if (i % 4096 == 0) {
    check_cancel();
    flush_output();
  }
}

// 0 stands for "not given" and cannot clash with a value from the user, since the accepted range
// starts at 1. regex_to_dfa then takes the letters from the expression itself.
uint32_t parse_letters(const ParsedArgs& args) {
  if (!args.has("--letters")) return 0;
  return static_cast<uint32_t>(
      parse_number(args, "--letters", args.value("--letters", ""), 1, kRegexMaxLetters));
}

// ---- regex, toregex -------------------------------------------------------------------------

int run_regex(const Command& self, int argc, char** argv) {
  // Arguments are checked outside within_budget and the construction runs inside it, an
  // arrangement the other commands here share; the lambda's result becomes the exit status.
  const ParsedArgs args(self, {{"--letters", true}, {"-o", true}}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one EXPR");
  const uint32_t letters = parse_letters(args);
  const std::string out = args.value("-o", "-");
  return within_budget([&] {
    DFA D;
    RegexError error;
    // The message goes out without a prefix because the expression is the only operand;
    // regex_operand, which may be one of two, puts the operand's text in front.
    if (!regex_to_dfa(args.operands()[0], static_cast<int32_t>(letters), D, error)) {
      input_error(error.message);
    }
    // The default "-" sends the DFA to standard output, so the command can feed another one that
    // reads "-".
    write_value(UList(new DFAAtom(D)), out);
    return kExitOk;
  });
}

int run_toregex(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one operand");
  const std::string& path = args.operands()[0];
  return within_budget([&] {
    const DFA D = operand_language(path);
    // The limit is the one in word_language, tested separately so that the message speaks of an
    // expression and not of words.
    if (D.numSymbols() > static_cast<uint32_t>(kRegexMaxLetters)) {
      input_error(display_name(path) + ": more than " + std::to_string(kRegexMaxLetters) +
                  " letters cannot be written as an expression");
    }
    // The expression is made from the minimal DFA, so the text depends on the language and not on
    // the shape of the machine in the operand.
    std::cout << dfa_to_regex(D) << "\n";
    return kExitOk;
  });
}

// ---- language -------------------------------------------------------------------------------

int run_language(const Command& self, int argc, char** argv) {
  // The first operand names the operation, which decides how many follow and what they are; A is
  // therefore ops[1], and ops[2] is either a second machine or a word.
  const ParsedArgs args(self, {{"-o", true}}, argc, argv);
  const auto& ops = args.operands();
  if (ops.empty()) usage_error(self, "expected OP A [B]");
  // Names outside this list never get past this call, and the chains below rely on it: their last
  // branches stand for xor and reverse without testing. A new operation needs an entry here and a
  // branch there, or it would be computed as one of those two.
  const std::string op = parse_choice(args, "OP", ops[0],
                                      {"union", "intersect", "minus", "xor", "complement", "concat",
                                       "star", "reverse", "lquotient", "rquotient"});
  const bool quotient = op == "lquotient" || op == "rquotient";
  // What remains as binary is union, intersect, minus, xor and concat. The quotients also take two
  // arguments, but the second is a word, so they are kept apart here.
  const bool binary = op != "complement" && op != "star" && op != "reverse" && !quotient;
  if (quotient && ops.size() != 3u) usage_error(self, op + " needs an operand A and a WORD");
  // The count includes the operation itself: "union A B" has 3 operands and "star A" has 2.
  if (!quotient && ops.size() != (binary ? 3u : 2u)) {
    usage_error(self, op + (binary ? " needs two operands A B" : " needs one operand A"));
  }
  const std::string out = args.value("-o", "-");
  return within_budget([&] {
    DFA result;
    if (quotient) {
      // a is not const because word_operand may widen its alphabet to that of the word.
      DFA a = operand_language(ops[1]);
      const std::vector<int32_t> word = word_operand(ops[1], a, ops[2]);
      // The side names the end of A's words from which WORD is removed. For re:ab*c, the left
      // quotient by ab is b*c, and the right quotient by c is ab*.
      op == "lquotient" ? language_left_quotient(a, word, result)
                        : language_right_quotient(a, word, result);
    } else if (binary) {
      // two_operands has already made the alphabets equal, so the operations below can pair the
      // letters of a and b by number.
      const auto [a, b] = two_operands(ops[1], ops[2]);
      // Concatenation is handled apart: whether a word belongs to the result cannot be told from
      // whether a and b each accept that word, as it can for the other four.
      if (op == "concat") {
        language_concat(a, b, result);
      } else {
        const LanguageOp which = op == "union"       ? LanguageOp::union_of
                                 : op == "intersect" ? LanguageOp::intersection
                                 : op == "minus"     ? LanguageOp::difference
                                                     : LanguageOp::symmetric_difference;
        language_combine(a, b, which, result);
      }
    } else {
      // The operand is already complete here, so a word that had no move in an SA or FA is
      // rejected by a dead state, and the complement contains it.
      const DFA a = operand_language(ops[1]);
      if (op == "complement") {
        language_complement(a, result);
      } else if (op == "star") {
        language_star(a, result);
      } else {
        language_reverse(a, result);
      }
    }
    write_value(UList(new DFAAtom(result)), out);
    return kExitOk;
  });
}

// ---- count, words, sample -------------------------------------------------------------------

constexpr uint64_t kMaxLength = std::numeric_limits<int32_t>::max();

// The size lines of count --summary: the number of words, the shortest and longest length.
void write_summary(const LanguageSize& size) {
  // A negative shortest length marks a language without words. It is tested before infinite, and
  // longest is read only when the language has words and is finite. For a{2,3}|b the words are b,
  // aa and aaa, which gives cardinality 3, shortest 1 and longest 3.
  const bool empty = size.shortest < 0;
  std::cout << "cardinality," << (size.infinite ? "infinite" : size.count.get_str()) << "\n"
            << "shortest," << (empty ? "none" : std::to_string(size.shortest)) << "\n"
            << "longest,"
            << (empty           ? "none"
                : size.infinite ? "infinite"
                                : std::to_string(size.longest))
            << "\n";
}

// The two modes answer different questions: --upto counts length by length, while --summary
// describes the whole language and needs no bound.
int run_count(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--upto", true}, {"--summary", false}}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one operand");
  // --summary is handled first because the code after it requires --upto, which would turn a plain
  // --summary into an error.
  if (args.has("--summary")) {
    if (args.has("--upto")) usage_error(self, "--upto and --summary exclude each other");
    return within_budget([&] {
      write_summary(language_size(operand_language(args.operands()[0])));
      return kExitOk;
    });
  }
  const uint64_t upto = parse_number(args, "--upto", args.required("--upto"), 0, kMaxLength);
  return within_budget([&] {
    const DFA D = operand_language(args.operands()[0]);
    // counts is indexed by word length, starting with the empty word at 0. For a{2,3}|b and --upto
    // 3 the lines are 0,0 then 1,1 then 2,1 then 3,1. The whole vector is built before the first
    // line is printed.
    const std::vector<mpz_class> counts = count_words(D, static_cast<uint32_t>(upto));
    for (size_t len = 0; len < counts.size(); ++len) std::cout << len << "," << counts[len] << "\n";
    return kExitOk;
  });
}

// A language without words of this length prints nothing and still ends with kExitOk, unlike
// sample, which needs at least one word to draw from.
int run_words(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--length", true}}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one operand");
  const uint64_t length = parse_number(args, "--length", args.required("--length"), 0, kMaxLength);
  return within_budget([&] {
    const DFA D = word_language(args.operands()[0]);
    // The lister yields one word per call, so the list, which can grow exponentially with the
    // length, is never held as a whole. For a*b* and length 3 it gives aaa, aab, abb, bbb.
    WordLister lister(D, static_cast<uint32_t>(length));
    std::vector<int32_t> word;
    for (uint64_t i = 1; lister.next(word); ++i) put_word(word, i);
    return kExitOk;
  });
}

// Length, count and seed are all read before the machine is built, so a mistyped number is
// reported without waiting for a large operand.
int run_sample(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {{"--length", true}, {"--count", true}, {"--seed", true}}, argc,
                        argv);
  if (args.operands().size() != 1) usage_error(self, "expected one operand");
  const std::string& path = args.operands()[0];
  const uint64_t length = parse_number(args, "--length", args.required("--length"), 0, kMaxLength);
  const uint64_t count = parse_number(args, "--count", args.value("--count", "1"), 0,
                                      std::numeric_limits<uint64_t>::max());
  // The default is a fixed number and not the time, so runs without --seed repeat the same words.
  const uint64_t seed = parse_number(args, "--seed", args.value("--seed", "1"), 0,
                                     std::numeric_limits<uint64_t>::max());
  return within_budget([&] {
    const DFA D = word_language(path);
    WordSampler sampler(D, static_cast<uint32_t>(length), seed);
    // This must precede the first draw, as nothing can be drawn from an empty set. It also applies
    // with --count 0, which is an error for such a language and not an empty output.
    if (sampler.total() == 0) {
      input_error(display_name(path) + " has no word of length " + std::to_string(length));
    }
    std::vector<int32_t> word;
    // All draws come from one sampler, which is not told the count: with the same seed, --count 5
    // gives the first five words of --count 10.
    for (uint64_t i = 1; i <= count; ++i) {
      sampler.next(word);
      put_word(word, i);
    }
    return kExitOk;
  });
}

// ---- empty, universal ----------------------------------------------------------------------

// Status 0 when A is empty (or universal); otherwise status 3 and the witness on stdout: the
// shortest word of A (or the shortest A rejects), the first in letter order.
int run_emptiness(const Command& self, int argc, char** argv, bool universal) {
  // The two commands differ only in the question asked of the DFA and share the operand handling,
  // the witness and the exit statuses.
  const ParsedArgs args(self, {}, argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one operand");
  const std::string& path = args.operands()[0];
  return within_budget([&] {
    // Machines with too many letters are refused even when the answer would be yes, because a no
    // must be able to write its witness.
    const DFA D = word_language(path);
    std::vector<int32_t> witness;
    // Both functions return true for yes, whichever question is asked; the witness is used only
    // after a false.
    if (universal ? language_is_universal(D, &witness) : language_is_empty(D, &witness)) {
      return kExitOk;
    }
    // The witness may be the empty word, printed as 0: for a+ that is the shortest word the
    // language lacks.
    std::cout << word_text(witness) << "\n";
    std::cout.flush();
    // A status of its own for "no" lets a script tell it from an error.
    return kExitNo;
  });
}

int run_empty(const Command& self, int argc, char** argv) {
  return run_emptiness(self, argc, argv, false);
}

int run_universal(const Command& self, int argc, char** argv) {
  return run_emptiness(self, argc, argv, true);
}

// ---- convert --------------------------------------------------------------------------------

enum class Form { value, mata, att };

// The form follows from the end of the name alone, with upper and lower case distinct: nfa.mata is
// Form::mata, while nfa.MATA and "-" are values. The length is compared first, since for a name
// shorter than the suffix the unsigned difference would wrap around.
Form form_of(const std::string& path) {
  auto ends = [&](const char* suffix) {
    const std::string s = suffix;
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".mata")) return Form::mata;
  if (ends(".att")) return Form::att;
  return Form::value;
}

// Only the form of OUT is decided here; the form of IN is left to read_value, which hands back a
// value of some machine kind.
int run_convert(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self, {}, argc, argv);
  if (args.operands().size() != 2) usage_error(self, "expected IN OUT");
  const std::string& in = args.operands()[0];
  const std::string& out = args.operands()[1];
  return within_budget([&] {
    const UList value = read_value(in);
    // Refused before the output form is looked at, so a CA is not copied through as a value
    // either, and the default branch of the switch below is left with DFAs.
    if (value.atom_type() == CAA) {
      input_error(display_name(in) +
                  " holds a cellular automaton (CA); convert needs an SA, "
                  "FA or DFA");
    }
    const Form to = form_of(out);
    // For a value file the machine is written as it was read: an SA stays an SA and nothing is
    // determinized or minimized.
    if (to == Form::value) {
      write_value(value, out);
      return kExitOk;
    }
    // Both text forms are written from an FA, so the other kinds are turned into one first.
    FA M;
    switch (value.atom_type()) {
      case SAA:
        fa_from_sa(sa_value(value), M);
        break;
      case FAA:
        M = fa_value(value);
        break;
      default:
        fa_from_dfa(dfa_value(value), M);
    }
    // OUT is a named file here, because "-" has neither suffix and was written as a value above.
    // Going through AtomicFile keeps an earlier OUT in place until the new text is complete.
    AtomicFile file;
    open_output(file, out);
    to == Form::mata ? write_mata(file.stream(), M) : write_att(file.stream(), M);
    // Errors of the writes above show up at the commit; without this test a full disk would end
    // with a success status.
    if (!file.commit()) input_error("cannot write " + out + ": " + file.error());
    return kExitOk;
  });
}

}  // namespace

// This is the question to ask before read_interchange, which takes each name that does not end in
// .mata for the .att form.
bool interchange_file(const std::string& path) {
  return form_of(path) != Form::value;
}

UList read_interchange(const std::string& path) {
  std::ifstream file(path);
  // errno is read straight after the failed open, before another library call can change it.
  if (!file) input_error("cannot open " + path + ": " + std::strerror(errno));
  FA M;
  std::string error;
  // The reader's message is given the file name here, since the reader sees only a stream.
  if (!(form_of(path) == Form::mata ? read_mata(file, M, error) : read_att(file, M, error))) {
    input_error(path + ": " + error);
  }
  // The result stays an FA as read; commands that need a DFA get one through operand_language.
  return UList(new FAAtom(M));
}

// operand must begin with the prefix, whose length is cut off without a test: re:ab*c is parsed as
// ab*c. As in run_regex, letters 0 leaves the alphabet to the expression.
UList regex_operand(const std::string& operand, int letters) {
  const std::string expr = operand.substr(std::string(kRegexOperandPrefix).size());
  DFA D;
  RegexError error;
  // A budget overrun is caught here, where the operand's text is still known, so that with two
  // expressions the message tells which one was too large.
  try {
    if (!regex_to_dfa(expr, letters, D, error)) input_error(operand + ": " + error.message);
  } catch (const MemoryBudgetError& e) {
    input_error(operand + ": " + e.what());
  }
  return UList(new DFAAtom(D));
}

// At most one of the two values changes, and only if it came from an expression; the alphabet of a
// file is kept. Counts that still differ are left for the caller to judge, as two_operands does.
void match_regex_alphabets(const std::string& path_a, UList& a, const std::string& path_b,
                           UList& b) {
  auto letters = [](const UList& v) {
    switch (v.atom_type()) {
      case SAA:
        return sa_value(v).numSymbols();
      case FAA:
        return fa_value(v).numSymbols();
      case DFAA:
        return dfa_value(v).numSymbols();
      default:
        // A cellular automaton counts as 0 letters, so an expression beside it is never widened to
        // match.
        return 0u;
    }
  };
  // The widened machine is minimized again before it replaces v, so the operand is still a minimal
  // DFA afterwards. dfa_value requires v to hold a DFA, which the tests at both calls ensure.
  auto widen = [](UList& v, uint32_t k) {
    DFA wide, minimal;
    widen_alphabet(dfa_value(v), k, wide);
    language_of(wide, minimal);
    v = UList(new DFAAtom(minimal));
  };
  const bool re_a = path_a.rfind(kRegexOperandPrefix, 0) == 0;
  const bool re_b = path_b.rfind(kRegexOperandPrefix, 0) == 0;
  // Both counts are taken before any widening, so the two conditions below exclude each other. For
  // re:(a|b)* beside a file of three letters, ka is 2 and kb is 3, and only a is replaced.
  const uint32_t ka = letters(a), kb = letters(b);
  if (ka < kb && re_a && a.atom_type() == DFAA) widen(a, kb);
  if (kb < ka && re_b && b.atom_type() == DFAA) widen(b, ka);
}

// The syntax table is a macro because adjacent string literals are joined by the compiler, which a
// named constant would not allow. The 26 in the text repeats kRegexMaxLetters.
const Command kRegexCommand = {
    "regex",
    "regex EXPR [--letters K] [-o OUT]",
    "the minimal DFA of a regular expression",
    "Writes the minimal complete deterministic automaton of the expression EXPR as a DFA\n"
    "value file (standard output without -o), states numbered breadth first from the\n"
    "initial state, letters in order. The expression is built by Thompson's construction,\n"
    "determinized and minimized. An expression that does not parse ends with one \"error: \"\n"
    "line naming the column and what was expected there.\n"
    "\n"
    "options:\n"
    "  --letters K   the alphabet a .. the K-th letter (1 .. 26); by default the largest\n"
    "                letter the expression uses\n"
    "  -o OUT        write the DFA to OUT\n"
    "\n" REGEX_SYNTAX_HELP
    "\n"
    "examples:\n"
    "  symdyn regex '(a|b)*abb' -o abb.dfa\n"
    "  symdyn regex '[^a]{2,}' --letters 3\n",
    run_regex,
};

// The operation names listed here must agree with the choices in run_language, which are the ones
// accepted.
const Command kLanguageCommand = {
    "language",
    "language OP A [B] [-o OUT]",
    "union, intersection, difference, complement, ... of languages",
    "Writes the minimal complete DFA of a language made from the languages of the operands:\n"
    "  union A B        words of A or B             intersect A B   words of both\n"
    "  minus A B        words of A not in B         xor A B         words of exactly one\n"
    "  concat A B       a word of A then one of B   star A          A's words repeated\n"
    "  complement A     the words over A's letters that A rejects\n"
    "  reverse A        A's words read backwards\n"
    "  lquotient A WORD the words v with WORD v in A (the left quotient by WORD)\n"
    "  rquotient A WORD the words v with v WORD in A (the right quotient by WORD)\n"
    "A machine with missing moves (an SA or FA) is completed by a dead state first, so the\n"
    "complement holds every word with a missing move. A WORD is written with A's letters\n"
    "a, b, ...; 0 is the empty word. An re:EXPR operand takes the letters up to the largest\n"
    "of the WORD when that is larger than its own.\n"
    "\n"
    "options:\n"
    "  -o OUT   write the DFA to OUT (standard output without it)\n"
    "\n" OPERANDS_HELP
    "\n"
    "example:\n"
    "  symdyn language minus 're:(a|b)*' 're:(a|b)*aa(a|b)*' | symdyn toregex -\n"
    "  symdyn language lquotient 're:ab*c' ab | symdyn toregex -\n",
    run_language,
};

// The first example describes the words over a and b without bb, so its counts begin 1, 2, 3, 5,
// 8.
const Command kCountCommand = {
    "count",
    "count A --upto N",
    "the number of words of each length",
    "Writes one line \"length,count\" for each length 0 .. N: the number of words of that\n"
    "length in the language of A, exactly (numbers of any size).\n"
    "\n"
    "options:\n"
    "  --upto N     the lengths 0 .. N\n"
    "  --summary    instead, three lines on the whole language (not with --upto):\n"
    "                 cardinality,C   the number of words, or infinite\n"
    "                 shortest,L      the length of a shortest word, or none (no word)\n"
    "                 longest,L       the length of a longest word, or infinite, or none\n"
    "\n" OPERANDS_HELP
    "\n"
    "examples:\n"
    "  symdyn count 're:(a|ba)*(b|())' --upto 10\n"
    "  symdyn count 're:a{2,3}|b' --summary\n",
    run_count,
};

// The letter order promised here is the order in which WordLister yields the words; run_words does
// not sort.
const Command kWordsCommand = {
    "words",
    "words A --length N",
    "the words of one length, in letter order",
    "Lists the words of length N in the language of A, one per line, in the order of the\n"
    "letters (a word with a smaller letter at the first difference comes first). Machines\n"
    "of more than 26 letters are refused.\n"
    "\n" OPERANDS_HELP
    "\n"
    "example:\n"
    "  symdyn words 're:a*b*' --length 3\n",
    run_words,
};

// The help promises the same words for a seed on each machine, so a change to how the sampler uses
// its random numbers would break a documented result.
const Command kSampleCommand = {
    "sample",
    "sample A --length N [--count C] [--seed S]",
    "uniformly random words of one length",
    "Writes C words (by default 1) of length N drawn uniformly and independently from the\n"
    "words of that length in the language of A, one per line. The draws come from the\n"
    "64-bit Mersenne Twister seeded with S (by default 1), whose output the C++ standard\n"
    "fixes: the same seed gives the same words on every machine. A language without a\n"
    "word of length N, or a machine of more than 26 letters, ends with an error.\n"
    "\n" OPERANDS_HELP
    "\n"
    "example:\n"
    "  symdyn sample 're:(ab|b)*' --length 20 --count 5 --seed 7\n",
    run_sample,
};

// The promise of one text per language rests on operand_language returning the minimal DFA, whose
// states are then eliminated in a fixed order.
const Command kToregexCommand = {
    "toregex",
    "toregex A",
    "a regular expression for an automaton's language",
    "Writes an expression for the language of A on one line: the minimal DFA's states that\n"
    "lead to a final state are eliminated one by one, each time the one whose elimination\n"
    "writes the least text (the lowest number on a tie), so the same language always gives\n"
    "the same text. The empty language is written [], the empty word (). The expression reads\n"
    "back with symdyn regex EXPR --letters K.\n"
    "\n" OPERANDS_HELP
    "\n"
    "example:\n"
    "  symdyn toregex machine.dfa\n",
    run_toregex,
};

// The witness of empty and universal, as the help texts give it.
#define WITNESS_HELP                                                                      \
  "stdout, the first in letter order among those (letters a, b, ...; the empty word is\n" \
  "written 0). Machines of more than 26 letters are refused.\n"

// WITNESS_HELP starts in the middle of a sentence, so the text before it has to end with "written
// on". In the example no word of (ab)* contains bb, so the status is 0 and the echo runs.
const Command kEmptyCommand = {
    "empty",
    "empty A",
    "whether a language has no word",
    "Decides whether the language of A is empty, by a breadth-first search of its minimal\n"
    "DFA from the initial state.\n"
    "\n"
    "Exit status 0: yes. Exit status 3: no, and a shortest word of A is written on\n" WITNESS_HELP
    "\n" OPERANDS_HELP
    "\n"
    "example:\n"
    "  symdyn language intersect 're:(ab)*' 're:.*bb.*' | symdyn empty - && echo disjoint\n",
    run_empty,
};

// In the example the shortest word not covered is ab, so the command prints ab, ends with status 3
// and the echo after || runs.
const Command kUniversalCommand = {
    "universal",
    "universal A",
    "whether a language holds every word",
    "Decides whether the language of A holds every word over A's letters (a machine with\n"
    "missing moves rejects the words that take one).\n"
    "\n"
    "Exit status 0: yes. Exit status 3: no, and a shortest word that A lacks is written "
    "on\n" WITNESS_HELP "\n" OPERANDS_HELP
    "\n"
    "example:\n"
    "  symdyn universal 're:(a|b)*(a|bb)|()|b' || echo \"has a gap\"\n",
    run_universal,
};

// The suffixes named here are those form_of tests. A .mata or .att input becomes an FA because
// read_interchange returns one.
const Command kConvertCommand = {
    "convert",
    "convert IN OUT",
    "a machine between the value file, .mata and .att forms",
    "Reads the machine in IN and writes it to OUT, each in the form its name ends with:\n"
    "  .mata   the explicit NFA form (@NFA-explicit; %Initial, %Final, %Epsilon keys and\n"
    "          one \"SOURCE SYMBOL TARGET\" line per transition; symbols letters a-z or\n"
    "          numbers from 0)\n"
    "  .att    the arc-list form of acceptors (\"SRC DST LABEL\" arcs, the first arc's\n"
    "          source initial, \"STATE\" lines for final states; label 0 is the empty\n"
    "          word, label L the L-th letter)\n"
    "  other   a value file (SA, FA or DFA; \"-\": standard input or output); a .mata or\n"
    "          .att machine is written as an FA\n"
    "The two text forms do not record the alphabet: read back, a machine has the letters up\n"
    "to the largest it uses. Every form written reads back to the same language.\n"
    "\n"
    "example:\n"
    "  symdyn convert nfa.mata nfa.txt\n",
    run_convert,
};

}  // namespace symdyn::cli
