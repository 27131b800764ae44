/*
 * Turns the walk's closing edges into equations between words, and drops in place those whose left
 * side ends in a left side already kept.
 */
#include <string>
#include <string_view>
#include <unordered_set>

#include <symdyn/sgroup.h>

namespace symdyn {

namespace {

// Lets find take a string_view, so probing a suffix builds no temporary string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

void make_equations(const SGroupBuilder& builder, SGroup& target) {
  // Called before the summary was filled: the names come from the builder.
  const bool filled = target.names.size() >= static_cast<size_t>(builder.count());
  const auto name = [&](int32_t e) { return filled ? target.names[e] : builder.name(e); };
  target.equations.reserve(target.equations.size() + builder.closingEdges.size());
  for (const ClosingEdge& c : builder.closingEdges) {
    std::string left = c.i < 0 ? std::string() : name(c.i);
    left.push_back(static_cast<char>(97 + c.j));
    target.equations.emplace_back(std::move(left), name(c.e));
  }
}

size_t reduce_equations(std::vector<Equation>& equations) {
  std::unordered_set<std::string, TextHash, std::equal_to<>> kept;
  size_t w = 0;
  for (size_t r = 0; r < equations.size(); ++r) {
    std::string_view left = equations[r].first;
    bool redundant = false;
    // Only proper suffixes of earlier kept left sides count: once ab is kept, cab is dropped, but
    // a second ab is not dropped on account of the first.
    for (size_t len = 1; len < left.size() && !redundant; ++len)
      redundant = kept.find(left.substr(left.size() - len)) != kept.end();
    if (redundant) continue;
    // The set takes its own copy before the move below, because left views the string being moved.
    kept.emplace(left);
    if (w != r) equations[w] = std::move(equations[r]);
    ++w;
  }
  equations.resize(w);
  return w;
}

}  // namespace symdyn
