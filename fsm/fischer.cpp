// The Fischer automaton: determinize, minimize, and keep the component just above the dead
// state.
#include <cstddef>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/fischer.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/minimize.h>
#include <symdyn/uvector.h>

namespace symdyn {

namespace {

// The component the Fischer automaton is made of: the first, in increasing number, whose
// edges in the condensation H all lead to c0 (one without edges qualifies too); c0 itself is
// never chosen. With c0 = -1 (no dead state) that is the first component without edges.
// Returns -1 when there is no such component (H has c0 as its only vertex).
int32_t fischer_component(const Graph& H, int32_t c0) {
  for (int32_t c = 0; c < H.size(); ++c) {
    if (c == c0) continue;
    bool into_c0 = true;
    for (const int32_t d : H.succ[c]) into_c0 = into_c0 && d == c0;
    if (into_c0) return c;
  }
  return -1;
}

// The construction of fischer_automaton, keeping D2 and the members of R in the caller's
// objects.
FischerSizes fischer_from_subsets(const DFA& D1, SA& R, DFA& D2, uvector& members, bool nolabels) {
  minimize(D1, D2, nolabels);
  const int32_t r2 = static_cast<int32_t>(D2.numStates());

  Graph G;
  transitionGraph(D2, G);
  Graph H;
  uvector comp;
  uvector info;
  G.condensation(H, comp, info);
  // Every word can be read when there is no dead state; then no component is excluded.
  const int32_t z = find_sink(D2);
  const int32_t c0 = z >= 0 ? comp[z] : -1;
  const int32_t c = fischer_component(H, c0);

  ilist L;
  members.clear();
  if (c >= 0)
    for (int32_t j = 0; j < r2; ++j)
      if (comp[j] == c) {
        L.push_back(j);
        members.push_back(j);
      }
  SA S;
  dfa_to_sa(D2, S, nolabels);
  S.select_states(R, L, nolabels);
  return {D1.numStates(), D2.numStates(), R.numStates()};
}

FischerSizes fischer_build(const SA& M, SA& R, DFA& D2, uvector& members, bool nolabels) {
  DFA D1;
  sa_to_dfa(M, D1, nolabels);
  return fischer_from_subsets(D1, R, D2, members, nolabels);
}

}  // namespace

FischerSizes fischer_automaton(const SA& M, SA& R, bool nolabels) {
  DFA D2;
  uvector members;
  return fischer_build(M, R, D2, members, nolabels);
}

FischerSizes fischer_automaton(const SA& M, SA& R, DFA& minimal, uvector& members) {
  return fischer_build(M, R, minimal, members, true);
}

FischerSizes fischer_automaton_of_subsets(const DFA& subsets, SA& R, DFA& minimal,
                                          uvector& members) {
  return fischer_from_subsets(subsets, R, minimal, members, true);
}

}  // namespace symdyn
