// Random access to a machine's state labels, which are kept as a list value.
#pragma once

#include <cstddef>
#include <vector>

#include <symdyn/atom.h>

namespace symdyn {

/// The elements of the list `labels` in order.
inline std::vector<UList> label_vector(UList labels) {
  std::vector<UList> out;
  for (; !labels.is_nil(); labels = labels.cdr()) out.push_back(labels.car());
  return out;
}

/// Element i of `labels`, or nil when a malformed label list is too short for the states.
inline UList label_at(const std::vector<UList>& labels, size_t i) {
  return i < labels.size() ? labels[i] : UList();
}

}  // namespace symdyn
