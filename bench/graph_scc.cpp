// Component search and reachability on a random graph of a million vertices and four million
// edges; the rate is vertices plus edges handled per second.
#include <benchmark/benchmark.h>

#include <random>

#include <symdyn/graph.h>

namespace {

constexpr int32_t kVertices = 1000000;
constexpr int32_t kEdges = 4000000;

const symdyn::Graph& random_graph() {
  static const symdyn::Graph graph = [] {
    symdyn::Graph g;
    g.init(kVertices, 0, 0);
    std::mt19937 gen(42);
    std::uniform_int_distribution<int32_t> vertex(0, kVertices - 1);
    for (int32_t e = 0; e < kEdges; ++e) {
      int32_t u = vertex(gen);
      g.add_edge(u, vertex(gen));
    }
    return g;
  }();
  return graph;
}

void BM_Scc(benchmark::State& state) {
  const symdyn::Graph& g = random_graph();
  int32_t components = 0;
  for (auto _ : state) {
    symdyn::uvector comp, info;
    components = g.scc(comp, info);
    benchmark::DoNotOptimize(comp.data());
  }
  state.counters["components"] = components;
  state.SetItemsProcessed(state.iterations() * (int64_t{kVertices} + kEdges));
}
BENCHMARK(BM_Scc)->Unit(benchmark::kMillisecond);

void BM_Reach(benchmark::State& state) {
  const symdyn::Graph& g = random_graph();
  symdyn::IntSet set;
  int64_t handled = 0;
  for (auto _ : state) {
    g.reach(0, set);
    // Every reached vertex and each of its out-edges is looked at once.
    handled = set.size();
    for (int32_t v : set) handled += static_cast<int64_t>(g.succ[v].size());
    benchmark::DoNotOptimize(set.members().data());
  }
  state.counters["reached"] = set.size();
  state.SetItemsProcessed(state.iterations() * handled);
}
BENCHMARK(BM_Reach)->Unit(benchmark::kMillisecond);

}  // namespace
