// Small builders shared by the machine tests.
#pragma once

#include <sstream>
#include <string>

#include <symdyn/atom.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/uvector.h>

#include "support.h"

namespace symdyn {

using test_support::make_dfa;
using test_support::printed;

/// "The m-th letter from the end is b": m+1 states, 2^m subsets forward, m+1 backward.
inline FA last_letters(int32_t m) {
  FA M(m + 1, 2, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}});
  for (int32_t i = 1; i < m; ++i) {
    M.addTransition(i, 0, i + 1);
    M.addTransition(i, 1, i + 1);
  }
  M.initials.insert(0);
  M.finals.insert(m);
  return M;
}

}  // namespace symdyn
