/*
 * Scans a synopsis once, left to right, keeping a stack of the open bracket groups. Each option
 * name is added to the current alternative of every open group, and closing a group turns its
 * alternatives into exclusive pairs. A group that is never closed yields no pairs.
 */
#include "synopsis.h"

#include <cstddef>

namespace symdyn::cli {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

bool ends_option(char c) {
  return is_blank(c) || c == ']' || c == ')' || c == '[' || c == '(' || c == '|' || c == '=';
}

// One group of alternatives: the options named in each alternative.
using Group = std::vector<std::vector<std::string>>;

void add_pairs(const Group& group, std::vector<std::pair<std::string, std::string>>& pairs) {
  for (size_t i = 0; i < group.size(); ++i) {
    for (size_t j = i + 1; j < group.size(); ++j) {
      for (const std::string& a : group[i]) {
        for (const std::string& b : group[j]) pairs.emplace_back(a, b);
      }
    }
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> exclusive_options(const std::string& synopsis) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<Group> open;
  const size_t n = synopsis.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = synopsis[i];
    if (c == '[' || c == '(') {
      // Starts with one empty alternative, so `back()` is valid before any bar is seen.
      open.push_back(Group(1));
    } else if ((c == ']' || c == ')') && !open.empty()) {
      // In "[--a | (--b | --c)]" the inner group gives (--b, --c), then the outer one (--a, --b)
      // and (--a, --c).
      add_pairs(open.back(), pairs);
      open.pop_back();
    } else if (c == '|' && i > 0 && is_blank(synopsis[i - 1]) && i + 1 < n &&
               is_blank(synopsis[i + 1]) && !open.empty()) {
      open.back().emplace_back();
    } else if (c == '-' && (i == 0 || is_blank(synopsis[i - 1]) || synopsis[i - 1] == '[' ||
                            synopsis[i - 1] == '(')) {
      size_t end = i;
      while (end < n && !ends_option(synopsis[end])) ++end;
      // An option belongs to the current alternative of every group around it.
      if (end > i + 1) {
        for (Group& g : open) g.back().push_back(synopsis.substr(i, end - i));
      }
      // Steps back so that the loop's increment lands on the delimiter, which may itself close a
      // group.
      i = end - 1;
    }
  }
  return pairs;
}

}  // namespace symdyn::cli
