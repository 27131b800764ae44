// The DOT writers. Every drawing has the same frame: the graph's name, left-to-right layout,
// circles, the vertex lines, the start arrows, then the edges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/debruijn.h>
#include <symdyn/dot.h>
#include <symdyn/values.h>

namespace symdyn {

namespace {

// Symbols are 0-based here: 0 gives "a" and 25 gives "z", while from 26 on the 1-based number
// stands in, so 26 gives "27".
std::string letter(int32_t symbol) {
  if (symbol == EPSILON) return "&epsilon;";
  if (symbol >= 0 && symbol < 26) return std::string(1, static_cast<char>('a' + symbol));
  return std::to_string(symbol + 1);
}

// Edges of one drawing: parallel edges share one arrow with all their letters, in the order
// of their first edge.
class MergedEdges {
 public:
  // Adding (0, 1, "a") and then (0, 1, "c") leaves one arrow labelled "a,c". A label added twice
  // for the same pair is repeated.
  void add(int32_t p, int32_t q, const std::string& label) {
    // The size is taken before the push, so it is the slot the new edge will fill. For a pair
    // already present, try_emplace keeps the stored slot, which stays right because edges_ only
    // grows at its end.
    const auto [at, added] = index_.try_emplace({p, q}, edges_.size());
    if (added) {
      edges_.push_back({{p, q}, label});
    } else {
      edges_[at->second].second += "," + label;
    }
  }
  // Both ends of each edge index `names` unchecked, and labels go between the quotes unescaped, so
  // a label must not hold a quote.
  void write(std::ostream& os, const std::vector<std::string>& names) const {
    for (const auto& e : edges_) {
      os << "  " << names[static_cast<std::size_t>(e.first.first)] << " -> "
         << names[static_cast<std::size_t>(e.first.second)] << " [label=\"" << e.second << "\"];\n";
    }
  }

 private:
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> edges_;
  // Maps a pair (source, target) to its position in edges_.
  std::map<std::pair<int32_t, int32_t>, std::size_t> index_;
};

std::vector<std::string> numbered(uint32_t n) {
  std::vector<std::string> names;
  names.reserve(n);
  for (uint32_t q = 0; q < n; ++q) names.push_back(std::to_string(q + 1));
  return names;
}

// Leaves the brace open; the caller writes the closing one after the edges.
void write_head(std::ostream& os, const char* graph) {
  os << "digraph " << graph << " {\n  rankdir=LR;\n  node [shape=circle];\n";
}

// `final_states` needs an entry for each name, and `initials` holds 0-based states.
void write_states(std::ostream& os, const std::vector<std::string>& names,
                  const std::vector<bool>& final_states, const std::vector<int32_t>& initials) {
  for (std::size_t q = 0; q < names.size(); ++q) {
    os << "  " << names[q];
    if (final_states[q]) os << " [shape=doublecircle]";
    os << ";\n";
  }
  // The point node is written only if an arrow will leave it; several initial states share the one
  // point.
  if (!initials.empty()) {
    os << "  start [shape=point];\n";
    for (int32_t q : initials) os << "  start -> " << names[static_cast<std::size_t>(q)] << ";\n";
  }
}

void write_machine(std::ostream& os, const char* graph, const std::vector<std::string>& names,
                   const std::vector<bool>& final_states, const std::vector<int32_t>& initials,
                   const MergedEdges& edges) {
  write_head(os, graph);
  write_states(os, names, final_states, initials);
  edges.write(os, names);
  os << "}\n";
}

MergedEdges transition_edges(const SA& m) {
  MergedEdges edges;
  for (const Transition& t : m.transitions) edges.add(t.source, t.target, letter(t.symbol));
  return edges;
}

// Members must lie in 0 .. n-1, since they index the vector unchecked.
std::vector<bool> marked(uint32_t n, const IntSet& set) {
  std::vector<bool> in(n, false);
  for (int32_t q : set.members()) in[static_cast<std::size_t>(q)] = true;
  return in;
}

// What a drawing holds per state and per edge before it is written (a name; an edge, its
// entry in the index and its letters), charged to the budget before it is built.
constexpr uint64_t kNameBytes = sizeof(std::string) + 16;
constexpr uint64_t kEdgeBytes = 160;

// `edges` counts edges before merging, so parallel ones are charged separately.
MemoryCharge drawing_charge(uint64_t states, uint64_t edges, uint64_t name_length = 0) {
  return MemoryCharge(states * (kNameBytes + name_length) + edges * kEdgeBytes);
}

// A drawing of k^width windows is still readable (and small) up to this many.
constexpr uint64_t kMaxDotWindows = uint64_t{1} << 16;

}  // namespace

std::string ca_dot_problem(const CA& ca) {
  uint64_t windows = 1;
  // Stopping at the first product past the limit keeps a large width from overflowing `windows`.
  // With k = 2, width 16 gives 65536 and passes; width 17 gives 131072 and is refused.
  for (uint32_t i = 0; i < ca.width && windows <= kMaxDotWindows; ++i) windows *= ca.k;
  if (ca.k < 2 || ca.width < 2 || windows > kMaxDotWindows)
    return "only cellular automata with 2 <= k, 2 <= width and k^width <= 65536 windows are "
           "drawn";
  return "";
}

void write_sa_dot(std::ostream& os, const SA& m) {
  const MemoryCharge charge = drawing_charge(m._n, m.transitions.size());
  write_machine(os, "SA", numbered(m._n), std::vector<bool>(m._n, false), {}, transition_edges(m));
}

void write_fa_dot(std::ostream& os, const FA& m) {
  const MemoryCharge charge = drawing_charge(m._n, m.transitions.size());
  const std::vector<int32_t> initials(m.initials.members().begin(), m.initials.members().end());
  write_machine(os, "FA", numbered(m._n), marked(m._n, m.finals), initials, transition_edges(m));
}

void write_dfa_dot(std::ostream& os, const DFA& d) {
  // Widening _n first makes the product 64-bit.
  const MemoryCharge charge = drawing_charge(d._n, uint64_t{d._n} * d._k);
  MergedEdges edges;
  for (uint32_t p = 0; p < d._n; ++p) {
    for (uint32_t a = 0; a < d._k; ++a) {
      edges.add(static_cast<int32_t>(p), d.trans(static_cast<int32_t>(p), static_cast<int32_t>(a)),
                letter(static_cast<int32_t>(a)));
    }
  }
  std::vector<int32_t> initials;
  // A machine without states still stores an initial state, which would index past the empty list
  // of names.
  if (d._n > 0) initials.push_back(d.initial);
  write_machine(os, "DFA", numbered(d._n), marked(d._n, d.finst), initials, edges);
}

void write_ca_dot(std::ostream& os, const CA& ca) {
  // At most 65536 windows (ca_dot_problem): names of up to three characters per cell.
  const uint64_t windows = bounded_power(ca.k, ca.width, uint64_t{1} << 17);
  // A state is a word of width - 1 cells, hence windows / k of them: k = 2 and width = 3 give 8
  // windows and 4 states.
  const MemoryCharge charge = drawing_charge(windows / ca.k, 2 * windows, 3 * uint64_t{ca.width});
  SA m;
  debruijn_sa(ca, m);
  std::vector<std::string> names;
  for (uint32_t q = 0; q < m._n; ++q) {
    std::string word;
    uint32_t rest = q;
    // Peels off base-k digits from the lowest and prepends each: k = 2, width = 4, q = 5 gives
    // "101".
    for (uint32_t i = 0; i + 1 < ca.width; ++i) {
      const std::string digit = std::to_string(rest % ca.k);
      // Above ten symbols a digit may take two characters, so dots keep words distinct: 1.11 and
      // 11.1 would both read 111.
      word = (ca.k > 10 && i > 0 ? digit + "." : digit) + word;
      rest /= ca.k;
    }
    // Quoted because a dotted word such as 1.11.3 is not one plain DOT identifier.
    names.push_back("\"" + word + "\"");
  }
  MergedEdges edges;
  // Cell symbols are printed as their 0-based numbers, not as letters.
  for (const Transition& t : m.transitions) edges.add(t.source, t.target, std::to_string(t.symbol));
  write_machine(os, "CA", names, std::vector<bool>(m._n, false), {}, edges);
}

// Unlike the machine drawings, parallel edges are not merged: each successor entry gets its own
// arrow.
void write_graph_dot(std::ostream& os, const Graph& g) {
  write_head(os, "Graph");
  for (uint32_t v = 0; v < g.nvertices; ++v) os << "  " << v + 1 << ";\n";
  for (std::size_t u = 0; u < g.succ.size(); ++u) {
    for (std::size_t i = 0; i < g.succ[u].size(); ++i) {
      os << "  " << u + 1 << " -> " << g.succ[u][i] + 1;
      // Label rows may be missing or shorter than the successor rows; such edges are drawn without
      // a label.
      if (g.nlabels != 0 && u < g.label.size() && i < g.label[u].size()) {
        const int32_t lab = g.label[u][i];
        // Outside 0 .. 25 the label is printed unchanged, so 26 stays "26", where `letter` would
        // give "27".
        os << " [label=\""
           << (lab >= 0 && lab < 26 ? std::string(1, static_cast<char>('a' + lab))
                                    : std::to_string(lab))
           << "\"]";
      }
      os << ";\n";
    }
  }
  os << "}\n";
}

std::string dot_text(const UList& value) {
  ChargedText text;
  std::ostream os(&text);
  // An ostream swallows what its buffer throws and sets badbit; with this mask it rethrows the
  // exception.
  os.exceptions(std::ios::badbit);  // the budget's error, not a drawing cut short
  write_dot(os, value);
  return text.take();
}

void write_dot(std::ostream& os, const UList& value) {
  switch (value.atom_type()) {
    case SAA:
      write_sa_dot(os, sa_value(value));
      break;
    case FAA:
      write_fa_dot(os, fa_value(value));
      break;
    case DFAA:
      write_dfa_dot(os, dfa_value(value));
      break;
    case CAA:
      // A refused automaton writes nothing and reports nothing here; ca_dot_problem gives the
      // reason.
      if (ca_dot_problem(ca_value(value)).empty()) write_ca_dot(os, ca_value(value));
      break;
    case GRAPH:
      write_graph_dot(os, graph_value(value));
      break;
    default:
      break;
  }
}

}  // namespace symdyn
