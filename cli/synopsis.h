// What a command's synopsis says about its options beyond their names: the alternatives
// "[--a | --b]" (or in parentheses) that exclude each other.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace symdyn::cli {

/// The pairs of options that a synopsis makes exclusive: an option in one alternative of a
/// group "[... | ...]" or "(... | ...)" and an option in another (at any depth inside them).
/// A bar without blanks around it ("csv|json") lists values, not alternatives.
std::vector<std::pair<std::string, std::string>> exclusive_options(const std::string& synopsis);

}  // namespace symdyn::cli
