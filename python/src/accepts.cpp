// Word membership from Python: `machine.accepts(word)` and `word in machine` call this with a
// word of letters a, b, ... or of 1-based symbols, checked with the library's messages.
#include <cstdint>
#include <string>
#include <vector>

#include <symdyn/accepts.h>
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// The 0-based symbols of a word over k letters; ValueError for a letter or symbol outside them.
std::vector<int32_t> word_symbols(py::handle word, uint32_t k) {
  std::vector<int32_t> symbols;
  if (PyUnicode_Check(word.ptr())) {
    // The text value holds UTF-8 bytes, so a letter outside ASCII reaches the check as several
    // chars; a NUL in the word already raises ValueError here.
    const UList text = to_value(word);
    const std::string letters = text.svalue();
    raise_problem(word_problem(letters, k, "accepts"));
    // The check has to come first, as this subtraction tests nothing: with 'a' at 97, "ba" gives
    // 1, 0.
    for (char c : letters) symbols.push_back(static_cast<int32_t>(c) - 97);
    return symbols;
  }
  // A bytes object would pass as an iterable of ints, so it is refused by name.
  if (PyBytes_Check(word.ptr()) || !py::isinstance<py::iterable>(word))
    throw py::type_error(
        "accepts: a word is a str of letters a, b, ... or a list of symbols 1 .. " +
        std::to_string(k));
  std::vector<int64_t> numbers;
  for (py::handle item : py::reinterpret_borrow<py::iterable>(word)) {
    // bool is a subclass of int, so True would otherwise count as symbol 1.
    if (!PyIndex_Check(item.ptr()) || PyBool_Check(item.ptr()))
      throw py::type_error("accepts: a symbol of a word is an int 1 .. " + std::to_string(k));
    int overflow = 0;
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(item.ptr()));
    if (!index) throw py::error_already_set();
    // Past 64 bits the call returns -1 and leaves the sign in `overflow`; the number is pinned to
    // the int64 limit on that side, so the range check still sees it as too small or too large.
    const long long s = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    numbers.push_back(overflow != 0 ? (overflow < 0 ? INT64_MIN : INT64_MAX) : s);
  }
  // Checked while still 64-bit and 1-based: 2^32 + 1, narrowed unchecked, would turn into symbol
  // 0.
  raise_problem(symbols_problem(numbers, k, "accepts"));
  for (int64_t s : numbers) symbols.push_back(static_cast<int32_t>(s - 1));
  return symbols;
}

}  // namespace

void register_accepts(py::module_& m) {
  m.def(
      "_machine_accepts",
      [](MachineHint machine, WordHint word) -> bool {
        const UList M = to_value(machine);
        switch (M.atom_type()) {
          case SAA: {
            const SA& sa = sa_arg(M);
            // The word is converted before `released`, whose callable must not touch Python
            // objects.
            const std::vector<int32_t> w = word_symbols(word, sa._k);
            return released([&] { return sa_accepts(sa, w); });
          }
          case FAA: {
            const FA& fa = fa_arg(M);
            const std::vector<int32_t> w = word_symbols(word, fa._k);
            return released([&] { return fa_accepts(fa, w); });
          }
          case DFAA: {
            const DFA& dfa = dfa_arg(M);
            const std::vector<int32_t> w = word_symbols(word, dfa._k);
            return released([&] { return dfa_accepts(dfa, w); });
          }
          default:
            throw py::type_error("accepts: the machine is an SA, FA or DFA");
        }
      },
      py::arg("machine"), py::arg("word"),
      "Whether the machine accepts the word (see SA.accepts, FA.accepts, DFA.accepts).");
}

}  // namespace symdyn::python
