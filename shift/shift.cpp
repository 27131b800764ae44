// Shift spaces: the constructors, inclusion, equality and the hash.
#include <algorithm>
#include <deque>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/minimize.h>
#include <symdyn/shift.h>

#include "essential.h"

namespace symdyn {

// Peels off states with no arc in or no arc out until none is left, so a state survives exactly
// when some path without end in both directions passes through it. Such paths are the points of
// the shift, and only they matter here. Survivors keep their relative order. A graph without a
// cycle comes out with no states at all.
void essential_part(const SA& G, SA& out) {
  const uint32_t n = G.numStates();
  std::vector<uint32_t> in(n, 0), outd(n, 0);
  std::vector<std::vector<int32_t>> preds(n), succs(n);
  for (const Transition& t : G.transitions) {
    ++outd[t.source];
    ++in[t.target];
    succs[t.source].push_back(t.target);
    preds[t.target].push_back(t.source);
  }
  std::vector<char> alive(n, 1);
  std::deque<int32_t> queue;
  for (uint32_t q = 0; q < n; ++q)
    if (in[q] == 0 || outd[q] == 0) {
      alive[q] = 0;
      queue.push_back(static_cast<int32_t>(q));
    }
  // A removed state takes its arcs with it; their other ends may lose their last arc.
  while (!queue.empty()) {
    const int32_t q = queue.front();
    queue.pop_front();
    // Parallel arcs appear in the lists as often as in the counts, so a count reaches zero just
    // when the last arc is gone. The alive test keeps a state from being queued twice.
    for (const int32_t s : succs[q])
      if (alive[s] && --in[s] == 0) {
        alive[s] = 0;
        queue.push_back(s);
      }
    for (const int32_t p : preds[q])
      if (alive[p] && --outd[p] == 0) {
        alive[p] = 0;
        queue.push_back(p);
      }
  }
  std::vector<int32_t> number(n, -1);
  int32_t next = 0;
  for (uint32_t q = 0; q < n; ++q)
    if (alive[q]) number[q] = next++;
  std::vector<Transition> kept;
  for (const Transition& t : G.transitions)
    if (alive[t.source] && alive[t.target])
      kept.push_back({number[t.source], t.symbol, number[t.target]});
  out.set(static_cast<uint32_t>(next), G.numSymbols(), 1, 2, 2, 2, UList());
  out.transitions = std::move(kept);
  // std::unique drops only neighbouring equals, so the arcs have to be sorted first.
  out.sort(false);
  // Arcs given twice present nothing more.
  out.transitions.erase(std::unique(out.transitions.begin(), out.transitions.end()),
                        out.transitions.end());
}

// One state with a loop per letter is already essential for k of at least 1, so no trimming is
// needed.
Shift full_shift(uint32_t k) {
  Shift X;
  X.graph.set(1, k, 1, 2, 2, 2, UList());
  for (uint32_t a = 0; a < k; ++a) X.graph.addTransition(0, static_cast<int32_t>(a), 0);
  return X;
}

std::string forbidden_problem(const std::vector<std::vector<int32_t>>& words, uint32_t k) {
  if (k < 1 || k > 31) return "the alphabet must have 1 to 31 letters";
  if (words.empty()) return "no forbidden words given";
  for (const auto& w : words) {
    if (w.empty()) return "the empty word cannot be forbidden";
    for (const int32_t a : w)
      if (a < 0 || static_cast<uint32_t>(a) >= k)
        return "the letter " + std::string(1, static_cast<char>('a' + std::clamp(a, 0, 25))) +
               " is outside the alphabet of " + std::to_string(k) + " letters";
  }
  return "";
}

// A lowercase text becomes letter numbers, "ac" giving 0, 2. On failure the word still holds the
// letters before the offending character.
bool parse_word(const std::string& text, std::vector<int32_t>& word) {
  word.clear();
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < 'a' || c > 'z') return false;
    word.push_back(c - 'a');
  }
  return true;
}

// Builds the automaton that remembers the longest suffix read so far that is a prefix of a
// forbidden word, then drops the states where a forbidden word has ended. With k = 2 and the word
// bb, the nodes are 0 (empty), 1 (b) and 2 (bb, bad); the arcs left are 0 -a-> 0, 0 -b-> 1 and 1
// -a-> 0. Letters must lie below k, which forbidden_problem checks.
Shift forbidden_shift(const std::vector<std::vector<int32_t>>& words, uint32_t k) {
  // The trie of the words; node 0 is the empty prefix.
  uint64_t total = 1;
  for (const auto& w : words) total += w.size();
  memory_check(total * (k + 3) * 8);
  std::vector<int32_t> child(k, -1);
  std::vector<char> bad(1, 0);
  for (const auto& w : words) {
    int32_t node = 0;
    for (const int32_t a : w) {
      int32_t& next = child[static_cast<size_t>(node) * k + a];
      if (next < 0) {
        next = static_cast<int32_t>(bad.size());
        bad.push_back(0);
        child.resize(child.size() + k, -1);
      }
      // The resize may have moved the array and left the reference dangling, so the slot is read
      // again.
      node = child[static_cast<size_t>(node) * k + a];
    }
    bad[node] = 1;
  }
  // Breadth first: failure links, the complete moves, and a prefix is bad when it ends with a
  // forbidden word.
  const size_t nodes = bad.size();
  std::vector<int32_t> fail(nodes, 0), go(child);
  std::deque<int32_t> queue;
  // The root is handled apart: in the general loop its children would get themselves as failure
  // links. Here they keep link 0, and missing letters stay at the root.
  for (uint32_t a = 0; a < k; ++a) {
    if (go[a] < 0) {
      go[a] = 0;
    } else {
      queue.push_back(go[a]);
    }
  }
  while (!queue.empty()) {
    const int32_t u = queue.front();
    queue.pop_front();
    // The failure node is shorter, so its flag and its row of moves are already final. With the
    // words abc and b, the prefix ab turns bad through b.
    bad[u] = bad[u] || bad[fail[u]];
    for (uint32_t a = 0; a < k; ++a) {
      int32_t& v = go[static_cast<size_t>(u) * k + a];
      const int32_t via_fail = go[static_cast<size_t>(fail[u]) * k + a];
      if (v < 0) {
        v = via_fail;
      } else {
        fail[v] = via_fail;
        queue.push_back(v);
      }
    }
  }
  SA G(static_cast<uint32_t>(nodes), k);
  for (size_t u = 0; u < nodes; ++u) {
    if (bad[u]) continue;
    for (uint32_t a = 0; a < k; ++a) {
      const int32_t v = go[u * k + a];
      if (!bad[v]) G.addTransition(static_cast<int32_t>(u), static_cast<int32_t>(a), v);
    }
  }
  Shift X;
  essential_part(G, X.graph);
  return X;
}

// Empty moves go first, since essential_part would count them as arcs and could keep a state alive
// on a cycle that reads no letter.
Shift sofic_shift(const SA& M) {
  SA free;
  M.remove_epsilon(free);
  Shift X;
  essential_part(free, X.graph);
  return X;
}

namespace {

// The limit on the states of the product graph of image_shift.
constexpr uint64_t kMaxImageStates = uint64_t{1} << 26;

// The rule applied `steps` times (steps >= 1).
CA iterate(const CA& ca, uint32_t steps) {
  CA r = ca;
  for (uint32_t i = 1; i < steps; ++i) {
    CA next;
    compose_ca(r, ca, next);
    r = std::move(next);
  }
  return r;
}

}  // namespace

std::string image_problem(const Shift& X, const CA& ca, uint32_t steps) {
  std::string problem = ca_problem(ca);
  if (!problem.empty()) return problem;
  if (X.letters() > ca.k)
    return "the shift has " + std::to_string(X.letters()) + " letters and the rule only " +
           std::to_string(ca.k) + " states";
  if (steps == 0) return "";
  // Each step widens the neighbourhood by ca.width - 1: width 3 applied twice reads 5 cells, and
  // with k = 2 that means 32 table entries and 16 words of 4 letters per state of X.
  const uint64_t width = 1 + static_cast<uint64_t>(steps) * (ca.width - 1);
  if (bounded_power(ca.k, width, INT32_MAX) > static_cast<uint64_t>(INT32_MAX))
    return "the rule applied " + std::to_string(steps) +
           " times has a table of more than 2^31 entries";
  const uint64_t words = bounded_power(ca.k, width - 1, kMaxImageStates);
  if (words * std::max<uint64_t>(1, X.graph.numStates()) > kMaxImageStates)
    return "the image needs a graph of more than 2^26 states";
  return "";
}

// A state s * c + u of the product pairs a state s of X with the last width - 1 letters read,
// written as the number u in base k. Pairs whose u does not fit a path into s have no endless
// past, so essential_part removes them. Sizes are not checked against the limits of image_problem
// here.
Shift image_shift(const Shift& X, const CA& ca, uint32_t steps) {
  if (steps == 0) {
    Shift Y = X;
    Y.graph._k = ca.k;
    return Y;
  }
  // The composed table, before it is allocated.
  memory_check(bounded_power(ca.k, 1 + static_cast<uint64_t>(steps) * (ca.width - 1), INT32_MAX) *
               8);
  const CA rule = iterate(ca, steps);
  const int32_t T = table_size(rule);
  const int32_t k = static_cast<int32_t>(rule.k);
  const int32_t c = T / k;
  uvector table(T);
  rule_table(rule, table);
  const uint64_t arcs = X.graph.numTransitions() * static_cast<uint64_t>(c);
  memory_check(arcs * sizeof(Transition) * 3);
  SA G(X.graph.numStates() * static_cast<uint32_t>(c), rule.k);
  G.transitions.reserve(arcs);
  for (const Transition& t : X.graph.transitions) {
    check_cancel();
    for (int32_t u = 0; u < c; ++u) {
      // e is the whole neighbourhood and e % c forgets its oldest letter. With k = 2 and width 3,
      // c = 4: u = 2 (10) and letter 1 give e = 5 (101), and the next u is 1 (01).
      const int32_t e = u * k + t.symbol;
      G.addTransition(t.source * c + u, table[e], t.target * c + e % c);
    }
  }
  Shift Y;
  essential_part(G, Y.graph);
  return Y;
}

namespace {

// The machine of X as an FA over k letters, every state initial and final.
FA as_fa(const Shift& X, uint32_t k) {
  SA G = X.graph;
  G._k = k;
  FA F;
  fa_from_sa(G, F);
  return F;
}

}  // namespace

// Comparing finite words suffices because every path in an essential graph extends both ways. Both
// machines get the larger alphabet; a letter one of them lacks simply has no arcs there.
LanguageAnswer shift_included(const Shift& X, const Shift& Y) {
  const uint32_t k = std::max(X.letters(), Y.letters());
  return fa_included(as_fa(X, k), as_fa(Y, k), true);
}

LanguageAnswer shift_equal(const Shift& X, const Shift& Y) {
  const uint32_t k = std::max(X.letters(), Y.letters());
  return fa_equivalent(as_fa(X, k), as_fa(Y, k), true);
}

// Hashes the canonical minimal automaton, so different graphs of the same shift agree. The
// alphabet is cut to the highest letter in use plus one, because shift_equal also ignores unused
// letters at the end.
uint64_t shift_hash(const Shift& X) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  int32_t used = 0;
  for (const Transition& t : X.graph.transitions) used = std::max(used, t.symbol + 1);
  if (X.graph.numStates() == 0) return h;
  SA G = X.graph;
  G._k = static_cast<uint32_t>(used);
  DFA D1, D2, C;
  sa_to_dfa(G, D1, true);
  minimize(D1, D2, true);
  canonical_dfa(D2, C);
  mix(C.numStates());
  mix(C.numSymbols());
  for (const int32_t v : C.trmat) mix(static_cast<uint64_t>(v));
  std::vector<int32_t> finals = C.finst.members();
  std::sort(finals.begin(), finals.end());
  // The offset keeps final states distinct from the table entries mixed in before them.
  for (const int32_t f : finals) mix(static_cast<uint64_t>(f) + (1ull << 40));
  return h;
}

}  // namespace symdyn
