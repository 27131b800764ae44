/*
 * Checks the graph library's reachability, strongly connected components, condensation,
 * transposition, longest path and moves. Small hand-made graphs pin exact orders and numbers,
 * while random ones are searched twice, by the library and by plain recursive reference versions
 * whose results must agree element for element. The order in which edges are added matters
 * throughout, because it fixes the successor order and with it the visiting order and component
 * numbers. Graphs of a million vertices then exercise the same searches at a depth where recursion
 * would exhaust the stack, so the reference versions are kept away from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/graph.h>

namespace symdyn {
namespace {

// Edges go in as listed, parallel ones included, and no label is given, so the graph has zero
// labels.
Graph make_graph(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& edges) {
  Graph g;
  g.init(n, 0, 0);
  for (auto [u, v] : edges) g.add_edge(u, v);
  return g;
}

// Straightforward recursive versions of the searches, for comparison on small graphs.
void reference_explore(const Graph& g, int32_t u, IntSet& set) {
  // A vertex is entered before its own successors are followed; this gives preorder and also ends
  // the recursion on cycles.
  for (int32_t v : g.succ[u])
    if (!set.contains(v)) {
      set.insert(v);
      reference_explore(g, v, set);
    }
}

// The set is closed under successors after each start, so a repeated or already reached start adds
// nothing and the members stay in first-visit order.
uvector reference_reach_from(const Graph& g, const uvector& starts) {
  IntSet set(g.size());
  for (int32_t s : starts) {
    set.insert(s);
    reference_explore(g, s, set);
  }
  return set.members();
}

// comp maps a vertex to its component's number; info is indexed by that number and holds the size
// for two or more vertices, else 1 for a single vertex with a loop and 0 without.
struct Components {
  int32_t count = 0;
  uvector comp, info;
};

// Tarjan's algorithm. Components are numbered as they are completed, so a component gets its
// number after all those it can reach. In number, 0 means unvisited, which is why the counter is
// raised before use. The caller of visit must already have numbered and stacked the vertex.
Components reference_scc(const Graph& g) {
  const int32_t n = g.size();
  Components r;
  r.comp.assign(n, 0);
  uvector number(n, 0), low(n, 0);
  uvector order;  // Tarjan's stack
  int32_t counter = 0;
  std::function<void(int32_t)> visit = [&](int32_t v) {
    low[v] = number[v];
    for (int32_t w : g.succ[v]) {
      if (number[w] == 0) {
        number[w] = ++counter;
        order.push_back(w);
        visit(w);
        low[v] = std::min(low[v], low[w]);
      }
      // A numbered vertex that has left the stack belongs to a finished component; letting it
      // lower low[v] would keep v from being recognised as a root.
      bool on_stack = std::find(order.begin(), order.end(), w) != order.end();
      if (number[w] < number[v] && on_stack) low[v] = std::min(low[v], number[w]);
    }
    if (low[v] == number[v]) {
      int32_t s = 0;
      // Numbers increase up the stack, so this pops v and what lies above it, which is exactly v's
      // component.
      while (!order.empty() && number[order.back()] >= number[v]) {
        r.comp[order.back()] = r.count;
        order.pop_back();
        ++s;
      }
      r.info.push_back(s >= 2 ? s : (g.has_edge(v, v) ? 1 : 0));
      ++r.count;
    }
  };
  for (int32_t i = 0; i < n; ++i)
    if (number[i] == 0) {
      number[i] = ++counter;
      order.push_back(i);
      visit(i);
    }
  return r;
}

// Irregular graphs: parallel edges, loops, isolated vertices, several components.
Graph random_graph(std::mt19937& gen, int32_t n, int32_t m) {
  Graph g;
  g.init(n, 0, 0);
  for (int32_t e = 0; e < m; ++e) {
    int32_t u = static_cast<int32_t>(gen() % n);
    // About one edge in five is forced to be a loop, and below one in seven is doubled.
    int32_t v = gen() % 5 == 0 ? u : static_cast<int32_t>(gen() % n);
    g.add_edge(u, v);
    if (gen() % 7 == 0) g.add_edge(u, v);
  }
  return g;
}

TEST(Graph, InitKeepsListsBelowTheNewSize) {
  Graph g;
  EXPECT_EQ(g.nvertices, 0u);
  g.init(3, 0, 0);
  g.add_edge(0, 1);
  g.add_edge(2, 0);
  g.add_edge(0, 1);
  EXPECT_EQ(g.nedges, 3);
  EXPECT_EQ(g.succ[0], (uvector{1, 1}));
  // Shrinking drops vertex 2 with its edge to 0, and growing again must give it an empty list, not
  // the old one.
  g.init(2, 1, 0);
  EXPECT_EQ(g.nvertices, 2u);
  EXPECT_EQ(g.succ.size(), 2u);
  EXPECT_EQ(g.succ[0], (uvector{1, 1}));
  g.init(4, 0, 0);
  EXPECT_TRUE(g.succ[2].empty());
  Graph h(5, 2);
  EXPECT_EQ(h.nvertices, 5u);
  EXPECT_EQ(h.nlabels, 2);
  EXPECT_EQ(h.label.size(), 5u);
}

TEST(Graph, EdgeQueries) {
  Graph g;
  g.init(3, 0, 2);
  g.add_edge(0, 1, 1);
  g.add_edge(0, 1, 0);
  g.add_edge(1, 1, 1);
  EXPECT_EQ(g.label[0], (uvector{1, 0}));
  struct Case {
    int32_t u, v, lab;
    bool edge, labelled;
  };
  // The loop at 1 carries label 1 only, so asking for label 0 finds the edge but not the labelled
  // edge.
  for (Case c : {Case{0, 1, 0, true, true}, Case{0, 1, 1, true, true}, Case{1, 1, 0, true, false},
                 Case{1, 0, 1, false, false}, Case{2, 2, 0, false, false}}) {
    EXPECT_EQ(g.has_edge(c.u, c.v), c.edge) << c.u << "->" << c.v;
    EXPECT_EQ(g.has_labelled_edge(c.u, c.v, c.lab), c.labelled) << c.u << "->" << c.v;
  }
  EXPECT_FALSE(make_graph(2, {{0, 1}}).has_labelled_edge(0, 1, 0));
}

TEST(Graph, ReachIsDepthFirstPreorder) {
  Graph g = make_graph(6, {{0, 1}, {0, 4}, {1, 2}, {2, 0}, {1, 3}, {4, 3}, {5, 0}});
  // The capacity is deliberately too small for six vertices; reach has to resize the set itself.
  IntSet set(2);
  EXPECT_EQ(g.reach(0, set), 5);
  EXPECT_EQ(set.capacity(), 6);
  EXPECT_EQ(set.members(), (uvector{0, 1, 2, 3, 4}));
  EXPECT_EQ(g.reach(3, set), 1);
  EXPECT_EQ(set.members(), (uvector{3}));
  // Start 4 yields 4, 3; start 5 then yields 5, 0, 1, 2, skipping 3 and 4; the second 4 adds
  // nothing.
  EXPECT_EQ(g.reach_from({4, 5, 4}, set), 6);
  EXPECT_EQ(set.members(), (uvector{4, 3, 5, 0, 1, 2}));
  EXPECT_EQ(g.reach_from({}, set), 0);
}

TEST(Graph, SearchesMatchTheRecursiveOrders) {
  std::mt19937 gen(2024);
  for (int trial = 0; trial < 400; ++trial) {
    int32_t n = static_cast<int32_t>(gen() % 12) + 1;
    Graph g = random_graph(gen, n, static_cast<int32_t>(gen() % (3 * n)));
    IntSet set;
    int32_t u = static_cast<int32_t>(gen() % n);
    g.reach(u, set);
    ASSERT_EQ(set.members(), reference_reach_from(g, {u}));
    uvector starts = {static_cast<int32_t>(gen() % n), static_cast<int32_t>(gen() % n), u};
    g.reach_from(starts, set);
    ASSERT_EQ(set.members(), reference_reach_from(g, starts));

    uvector comp, info;
    int32_t c = g.scc(comp, info);
    Components ref = reference_scc(g);
    ASSERT_EQ(c, ref.count);
    ASSERT_EQ(comp, ref.comp);
    ASSERT_EQ(info, ref.info);
    // An edge never leads to a higher component number, so descending numbers give a topological
    // order of the components.
    for (int32_t v = 0; v < n; ++v)
      for (int32_t w : g.succ[v]) ASSERT_GE(comp[v], comp[w]);
  }
}

TEST(Graph, SccOfCycleWithTail) {
  Graph g = make_graph(4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});
  uvector comp, info;
  EXPECT_EQ(g.scc(comp, info), 2);
  // Vertex 3 has no successors and is completed first, so it is component 0 and the cycle is
  // component 1.
  EXPECT_EQ(comp, (uvector{1, 1, 1, 0}));
  EXPECT_EQ(info, (uvector{0, 3}));
  // The info vector is appended to.
  EXPECT_EQ(g.scc(comp, info), 2);
  EXPECT_EQ(info, (uvector{0, 3, 0, 3}));
}

TEST(Graph, SingleVertexInfoTellsLoops) {
  uvector comp, info;
  EXPECT_EQ(make_graph(1, {{0, 0}}).scc(comp, info), 1);
  EXPECT_EQ(make_graph(1, {}).scc(comp, info), 1);
  // Both calls appended here: 1 for the vertex with a loop, then 0 for the one without.
  EXPECT_EQ(info, (uvector{1, 0}));
  EXPECT_EQ(Graph().scc(comp, info), 0);
  EXPECT_TRUE(comp.empty());
}

TEST(Graph, CondensationAddsEachComponentEdgeOnce) {
  // Components {0, 1} and {2, 3} joined by two parallel edges and one more edge.
  Graph g = make_graph(5, {{0, 1}, {1, 0}, {1, 2}, {1, 2}, {0, 3}, {2, 3}, {3, 2}, {4, 4}});
  Graph h = make_graph(9, {{0, 1}, {3, 3}});  // stale contents must not survive
  uvector comp, info;
  EXPECT_EQ(g.condensation(h, comp, info), 3);
  EXPECT_EQ(comp, (uvector{1, 1, 0, 0, 2}));
  EXPECT_EQ(info, (uvector{2, 2, 1}));
  EXPECT_EQ(h.nvertices, 3u);
  // The edges 1->2 (twice) and 0->3 all become 1->0; edges inside a component, such as the loop at
  // 4, disappear.
  EXPECT_EQ(h.nedges, 1);
  EXPECT_EQ(h.succ[1], (uvector{0}));
  EXPECT_TRUE(h.succ[2].empty());
  // The source itself may receive its condensation.
  EXPECT_EQ(g.condensation(g, comp, info), 3);
  EXPECT_EQ(g.nedges, 1);
}

TEST(Graph, TransposeReversesEveryEdge) {
  Graph g = make_graph(3, {{0, 1}, {0, 2}});
  Graph t = make_graph(5, {{4, 4}});
  g.transpose(t);
  EXPECT_EQ(t.nvertices, 3u);
  EXPECT_EQ(t.nedges, 2);
  EXPECT_EQ(t.succ[1], (uvector{0}));
  EXPECT_EQ(t.succ[2], (uvector{0}));
  EXPECT_TRUE(t.succ[0].empty());

  Graph l;
  l.init(2, 0, 3);
  l.add_edge(0, 1, 2);
  l.add_edge(1, 1, 1);
  // Transposing in place must read the old lists before replacing them. The label count survives
  // but the edge labels do not, so the reversed edge 1->0 no longer answers to label 2.
  l.transpose(l);
  EXPECT_EQ(l.nlabels, 3);
  EXPECT_EQ(l.succ[1], (uvector{0, 1}));
  EXPECT_TRUE(l.label[1].empty());
  EXPECT_FALSE(l.has_labelled_edge(1, 0, 2));
}

TEST(Graph, LongestPath) {
  struct Case {
    int32_t n;
    std::vector<std::pair<int32_t, int32_t>> edges;
    int32_t length;
  };
  const Case cases[] = {
      {4, {{0, 1}, {1, 2}, {2, 3}}, 3},
      {4, {}, 0},
      {0, {}, 0},
      {3, {{0, 1}, {1, 0}, {2, 0}}, 1},  // vertex 0 is raised by 2 but never processed
      {4, {{0, 3}, {0, 1}, {1, 2}, {2, 3}, {0, 3}}, 3},
  };
  // Length counts edges, so the chain of four vertices gives 3. In the last case the path through
  // 1 and 2 beats the direct edge 0->3.
  for (const Case& c : cases) EXPECT_EQ(make_graph(c.n, c.edges).longest_path(), c.length);
}

TEST(Graph, MovedFromIsEmpty) {
  // The counts go with the lists, so the source cannot name vertices it no longer has.
  Graph g;
  g.init(3, 0, 2);
  g.add_edge(0, 1, 1);
  g.add_edge(1, 2, 0);
  Graph h(std::move(g));
  EXPECT_EQ(h.nvertices, 3u);
  EXPECT_EQ(h.nedges, 2);
  EXPECT_TRUE(h.has_labelled_edge(1, 2, 0));
  EXPECT_EQ(g.nvertices, 0u);
  EXPECT_EQ(g.nedges, 0);
  EXPECT_EQ(g.nlabels, 0);
  EXPECT_TRUE(g.succ.empty());
  EXPECT_TRUE(g.label.empty());
  EXPECT_EQ(g.longest_path(), 0);
  uvector comp, info;
  EXPECT_EQ(g.scc(comp, info), 0);
  Graph k = make_graph(5, {{4, 4}});
  // The target already holds five vertices and a loop, which the move must replace.
  k = std::move(h);
  EXPECT_EQ(k.nvertices, 3u);
  EXPECT_EQ(h.nvertices, 0u);
  EXPECT_EQ(h.nedges, 0);
  EXPECT_EQ(h.longest_path(), 0);
  // A moved-from graph is usable again after init.
  h.init(2, 0, 0);
  h.add_edge(0, 1);
  EXPECT_EQ(h.longest_path(), 1);
}

// Paths of a million vertices: the searches must not recurse.
constexpr int32_t kBig = 1000000;

TEST(Graph, MillionVertexChain) {
  Graph g;
  g.init(kBig, 0, 0);
  for (int32_t v = 0; v + 1 < kBig; ++v) g.add_edge(v, v + 1);
  IntSet set;
  EXPECT_EQ(g.reach(0, set), kBig);
  // Members are indexed in visiting order, so the end of the chain comes last.
  EXPECT_EQ(set[kBig - 1], kBig - 1);
  uvector comp, info;
  EXPECT_EQ(g.scc(comp, info), kBig);
  // The end of the chain is completed first and gets 0, leaving the highest number to the start.
  EXPECT_EQ(comp[0], kBig - 1);
  EXPECT_EQ(comp[kBig - 1], 0);
  EXPECT_EQ(std::count(info.begin(), info.end(), 0), kBig);
  EXPECT_EQ(g.longest_path(), kBig - 1);
}

TEST(Graph, MillionVertexCycle) {
  Graph g;
  g.init(kBig, 0, 0);
  for (int32_t v = 0; v < kBig; ++v) g.add_edge(v, (v + 1) % kBig);
  IntSet set;
  // Starting halfway makes the search pass the edge from the last vertex back to 0.
  EXPECT_EQ(g.reach(kBig / 2, set), kBig);
  uvector comp, info;
  EXPECT_EQ(g.scc(comp, info), 1);
  EXPECT_EQ(info, (uvector{kBig}));
  EXPECT_EQ(std::count(comp.begin(), comp.end(), 0), kBig);
  Graph h;
  EXPECT_EQ(g.condensation(h, comp, info), 1);
  EXPECT_EQ(h.nedges, 0);
  // Each vertex on the cycle has a predecessor, so there is no source to begin from and the length
  // stays 0.
  EXPECT_EQ(g.longest_path(), 0);
}

// A search over a large graph stops at a cancellation request; one over a small graph ends.
TEST(Graph, SccHeedsCancellation) {
  Graph big, small;
  big.init(5000, 0, 0);
  for (int32_t v = 0; v < 5000; ++v) big.add_edge(v, (v + 1) % 5000);
  small.init(3, 0, 0);
  small.add_edge(0, 1);
  uvector comp, info;
  request_cancel();
  EXPECT_THROW(big.scc(comp, info), Cancelled);
  // The request is still pending here, yet three vertices are too few for the search to notice it.
  EXPECT_EQ(small.scc(comp, info), 3);
  // The request outlasts the call that threw, so it must be withdrawn before the large graph can
  // be searched again, and before later tests run.
  clear_cancel();
  EXPECT_EQ(big.scc(comp, info), 1);
}

TEST(GraphDeath, NegativeVertexCountIsRefused) {
  Graph g;
  // The expected text is the wording of glibc's assert, so this needs a build with assertions
  // enabled.
  EXPECT_DEATH(g.init(-1, 0, 0), "Assertion `n>=0' failed");
}

}  // namespace
}  // namespace symdyn
