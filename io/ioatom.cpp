#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include <symdyn/check.h>
#include <symdyn/diagnostics.h>
#include <symdyn/intset.h>
#include <symdyn/ioatom.h>
#include <symdyn/uvector.h>
#include <symdyn/values.h>

namespace symdyn {

namespace {

// The function named by the diagnostics of the range checks.
constexpr const char* kReader = "struct UList read_atom_raw(class istream &)";

// No real machine comes near these; refusing bigger headers keeps a bogus count from sizing
// anything.
constexpr int64_t kMaxSize = int64_t{1} << 28;
constexpr int64_t kMaxCells = int64_t{1} << 31;

// Characters kept of the keyword: one more than the longest keyword, so a longer word never
// matches, and a long word costs no memory.
constexpr size_t kKeywordKeep = 4;

// What a state or symbol out of range does: stop the process, or count as malformed input.
enum class OnRange { stop, report };

// Reports malformed input; answers false for the caller to pass up.
bool malformed(const char* kind, const std::string& what) {
  print_error(std::string("read_atom_raw: ") + kind + ": " + what);
  return false;
}

std::string excerpt(const std::string& word) {
  constexpr size_t keep = 40;
  return word.size() <= keep ? word : word.substr(0, keep) + "...";
}

// The range checks; `mode` and `kind` are the reading function's own. The condition text is
// the diagnostic, so each use spells its condition exactly.
#define SYMDYN_READ_RANGE(cond)                                                  \
  do {                                                                           \
    if (!(cond)) {                                                               \
      if (mode == OnRange::report)                                               \
        return malformed(kind, "a state or symbol is out of range (" #cond ")"); \
      SYMDYN_CHECK(cond, kReader);                                               \
    }                                                                            \
  } while (false)

// One white-space delimited word, consumed whole; at most `keep` characters are kept.
std::string read_word(std::istream& is, size_t keep) {
  std::string word;
  if (!(is >> std::ws)) return word;
  for (int c = is.peek(); c != std::char_traits<char>::eof() && std::isspace(c) == 0;
       c = is.peek()) {
    is.get();
    if (word.size() < keep) word.push_back(static_cast<char>(c));
  }
  return word;
}

// Transitions "p s q" until a read fails; settles epsFree from what was read.
bool read_transitions(std::istream& is, SA& m, int n, int k, OnRange mode, const char* kind) {
  bool epsilon = false;
  int p = 0;
  int s = 0;
  int q = 0;
  // clang-format off
  while (is >> p >> s >> q) {
    SYMDYN_READ_RANGE(0 <= s && s <= k);
    SYMDYN_READ_RANGE(0 < p && p <= n);
    SYMDYN_READ_RANGE(0 < q && q <= n);
    if (s == 0) epsilon = true;
    m.transitions.push_back({p - 1, s - 1, q - 1});
  }
  // clang-format on
  m.epsFree = epsilon ? 0 : 1;
  return true;
}

// `count` states into `set`, each 1-based in the input.
bool read_states(std::istream& is, int64_t count, IntSet& set, int n, OnRange mode,
                 const char* kind, const char* which) {
  for (int64_t i = 0; i < count; ++i) {
    int q = 0;
    if (!(is >> q))
      return malformed(kind, std::string("the ") + which + " states stop after " +
                                 std::to_string(i) + " of " + std::to_string(count) + " numbers");
    // clang-format off
    SYMDYN_READ_RANGE(0 < q && q <= n);
    // clang-format on
    set.insert(q - 1);
  }
  return true;
}

UList read_sa(std::istream& is, int n, int k, OnRange mode) {
  auto* wrapper = new SAAtom(static_cast<uint32_t>(n), static_cast<uint32_t>(k));
  UList result(wrapper);
  if (!read_transitions(is, wrapper->value(), n, k, mode, "SA")) return UList();
  return result;
}

UList read_fa(std::istream& is, int n, int k, OnRange mode) {
  const char* kind = "FA";
  int64_t ni = 0;
  int64_t nf = 0;
  if (!(is >> ni >> nf)) {
    malformed(kind, "the counts of initial and final states are missing");
    return UList();
  }
  if (ni < 0 || nf < 0) {
    malformed(kind, "negative count of initial or final states");
    return UList();
  }
  auto* wrapper = new FAAtom(static_cast<uint32_t>(n), static_cast<uint32_t>(k));
  UList result(wrapper);
  FA& m = wrapper->value();
  if (!read_states(is, ni, m.initials, n, mode, kind, "initial") ||
      !read_states(is, nf, m.finals, n, mode, kind, "final") ||
      !read_transitions(is, m, n, k, mode, kind))
    return UList();
  return result;
}

// The matrix is collected before the machine is made, so its storage grows with the numbers
// actually present rather than with what the header claims.
bool read_matrix(std::istream& is, uvector& trmat, int n, int k, OnRange mode) {
  const char* kind = "DFA";
  const int64_t cells = static_cast<int64_t>(n) * k;
  trmat.reserve(static_cast<size_t>(std::min<int64_t>(cells, 4096)));
  for (int64_t i = 0; i < cells; ++i) {
    int q = 0;
    if (!(is >> q))
      return malformed(kind, "the matrix stops after " + std::to_string(i) + " of " +
                                 std::to_string(cells) + " targets");
    // clang-format off
    SYMDYN_READ_RANGE(0 < q && q <= n);
    // clang-format on
    trmat.push_back(q - 1);
  }
  return true;
}

UList read_dfa(std::istream& is, int n, int k, OnRange mode) {
  const char* kind = "DFA";
  int64_t initial = 0;
  int64_t nf = 0;
  if (!(is >> initial >> nf)) {
    malformed(kind, "the initial state or the count of final states is missing");
    return UList();
  }
  if (nf < 0) {
    malformed(kind, "negative count of final states");
    return UList();
  }
  // Later operations index the matrix by the initial state. A machine without states still
  // has the initial state 1 in its written form.
  if (initial < 1 || initial > std::max(n, 1)) {
    malformed(kind, "the initial state " + std::to_string(initial) + " is not a state");
    return UList();
  }
  IntSet finst(n);
  uvector trmat;
  if (!read_states(is, nf, finst, n, mode, kind, "final") || !read_matrix(is, trmat, n, k, mode))
    return UList();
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

UList read_ca(std::istream& is, int n, int k) {
  const char* kind = "CA";
  std::string rule;
  if (!(is >> rule)) {
    malformed(kind, "the rule number is missing");
    return UList();
  }
  auto* wrapper = new CAAtom();
  UList result(wrapper);
  CA& ca = wrapper->value();
  ca.width = static_cast<uint32_t>(n);
  ca.k = static_cast<uint32_t>(k);
  if (mpz_set_str(ca.rule.get_mpz_t(), rule.c_str(), 10) != 0) {
    malformed(kind, "the rule " + excerpt(rule) + " is not a decimal number");
    return UList();
  }
  return result;
}

UList read_value(std::istream& is, OnRange mode) {
  const std::string keyword = read_word(is, kKeywordKeep);
  int64_t n = 0;
  int64_t k = 0;
  const bool header = static_cast<bool>(is >> n >> k);
  if (keyword != "SA" && keyword != "FA" && keyword != "DFA" && keyword != "CA") return UList();
  const char* kind = keyword.c_str();
  if (!header) {
    malformed(kind, "the header does not hold two numbers");
    return UList();
  }
  if (n < 0 || k < 0) {
    malformed(kind, "negative size in the header");
    return UList();
  }
  if (n > kMaxSize || k > kMaxSize || n * k > kMaxCells) {
    malformed(kind, "the header sizes " + std::to_string(n) + " and " + std::to_string(k) +
                        " are too large");
    return UList();
  }
  const int ni = static_cast<int>(n);
  const int ki = static_cast<int>(k);
  if (keyword == "SA") return read_sa(is, ni, ki, mode);
  if (keyword == "FA") return read_fa(is, ni, ki, mode);
  if (keyword == "DFA") return read_dfa(is, ni, ki, mode);
  return read_ca(is, ni, ki);
}

#undef SYMDYN_READ_RANGE

}  // namespace

UList read_atom_raw(std::istream& is) {
  return read_value(is, OnRange::stop);
}

UList read_atom_tolerant(std::istream& is) {
  return read_value(is, OnRange::report);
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
  return read_atom_raw(in);
}

}  // namespace symdyn
