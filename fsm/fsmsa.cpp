/*
 * Holds the record common to the machines (state and symbol counts, labels, four flags) and, on
 * top of it, a machine stored as one flat list of (source, symbol, target) moves. The lookups
 * successors and image search that list by source and symbol, so it has to be sorted first. Graph
 * builders turn the moves into edges for reachability and epsilon closures. Operations that derive
 * a machine collect the new moves apart, then write the record with its flags at 2, meaning
 * undetermined; isEpsFree settles the epsilon flag when asked.
 */
#include <algorithm>
#include <unordered_map>

#include <symdyn/bitvector.h>
#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/intset.h>

#include "symbol_runs.h"

namespace symdyn {

// ---- FSMachine ----

FSMachine::FSMachine(uint32_t n, uint32_t k, int32_t epsFree, int32_t accessible,
                     int32_t deterministic, int32_t minimal, const UList& labels)
    : _n(n),
      _k(k),
      labels(labels),
      epsFree(epsFree),
      accessible(accessible),
      deterministic(deterministic),
      minimal(minimal) {}

FSMachine::~FSMachine() = default;

int32_t FSMachine::getEpsFree() const {
  return epsFree;
}
int32_t FSMachine::getAccessible() const {
  return accessible;
}
int32_t FSMachine::getMinimal() const {
  return minimal;
}
int32_t FSMachine::getDeterministic() const {
  return deterministic;
}
int32_t& FSMachine::refEpsFree() {
  return epsFree;
}
int32_t& FSMachine::refAccessible() {
  return accessible;
}
int32_t& FSMachine::refMinimal() {
  return minimal;
}
int32_t& FSMachine::refDeterministic() {
  return deterministic;
}
bool FSMachine::hasLabels() const {
  return !labels.is_nil();
}

// Replaces the record only; the transitions of a derived class have to be replaced separately.
void FSMachine::set(uint32_t n, uint32_t k, int32_t eps, int32_t acc, int32_t det, int32_t min,
                    const UList& labs) {
  _n = n;
  _k = k;
  epsFree = eps;
  accessible = acc;
  deterministic = det;
  minimal = min;
  labels = labs;
}

// Without stored labels, state i is labelled i + 1. Counting down while consing gives ascending
// order: n = 3 yields 1, 2, 3.
UList FSMachine::stateLabels() const {
  if (!labels.is_nil()) return labels;
  UList list;
  for (uint32_t i = _n; i > 0; --i) list = cons(UList(static_cast<int>(i)), list);
  return list;
}

MachineFlags FSMachine::flags() const {
  return {epsFree, accessible, deterministic, minimal};
}

// ---- SA ----

SA::SA() : FSMachine(0, 0) {}

SA::SA(uint32_t n, uint32_t k, int32_t eps, int32_t acc, int32_t det, int32_t min,
       const UList& labs)
    : FSMachine(n, k, eps, acc, det, min, labs) {}

SA::SA(uint32_t n, uint32_t k, const std::vector<Transition>& trans, int32_t eps, int32_t acc,
       int32_t det, int32_t min, const UList& labs)
    : FSMachine(n, k, eps, acc, det, min, labs), transitions(trans) {
  // Settles an undetermined epsilon flag now, so later queries read it without a scan.
  isEpsFree();
}

SA::SA(const SA& other) : FSMachine(other), transitions(other.transitions) {
  isEpsFree();
}

SA::~SA() = default;

void SA::assign(uint32_t n, uint32_t k, const std::vector<Transition>& trans, int32_t eps,
                int32_t acc, int32_t det, int32_t min, const UList& labs) {
  set(n, k, eps, acc, det, min, labs);
  if (&trans != &transitions) transitions = trans;
}

void SA::addTransition(int32_t source, int32_t symbol, int32_t target) {
  transitions.push_back({source, symbol, target});
}

void SA::sort(bool bySymbol) {
  if (bySymbol)
    transitions = sorted_by_symbol(transitions);
  else
    std::sort(transitions.begin(), transitions.end());
}

void SA::reverse() {
  for (Transition& t : transitions) std::swap(t.source, t.target);
  // Swapping the ends breaks the order by source that successors depends on.
  sort(false);
}

// Finds the run of moves from p on a by two binary searches, so the list must be ordered by
// source, then symbol. The comparison ignores the target, so the 0 in the key has no effect. With
// moves (0,0,1), (0,1,2), (0,1,3), (1,0,0), state 0 and symbol 1 give 2 and 3.
size_t SA::successors(int32_t p, int32_t a, ilist& out) const {
  out.clear();
  auto key_less = [](const Transition& t, const Transition& key) {
    return t.source != key.source ? t.source < key.source : t.symbol < key.symbol;
  };
  const Transition key{p, a, 0};
  auto first = std::lower_bound(transitions.begin(), transitions.end(), key, key_less);
  auto last = std::upper_bound(
      first, transitions.end(), key,
      [&](const Transition& probe, const Transition& t) { return key_less(probe, t); });
  for (auto it = first; it != last; ++it) out.push_back(it->target);
  return out.size();
}

// Joins the successors of all states in S, each once and in ascending order. out is cleared before
// S is read, so the two must be different lists.
size_t SA::image(const ilist& S, int32_t a, ilist& out) const {
  out.clear();
  BitVector seen(static_cast<int32_t>(_n), 0u);
  uvector collected;
  ilist succ;
  for (int32_t s : S) {
    successors(s, a, succ);
    for (int32_t q : succ) {
      if (seen.bit(q)) continue;
      seen.set_bit(q);
      collected.push_back(q);
    }
  }
  std::sort(collected.begin(), collected.end());
  out.assign(collected.begin(), collected.end());
  return out.size();
}

void SA::successorTable(std::vector<ilist>& table) const {
  // resize keeps lists from an earlier use, so each is cleared. List a * n + p belongs to symbol a
  // and state p: with n = 4, symbol 2 and state 3 use list 11. Symbols serve as indices, so the
  // machine must have no epsilon moves.
  table.resize(static_cast<size_t>(_n) * _k);
  for (ilist& list : table) list.clear();
  for (const Transition& t : transitions)
    table[static_cast<size_t>(t.symbol) * _n + t.source].push_back(t.target);
}

void SA::transitionGraph(Graph& G) const {
  // A fresh graph: init alone would keep the lists of a graph that held other edges.
  G = Graph(static_cast<int32_t>(_n));
  size_t done = 0;
  for (const Transition& t : transitions) {
    if ((++done & 255) == 0) check_cancel();
    // Moves on different symbols between the same two states give one edge.
    if (!G.has_edge(t.source, t.target)) G.add_edge(t.source, t.target);
  }
}

bool SA::epsilonGraph(Graph& G) const {
  G = Graph(static_cast<int32_t>(_n));
  bool any = false;
  for (const Transition& t : transitions) {
    if (t.symbol != EPSILON) continue;
    G.add_edge(t.source, t.target);
    any = true;
  }
  return any;
}

// Scans only while the flag is 2 and then stores the answer, although the method is const. After
// changing the transitions, set the flag to 2 to have it worked out afresh.
bool SA::isEpsFree() const {
  if (epsFree != 2) return epsFree == 1;
  const bool free = std::none_of(transitions.begin(), transitions.end(),
                                 [](const Transition& t) { return t.symbol == EPSILON; });
  epsFree = free ? 1 : 0;
  return free;
}

void SA::select(const IntSet& sub, SA& out) const {
  // clang-format off
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
  SYMDYN_CHECK(numStates() == sub.capacity(), "void SA::select(const class IntSet &, class SA &) const");
#pragma GCC diagnostic pop
  // clang-format on
  // New numbers follow the old ones in ascending order, so every kept transition stays
  // inside the result's own states.
  std::vector<int32_t> renumber(_n, -1);
  // For the subset {1, 3}, state 1 becomes 0 and state 3 becomes 1.
  int32_t next = 0;
  for (uint32_t q = 0; q < _n; ++q)
    if (sub.contains(static_cast<int32_t>(q))) renumber[q] = next++;
  std::vector<Transition> kept;
  for (const Transition& t : transitions)
    if (sub.contains(t.source) && sub.contains(t.target))
      kept.push_back({renumber[t.source], t.symbol, renumber[t.target]});
  out.set(static_cast<uint32_t>(sub.size()), _k, 2, 2, 2, 2, UList());
  out.transitions.insert(out.transitions.end(), kept.begin(), kept.end());
}

uint32_t SA::select_states(SA& out, const ilist& L, bool nolabels) const {
  const uint32_t c = static_cast<uint32_t>(L.size());
  std::unordered_map<int32_t, int32_t> renumber;
  IntSet members(static_cast<int32_t>(_n));
  for (int32_t q : L) {
    // New numbers follow the first appearance in L, not the state order used by select: the list
    // 3, 1 maps 3 to 0 and 1 to 1. A repeated state keeps its first number but still counts in c,
    // so L should name each state once.
    renumber.emplace(q, static_cast<int32_t>(renumber.size()));
    members.insert(q);
  }
  std::vector<Transition> kept;
  for (const Transition& t : transitions)
    if (members.contains(t.source) && members.contains(t.target))
      kept.push_back({renumber[t.source], t.symbol, renumber[t.target]});
  UList newLabels;
  if (!nolabels) {
    // Labels of the members in list order, from the old labels by state number.
    UList old = stateLabels();
    std::vector<UList> byState;
    byState.reserve(_n);
    for (UList rest = old; !rest.is_nil(); rest = rest.cdr()) byState.push_back(rest.car());
    for (auto it = members.members().rbegin(); it != members.members().rend(); ++it)
      newLabels =
          cons(static_cast<size_t>(*it) < byState.size() ? byState[*it] : UList(), newLabels);
  }
  // `out` may be this machine; build everything before overwriting it.
  out.set(c, _k, 2, 2, 2, 2, newLabels);
  out.transitions = std::move(kept);
  out.epsFree = 1;
  return c;
}

// Rewrites the moves as the free function for FA does, but has no initial or final states to
// adjust and finds the closures of all states up front.
void SA::remove_epsilon(SA& out) const {
  if (epsFree == 1) {
    if (&out != this) out = *this;
    return;
  }
  Graph G;
  epsilonGraph(G);
  std::vector<uvector> closure(_n);
  IntSet reached;
  for (uint32_t q = 0; q < _n; ++q) {
    G.reach(static_cast<int32_t>(q), reached);
    closure[q] = reached.members();
  }
  std::vector<Transition> result;
  for (const Transition& t : transitions) {
    if (t.symbol == EPSILON) continue;
    for (int32_t r : closure[t.target]) result.push_back({t.source, t.symbol, r});
  }
  // out may be this machine, so its moves are replaced only after the loop above has read them.
  out.set(_n, _k, 2, 2, 2, 2, UList());
  out.transitions = std::move(result);
  out.epsFree = 1;
}

}  // namespace symdyn
