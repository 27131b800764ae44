// Small builders and printers shared by the tests of the value operations.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/ca.h>
#include <symdyn/fa.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/intset.h>
#include <symdyn/values.h>

#include "support.h"

namespace symdyn::testing_util {

using test_support::ints;
using test_support::list;
using test_support::printed;
using test_support::set_of;

// The rule comes first here but last in CA's constructor: ca_of(110) builds CA(3, 2, 110).
inline UList ca_of(int rule, uint32_t width = 3, uint32_t k = 2) {
  return UList(new CAAtom(CA(width, k, rule)));
}

inline UList sa_of(uint32_t n, uint32_t k, const std::vector<Transition>& ts) {
  return UList(new SAAtom(SA(n, k, ts)));
}

// Both state sets are sized from the same n as the machine, so their members are 0-based states
// below n.
inline UList fa_of(uint32_t n, uint32_t k, const std::vector<Transition>& ts,
                   std::initializer_list<int32_t> initials, std::initializer_list<int32_t> finals) {
  return UList(new FAAtom(FA(n, k, ts, set_of(static_cast<int32_t>(n), initials),
                             set_of(static_cast<int32_t>(n), finals))));
}

/// A DFA from its letter-major matrix, initial state and final states (all 0-based).
inline UList dfa_of(int n, int k, const uvector& trmat, int32_t initial,
                    std::initializer_list<int32_t> finals) {
  DFA D(n, k);
  // Replaces the whole matrix, so the caller must supply n * k entries, all targets of the first
  // letter before those of the second. With n = 2 and k = 2, {1, 0, 0, 1} makes the first letter
  // swap the states and the second keep them.
  D.trmat = trmat;
  D.initial = initial;
  for (int32_t f : finals) D.finst.insert(f);
  return UList(new DFAAtom(D));
}

inline UList graph_of(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& edges) {
  Graph G(n);
  for (auto [u, v] : edges) G.add_edge(u, v);
  return UList(new GraphAtom(G));
}

}  // namespace symdyn::testing_util
