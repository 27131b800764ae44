#include <algorithm>
#include <unordered_set>
#include <utility>

#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/graph.h>

namespace symdyn {

namespace {

// A vertex under exploration and the index of its next successor entry.
struct Frame {
  int32_t v;
  size_t next;
};

// Depth-first exploration from `root` (already in the set), inserting every newly met vertex
// and exploring it before the next entry of its discoverer: the preorder of the recursive
// search, with an explicit stack so that long paths cannot exhaust the call stack.
void explore(const std::vector<uvector>& succ, int32_t root, IntSet& set,
             std::vector<Frame>& stack) {
  stack.push_back({root, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const uvector& out = succ[top.v];
    if (top.next == out.size()) {
      stack.pop_back();
      continue;
    }
    const int32_t w = out[top.next++];
    if (set.insert(w)) stack.push_back({w, 0});
  }
}

}  // namespace

Graph::Graph(Graph&& other) noexcept
    : nvertices(std::exchange(other.nvertices, 0u)),
      nedges(std::exchange(other.nedges, 0)),
      nlabels(std::exchange(other.nlabels, 0)),
      succ(std::move(other.succ)),
      label(std::move(other.label)) {
  other.succ.clear();
  other.label.clear();
}

Graph& Graph::operator=(Graph&& other) noexcept {
  if (this != &other) {
    nvertices = std::exchange(other.nvertices, 0u);
    nedges = std::exchange(other.nedges, 0);
    nlabels = std::exchange(other.nlabels, 0);
    succ = std::move(other.succ);
    label = std::move(other.label);
    other.succ.clear();
    other.label.clear();
  }
  return *this;
}

void Graph::init(int32_t n, int32_t edge_count, int32_t labels) {
  // clang-format off
  SYMDYN_CHECK(n>=0, "void symdyn::Graph::init(int32_t, int32_t, int32_t)");
  // clang-format on
  nvertices = static_cast<uint32_t>(n);
  nedges = edge_count;
  nlabels = labels;
  succ.resize(static_cast<size_t>(n));
  if (nlabels != 0)
    label.resize(static_cast<size_t>(n));
  else
    label.clear();
}

void Graph::add_edge(int32_t u, int32_t v, int32_t lab) {
  succ[u].push_back(v);
  if (nlabels != 0) label[u].push_back(lab);
  ++nedges;
}

bool Graph::has_edge(int32_t u, int32_t v) const {
  const uvector& out = succ[u];
  return std::find(out.begin(), out.end(), v) != out.end();
}

bool Graph::has_labelled_edge(int32_t u, int32_t v, int32_t lab) const {
  if (nlabels == 0 || static_cast<size_t>(u) >= label.size()) return false;
  const uvector& out = succ[u];
  const uvector& labs = label[u];
  // A transposed graph keeps nlabels but no labels: walk only where both lists have entries.
  const size_t n = std::min(out.size(), labs.size());
  for (size_t i = 0; i < n; ++i)
    if (out[i] == v && labs[i] == lab) return true;
  return false;
}

int32_t Graph::reach(int32_t u, IntSet& set) const {
  set.reset(size());
  set.insert(u);
  std::vector<Frame> stack;
  explore(succ, u, set, stack);
  return set.size();
}

int32_t Graph::reach_from(const uvector& starts, IntSet& set) const {
  set.reset(size());
  std::vector<Frame> stack;
  // A start found earlier has been explored completely already; exploring it again adds nothing.
  for (int32_t s : starts)
    if (set.insert(s)) explore(succ, s, set, stack);
  return set.size();
}

int32_t Graph::scc(uvector& comp, uvector& info) const {
  const int32_t n = size();
  comp.assign(static_cast<size_t>(n), 0);
  uvector number(static_cast<size_t>(n), 0);  // visit number, 0 = not yet visited
  uvector low(static_cast<size_t>(n), 0);
  uvector stack;  // Tarjan's stack of vertices
  std::vector<char> on_stack(static_cast<size_t>(n), 0);
  std::vector<Frame> frames;  // the call stack of the recursive formulation
  int32_t visits = 0;
  int32_t components = 0;

  auto discover = [&](int32_t v) {
    number[v] = low[v] = ++visits;
    stack.push_back(v);
    on_stack[v] = 1;
    frames.push_back({v, 0});
  };

  uint32_t steps = 0;
  for (int32_t root = 0; root < n; ++root) {
    if (number[root] != 0) continue;
    discover(root);
    while (!frames.empty()) {
      if ((++steps & 1023) == 0) check_cancel();
      Frame& top = frames.back();
      const int32_t v = top.v;
      const uvector& out = succ[v];
      if (top.next < out.size()) {
        const int32_t w = out[top.next++];
        if (number[w] == 0) {
          discover(w);  // low[v] is updated when w completes
        } else if (number[w] < number[v] && on_stack[w]) {
          low[v] = std::min(low[v], number[w]);
        }
        continue;
      }
      // All entries of v done: complete its component if v is its root.
      if (low[v] == number[v]) {
        int32_t popped = 0;
        while (!stack.empty() && number[stack.back()] >= number[v]) {
          const int32_t x = stack.back();
          stack.pop_back();
          on_stack[x] = 0;
          comp[x] = components;
          ++popped;
        }
        info.push_back(popped >= 2 ? popped : (has_edge(v, v) ? 1 : 0));
        ++components;
      }
      frames.pop_back();
      if (!frames.empty()) {
        const int32_t parent = frames.back().v;
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }
  return components;
}

int32_t Graph::condensation(Graph& result, uvector& comp, uvector& info) const {
  const int32_t c = scc(comp, info);
  Graph h(c);
  // Pairs already joined, so that each edge is added once without searching the lists.
  std::unordered_set<uint64_t> joined;
  for (int32_t i = 0; i < size(); ++i) {
    for (int32_t j : succ[i]) {
      const int32_t a = comp[i];
      const int32_t b = comp[j];
      if (a == b) continue;
      const uint64_t key = (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b);
      if (joined.insert(key).second) h.add_edge(a, b);
    }
  }
  result = std::move(h);
  return c;
}

void Graph::transpose(Graph& result) const {
  Graph t(size(), nlabels);
  for (int32_t i = 0; i < size(); ++i)
    for (int32_t j : succ[i]) t.succ[j].push_back(i);
  t.nedges = nedges;
  result = std::move(t);
}

int32_t Graph::longest_path() const {
  const int32_t n = size();
  uvector indegree(static_cast<size_t>(n), 0);
  uvector distance(static_cast<size_t>(n), 0);
  for (const uvector& out : succ)
    for (int32_t v : out) ++indegree[v];
  uvector queue;
  queue.reserve(static_cast<size_t>(n));
  for (int32_t v = 0; v < n; ++v)
    if (indegree[v] == 0) queue.push_back(v);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t u = queue[head];
    for (int32_t v : succ[u]) {
      distance[v] = std::max(distance[v], distance[u] + 1);
      if (--indegree[v] == 0) queue.push_back(v);
    }
  }
  int32_t longest = 0;
  for (int32_t d : distance) longest = std::max(longest, d);
  return longest;
}

}  // namespace symdyn
