// The general integer array: configurations, rule tables, orbits and state lists.
#pragma once

#include <cstdint>
#include <vector>

namespace symdyn {

/// Growable array of signed 32-bit ints; copying copies the contents.
using uvector = std::vector<int32_t>;

}  // namespace symdyn
