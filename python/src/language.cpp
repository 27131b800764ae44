// The compiled side of symdyn.Language: expressions, the operations on languages, counting,
// listing and sampling words. Every function takes and answers minimal DFAs (DFA values);
// the class itself is written in Python (_language.py).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <symdyn/language.h>
#include <symdyn/regex.h>
#include <symdyn/values.h>

#include "binding.h"

namespace symdyn::python {

namespace {

// The new DFAAtom is handed to the UList at once, and nothing here deletes it, so the caller's D
// can be a local that ends with the call.
py::object dfa_object(const DFA& D) {
  return to_python(UList(new DFAAtom(D)));
}

// A machine argument: an SA, FA or DFA value.
DFA language_arg(py::handle machine) {
  // The converted value stays in a named local because sa_arg, fa_arg and dfa_arg answer
  // references, which language_of still reads further down.
  const UList M = to_value(machine);
  DFA D;
  switch (M.atom_type()) {
    case SAA:
      language_of(sa_arg(M), D);
      break;
    case FAA:
      language_of(fa_arg(M), D);
      break;
    // A DFA goes through language_of too instead of being copied as it stands: the other functions
    // here expect a minimal machine, and a DFA value given by the user need not be one.
    case DFAA:
      language_of(dfa_arg(M), D);
      break;
    default:
      // A text lands here as well, since expressions come in through _lang_regex and not through
      // this function.
      throw py::type_error("a language is made from an expression, an SA, an FA or a DFA");
  }
  return D;
}

const DFA& dfa_of(py::handle object) {
  return dfa_arg(to_value(object));
}

// A word as text over a DFA's letters.
std::vector<int32_t> word_arg(const DFA& D, const std::string& text) {
  std::vector<int32_t> word;
  word.reserve(text.size());
  for (const char c : text) {
    // Letters are numbered from 'a': with 3 letters, 'c' becomes 2 and passes, 'd' becomes 3 and
    // is refused, and 'A' becomes -32 and is refused by the lower bound.
    const int32_t a = c - 'a';
    if (a < 0 || a >= static_cast<int32_t>(D.numSymbols())) {
      value_error("the letter '" + std::string(1, c) + "' is not one of the " +
                  std::to_string(D.numSymbols()) + " letters of the language");
    }
    word.push_back(a);
  }
  return word;
}

// The inverse of word_arg: the letters {0, 2} give "ac", and the empty word gives the empty text.
std::string word_text(const std::vector<int32_t>& word) {
  std::string s;
  for (const int32_t a : word) s += static_cast<char>('a' + a);
  return s;
}

uint32_t length_arg(int64_t n) {
  // The range is checked on the 64-bit value before the cast, since -1 would otherwise become the
  // length 4294967295.
  if (n < 0 || n > INT32_MAX) value_error("a word length is 0 .. 2147483647");
  return static_cast<uint32_t>(n);
}

// The words of one length, one at a time; holds its DFA.
class WordIterator {
 public:
  WordIterator(const DFA& D, uint32_t length)
      : dfa_(std::make_unique<DFA>(D)), lister_(std::make_unique<WordLister>(*dfa_, length)) {}
  std::string next() {
    std::vector<int32_t> word;
    if (!lister_->next(word)) throw py::stop_iteration();
    return word_text(word);
  }

 private:
  // Declared before lister_, because members are built in this order and the lister is made from
  // *dfa_; destruction runs the other way round, so the lister goes first. Holding the DFA by
  // pointer keeps its address the same when the iterator is moved out to Python.
  std::unique_ptr<DFA> dfa_;
  std::unique_ptr<WordLister> lister_;
};

}  // namespace

void register_language(py::module_& m) {
  // pybind11 must know this class before _lang_words can return one. __iter__ answers the object
  // itself, so a second loop over it goes on where the first stopped.
  py::class_<WordIterator>(m, "_WordIterator")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &WordIterator::next);
  m.def("_lang_regex", [](const std::string& expr, int64_t letters) -> py::object {
    if (letters < 0 || letters > kRegexMaxLetters) value_error("letters must be 1 .. 26");
    DFA D;
    RegexError error;
    const bool ok =
        released([&] { return regex_to_dfa(expr, static_cast<int32_t>(letters), D, error); });
    // An expression that does not parse is not raised here: the caller gets the pair (column,
    // message) in place of a DFA and has to tell the two apart.
    if (!ok) return py::make_tuple(error.column, error.message);
    return dfa_object(D);
  });
  m.def("_lang_of", [](py::object machine) { return dfa_object(language_arg(machine)); });
  m.def("_lang_widen", [](py::object dfa, int64_t letters) {
    const DFA& D = dfa_of(dfa);
    // The present number of letters is accepted too. The upper limit keeps the cast to uint32_t
    // below exact.
    if (letters < static_cast<int64_t>(D.numSymbols()) || letters > INT32_MAX / 2)
      value_error("letters: fewer than the language has");
    DFA W, out;
    released([&] {
      widen_alphabet(D, static_cast<uint32_t>(letters), W);
      language_of(W, out);
    });
    return dfa_object(out);
  });
  m.def("_lang_combine", [](py::object a, py::object b, const std::string& op) {
    const DFA &A = dfa_of(a), &B = dfa_of(b);
    if (A.numSymbols() != B.numSymbols()) value_error("the languages have different alphabets");
    DFA out;
    released([&] {
      if (op == "concat") {
        language_concat(A, B, out);
      } else {
        // The names are compared in turn and the last branch takes whatever is left, so a text
        // other than "concat", "union", "intersect" or "minus" means the symmetric difference.
        language_combine(A, B,
                         op == "union"       ? LanguageOp::union_of
                         : op == "intersect" ? LanguageOp::intersection
                         : op == "minus"     ? LanguageOp::difference
                                             : LanguageOp::symmetric_difference,
                         out);
      }
    });
    return dfa_object(out);
  });
  m.def("_lang_unary", [](py::object a, const std::string& op) {
    const DFA& A = dfa_of(a);
    DFA out;
    released([&] {
      if (op == "complement") {
        language_complement(A, out);
      } else if (op == "star") {
        language_star(A, out);
      } else {
        language_reverse(A, out);
      }
    });
    return dfa_object(out);
  });
  m.def("_lang_quotient", [](py::object a, const std::string& word, bool left) {
    const DFA& A = dfa_of(a);
    // word_arg runs first, so both quotient functions get letter numbers below A.numSymbols().
    const std::vector<int32_t> u = word_arg(A, word);
    DFA out;
    left ? language_left_quotient(A, u, out) : language_right_quotient(A, u, out);
    return dfa_object(out);
  });
  m.def("_lang_accepts", [](py::object a, const std::string& word) {
    const DFA& A = dfa_of(a);
    return language_accepts(A, word_arg(A, word));
  });
  m.def("_lang_empty", [](py::object a, bool universal) {
    const DFA& A = dfa_of(a);
    std::vector<int32_t> witness;
    const bool yes =
        universal ? language_is_universal(A, &witness) : language_is_empty(A, &witness);
    // The witness is passed on for a "no": a word of the language for the emptiness test, a word
    // outside it for the universality test. It may be the empty word, so "" is a real answer and
    // differs from None.
    return py::make_tuple(yes,
                          yes ? py::object(py::none()) : py::object(py::str(word_text(witness))));
  });
  m.def("_lang_counts", [](py::object a, int64_t n) {
    const DFA& A = dfa_of(a);
    const uint32_t upto = length_arg(n);
    // The counts are big integers because they can grow exponentially: over two letters there are
    // 2^64 words of length 64, one more than a uint64_t holds.
    const std::vector<mpz_class> counts = released([&] { return count_words(A, upto); });
    py::list out;
    for (const mpz_class& c : counts) out.append(int_from_mpz(c.get_mpz_t()));
    return out;
  });
  m.def("_lang_words", [](py::object a, int64_t n) {
    const DFA& A = dfa_of(a);
    const uint32_t length = length_arg(n);
    return released([&] { return WordIterator(A, length); });
  });
  m.def("_lang_sample", [](py::object a, int64_t n, py::object seed, int64_t count) {
    const DFA& A = dfa_of(a);
    const uint32_t length = length_arg(n);
    const mpz_class s = mpz_from_int(seed);
    // Zero counts as one binary digit and passes; 2^64 has 65 digits and is refused. The sign
    // needs its own test because the digit count ignores it.
    if (s < 0 || mpz_sizeinbase(s.get_mpz_t(), 2) > 64) value_error("seed: 0 .. 2**64 - 1");
    uint64_t seed64 = 0;
    // mpz_export writes nothing for zero, so seed64 must start at 0. The range check above
    // guarantees that one 8-byte word is enough.
    mpz_export(&seed64, nullptr, -1, sizeof(seed64), 0, 0, s.get_mpz_t());
    if (count < 0) value_error("count: not negative");
    std::vector<std::string> words;
    const bool any = released([&] {
      WordSampler sampler(A, length, seed64);
      // The failure leaves the lambda as a plain false, and the ValueError is raised after
      // released has returned. A count of 0 still gets this test, so a length without words is an
      // error even when no sample is asked for.
      if (sampler.total() == 0) return false;
      std::vector<int32_t> w;
      for (int64_t i = 0; i < count; ++i) {
        // Asked at i = 0, 1024, 2048 and so on, which keeps a large count interruptible without
        // paying for the check on each word.
        if (i % 1024 == 0) check_cancel();
        sampler.next(w);
        words.push_back(word_text(w));
      }
      return true;
    });
    if (!any) value_error("the language has no word of length " + std::to_string(length));
    py::list out;
    for (const std::string& w : words) out.append(py::str(w));
    return out;
  });
  m.def("_lang_size", [](py::object a) {
    const DFA& A = dfa_of(a);
    const LanguageSize size = released([&] { return language_size(A); });
    return py::make_tuple(size.infinite, int_from_mpz(size.count.get_mpz_t()), size.shortest,
                          size.longest);
  });
  m.def("_lang_toregex", [](py::object a) {
    const DFA& A = dfa_of(a);
    // _lang_widen can make languages with more letters than this; the limit is the one _lang_regex
    // puts on its own letters argument.
    if (A.numSymbols() > static_cast<uint32_t>(kRegexMaxLetters))
      value_error("more than 26 letters cannot be written as an expression");
    return released([&] { return dfa_to_regex(A); });
  });
}

}  // namespace symdyn::python
