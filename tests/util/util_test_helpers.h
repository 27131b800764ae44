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

namespace symdyn::testing_util {

/// The printed form of a value.
inline std::string text(const UList& x) {
  return printed_form(x);
}

/// The list of the given ints.
inline UList ints(std::initializer_list<int32_t> xs) {
  UList out;
  for (auto it = std::rbegin(xs); it != std::rend(xs); ++it) out = cons(UList(*it), out);
  return out;
}

/// The list of the given values.
inline UList list(std::initializer_list<UList> xs) {
  UList out;
  for (auto it = std::rbegin(xs); it != std::rend(xs); ++it) out = cons(*it, out);
  return out;
}

inline UList ca_of(int rule, uint32_t width = 3, uint32_t k = 2) {
  return UList(new CAAtom(CA(width, k, rule)));
}

inline UList sa_of(uint32_t n, uint32_t k, const std::vector<Transition>& ts) {
  return UList(new SAAtom(SA(n, k, ts)));
}

inline IntSet set_of(int32_t capacity, std::initializer_list<int32_t> members) {
  IntSet s(capacity);
  for (int32_t m : members) s.insert(m);
  return s;
}

inline UList fa_of(uint32_t n, uint32_t k, const std::vector<Transition>& ts,
                   std::initializer_list<int32_t> initials, std::initializer_list<int32_t> finals) {
  return UList(new FAAtom(FA(n, k, ts, set_of(static_cast<int32_t>(n), initials),
                             set_of(static_cast<int32_t>(n), finals))));
}

/// A DFA from its letter-major matrix, initial state and final states (all 0-based).
inline UList dfa_of(int n, int k, const uvector& trmat, int32_t initial,
                    std::initializer_list<int32_t> finals) {
  DFA D(n, k);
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
