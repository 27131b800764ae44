// Python class Shift: shift spaces as values (equal when they are the same shift, hashed and
// pickled by their presentation), with their invariants.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <symdyn/shift.h>
#include <symdyn/shiftinvariants.h>
#include <symdyn/values.h>

#include "binding.h"

namespace symdyn::python {

namespace {

// A shift and, once an invariant was asked for, its analysis. The shift never changes.
struct PyShift {
  explicit PyShift(Shift s) : shift(std::move(s)) {}
  Shift shift;
  // Empty until get() first runs and never replaced after that, which is why the references get()
  // hands out stay valid for as long as this PyShift lives.
  std::shared_ptr<ShiftAnalysis> analysis;
  // Guards the creation of analysis: the build runs without the GIL, so two Python threads can be
  // inside get() for the same shift.
  std::mutex lock;

  // The analysis, built on first use with the GIL released.
  const ShiftAnalysis& get() {
    // The lambda returns a copy of the shared_ptr and get() dereferences that temporary; the
    // member is a second owner, so the reference outlives this statement. A thread that comes
    // second waits on the lock, finds analysis set and builds nothing. If the construction throws,
    // analysis stays empty and the next call tries again.
    return *released([&]() {
      std::lock_guard<std::mutex> hold(lock);
      if (!analysis) analysis = std::make_shared<ShiftAnalysis>(shift);
      return analysis;
    });
  }
};

// Makes Python objects, so it needs the GIL: callers pass it the finished result of a released
// call and never call it inside one. The integers keep their full size and their order.
py::list int_list(const std::vector<mpz_class>& xs) {
  py::list out;
  for (const mpz_class& x : xs) out.append(int_from_mpz(x.get_mpz_t()));
  return out;
}

// The references taken by sa_arg, fa_arg and dfa_arg are used while value is still in scope, so
// the converted machine has to stay in this local until the shift is built.
Shift shift_of_machine(py::handle machine) {
  const UList value = to_value(machine);
  check_machine(value);
  switch (value.atom_type()) {
    case SAA:
      return sofic_shift(sa_arg(value));
    case FAA:
      return sofic_shift(fa_arg(value));
    // A DFA takes a detour: it is rewritten as an SA in a local, and that SA then goes the way of
    // the first case.
    case DFAA: {
      SA sa;
      dfa_to_sa(dfa_arg(value), sa, true);
      return sofic_shift(sa);
    }
    default:
      throw py::type_error("Shift: expected an SA, FA or DFA");
  }
}

py::object sa_object(const SA& sa) {
  return to_python(UList(new SAAtom(sa)));
}

// Compares the larger of the two alphabets with the limit, so one shift over 32 letters is enough
// to refuse the pair. The comparison operators call this first, which means that even == can raise
// ValueError instead of answering.
void check_letters(const Shift& a, const Shift& b) {
  if (std::max(a.letters(), b.letters()) > 31)
    value_error("more than 31 letters are not supported");
}

}  // namespace

void register_shift(py::module_& m) {
  // PyShift contains a mutex and can be neither copied nor moved, hence the shared_ptr holder and
  // the factories that build each object in place with make_shared.
  py::class_<PyShift, std::shared_ptr<PyShift>>(
      m, "Shift",
      "A shift space (a shift of finite type or a sofic shift) held by a presentation: the\n"
      "sofic shift of the words a machine (SA, FA or DFA) reads from any state, or one of\n"
      "Shift.full(k), Shift.forbidden(words, k). Two shifts are == when they are the same\n"
      "set of sequences, <= is inclusion; hash and pickle follow. Letters are a, b, ...")
      .def(py::init([](py::handle machine) {
             return std::make_shared<PyShift>(shift_of_machine(machine));
           }),
           py::arg("machine"))
      .def_static(
          "full",
          [](int k) {
            // The range is tested on the signed int, before the cast: -1 would otherwise turn into
            // 4294967295 letters.
            if (k < 1 || k > 31) value_error("Shift.full: k must be 1 to 31");
            return std::make_shared<PyShift>(full_shift(static_cast<uint32_t>(k)));
          },
          py::arg("k"), "The full shift on k letters.")
      .def_static(
          "forbidden",
          [](py::handle texts, int k) {
            // A str is itself iterable, so without this test "ab" would be taken for the two words
            // "a" and "b".
            if (py::isinstance<py::str>(texts))
              value_error("Shift.forbidden: give a list of words");
            std::vector<std::vector<int32_t>> words;
            for (py::handle item : py::iter(texts)) {
              if (!py::isinstance<py::str>(item))
                value_error("Shift.forbidden: the words must be str");
              const std::string t = item.cast<std::string>();
              std::vector<int32_t> w;
              if (!parse_word(t, w))
                value_error("Shift.forbidden: '" + t + "' is not a word of a, b, ...");
              words.push_back(w);
            }
            // The words are read before k is looked at, so a malformed word is reported ahead of a
            // bad k. The test still has to precede the unsigned casts below.
            if (k < 1 || k > 31) value_error("Shift.forbidden: k must be 1 to 31");
            // Looks at the words and k together, for which both must already be read and in range,
            // and raises before any construction starts.
            raise_problem(forbidden_problem(words, static_cast<uint32_t>(k)));
            return std::make_shared<PyShift>(forbidden_shift(words, static_cast<uint32_t>(k)));
          },
          py::arg("words"), py::arg("k") = 2,
          "The shift of finite type of the sequences over k letters in which no word occurs.")
      .def(
          "image",
          [](PyShift& self, py::handle ca, int steps) {
            // rule refers into value, so value must live until the released call below has
            // returned.
            const UList value = to_value(ca);
            const CA& rule = ca_arg(value);
            if (steps < 0) value_error("Shift.image: steps must be >= 0");
            // Raising a Python exception needs the GIL, so the preconditions are settled here and
            // not inside the released call. Zero steps pass the test above and are handed on like
            // any other count.
            raise_problem(image_problem(self.shift, rule, static_cast<uint32_t>(steps)));
            return std::make_shared<PyShift>(released(
                [&] { return image_shift(self.shift, rule, static_cast<uint32_t>(steps)); }));
          },
          py::arg("ca"), py::arg("steps") = 1,
          "The image under steps applications of the cellular automaton ca.")
      .def(
          "entropy", [](PyShift& self) { return self.get().entropy(); },
          "ln of the Perron root (-inf for the empty shift).")
      .def(
          "entropy_log2", [](PyShift& self) { return self.get().entropy_log2(); },
          "The entropy in bits.")
      .def(
          "polynomial",
          [](PyShift& self) -> py::object {
            // The analysis methods below share this pattern: get() builds or finds the analysis,
            // the computation then runs in a released call of its own, and the result becomes
            // Python objects only after that call has returned.
            const ShiftAnalysis& a = self.get();
            const auto p = released([&] { return a.polynomial(); });
            return p ? py::object(int_list(*p)) : py::none();
          },
          "det(tI - A) of the working presentation, highest degree first, or None past 256 states.")
      .def(
          "periodic_points",
          [](PyShift& self, int64_t n) {
            // n arrives as 64 bits so that the test sees the real number: 4294967297 is refused
            // here, while the cast to uint32_t alone would make it 1.
            if (n < 0 || n > 100000) value_error("periodic_points: n must be 0 to 100000");
            const ShiftAnalysis& a = self.get();
            // By the time the handler runs, the released call has been unwound and the GIL is held
            // again, so the library's message can be raised as a ValueError.
            try {
              return int_list(
                  released([&] { return a.periodic_points(static_cast<uint32_t>(n)); }));
            } catch (const ShiftTooLarge& e) {
              value_error(e.what());
            }
          },
          py::arg("n"), "[p_1, ..., p_n]: the numbers of points x with sigma^k x = x, exact.")
      .def(
          "zeta",
          [](PyShift& self) -> py::object {
            const ShiftAnalysis& a = self.get();
            const auto z = released([&] { return a.zeta(); });
            if (!z) return py::none();
            return py::make_tuple(int_list(z->numerator), int_list(z->denominator));
          },
          "(numerator, denominator), coefficients of t^0 first, or None past 256 states.")
      .def(
          "bowen_franks",
          [](PyShift& self) -> py::object {
            const ShiftAnalysis& a = self.get();
            const auto bf = released([&] { return a.bowen_franks(); });
            // The test is for presence, not for emptiness. The full shift on 2 letters has I - A =
            // (-1), with no invariant factor other than 1, so the answer there is an empty list;
            // None is kept for shifts not of finite type.
            return bf ? py::object(int_list(*bf)) : py::none();
          },
          "For a shift of finite type the invariant factors of I - A other than 1 (0: a free\n"
          "summand); None otherwise.")
      .def(
          "det",
          [](PyShift& self) -> py::object {
            const ShiftAnalysis& a = self.get();
            const auto d = released([&] { return a.det(); });
            // Tests whether there is a determinant at all, so a determinant of 0 comes back as the
            // int 0 and not as None.
            return d ? int_from_mpz(d->get_mpz_t()) : py::none();
          },
          "det(I - A) for a shift of finite type, else None.")
      .def(
          "is_sft",
          [](PyShift& self) {
            const ShiftAnalysis& a = self.get();
            return released([&] { return a.is_sft(); });
          },
          "Whether it is of finite type.")
      .def(
          "memory",
          [](PyShift& self) -> py::object {
            const ShiftAnalysis& a = self.get();
            const int64_t m = released([&] { return a.memory(); });
            // A negative number from memory() stands for "not of finite type"; 0 is a real answer
            // and is returned as an int.
            return m >= 0 ? py::object(py::int_(m)) : py::none();
          },
          "The least m such that it is m-step, or None when not of finite type.")
      .def(
          "irreducible",
          [](PyShift& self) {
            const ShiftAnalysis& a = self.get();
            return released([&] { return a.irreducible(); });
          },
          "Whether it is irreducible.")
      .def(
          "period",
          [](PyShift& self) {
            const ShiftAnalysis& a = self.get();
            return released([&] { return a.period(); });
          },
          "The period of the Fischer cover (1: mixing), 0 when reducible.")
      .def(
          "fischer",
          [](PyShift& self) {
            const ShiftAnalysis& a = self.get();
            return sa_object(released([&] { return a.working(); }));
          },
          "The working presentation as an SA: the Fischer cover when irreducible.")
      .def_property_readonly(
          "presentation", [](PyShift& self) { return sa_object(self.shift.graph); },
          "The presentation the shift is held by (an SA).")
      .def_property_readonly("letters", [](PyShift& self) { return self.shift.letters(); })
      .def(
          "separating_word",
          [](PyShift& self, PyShift& other) -> py::object {
            check_letters(self.shift, other.shift);
            const LanguageAnswer r =
                released([&] { return shift_included(self.shift, other.shift); });
            // The word is read only when the inclusion fails; when it holds there is no separating
            // block to report.
            return r.holds ? py::none() : py::object(py::str(word_text(r.word)));
          },
          py::arg("other"), "A shortest block of this shift that other lacks, or None.")
      .def("__eq__",
           [](PyShift& self, py::handle other) -> py::object {
             // NotImplemented lets Python try the other operand and then fall back, so comparing a
             // Shift with 3 gives False rather than an error.
             if (!py::isinstance<PyShift>(other))
               return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             PyShift& o = other.cast<PyShift&>();
             check_letters(self.shift, o.shift);
             return py::bool_(released([&] { return shift_equal(self.shift, o.shift).holds; }));
           })
      .def("__le__",
           [](PyShift& self, py::handle other) -> py::object {
             // Here the fallback ends differently from ==: with no answer from either operand,
             // Python raises TypeError for shift <= 3.
             if (!py::isinstance<PyShift>(other))
               return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             PyShift& o = other.cast<PyShift&>();
             check_letters(self.shift, o.shift);
             return py::bool_(released([&] { return shift_included(self.shift, o.shift).holds; }));
           })
      .def("__ge__",
           [](PyShift& self, py::handle other) -> py::object {
             if (!py::isinstance<PyShift>(other))
               return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             PyShift& o = other.cast<PyShift&>();
             check_letters(self.shift, o.shift);
             // The operands are swapped: self >= o is the inclusion of o in self.
             return py::bool_(released([&] { return shift_included(o.shift, self.shift).holds; }));
           })
      .def("__hash__",
           [](PyShift& self) {
             const uint64_t h = released([&] { return shift_hash(self.shift); });
             // Dropping the lowest bit keeps the number within a signed 64-bit integer and never
             // negative: the largest hash becomes 2^63 - 1. That also keeps clear of -1, which
             // CPython reserves for a failed hash.
             return static_cast<py::ssize_t>(h >> 1);
           })
      .def("__reduce__",
           [](py::object self) {
             // Unpickling calls the class with the presentation, an SA, and so goes through the
             // ordinary constructor. The class is read from the object, so a subclass comes back
             // as itself. The analysis is not carried; the copy builds its own when first asked.
             return py::make_tuple(self.attr("__class__"),
                                   py::make_tuple(self.attr("presentation")));
           })
      .def("__repr__", [](PyShift& self) {
        return "Shift(" + std::to_string(self.shift.graph.numStates()) + " states, " +
               std::to_string(self.shift.letters()) + " letters)";
      });
}

}  // namespace symdyn::python
