// Directed multigraphs on the vertices 0 .. n-1 with successor lists in insertion order and
// optional edge labels, and their structural analyses.
#pragma once

#include <cstdint>
#include <vector>

#include "intset.h"
#include "uvector.h"

namespace symdyn {

/// Directed multigraph. `succ[u]` holds the target of every edge leaving u in insertion order
/// (the same target may occur more than once); when `nlabels` != 0, `label[u]` runs parallel to
/// `succ[u]` with the label of each edge. Every operation that adds edges keeps `nedges` equal
/// to the total length of the `succ` lists.
class Graph {
 public:
  uint32_t nvertices = 0;
  int32_t nedges = 0;
  /// Number of distinct edge labels; 0 means the graph carries no labels.
  int32_t nlabels = 0;
  std::vector<uvector> succ;
  std::vector<uvector> label;

  /// No vertices, no edges, no labels.
  Graph() = default;
  /// n vertices without edges, labelled when `labels` != 0: the same as `init(n, 0, labels)`.
  explicit Graph(int32_t n, int32_t labels = 0) { init(n, 0, labels); }

  Graph(const Graph&) = default;
  Graph& operator=(const Graph&) = default;
  /// Moving leaves the source without vertices, edges or labels: its counts go with the lists.
  Graph(Graph&& other) noexcept;
  Graph& operator=(Graph&& other) noexcept;

  /// Sets the counts and resizes `succ` (and, when labelled, `label`) to n lists: lists below
  /// n are kept as they are, new ones are empty. An unlabelled graph drops its label lists.
  /// Builders pass edge count 0 and add edges afterwards.
  void init(int32_t n, int32_t edge_count = 0, int32_t labels = 0);
  /// Appends the edge u -> v (with its label when the graph is labelled).
  void add_edge(int32_t u, int32_t v, int32_t lab = 0);
  /// Whether v occurs in succ[u].
  bool has_edge(int32_t u, int32_t v) const;
  /// Whether some edge u -> v carries the label `lab`.
  bool has_labelled_edge(int32_t u, int32_t v, int32_t lab) const;

  /// Resets `set` to capacity n and fills it with u and every vertex reachable from u, in the
  /// preorder of a depth-first search that follows each successor list in order. Returns the
  /// set's size.
  int32_t reach(int32_t u, IntSet& set) const;
  /// As `reach`, from every start vertex in the given order (each start is inserted, then
  /// explored). Returns the set's size.
  int32_t reach_from(const uvector& starts, IntSet& set) const;

  /// Strongly connected components (Tarjan). comp[v] becomes the component of v; components
  /// are numbered in order of completion, so every edge between different components goes
  /// from a higher to a lower number. For each component, in that order, one entry is
  /// appended to `info`: its size when >= 2, else 1 when its vertex has a loop and 0 if not.
  /// Returns the number of components. Re-entrant: the working storage is per call.
  int32_t scc(uvector& comp, uvector& info) const;
  /// Runs `scc` and makes `result` the acyclic graph of the components: one edge a -> b for
  /// each pair of different components joined by an edge, in the order the edges are first
  /// met. Returns the number of components.
  int32_t condensation(Graph& result, uvector& comp, uvector& info) const;
  /// Makes `result` the graph with every edge reversed (same n and `nlabels`; the labels are
  /// not carried over, so its label lists stay empty).
  void transpose(Graph& result) const;
  /// Length in edges of the longest path of an acyclic graph (Kahn's order). Vertices on a
  /// cycle, or only reachable through one, are never processed.
  int32_t longest_path() const;

  int32_t size() const { return static_cast<int32_t>(nvertices); }
};

}  // namespace symdyn
