// Reading the arguments of the value operations: optional ints and list elements.
#pragma once

#include <cstdint>

#include <symdyn/atom.h>

namespace symdyn {

/// An optional int argument: `fallback` for nil, the int itself otherwise (any other value
/// ends the program with "ivalue: wrong atom").
inline int32_t optional_int(const UList& arg, int32_t fallback) {
  return arg.is_nil() ? fallback : arg.ivalue();
}

/// An optional flag argument; a non-zero int counts as true.
inline bool optional_flag(const UList& arg, bool fallback) {
  return optional_int(arg, fallback ? 1 : 0) != 0;
}

/// Element i (0-based) of a list, nil past its end.
inline UList list_element(UList list, int i) {
  for (; i > 0 && !list.is_nil(); --i) list = list.cdr();
  return list.car();
}

/// The list of the given values, in argument order.
inline UList make_list(UList a, UList b) {
  return cons(std::move(a), cons(std::move(b), UList()));
}
inline UList make_list(UList a, UList b, UList c) {
  return cons(std::move(a), cons(std::move(b), cons(std::move(c), UList())));
}

}  // namespace symdyn
