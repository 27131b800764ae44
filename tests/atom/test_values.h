// Small builders shared by the value-model tests.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>

#include <symdyn/atom.h>

namespace symdyn::testing {

/// The proper list of the given values.
inline UList list(std::initializer_list<UList> items) {
  UList out;
  for (auto it = items.end(); it != items.begin();) out = cons(*--it, std::move(out));
  return out;
}

/// The printed form.
inline std::string show(const UList& x) {
  return printed_form(x);
}

}  // namespace symdyn::testing
