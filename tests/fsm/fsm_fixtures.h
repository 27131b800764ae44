// Small builders shared by the machine tests.
#pragma once

#include <sstream>
#include <string>

#include <symdyn/atom.h>
#include <symdyn/dfa.h>
#include <symdyn/uvector.h>

namespace symdyn {

/// A DFA from its letter-major matrix, initial state and final states (inserted in order).
inline DFA make_dfa(int32_t n, int32_t k, const uvector& trmat, int32_t initial,
                    const uvector& finals) {
  DFA D(n, k);
  D.trmat = trmat;
  D.initial = initial;
  for (const int32_t f : finals) D.finst.insert(f);
  return D;
}

/// The printed form of a value.
inline std::string printed(const UList& x) {
  return printed_form(x);
}

}  // namespace symdyn
