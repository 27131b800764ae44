// The useful states of a machine: reached from an initial state and reaching a final one.
#include "useful_states.h"

#include <cstdint>
#include <vector>

namespace symdyn {

namespace {

using Edges = std::vector<std::vector<int32_t>>;

// The states of 0 .. n-1 reached from `from`; `edges(p, visit)` calls visit(q) for the end q
// of each edge out of p.
template <class States, class EdgesOf>
std::vector<bool> reach(int32_t n, const States& from, EdgesOf edges) {
  std::vector<bool> seen(n, false);
  std::vector<int32_t> stack;
  const auto visit = [&](int32_t q) {
    if (!seen[q]) {
      seen[q] = true;
      stack.push_back(q);
    }
  };
  for (const int32_t p : from) visit(p);
  while (!stack.empty()) {
    const int32_t p = stack.back();
    stack.pop_back();
    edges(p, visit);
  }
  return seen;
}

// Both: reached from the initial states forwards and from the final states backwards.
std::vector<bool> both(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::vector<bool> out(a.size());
  for (size_t p = 0; p < a.size(); ++p) out[p] = a[p] && b[p];
  return out;
}

// The edges of an adjacency list.
auto along(const Edges& adj) {
  return [&adj](int32_t p, const auto& visit) {
    for (const int32_t q : adj[p]) visit(q);
  };
}

}  // namespace

std::vector<bool> useful_states(const DFA& D) {
  const int32_t n = static_cast<int32_t>(D.numStates()), k = static_cast<int32_t>(D.numSymbols());
  if (n == 0) return {};
  Edges bwd(n);
  for (int32_t p = 0; p < n; ++p)
    for (int32_t a = 0; a < k; ++a) bwd[D.trans(p, a)].push_back(p);
  const auto forward = [&D, k](int32_t p, const auto& visit) {
    for (int32_t a = 0; a < k; ++a) visit(D.trans(p, a));
  };
  return both(reach(n, std::vector<int32_t>{D.initial}, forward), reach(n, D.finst, along(bwd)));
}

std::vector<bool> useful_states(const FA& M) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  Edges fwd(n), bwd(n);
  for (const Transition& t : M.transitions) {
    fwd[t.source].push_back(t.target);
    bwd[t.target].push_back(t.source);
  }
  return both(reach(n, M.initials, along(fwd)), reach(n, M.finals, along(bwd)));
}

}  // namespace symdyn
