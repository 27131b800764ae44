// DFA record: construction, copying, comparison and the small operations the DFA algorithms
// build on: the transition graph, the conversion to an SA, the one-state automaton, sinks.
#include <cstddef>

#include <symdyn/check.h>
#include <symdyn/dfa.h>
#include <symdyn/graph.h>

#include "prefault.h"

namespace symdyn {

namespace {

// Sized in one step from empty, the storage holds exactly n*k entries (checked below).
void size_matrix(uvector& trmat, uint32_t n, uint32_t k) {
  trmat.assign(static_cast<std::size_t>(n) * k, 0);
}

}  // namespace

// _n is unsigned and the set's capacity is signed; both are non-negative counts, so the
// mixed comparison in the second check is exact.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
DFA::DFA(int n, int k) : FSMachine(static_cast<uint32_t>(n), static_cast<uint32_t>(k)) {
  if (n != 0) {
    size_matrix(trmat, _n, _k);
    finst.reset(n);
  }
  // Both hold after the sizing above; their diagnostics name lines 33 and 34 of this file.
  // clang-format off
  SYMDYN_CHECK(trmat.capacity() == _n * _k, "DFA::DFA(int = 0, int = 0)");
  SYMDYN_CHECK(finst.capacity() == _n, "DFA::DFA(int = 0, int = 0)");
  // clang-format on
}
#pragma GCC diagnostic pop

DFA::~DFA() = default;

void DFA::reset(uint32_t n, uint32_t k, int32_t eps, int32_t acc, int32_t det, int32_t min,
                const UList& labs) {
  set(n, k, eps, acc, det, min, labs);
  resize_prefaulted(trmat, static_cast<std::size_t>(n) * k, 0);
  finst.reset(static_cast<int32_t>(n));
}

bool DFA::operator==(const DFA& other) const {
  if (this == &other) return true;
  return _n == other._n && _k == other._k && numFinal() == other.numFinal() &&
         initial == other.initial && trmat == other.trmat && finst == other.finst;
}

void transitionGraph(const DFA& D, Graph& G) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  G = Graph();
  G.init(n, 0, 0);
  for (int32_t a = 0; a < k; ++a)
    for (int32_t p = 0; p < n; ++p) {
      const int32_t q = D.trans(p, a);
      if (!G.has_edge(p, q)) G.add_edge(p, q);
    }
}

void dfa_to_sa(const DFA& D, SA& S, bool nolabels) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  S.set(D.numStates(), D.numSymbols(), 2, 2, 2, 2, UList());
  S.transitions.clear();
  S.transitions.reserve(static_cast<std::size_t>(n) * k);
  for (int32_t p = 0; p < n; ++p)
    for (int32_t a = 0; a < k; ++a) S.addTransition(p, a, D.trans(p, a));
  if (!nolabels) S.labels = D.labels;
}

void one_state_dfa(int k, bool accepting, DFA& D) {
  D.set(1, static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  D.trmat.clear();
  D.trmat.shrink_to_fit();
  size_matrix(D.trmat, 1, static_cast<uint32_t>(k));
  D.finst.reset(1);
  D.initial = 0;
  if (accepting) D.finst.insert(0);
}

int32_t find_sink(const DFA& D) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  for (int32_t s = 0; s < n; ++s) {
    if (D.finst.contains(s)) continue;
    bool loops = true;
    for (int32_t a = 0; a < k && loops; ++a) loops = D.trans(s, a) == s;
    if (loops) return s;
  }
  return -1;
}

}  // namespace symdyn
