// Pieces shared by the inclusion searches: successor lists as flat arrays and the word of a
// search node.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include <symdyn/fa.h>

namespace symdyn {

// The successors of an epsilon-free machine per (state, symbol), as flat arrays.
struct Successors {
  uint32_t n = 0, k = 0;
  std::vector<size_t> start;  // of list a*n + p
  std::vector<int32_t> targets;

  explicit Successors(const FA& M) : n(M.numStates()), k(M.numSymbols()) {
    start.assign(static_cast<size_t>(n) * k + 1, 0);
    for (const Transition& t : M.transitions)
      ++start[static_cast<size_t>(t.symbol) * n + t.source + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    targets.resize(start.back());
    std::vector<size_t> at(start.begin(), start.end() - 1);
    for (const Transition& t : M.transitions)
      targets[at[static_cast<size_t>(t.symbol) * n + t.source]++] = t.target;
  }
  const int32_t* begin(int32_t p, uint32_t a) const {
    return targets.data() + start[static_cast<size_t>(a) * n + p];
  }
  const int32_t* end(int32_t p, uint32_t a) const {
    return targets.data() + start[static_cast<size_t>(a) * n + p + 1];
  }
};

// The word of a search node: the letters on its parent chain, first letter first, then
// `last` when it is a letter.
inline std::vector<int32_t> word_of(const std::vector<int32_t>& parent,
                                    const std::vector<int32_t>& letter, int32_t node,
                                    int32_t last) {
  std::vector<int32_t> word;
  if (last >= 0) word.push_back(last);
  for (int32_t x = node; x >= 0 && letter[x] >= 0; x = parent[x]) word.push_back(letter[x]);
  std::reverse(word.begin(), word.end());
  return word;
}

}  // namespace symdyn
