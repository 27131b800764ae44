// shift: a shift space from the command line (full shift, forbidden words, a machine file or
// the image under a rule) and its invariants, or its inclusion in another shift.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/inclusion.h>
#include <symdyn/ioatom.h>
#include <symdyn/shift.h>
#include <symdyn/shiftinvariants.h>
#include <symdyn/values.h>

#include "args.h"
#include "commands.h"
#include "shift_source.h"
#include "value_file.h"

namespace symdyn::cli {

namespace {

// Past this many periodic-point counts the output itself would be the problem.
constexpr uint64_t kMaxPeriodic = 100000;

// The separator goes before each item except the first, so an empty list gives an empty string and
// no separator is left at the end.
std::string join(const std::vector<mpz_class>& xs, const char* sep) {
  std::string out;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (i > 0) out += sep;
    out += xs[i].get_str();
  }
  return out;
}

// For values that soon outgrow a double: many JSON readers would round a bare number above 2^53,
// while a string keeps each digit. The values 1 and 3 give ["1","3"], and an empty list gives [].
std::string quoted_list(const std::vector<mpz_class>& xs) {
  std::string out = "[";
  for (size_t i = 0; i < xs.size(); ++i) out += (i > 0 ? ",\"" : "\"") + xs[i].get_str() + "\"";
  return out + "]";
}

// The same list with bare numerals, as used for the coefficients and invariant factors.
std::string number_list(const std::vector<mpz_class>& xs) {
  std::string out = "[";
  out += join(xs, ",");
  out += "]";
  return out;
}

// The logarithm of 0 is minus infinity, which is the entropy of the empty shift. Finite values get
// 15 significant digits, so ln 2 is written 0.693147180559945, and they fit well within the
// buffer.
std::string real(double x) {
  if (std::isinf(x)) return "-inf";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  return buffer;
}

// write_value takes a generic value, so the automaton is first wrapped in an atom of its type.
void write_machine(const SA& sa, const std::string& path) {
  write_value(UList(new SAAtom(sa)), path);
}

// Decides inclusion or equality and returns the exit status. A positive answer is the status
// alone, with nothing on stdout; a negative one also prints the word that separates the two
// shifts.
int relation(const Shift& x, const std::string& other, bool equals) {
  const Shift y = shift_of_file(other, "shift");
  // The larger alphabet counts, so a shift on 2 letters is refused too when the other one has 32.
  if (std::max(x.letters(), y.letters()) > 31)
    input_error("more than 31 letters are not supported");
  const LanguageAnswer answer = equals ? shift_equal(x, y) : shift_included(x, y);
  if (answer.holds) return kExitOk;
  std::cout << word_text(answer.word) << "\n";
  std::cout.flush();
  return kExitNo;
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--full", true},
                         {"--forbid", true},
                         {"--letters", true},
                         {"--image", true},
                         {"--width", true},
                         {"--states", true},
                         {"--steps", true},
                         {"--of", true},
                         {"--periodic", true},
                         {"--fischer", true},
                         {"--format", true},
                         {"--includes", true},
                         {"--equals", true}},
                        argc, argv);
  // The options are checked before the shift is built, since building and analysing it can be the
  // expensive part.
  const bool json =
      parse_choice(args, "--format", args.value("--format", "text"), {"text", "json"}) == "json";
  // The parser lets any 64-bit count through, so a count above kMaxPeriodic gets its own message
  // below. The default of 10 passes the same way.
  const uint64_t N =
      parse_number(args, "--periodic", args.value("--periodic", "10"), 0, UINT64_MAX);
  if (args.has("--includes") && args.has("--equals"))
    usage_error(self, "give --includes or --equals, not both");
  // Presence is what counts, not the value: even --periodic 10, which equals the default, is
  // refused here.
  if ((args.has("--includes") || args.has("--equals")) &&
      (args.has("--periodic") || args.has("--fischer") || args.has("--format")))
    usage_error(self, "--includes and --equals answer with a status and a word only");
  if (N > kMaxPeriodic)
    input_error("--periodic " + std::to_string(N) + ": at most " + std::to_string(kMaxPeriodic) +
                " counts");

  const Shift x = shift_from_args(args);
  // Returns before the analysis is constructed, as a comparison needs none of the invariants.
  if (args.has("--includes")) return relation(x, args.value("--includes", ""), false);
  if (args.has("--equals")) return relation(x, args.value("--equals", ""), true);

  // One analysis object supplies every invariant below. w is its working presentation, the machine
  // whose states and arcs are reported and which --fischer writes.
  const ShiftAnalysis a(x);
  const SA& w = a.working();
  // Comes before the invariants are computed, so the machine has already been written if
  // periodic_points then gives up.
  if (args.has("--fischer")) write_machine(w, args.value("--fischer", "-"));
  const double h = a.entropy(), h2 = a.entropy_log2();
  // Tests as false when it was not computed, as do zeta, bf and det below; the output then says
  // null or "not computed" instead of failing.
  const auto poly = a.polynomial();
  std::vector<mpz_class> periodic;
  try {
    // The cast keeps the value, because N is at most 100000 by now. Work past the library's limit
    // is reported as an input error, with the library's own text.
    periodic = a.periodic_points(static_cast<uint32_t>(N));
  } catch (const ShiftTooLarge& e) {
    input_error(e.what());
  }
  const auto zeta = a.zeta();
  const bool sft = a.is_sft();
  const int64_t memory = a.memory();
  const bool irreducible = a.irreducible();
  const uint32_t period = a.period();
  // The whole report is gathered here and written at the end, so an exception in a later invariant
  // leaves no half-written JSON object on stdout.
  std::ostringstream out;
  if (json) {
    // JSON has no infinity, so an infinite entropy becomes null here, while the text form prints
    // what real returns.
    out << "{\"states\":" << w.numStates() << ",\"arcs\":" << w.numTransitions()
        << ",\"entropy\":" << (std::isinf(h) ? "null" : real(h))
        << ",\"entropy_log2\":" << (std::isinf(h2) ? "null" : real(h2))
        << ",\"polynomial\":" << (poly ? number_list(*poly) : "null")
        << ",\"periodic\":" << quoted_list(periodic) << ",\"zeta\":";
    if (zeta) {
      out << "{\"numerator\":" << number_list(zeta->numerator)
          << ",\"denominator\":" << number_list(zeta->denominator) << "}";
    } else {
      out << "null";
    }
    // A negative memory means that there is none; 0 is a real value and is printed.
    out << ",\"sft\":" << (sft ? "true" : "false")
        << ",\"memory\":" << (memory >= 0 ? std::to_string(memory) : "null")
        << ",\"irreducible\":" << (irreducible ? "true" : "false") << ",\"period\":" << period;
    // For a shift that is not of finite type both keys are left out, not set to null. Null is kept
    // for values that exist but were not computed.
    if (sft) {
      const auto bf = a.bowen_franks();
      const auto det = a.det();
      out << ",\"bowen_franks\":" << (bf ? number_list(*bf) : "null")
          << ",\"det\":" << (det ? det->get_str() : "null");
    }
    out << "}\n";
  } else {
    // Same order as the JSON keys. For --forbid bb --periodic 4 the counts are 1 3 4 7, the
    // polynomial t^2 - t - 1 is written 1 -1 -1 and the entropy is 0.481211825059603, the
    // logarithm of the golden ratio.
    out << "states: " << w.numStates() << "\narcs: " << w.numTransitions()
        << "\nentropy: " << real(h) << "\nentropy_log2: " << real(h2)
        << "\npolynomial: " << (poly ? join(*poly, " ") : "not computed")
        << "\nperiodic: " << join(periodic, " ") << "\nzeta: ";
    if (zeta) {
      out << "numerator " << join(zeta->numerator, " ") << "; denominator "
          << join(zeta->denominator, " ");
    } else {
      out << "not computed";
    }
    out << "\nsft: " << (sft ? "yes" : "no")
        << "\nmemory: " << (memory >= 0 ? std::to_string(memory) : "none")
        << "\nirreducible: " << (irreducible ? "yes" : "no") << "\nperiod: " << period << "\n";
    if (sft) {
      const auto bf = a.bowen_franks();
      const auto det = a.det();
      // An empty list means that all invariant factors are 1; join would leave the line blank, so
      // a word stands for it. The full shift on 3 letters has the matrix (3), hence I - A = (-2),
      // which gives bowen_franks 2 and det -2.
      out << "bowen_franks: " << (bf ? (bf->empty() ? "trivial" : join(*bf, " ")) : "not computed")
          << "\ndet: " << (det ? det->get_str() : "not computed") << "\n";
    }
  }
  // With --fischer - the machine went to stdout already; the invariants follow it.
  std::cout << out.str();
  std::cout.flush();
  return kExitOk;
}

}  // namespace

// The help describes the output key by key, so a key added to run has to be added here and in both
// output forms. The limit of 100000 repeats kMaxPeriodic.
const Command kShiftCommand = {
    "shift",
    "shift (--full K | --forbid W1,W2,... [--letters K] | FILE |\n"
    "                    --image RULE [--width W] [--states K] [--steps T] [--of FILE])\n"
    "                    [--periodic N] [--fischer OUT] [--format text|json]\n"
    "       symdyn shift A --includes B | --equals B",
    "invariants of a shift of finite type or sofic shift",
    "Builds a shift space and writes its invariants. The shift is one of:\n"
    "\n"
    "  --full K              the full shift on K letters (a, b, ...)\n"
    "  --forbid W1,W2,...    the shift of finite type of the sequences in which none of the\n"
    "                        words occurs; --letters K gives the alphabet (default 2)\n"
    "  FILE                  the sofic shift of the words that the SA, FA or DFA in the value\n"
    "                        file reads from any state (initial and final states ignored)\n"
    "  --image RULE          the image of the full shift on K letters (or of the shift of\n"
    "                        the machine in --of FILE) under T applications (default 1) of the\n"
    "                        cellular automaton RULE of width W (default 3) over K states\n"
    "                        (default 2)\n"
    "\n"
    "It is computed with on its working presentation: the Fischer cover when the shift is\n"
    "irreducible, else the essential part of the minimal automaton of its blocks (both\n"
    "right-resolving). Text output has one \"key: value\" line each; --format json one object:\n"
    "\n"
    "  states, arcs    of the working presentation (--fischer OUT writes it as an SA file)\n"
    "  entropy         ln of the Perron root of its adjacency matrix A; entropy_log2 in bits\n"
    "                  (-inf, null in JSON, for the empty shift)\n"
    "  polynomial      det(tI - A), highest degree first (null past 256 states)\n"
    "  periodic        p_1 .. p_N, the points x with sigma^n x = x, exact (decimal strings in\n"
    "                  JSON); --periodic N, default 10, at most 100000. Manning's formula on\n"
    "                  the sets of states that letters map one-to-one; past a million sets,\n"
    "                  a count over the words of each length; an error past either's work\n"
    "  zeta            numerator and denominator, coefficients of t^0 first: 1/det(I - tA) for a\n"
    "                  shift of finite type, else the product of Manning's formula (not\n"
    "                  reduced); null past 256 states\n"
    "  sft, memory     whether it is of finite type, and the least m such that it is m-step\n"
    "                  (null when not)\n"
    "  irreducible     whether any two blocks u, v have a block u w v\n"
    "  period          the period of the Fischer cover (1: mixing); 0 when reducible\n"
    "  bowen_franks    (finite type only) the invariant factors of the Smith form of I - A\n"
    "                  other than 1, 0 for a free summand; det, det(I - A)\n"
    "\n"
    "With --includes B (--equals B) the command decides whether every block of the shift A is\n"
    "a block of the shift of the machine file B (whether the shifts are equal): exit status 0\n"
    "yes; 3 no, and a shortest separating block on stdout, as includes does. A is given as\n"
    "above.\n"
    "\n"
    "examples:\n"
    "  symdyn shift --forbid bb --periodic 8\n"
    "  symdyn shift --image 126 --steps 2 --format json\n"
    "  symdyn shift even.txt --fischer cover.txt\n"
    "  symdyn shift --forbid bb --includes even.txt\n",
    run,
};

}  // namespace symdyn::cli
