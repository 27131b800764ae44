#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/check.h>
#include <symdyn/diagnostics.h>
#include <symdyn/intset.h>
#include <symdyn/ioatom.h>
#include <symdyn/uvector.h>
#include <symdyn/values.h>

namespace symdyn {

namespace {

// The name of a stream read without one, in the messages.
const std::string kUnnamedInput = "input";

// The function named by the diagnostics of the range checks.
constexpr const char* kReader = "struct UList read_atom_raw(class istream &)";

// No real machine comes near these; refusing bigger headers keeps a bogus count from sizing
// anything.
constexpr int64_t kMaxSize = int64_t{1} << 28;
constexpr int64_t kMaxCells = int64_t{1} << 31;

// Bounds on what one token may take, so that an input without separators (/dev/zero) ends
// with an error instead of being read forever. A rule number is the one token of any length.
constexpr size_t kMaxWord = size_t{1} << 20;
constexpr size_t kMaxNumber = 4096;
constexpr size_t kMaxRule = size_t{1} << 26;
constexpr size_t kMaxBlank = size_t{1} << 26;

// Characters kept of the keyword: one more than the longest keyword, so a longer word never
// matches, and a long word costs no memory.
constexpr size_t kKeywordKeep = 4;

// What a state or symbol out of range does: stop the process, or count as malformed input.
enum class OnRange { stop, report };

// Thrown inside the reader for malformed input; caught at its entry, which reports it.
struct Malformed {
  int64_t line;
  std::string message;
};

std::string excerpt(const std::string& word) {
  constexpr size_t keep = 40;
  return word.size() <= keep ? word : word.substr(0, keep) + "...";
}

// A word as a message shows it: bytes outside printable ASCII as \xNN, so that a message
// about random bytes stays one readable line.
std::string shown(const std::string& word) {
  static const char* const hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : excerpt(word)) {
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool is_blank(int c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// Bytes that no text form holds: control bytes other than white space.
bool is_control(int c) {
  return (c >= 0 && c < 0x20 && !is_blank(c)) || c == 0x7f;
}

// What the next token is, seen from its first byte.
enum class Next { end, number, word, control };

// The tokens of the file form, read straight from the stream's buffer with the line count.
// The stream ends up where the formatted reads would leave it: just after the last token
// taken, with eofbit once the end was seen.
class Lexer {
 public:
  explicit Lexer(std::istream& is) : is_(is), buf_(*is.rdbuf()) {}

  int64_t line() const { return line_; }

  // Malformed input at the current line; at the end of the input, at the line of the last
  // token, since a final line break is no line of its own.
  [[noreturn]] void fail(const std::string& message) const {
    throw Malformed{at_end_ ? token_line_ : line_, message};
  }

  // Skips white space and says what follows.
  Next peek() {
    size_t blank = 0;
    for (int c = get_c();; c = get_c()) {
      if (c == eof) return Next::end;
      if (!is_blank(c)) {
        token_line_ = line_;
        return classify(c);
      }
      if (c == '\n') ++line_;
      if (++blank > kMaxBlank) fail("no data in " + format_size(kMaxBlank) + " of white space");
      buf_.sbumpc();
    }
  }

  // One white-space delimited word, of which `keep` characters are kept; false when the word
  // runs past `limit` characters (the rest is then left unread).
  bool word(std::string& out, size_t keep, size_t limit) {
    out.clear();
    peek();
    size_t length = 0;
    for (int c = get_c(); c != eof && !is_blank(c); c = get_c()) {
      if (++length > limit) return false;
      if (out.size() < keep) out.push_back(static_cast<char>(c));
      buf_.sbumpc();
    }
    return true;
  }

  // A decimal number (optional sign, digits) ending at white space or the end of the input.
  // False (nothing consumed) when no number starts here; a malformed or oversized number is an
  // error. `what` names the item in the messages.
  bool number(int64_t& value, const char* what) {
    if (peek() != Next::number) return false;
    std::string text;
    int c = get_c();
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
      buf_.sbumpc();
      if (!is_digit(get_c())) {
        // A word that starts with a sign ("-x"): no number, and left for the caller.
        if (buf_.sungetc() == eof)
          fail("a sign without digits where " + std::string(what) + " goes");
        return false;
      }
      text.push_back(static_cast<char>(c));
      c = get_c();
    }
    bool overflow = false;
    uint64_t magnitude = 0;
    for (; is_digit(c); c = get_c()) {
      if (text.size() >= kMaxNumber)
        fail("a number of more than " + std::to_string(kMaxNumber) + " characters");
      text.push_back(static_cast<char>(c));
      const auto digit = static_cast<uint64_t>(c - '0');
      if (magnitude > (uint64_t{INT64_MAX} - digit) / 10) overflow = true;
      if (!overflow) magnitude = magnitude * 10 + digit;
      buf_.sbumpc();
    }
    if (c != eof && !is_blank(c)) {
      fail("a malformed number (" + excerpt(text) + " and then a byte " + std::to_string(c) +
           ") where " + what + " goes");
    }
    if (overflow) {
      fail(std::string("the number ") + excerpt(text) + " where " + what + " goes is out of range");
    }
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
  }

  // As `number`, within the range of an int.
  bool int_number(int& value, const char* what) {
    int64_t wide = 0;
    if (!number(wide, what)) return false;
    if (wide < INT32_MIN || wide > INT32_MAX) {
      fail("the number " + std::to_string(wide) + " where " + what + " goes is out of range");
    }
    value = static_cast<int>(wide);
    return true;
  }

  // Marks the stream as the formatted reads would after a read that found no number.
  void set_failed() { is_.setstate(std::ios::failbit); }

  // True when the next token opens a parenthesis: the state labels that the writer appends.
  bool at_labels() { return peek() == Next::word && get_c() == '('; }

  // The rest of the input as the state labels: the printed form of a list, then only white
  // space. Texts inside are printed without quotes, so nothing between the parentheses can
  // be checked beyond holding no NUL byte (no text holds one); the form must end with the
  // closing parenthesis. Nothing is kept, so a long line costs no memory.
  void labels(const std::string& kind) {
    int last = eof;
    int64_t last_line = line_;
    uint64_t count = 0;
    for (int c = get_c(); c != eof; c = get_c()) {
      if (c == 0) fail(kind + ": a NUL byte in the state labels");
      if (c == '\n') {
        ++line_;
      } else if (!is_blank(c)) {
        last = c;
        last_line = line_;
      }
      if ((++count & 0xfffff) == 0) check_cancel();
      buf_.sbumpc();
    }
    if (last != ')') {
      throw Malformed{last_line, kind +
                                     ": the state labels are cut off (they do not end with "
                                     "a closing parenthesis)"};
    }
  }

 private:
  static constexpr int eof = std::char_traits<char>::eof();

  int get_c() {
    const int c = buf_.sgetc();
    if (c == eof) {
      is_.setstate(std::ios::eofbit);
      at_end_ = true;
    }
    return c;
  }

  static Next classify(int c) {
    if (is_digit(c) || c == '-' || c == '+') return Next::number;
    return is_control(c) ? Next::control : Next::word;
  }

  std::istream& is_;
  std::streambuf& buf_;
  int64_t line_ = 1;
  int64_t token_line_ = 1;  // where the last token began
  bool at_end_ = false;
};

// The range checks; `mode` is the reading function's own. The condition text is the
// diagnostic, so each use spells its condition exactly.
// The reported message goes on to say which number was read and how the file counts.
#define SYMDYN_READ_RANGE(cond, number, limit)                                            \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      if (mode == OnRange::report)                                                        \
        in.fail(std::string(kind) + ": a state or symbol is out of range (" #cond "): " + \
                range_detail(#number, number, limit));                                    \
      SYMDYN_CHECK(cond, kReader);                                                        \
    }                                                                                     \
  } while (false)

// "the state 0 is not one of 1 .. 3 (states count from 1)", or the same of a symbol, whose
// 0 is the empty word.
std::string range_detail(const char* name, int64_t number, int64_t limit) {
  const bool symbol = name[0] == 's';
  return std::string(symbol ? "the symbol " : "the state ") + std::to_string(number) +
         " is not one of " + (symbol ? "0" : "1") + " .. " + std::to_string(limit) +
         (symbol ? " (symbols count from 1, 0 is the empty word)" : " (states count from 1)");
}

// What may follow the body of a value: the end of the input or the state labels. `expected`
// names what the reader looked for, in the message about anything else.
void read_tail(Lexer& in, const std::string& kind, const std::string& expected) {
  const Next next = in.peek();
  if (next == Next::end) return;
  if (in.at_labels()) return in.labels(kind);
  if (next == Next::control) in.fail(kind + ": " + expected + ", found a control byte");
  std::string found;
  in.word(found, 41, kMaxWord);
  in.fail(kind + ": " + expected + ", found " + shown(found));
}

// Transitions "p s q" up to the end of the input or the labels line; settles epsFree
// from what was read. A transition cut short, or a byte no text holds, is malformed.
void read_transitions(Lexer& in, SA& m, int n, int k, OnRange mode, const char* kind) {
  bool epsilon = false;
  MemoryCharge charge;
  for (;;) {
    const Next next = in.peek();
    if (next == Next::control) in.fail(std::string(kind) + ": a control byte in the transitions");
    int p = 0;
    int s = 0;
    int q = 0;
    if (!in.int_number(p, "a transition")) break;
    const int64_t start = in.line();
    if (!in.int_number(s, "a transition") || !in.int_number(q, "a transition")) {
      const Next after = in.peek();
      const std::string cause = after == Next::end       ? "the input ends"
                                : after == Next::control ? "a control byte follows"
                                                         : "a word follows";
      throw Malformed{start, std::string(kind) + ": the transition starting with " +
                                 std::to_string(p) + " is cut short (" + cause + ")"};
    }
    // clang-format off
    SYMDYN_READ_RANGE(0 <= s && s <= k, s, k);
    SYMDYN_READ_RANGE(0 < p && p <= n, p, n);
    SYMDYN_READ_RANGE(0 < q && q <= n, q, n);
    // clang-format on
    if (s == 0) epsilon = true;
    if (m.transitions.size() == m.transitions.capacity()) {
      check_cancel();
      charge.set((m.transitions.size() * 2 + 1) * sizeof(Transition));
    }
    m.transitions.push_back({p - 1, s - 1, q - 1});
  }
  read_tail(in, kind, "expected a transition or the state labels");
  in.set_failed();
  m.epsFree = epsilon ? 0 : 1;
}

// `count` states into `set`, each 1-based in the input.
void read_states(Lexer& in, int64_t count, IntSet& set, int n, OnRange mode, const char* kind,
                 const char* which) {
  for (int64_t i = 0; i < count; ++i) {
    int q = 0;
    if (!in.int_number(q, "a state")) {
      in.fail(std::string(kind) + ": the " + which + " states stop after " + std::to_string(i) +
              " of " + std::to_string(count) + " numbers");
    }
    // clang-format off
    SYMDYN_READ_RANGE(0 < q && q <= n, q, n);
    // clang-format on
    set.insert(q - 1);
  }
}

// The membership bits of a state set of capacity n, charged before they are made.
void check_state_set(int n) {
  memory_check(static_cast<uint64_t>(n) / 8 + 64);
}

UList read_sa(Lexer& in, int n, int k, OnRange mode) {
  auto* wrapper = new SAAtom(static_cast<uint32_t>(n), static_cast<uint32_t>(k));
  UList result(wrapper);
  read_transitions(in, wrapper->value(), n, k, mode, "SA");
  return result;
}

UList read_fa(Lexer& in, int n, int k, OnRange mode) {
  const char* kind = "FA";
  int64_t ni = 0;
  int64_t nf = 0;
  if (!in.number(ni, "a count") || !in.number(nf, "a count"))
    in.fail("FA: the counts of initial and final states are missing");
  if (ni < 0 || nf < 0) in.fail("FA: negative count of initial or final states");
  check_state_set(n);
  check_state_set(n);
  auto* wrapper = new FAAtom(static_cast<uint32_t>(n), static_cast<uint32_t>(k));
  UList result(wrapper);
  FA& m = wrapper->value();
  read_states(in, ni, m.initials, n, mode, kind, "initial");
  read_states(in, nf, m.finals, n, mode, kind, "final");
  read_transitions(in, m, n, k, mode, kind);
  return result;
}

// The matrix is collected before the machine is made, so its storage grows with the numbers
// actually present rather than with what the header claims.
void read_matrix(Lexer& in, uvector& trmat, int n, int k, OnRange mode) {
  const char* kind = "DFA";
  const int64_t cells = static_cast<int64_t>(n) * k;
  MemoryCharge charge;
  trmat.reserve(static_cast<size_t>(std::min<int64_t>(cells, 4096)));
  for (int64_t i = 0; i < cells; ++i) {
    int q = 0;
    if (!in.int_number(q, "a target")) {
      in.fail("DFA: the matrix stops after " + std::to_string(i) + " of " + std::to_string(cells) +
              " targets");
    }
    // clang-format off
    SYMDYN_READ_RANGE(0 < q && q <= n, q, n);
    // clang-format on
    if (trmat.size() == trmat.capacity()) charge.set((trmat.size() * 2 + 1) * sizeof(int32_t));
    trmat.push_back(q - 1);
  }
}

UList read_dfa(Lexer& in, int n, int k, OnRange mode) {
  const char* kind = "DFA";
  int64_t initial = 0;
  int64_t nf = 0;
  if (!in.number(initial, "the initial state") || !in.number(nf, "a count"))
    in.fail("DFA: the initial state or the count of final states is missing");
  if (nf < 0) in.fail("DFA: negative count of final states");
  // Later operations index the matrix by the initial state. A machine without states still
  // has the initial state 1 in its written form.
  if (initial < 1 || initial > std::max(n, 1))
    in.fail("DFA: the initial state " + std::to_string(initial) + " is not a state");
  check_state_set(n);
  IntSet finst(n);
  uvector trmat;
  read_states(in, nf, finst, n, mode, kind, "final");
  read_matrix(in, trmat, n, k, mode);
  read_tail(in, kind, "expected the end of the input or the state labels after the matrix");
  auto* wrapper = new DFAAtom();
  UList result(wrapper);
  DFA& d = wrapper->value();
  d._n = static_cast<uint32_t>(n);
  d._k = static_cast<uint32_t>(k);
  d.trmat = std::move(trmat);
  d.finst = std::move(finst);
  d.initial = static_cast<int32_t>(initial - 1);
  return result;
}

UList read_ca(Lexer& in, int n, int k) {
  std::string rule;
  if (in.peek() == Next::end) in.fail("CA: the rule number is missing");
  if (!in.word(rule, kMaxRule, kMaxRule))
    in.fail("CA: the rule number has more than " + std::to_string(kMaxRule) + " digits");
  MemoryCharge charge(rule.size());
  auto* wrapper = new CAAtom();
  UList result(wrapper);
  CA& ca = wrapper->value();
  ca.width = static_cast<uint32_t>(n);
  ca.k = static_cast<uint32_t>(k);
  if (mpz_set_str(ca.rule.get_mpz_t(), rule.c_str(), 10) != 0)
    in.fail("CA: the rule " + excerpt(rule) + " is not a decimal number");
  if (const std::string problem = rule_problem(ca); !problem.empty()) in.fail(problem);
  read_tail(in, "CA", "expected the end of the input or the state labels after the rule");
  return result;
}

UList read_value(Lexer& in, OnRange mode) {
  std::string keyword;
  if (!in.word(keyword, kKeywordKeep, kMaxWord))
    in.fail("a first word of more than " + std::to_string(kMaxWord) + " bytes is no keyword");
  const bool known = keyword == "SA" || keyword == "FA" || keyword == "DFA" || keyword == "CA";
  int64_t n = 0;
  int64_t k = 0;
  bool header = false;
  try {
    header = in.number(n, "a header size") && in.number(k, "a header size");
  } catch (const Malformed&) {
    // Another keyword answers nil however its header reads.
    if (known) throw;
  }
  if (!known) return UList();
  const char* kind = keyword.c_str();
  if (!header) in.fail(std::string(kind) + ": the header does not hold two numbers");
  if (n < 0 || k < 0) in.fail(std::string(kind) + ": negative size in the header");
  if (n > kMaxSize || k > kMaxSize || n * k > kMaxCells) {
    in.fail(std::string(kind) + ": the header sizes " + std::to_string(n) + " and " +
            std::to_string(k) + " are too large");
  }
  const int ni = static_cast<int>(n);
  const int ki = static_cast<int>(k);
  if (keyword == "SA") return read_sa(in, ni, ki, mode);
  if (keyword == "FA") return read_fa(in, ni, ki, mode);
  if (keyword == "DFA") return read_dfa(in, ni, ki, mode);
  return read_ca(in, ni, ki);
}

#undef SYMDYN_READ_RANGE

// One value, or nil with `error` set to "SOURCE:LINE: message" for malformed input.
UList read_reporting(std::istream& is, const std::string& source, OnRange mode,
                     std::string& error) {
  error.clear();
  if (!is.good()) {
    is.setstate(std::ios::failbit);
    return UList();
  }
  Lexer in(is);
  try {
    return read_value(in, mode);
  } catch (const Malformed& m) {
    error = source + ":" + std::to_string(m.line) + ": " + m.message;
    is.setstate(std::ios::failbit);
    return UList();
  } catch (const std::ios_base::failure&) {
    // A read error in the stream's buffer (a directory, an I/O error): as a formatted read
    // would, the stream turns bad.
    error = source + ": the input cannot be read";
    is.setstate(std::ios::badbit);
    return UList();
  }
}

UList read_printing(std::istream& is, const std::string& source, OnRange mode) {
  std::string error;
  UList value = read_reporting(is, source, mode, error);
  if (!error.empty()) print_error(error);
  return value;
}

}  // namespace

UList read_atom_raw(std::istream& is) {
  return read_printing(is, kUnnamedInput, OnRange::stop);
}

UList read_atom_raw(std::istream& is, const std::string& source) {
  return read_printing(is, source, OnRange::stop);
}

UList read_atom_tolerant(std::istream& is) {
  return read_printing(is, kUnnamedInput, OnRange::report);
}

UList read_atom_tolerant(std::istream& is, const std::string& source) {
  return read_printing(is, source, OnRange::report);
}

UList read_atom_checked(std::istream& is, const std::string& source, std::string& error) {
  return read_reporting(is, source, OnRange::report, error);
}

UList read_atom(UList name) {
  const std::string file = name.svalue();
  std::ifstream in(file);
  // A directory opens as a stream but reads as nothing; it is no more a value file than a
  // missing one.
  std::error_code ec;
  if (in.fail() || std::filesystem::is_directory(file, ec)) {
    std::cerr << "read_atom:  cannot open " << file << std::endl;
    return UList();
  }
  return read_atom_raw(in, file);
}

}  // namespace symdyn
