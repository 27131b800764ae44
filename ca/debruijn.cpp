/*
 * Treats a cellular automaton's rule table as a de Bruijn graph. Table entry e is a block of width
 * cells read as a base-k number, leftmost cell most significant, and forms an edge between its two
 * overlapping blocks of width-1 cells. The same index arithmetic slides a window along longer
 * words, to count preimages or compose two rules. The problem functions describe unusable
 * arguments as text, empty when there is none, and the operations that call them exit the process
 * on a non-empty one.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/diagnostics.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/pair.h>

namespace symdyn {

namespace {

void stop_on(const std::string& problem) {
  if (problem.empty()) return;
  print_error(problem);
  std::exit(1);
}

// Steps a base-k odometer of cells (leftmost most significant) to the next word.
void advance(uvector& cells, int32_t k) {
  // The carry moves left until a cell stays below k: with k = 2, 0 1 1 becomes 1 0 0. The last
  // word wraps to all zeros.
  for (size_t i = cells.size(); i-- > 0;) {
    if (++cells[i] < k) return;
    cells[i] = 0;
  }
}

// Counts images of all blocks of m+w-1 cells; Counter needs to hold c+1.
template <typename Counter>
int count_preimages(const uvector& t, int32_t k, uint32_t w, uint32_t m, uint64_t blocks,
                    uint64_t images, uint64_t c) {
  const int64_t T = static_cast<int64_t>(t.size());
  std::vector<Counter> counter(images, 0);
  uvector cells(m + w - 1, 0);
  for (uint64_t x = 0; x < blocks; ++x) {
    if ((x & 0xffff) == 0) check_cancel();
    int64_t v = 0;
    for (uint32_t i = 0; i < w; ++i) v = v * k + cells[i];
    uint64_t y = static_cast<uint64_t>(t[v]);
    for (size_t i = w; i < cells.size(); ++i) {
      // The remainder drops the window's leftmost cell before the next one enters: for k = 2 and T
      // = 8, window 110 (6) gives 12 % 8 = 4, and a following 1 makes 101 (5).
      v = (v * k) % T + cells[i];
      y = y * static_cast<uint64_t>(k) + static_cast<uint64_t>(t[v]);
    }
    // Images have c preimages on average, so one above c proves imbalance, and none above c means
    // that each has exactly c.
    if (++counter[y] > c) return 0;
    advance(cells, k);
  }
  return 1;
}

}  // namespace

void debruijn_sa(const CA& X, SA& M) {
  const int32_t T = table_size(X);
  const int32_t k = static_cast<int32_t>(X.k);
  const int32_t c = T / k;
  uvector t(T);
  rule_table(X, t);
  std::vector<Transition> trans;
  trans.reserve(T);
  // e / k drops the block's last cell and e % c its first. For k = 2 and width 3, entry 6 (110)
  // goes from state 3 (11) to 2 (10) with label t[6].
  for (int32_t e = 0; e < T; ++e) trans.push_back({e / k, t[e], e % c});
  M.set(static_cast<uint32_t>(c), X.k, 2, 2, 2, 2, UList());
  M.transitions = std::move(trans);
  M.sort(false);
}

void debruijn_graph(const CA& X, Graph& G) {
  const int32_t T = table_size(X);
  const int32_t k = static_cast<int32_t>(X.k);
  const int32_t c = T / k;
  uvector t(T);
  rule_table(X, t);
  G = Graph(c, k);  // fresh: init alone would keep the lists of a reused graph
  for (int32_t e = 0; e < T; ++e) G.add_edge(e / k, e % c, t[e]);
}

int balanced_ca(const CA& X, uint32_t m) {
  const int32_t T = table_size(X);
  const int32_t k = static_cast<int32_t>(X.k);
  const uint64_t c = static_cast<uint64_t>(T / k);
  if (m == 0) return 1;
  stop_on(balanced_problem(X, static_cast<int32_t>(m)));
  const uint64_t blocks = bounded_power(X.k, static_cast<uint64_t>(m) + X.width - 1, UINT32_MAX);
  uvector t(T);
  rule_table(X, t);
  // Single-cell images are the table entries themselves, so it is enough that each state occurs c
  // times in t.
  if (m == 1) {
    std::vector<uint64_t> occurs(X.k, 0);
    for (int32_t s : t) ++occurs[s];
    for (uint64_t count : occurs)
      if (count != c) return 0;
    return 1;
  }
  const uint64_t images = blocks / c;
  // A counter never goes past c + 1, so small de Bruijn sizes get small counters.
  if (c < UINT8_MAX) return count_preimages<uint8_t>(t, k, X.width, m, blocks, images, c);
  if (c < UINT16_MAX) return count_preimages<uint16_t>(t, k, X.width, m, blocks, images, c);
  return count_preimages<uint32_t>(t, k, X.width, m, blocks, images, c);
}

int classify_ca(const CA& X) {
  if (balanced_ca(X, 1) == 0) return 0;
  SA M;
  debruijn_sa(X, M);
  return pair_graph_class(M);
}

void compose_ca(const CA& A, const CA& B, CA& R) {
  stop_on(compose_problem(A, B));
  const int32_t TA = table_size(A);
  const int32_t TB = table_size(B);
  const int32_t k = static_cast<int32_t>(A.k);
  const uint32_t W = A.width + B.width - 1;
  const uint64_t TW = bounded_power(A.k, W, INT32_MAX);
  uvector tA(TA), tB(TB);
  rule_table(A, tA);
  rule_table(B, tB);

  uvector tR;
  tR.reserve(TW);
  uvector cells(W, 0);
  for (uint64_t x = 0; x < TW; ++x) {
    if ((x & 0xffff) == 0) check_cancel();
    int64_t v = 0;
    for (uint32_t i = 0; i < A.width; ++i) v = v * k + cells[i];
    int64_t y = tA[v];
    // The first window gives one cell of A's image; these B.width - 1 steps supply the rest of the
    // index into tB, so A acts first and B second.
    for (uint32_t i = A.width; i < W; ++i) {
      v = (v * k) % TA + cells[i];
      y = y * k + tA[v];
    }
    tR.push_back(tB[y]);
    advance(cells, k);
  }
  // R is written only after both rule tables are extracted, so it may be the same object as A or
  // B.
  R.width = W;
  R.k = A.k;
  from_digits(tR, R.rule, k);
}

std::string balanced_problem(const CA& ca, int32_t m) {
  std::string problem = ca_problem(ca);
  if (!problem.empty()) return problem;
  if (m < 0 || (m != 0 && bounded_power(ca.k, static_cast<uint64_t>(m) + ca.width - 1, UINT32_MAX) >
                              UINT32_MAX))
    return "balanced_ca: k^(m+width-1) does not fit in 32 bits";
  return "";
}

std::string compose_problem(const CA& a, const CA& b) {
  if (a.k != b.k) return "compose_ca: the automata have different numbers of states";
  std::string problem = ca_problem(a);
  if (problem.empty()) problem = ca_problem(b);
  if (!problem.empty()) return problem;
  const uint64_t size = bounded_power(a.k, static_cast<uint64_t>(a.width) + b.width - 1, INT32_MAX);
  if (size > static_cast<uint64_t>(INT32_MAX))
    return "compose_ca: the table of the composition does not fit in 32 bits";
  return "";
}

}  // namespace symdyn
