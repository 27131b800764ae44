#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/cacert.h>
#include <symdyn/debruijn.h>
#include <symdyn/diagnostics.h>

namespace symdyn {

namespace {

// The de Bruijn graph in numbers: c words of w-1 cells, window e = word e/k followed by one
// cell, ending in word e mod c and labelled t[e].
struct DeBruijn {
  uint32_t w = 0;
  uint32_t k = 0;
  uint32_t c = 0;
  uvector t;

  explicit DeBruijn(const CA& ca) : w(ca.width), k(ca.k) {
    const int32_t T = table_size(ca);
    c = static_cast<uint32_t>(T) / k;
    rule_table(ca, t);
  }
  uint32_t windows() const { return c * k; }
};

// A set of de Bruijn words, one bit per word.
using WordSet = std::vector<uint64_t>;

struct WordSetHash {
  std::size_t operator()(const WordSet& s) const {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (uint64_t x : s) h = (h ^ x) * 0xff51afd7ed558ccdull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

std::size_t count_words(const WordSet& s) {
  std::size_t n = 0;
  for (uint64_t x : s) n += static_cast<std::size_t>(__builtin_popcountll(x));
  return n;
}

bool has(const WordSet& s, uint32_t v) {
  return (s[v / 64] >> (v % 64) & 1) != 0;
}
void put(WordSet& s, uint32_t v) {
  s[v / 64] |= uint64_t{1} << (v % 64);
}

WordSet all_words(uint32_t c) {
  WordSet s((c + 63) / 64, ~uint64_t{0});
  if (c % 64 != 0) s.back() = (uint64_t{1} << (c % 64)) - 1;
  return s;
}

// The words that end a path labelled `a` from a word of `s` (forward), or that start one
// into a word of `s` (backward).
WordSet step_set(const DeBruijn& g, const WordSet& s, int32_t a, bool forward) {
  WordSet r(s.size(), 0);
  for (uint32_t e = 0; e < g.windows(); ++e) {
    if (g.t[e] != a) continue;
    const uint32_t from = forward ? e / g.k : e % g.c;
    if (has(s, from)) put(r, forward ? e % g.c : e / g.k);
  }
  return r;
}

// Breadth-first search over the sets that words reach from the set of all words, in the order
// of the words' base-k values. `stop(set)` ends the search at a set, which is then returned
// with the word that reached it first; `seen` is told every new set.
template <class Stop, class Seen>
bool search_sets(const DeBruijn& g, bool forward, Stop stop, Seen seen, uvector& word) {
  struct Node {
    int64_t parent;
    int32_t symbol;
  };
  std::unordered_map<WordSet, int64_t, WordSetHash> index;
  std::vector<Node> nodes;
  std::vector<WordSet> sets;
  MemoryCharge charge;
  const uint64_t per_set = (g.c + 63) / 64 * 8 * 2 + 64;  // the set twice, map and node
  WordSet start = all_words(g.c);
  index.emplace(start, 0);
  nodes.push_back({-1, -1});
  sets.push_back(start);
  charge.add(per_set);
  seen(start);
  for (std::size_t at = 0; at < sets.size(); ++at) {
    if ((at & 255) == 0) check_cancel();
    for (uint32_t a = 0; a < g.k; ++a) {
      WordSet next = step_set(g, sets[at], static_cast<int32_t>(a), forward);
      if (index.count(next) != 0) continue;
      charge.add(per_set);
      const int64_t id = static_cast<int64_t>(sets.size());
      index.emplace(next, id);
      nodes.push_back({static_cast<int64_t>(at), static_cast<int32_t>(a)});
      sets.push_back(next);
      seen(next);
      if (stop(next)) {
        word.clear();
        for (int64_t n = id; nodes[n].parent >= 0; n = nodes[n].parent)
          word.push_back(nodes[n].symbol);
        std::reverse(word.begin(), word.end());
        return true;
      }
    }
  }
  return false;
}

// Calls `edge(target, a, b)` for the pairs of windows from the words p and q with one label.
template <class Edge>
void pair_edges(const DeBruijn& g, uint32_t p, uint32_t q, Edge edge) {
  for (uint32_t a = 0; a < g.k; ++a) {
    const uint32_t e1 = p * g.k + a;
    for (uint32_t b = 0; b < g.k; ++b) {
      const uint32_t e2 = q * g.k + b;
      if (g.t[e1] == g.t[e2]) edge((e1 % g.c) * g.c + e2 % g.c, a, b);
    }
  }
}

// Edges of the ordered pair graph: from the pair node s to the pair node d, and the cells
// (bit r for window cell r) where the two windows differ.
struct PairEdge {
  uint32_t s, d, differ;
};

std::vector<PairEdge> pair_graph_edges(const DeBruijn& g, MemoryCharge& charge) {
  std::vector<PairEdge> edges;
  for (uint32_t p = 0; p < g.c; ++p) {
    check_cancel();
    for (uint32_t q = 0; q < g.c; ++q) {
      pair_edges(g, p, q, [&](uint32_t d, uint32_t a, uint32_t b) {
        uint32_t e1 = p * g.k + a, e2 = q * g.k + b, differ = 0;
        for (uint32_t r = g.w; r-- > 0; e1 /= g.k, e2 /= g.k)
          if (e1 % g.k != e2 % g.k) differ |= uint32_t{1} << r;
        if (edges.size() == edges.capacity()) charge.set(2 * edges.capacity() * sizeof(PairEdge));
        edges.push_back({p * g.c + q, d, differ});
      });
    }
  }
  return edges;
}

// The shape of the inverse: the width W' of the label window and the cell p of the preimage
// block of W'+w-1 cells it determines. False when the map is not one-to-one.
//
// Two label words of W' cells with preimages that differ in cell p are two walks of W' edges
// in the ordered pair graph, with the cells of edge j covering p. Walks of j edges can end in
// the nodes of F[j] and walks of j edges can start in the nodes of B[j].
bool inverse_shape(const CA& ca, uint32_t& width, uint32_t& cell) {
  if (classify_ca(ca) != 3) return false;
  const DeBruijn g(ca);
  const uint32_t nodes = g.c * g.c;
  MemoryCharge charge;
  const std::vector<PairEdge> edges = pair_graph_edges(g, charge);
  std::vector<PairEdge> differing;
  for (const PairEdge& e : edges)
    if (e.differ != 0) differing.push_back(e);
  const WordSet everything = all_words(nodes);
  std::vector<WordSet> F{everything}, B{everything};
  for (uint32_t wp = 1;; ++wp) {
    check_cancel();
    while (F.size() < wp) {
      charge.add(2 * everything.size() * 8);
      WordSet f(everything.size(), 0), b(everything.size(), 0);
      for (const PairEdge& e : edges) {
        if (has(F.back(), e.s)) put(f, e.d);
        if (has(B.back(), e.d)) put(b, e.s);
      }
      F.push_back(std::move(f));
      B.push_back(std::move(b));
    }
    std::vector<char> bad(wp + g.w - 1, 0);
    for (uint32_t j = 0; j < wp; ++j) {
      for (const PairEdge& e : differing) {
        if (!has(F[j], e.s) || !has(B[wp - 1 - j], e.d)) continue;
        for (uint32_t r = 0; r < g.w; ++r)
          if ((e.differ >> r & 1) != 0) bad[j + r] = 1;
      }
    }
    const auto good = std::find(bad.begin(), bad.end(), 0);
    if (good != bad.end()) {
      width = wp;
      cell = static_cast<uint32_t>(good - bad.begin());
      return true;
    }
  }
}

constexpr uint64_t kMaxInverseBlocks = uint64_t{1} << 28;

std::string inverse_size_problem(const CA& ca, uint32_t width) {
  if (bounded_power(ca.k, static_cast<uint64_t>(width) + ca.width - 1, kMaxInverseBlocks) >
      kMaxInverseBlocks) {
    return "inverse_ca: the inverse has width " + std::to_string(width) +
           ", more than 2^28 preimage blocks to build its table from";
  }
  return "";
}

}  // namespace

bool orphan_ca(const CA& ca, uvector& block) {
  const DeBruijn g(ca);
  block.clear();
  const bool found = search_sets(
      g, true, [](const WordSet& s) { return count_words(s) == 0; }, [](const WordSet&) {}, block);
  if (!found) block.clear();
  return found;
}

bool collision_ca(const CA& ca, uvector& x, uvector& y) {
  const DeBruijn g(ca);
  x.clear();
  y.clear();
  if (g.w == 1) {
    // One-cell windows: two states with one new state collide on a ring of one cell.
    for (uint32_t a = 0; a < g.k; ++a)
      for (uint32_t b = a + 1; b < g.k; ++b)
        if (g.t[a] == g.t[b]) {
          x = {static_cast<int32_t>(a)};
          y = {static_cast<int32_t>(b)};
          return true;
        }
    return false;
  }
  // Two ring configurations differ exactly when their walks pass a pair of different words:
  // search the shortest closed walk through each node (p, q), p < q, breadth first.
  const uint32_t nodes = g.c * g.c;
  MemoryCharge charge(uint64_t{nodes} * 16);
  std::vector<int32_t> dist(nodes, -1);
  std::vector<uint32_t> parent(nodes, 0);
  std::vector<uint32_t> via(nodes, 0);  // a * k + b of the edge that reached the node
  std::vector<uint32_t> queue;
  queue.reserve(nodes);
  uint32_t best = UINT32_MAX;
  uint32_t best_via = 0;
  std::vector<uint32_t> best_path;
  for (uint32_t p = 0; p < g.c; ++p) {
    check_cancel();
    for (uint32_t q = p + 1; q < g.c; ++q) {
      const uint32_t start = p * g.c + q;
      for (uint32_t v : queue) dist[v] = -1;
      queue.clear();
      dist[start] = 0;
      queue.push_back(start);
      bool closed = false;
      for (std::size_t at = 0; at < queue.size() && !closed; ++at) {
        const uint32_t u = queue[at];
        if (static_cast<uint32_t>(dist[u]) + 1 >= best) break;
        pair_edges(g, u / g.c, u % g.c, [&](uint32_t d, uint32_t a, uint32_t b) {
          if (closed) return;
          if (d == start) {
            closed = true;
            best = static_cast<uint32_t>(dist[u]) + 1;
            best_via = a * g.k + b;
            best_path.clear();
            for (uint32_t n = u; n != start; n = parent[n]) best_path.push_back(n);
            best_path.push_back(start);
            std::reverse(best_path.begin(), best_path.end());
            // Edge i leaves best_path[i]; its symbols sit at the node it reaches.
            std::vector<uint32_t> symbols;
            for (std::size_t i = 1; i < best_path.size(); ++i) symbols.push_back(via[best_path[i]]);
            symbols.push_back(best_via);
            x.clear();
            y.clear();
            for (std::size_t i = 0; i < best_path.size(); ++i) {
              const uint32_t e1 = best_path[i] / g.c * g.k + symbols[i] / g.k;
              const uint32_t e2 = best_path[i] % g.c * g.k + symbols[i] % g.k;
              x.push_back(static_cast<int32_t>(e1 / g.c));
              y.push_back(static_cast<int32_t>(e2 / g.c));
            }
            return;
          }
          if (dist[d] >= 0) return;
          dist[d] = dist[u] + 1;
          parent[d] = u;
          via[d] = a * g.k + b;
          queue.push_back(d);
        });
      }
    }
  }
  return best != UINT32_MAX;
}

bool diamond_ca(const CA& ca, uvector& x, uvector& y) {
  const DeBruijn g(ca);
  x.clear();
  y.clear();
  if (g.w == 1) {
    uvector a, b;
    if (!collision_ca(ca, a, b)) return false;  // one-cell blocks: a collision of one cell
    x = a;
    y = b;
    return true;
  }
  // Breadth first from the pairs that leave the diagonal, through pairs of different words,
  // until an edge returns to the diagonal.
  const uint32_t nodes = g.c * g.c;
  MemoryCharge charge(uint64_t{nodes} * 16);
  std::vector<uint32_t> parent(nodes, UINT32_MAX), via(nodes, 0);
  std::vector<uint32_t> queue;
  for (uint32_t p = 0; p < g.c; ++p) {
    pair_edges(g, p, p, [&](uint32_t d, uint32_t a, uint32_t b) {
      if (a == b || d / g.c == d % g.c || parent[d] != UINT32_MAX) return;
      parent[d] = p * g.c + p;
      via[d] = a * g.k + b;
      queue.push_back(d);
    });
  }
  for (std::size_t at = 0; at < queue.size(); ++at) {
    if ((at & 4095) == 0) check_cancel();
    const uint32_t u = queue[at];
    bool closed = false;
    uint32_t last = 0;
    pair_edges(g, u / g.c, u % g.c, [&](uint32_t d, uint32_t a, uint32_t b) {
      if (closed) return;
      if (d / g.c == d % g.c) {
        closed = true;
        last = a * g.k + b;
        return;
      }
      if (parent[d] != UINT32_MAX) return;
      parent[d] = u;
      via[d] = a * g.k + b;
      queue.push_back(d);
    });
    if (!closed) continue;
    // The walk back from u to the diagonal pair it left; blocks are the first word and
    // the last cell of every window.
    std::vector<uint32_t> symbols{last};
    uint32_t n = u;
    for (; n / g.c != n % g.c; n = parent[n]) symbols.push_back(via[n]);
    std::reverse(symbols.begin(), symbols.end());
    const uint32_t first = n / g.c;
    for (uint32_t i = g.w - 1, v = first; i-- > 0; v /= g.k) {
      x.insert(x.begin(), static_cast<int32_t>(v % g.k));
    }
    y = x;
    for (uint32_t s : symbols) {
      x.push_back(static_cast<int32_t>(s / g.k));
      y.push_back(static_cast<int32_t>(s % g.k));
    }
    return true;
  }
  return false;
}

bool inverse_ca(const CA& ca, CA& inverse, int32_t& offset) {
  uint32_t width = 0, cell = 0;
  if (!inverse_shape(ca, width, cell)) return false;
  if (const std::string problem = inverse_size_problem(ca, width); !problem.empty()) {
    print_error(problem);
    std::exit(1);
  }
  const DeBruijn g(ca);
  const uint32_t cells = width + g.w - 1;
  const uint64_t blocks = bounded_power(g.k, cells, UINT64_MAX);
  const uint64_t images = bounded_power(g.k, width, UINT64_MAX);
  MemoryCharge charge(images * sizeof(int32_t));
  uvector table(images, 0);
  uvector x(cells, 0);
  for (uint64_t n = 0; n < blocks; ++n) {
    if ((n & 0xfffff) == 0) check_cancel();
    uint64_t v = 0;
    for (uint32_t i = 0; i + 1 < g.w; ++i) v = v * g.k + static_cast<uint32_t>(x[i]);
    uint64_t u = 0;
    for (uint32_t i = g.w - 1; i < cells; ++i) {
      v = (v * g.k + static_cast<uint32_t>(x[i])) % g.windows();
      u = u * g.k + static_cast<uint32_t>(g.t[v]);
    }
    table[u] = x[cell];
    for (uint32_t i = cells; i-- > 0;) {  // the next block, last cell fastest
      if (++x[i] < static_cast<int32_t>(g.k)) break;
      x[i] = 0;
    }
  }
  inverse = CA(width, g.k, 0);
  from_digits(table, inverse.rule, static_cast<int32_t>(g.k));
  offset = static_cast<int32_t>(g.w / 2) - static_cast<int32_t>(cell);
  return true;
}

std::string inverse_problem(const CA& ca) {
  if (std::string problem = ca_problem(ca); !problem.empty()) return problem;
  uint32_t width = 0, cell = 0;
  if (!inverse_shape(ca, width, cell)) return "";
  return inverse_size_problem(ca, width);
}

uint32_t neighbourhood_ca(const CA& ca, int32_t& offset) {
  const DeBruijn g(ca);
  uint32_t first = g.w, last = 0;
  uint64_t place = 1;  // k^(w-1-r): the weight of cell r
  for (uint32_t r = g.w; r-- > 0; place *= g.k) {
    bool uses = false;
    for (uint32_t e = 0; e < g.windows() && !uses; ++e) {
      const uint32_t digit = e / place % g.k;
      if (digit != 0) continue;
      for (uint32_t d = 1; d < g.k && !uses; ++d) uses = g.t[e] != g.t[e + d * place];
    }
    if (uses) {
      first = r;
      last = std::max(last, r);
    }
  }
  if (first == g.w) {
    offset = 0;
    return 0;
  }
  offset = static_cast<int32_t>(first) - static_cast<int32_t>(g.w / 2);
  return last - first + 1;
}

bool welch_ca(const CA& ca, WelchIndices& w) {
  if (classify_ca(ca) == 0) return false;
  const DeBruijn g(ca);
  // The fewest words ending (forward) and starting (backward) the preimages of one block.
  std::size_t ends = g.c, starts = g.c;
  uvector word;  // not needed here
  search_sets(
      g, true, [](const WordSet& s) { return count_words(s) == 1; },
      [&](const WordSet& s) { ends = std::min(ends, count_words(s)); }, word);
  search_sets(
      g, false, [](const WordSet& s) { return count_words(s) == 1; },
      [&](const WordSet& s) { starts = std::min(starts, count_words(s)); }, word);
  w.left = g.c / ends;
  w.right = g.c / starts;
  w.middle = static_cast<uint64_t>(ends) * starts / g.c;
  w.degree = w.middle;
  return true;
}

}  // namespace symdyn
