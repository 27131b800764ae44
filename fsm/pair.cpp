#include <cstdlib>

#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/intset.h>
#include <symdyn/pair.h>
#include <symdyn/sync.h>

#include "symbol_runs.h"

namespace symdyn {

uint32_t product(const SA& A, SA B, SA& R) {
  const uint32_t k = A._k;
  // The pair (i, j) becomes state i * nB + j, so with nB = 3 the pair (2, 1) is 7. The 64-bit type
  // keeps the multiplication wide, and the check on states below ensures that the results fit in
  // int32_t.
  const int64_t nB = B._n;
  const uint64_t states = static_cast<uint64_t>(A._n) * B._n;
  if (states > static_cast<uint64_t>(INT32_MAX)) {
    print_error("product: too many states");
    std::exit(1);
  }
  const uint32_t N = static_cast<uint32_t>(states);
  const std::vector<Transition> TA = sorted_by_symbol(A.transitions);
  const std::vector<Transition> TB = sorted_by_symbol(B.transitions);
  const std::vector<size_t> runA = symbol_runs(TA, k), runB = symbol_runs(TB, k);

  size_t total = 0;
  // Two a-transitions in A and three in B give six in the product. Symbols of B at or above A's k
  // lie outside the runs and contribute nothing.
  for (uint32_t a = 0; a < k; ++a) total += (runA[a + 1] - runA[a]) * (runB[a + 1] - runB[a]);
  memory_check(total * sizeof(Transition));
  std::vector<Transition> result;
  result.reserve(total);
  for (uint32_t a = 0; a < k; ++a)
    for (size_t i = runA[a]; i < runA[a + 1]; ++i)
      for (size_t j = runB[a]; j < runB[a + 1]; ++j)
        result.push_back({static_cast<int32_t>(TA[i].source * nB + TB[j].source),
                          static_cast<int32_t>(a),
                          static_cast<int32_t>(TA[i].target * nB + TB[j].target)});
  R.set(N, k, 2, 2, 2, 2, UList());
  R.transitions = std::move(result);
  R.sort(false);
  return N;
}

uint32_t pair_automaton(const SA& M, SA& P) {
  const int32_t n = static_cast<int32_t>(M._n);
  const uint32_t k = M._k;
  const uint32_t N = pair_count(M._n, "pair_automaton");
  const std::vector<Transition> T = sorted_by_symbol(M.transitions);
  const std::vector<size_t> run = symbol_runs(T, k);

  size_t total = 0;
  for (uint32_t a = 0; a < k; ++a) {
    const size_t cnt = run[a + 1] - run[a];
    total += cnt * (cnt + 1) / 2;
  }
  memory_check(total * sizeof(Transition));
  std::vector<Transition> result;
  result.reserve(total);
  for (uint32_t a = 0; a < k; ++a)
    for (size_t i = run[a]; i < run[a + 1]; ++i) {
      check_cancel();
      for (size_t j = i; j < run[a + 1]; ++j)
        result.push_back({pair_index(T[i].source, T[j].source, n), static_cast<int32_t>(a),
                          pair_index(T[i].target, T[j].target, n)});
    }
  P.set(N, k, 2, 2, 2, 2, UList());
  P.transitions = std::move(result);
  return N;
}

namespace {

// Whether `set` holds a vertex of a cyclic component other than `c0`.
bool meets_other_cycle(const IntSet& set, const uvector& comp, const uvector& info, int32_t c0) {
  for (int32_t v : set)
    if (comp[v] != c0 && info[comp[v]] != 0) return true;
  return false;
}

}  // namespace

int pair_graph_class(const SA& M) {
  const int32_t n = static_cast<int32_t>(M._n);
  if (n == 0) return 3;  // no pair at all, so no cycle off the diagonal
  SA P;
  pair_automaton(M, P);
  Graph G;
  P.transitionGraph(G);
  check_cancel();  // between the phases too: the later ones do not poll
  uvector comp, info;
  const int32_t c = G.scc(comp, info);
  check_cancel();
  const int32_t c0 = comp[0];
  if (info[c0] > n) return 0;

  bool other_cycle = false;
  for (int32_t i = 0; i < c && !other_cycle; ++i) other_cycle = i != c0 && info[i] != 0;
  if (!other_cycle) return 3;

  // A component is reachable from c0 in the condensation exactly when its vertices are
  // reachable from vertex 0 in G (and likewise backwards), so G's own reachable sets answer
  // both questions without building the condensation.
  IntSet reached;
  G.reach(0, reached);
  if (meets_other_cycle(reached, comp, info, c0)) return 1;
  Graph back;
  G.transpose(back);
  back.reach(0, reached);
  if (meets_other_cycle(reached, comp, info, c0)) return 1;
  return 2;
}

}  // namespace symdyn
