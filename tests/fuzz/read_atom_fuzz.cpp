// Fuzz target for the value-file reader. Every input must be read without a crash, a leak or
// undefined behaviour, and:
//   - a value read comes with no diagnostic, and its file form reads back to the same value;
//   - an input that gives no value writes at most one "error: input:LINE: " line.
// The tolerant reader is used, since the strict one stops the process on a state or symbol
// out of range by design; both share every other step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <symdyn/atom.h>
#include <symdyn/ioatom.h>
#include <symdyn/values.h>

namespace {

std::ostringstream captured;

std::string printed(const symdyn::UList& x) {
  return symdyn::printed_form(x);
}

// Headers of more than 2^16 states or letters are left to the unit tests: such a machine holds
// megabytes of membership bits, and a corpus full of them slows the search a hundredfold.
bool claims_huge_sizes(const std::string& text) {
  std::istringstream header(text);
  std::string keyword;
  long long n = 0;
  long long k = 0;
  header >> keyword >> n >> k;
  return n > (1 << 16) || k > (1 << 16);
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "read_atom_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cerr.rdbuf(captured.rdbuf());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (claims_huge_sizes(text)) return -1;
  captured.str("");
  std::istringstream in(text);
  const symdyn::UList value = symdyn::read_atom_tolerant(in);
  const std::string diagnostics = captured.str();

  if (value.is_nil()) {
    const size_t lines =
        static_cast<size_t>(std::count(diagnostics.begin(), diagnostics.end(), '\n'));
    require(lines <= 1, "more than one diagnostic line");
    require(lines == 0 || diagnostics.rfind("error: input:", 0) == 0,
            "a diagnostic that is no error line");
    return 0;
  }
  require(diagnostics.empty(), "a diagnostic beside a value");

  std::ostringstream file;
  symdyn::write_atom_raw(file, value, false);
  std::istringstream again(file.str());
  const symdyn::UList back = symdyn::read_atom_tolerant(again);
  require(captured.str().empty(), "the written form is reported as malformed");
  require(back.atom_type() == value.atom_type(), "the written form reads back as another kind");
  require(printed(back) == printed(value), "the written form reads back to another value");
  return 0;
}
