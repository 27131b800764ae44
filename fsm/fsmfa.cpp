// Finite automata: record, reversal, accessible part, epsilon removal, determinization and
// the count of reachable subsets.
#include <algorithm>
#include <cstddef>
#include <utility>

#include <symdyn/budget.h>
#include <symdyn/fa.h>
#include <symdyn/graph.h>
#include <symdyn/subset.h>

namespace symdyn {

FA::FA(uint32_t n, uint32_t k, int32_t eps, int32_t acc, int32_t det, int32_t min,
       const UList& labs)
    : SA(n, k, eps, acc, det, min, labs),
      initials(static_cast<int32_t>(n)),
      finals(static_cast<int32_t>(n)) {}

FA::FA(uint32_t n, uint32_t k, const std::vector<Transition>& trans, int32_t eps, int32_t acc,
       int32_t det, int32_t min, const UList& labs)
    : SA(n, k, trans, eps, acc, det, min, labs),
      initials(static_cast<int32_t>(n)),
      finals(static_cast<int32_t>(n)) {}

FA::FA(uint32_t n, uint32_t k, const std::vector<Transition>& trans, const IntSet& init,
       const IntSet& fin, int32_t eps, int32_t acc, int32_t det, int32_t min, const UList& labs)
    : SA(n, k, trans, eps, acc, det, min, labs), initials(init), finals(fin) {}

FA::FA(const FA& other) : SA(other), initials(other.initials), finals(other.finals) {}

FA::~FA() = default;

void FA::assign(uint32_t n, uint32_t k, const std::vector<Transition>& trans, const IntSet& init,
                const IntSet& fin, int32_t eps, int32_t acc, int32_t det, int32_t min,
                const UList& labs) {
  SA::assign(n, k, trans, eps, acc, det, min, labs);
  initials = init;
  finals = fin;
}

// Transitions are compared as a list, so two machines with the same moves stored in a different
// order are unequal. Flags and labels play no part.
bool FA::operator==(const FA& other) const {
  if (this == &other) return true;
  return _n == other._n && _k == other._k && numFinal() == other.numFinal() &&
         numInitial() == other.numInitial() && transitions == other.transitions &&
         initials == other.initials && finals == other.finals;
}

// Leaves the transitions in their stored order, whereas SA::reverse sorts them afterwards; call
// sort before using successors on the result.
void FA::reverse() {
  for (Transition& t : transitions) std::swap(t.source, t.target);
  std::swap(initials, finals);
}

// Every state becomes both initial and final, so the result accepts the word of every path in M.
// The flags carry over, the labels do not.
void fa_from_sa(const SA& M, FA& F) {
  std::vector<Transition> sorted = M.transitions;
  std::sort(sorted.begin(), sorted.end());
  const int32_t n = static_cast<int32_t>(M.numStates());
  IntSet all(n);
  for (int32_t q = 0; q < n; ++q) all.insert(q);
  const MachineFlags f = M.flags();
  F.assign(M.numStates(), M.numSymbols(), sorted, all, all, f.epsFree, f.accessible,
           f.deterministic, f.minimal, UList());
}

// Keeps the states reachable from the initial ones along moves of any symbol, epsilon included,
// and closes the gaps in their numbers. With states 4, 1 and 3 reached, sorting gives 1, 3, 4,
// which become 0, 1, 2, so the relative order of the states survives. Returns the number kept.
uint32_t accessible_part(const FA& M, FA& R, bool nolabels) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  Graph G;
  M.transitionGraph(G);
  IntSet reached;
  G.reach_from(M.initials.members(), reached);
  uvector kept = reached.members();
  std::sort(kept.begin(), kept.end());
  const int32_t r = static_cast<int32_t>(kept.size());
  uvector renumber(n, -1);
  for (int32_t i = 0; i < r; ++i) renumber[kept[i]] = i;

  std::vector<Transition> trans;
  for (const Transition& t : M.transitions)
    if (renumber[t.source] >= 0 && renumber[t.target] >= 0)
      trans.push_back({renumber[t.source], t.symbol, renumber[t.target]});
  IntSet fin(r);
  for (int32_t f : M.finals)
    if (renumber[f] >= 0) fin.insert(renumber[f]);
  IntSet init(r);
  // No test for -1 is needed here: the search starts from these states, so each of them was
  // reached.
  for (int32_t s : M.initials) init.insert(renumber[s]);

  UList labels;
  if (!nolabels) {
    std::vector<UList> old;
    for (UList rest = M.stateLabels(); !rest.is_nil(); rest = rest.cdr()) old.push_back(rest.car());
    // Consing adds at the front, so going down gives ascending order. A state past the end of a
    // short label list gets an empty label.
    for (int32_t i = r - 1; i >= 0; --i)
      labels = cons(static_cast<size_t>(kept[i]) < old.size() ? old[kept[i]] : UList(), labels);
  }
  // Everything is read from M before R is written, so R may be M itself.
  R.assign(static_cast<uint32_t>(r), M.numSymbols(), trans, init, fin, 2, 2, 2, 2, labels);
  R.accessible = 1;
  return static_cast<uint32_t>(r);
}

namespace {

// Epsilon closures, computed when first asked for: q first, then the depth-first preorder
// along the epsilon moves (each successor list in order), with an explicit stack.
class Closures {
 public:
  explicit Closures(const FA& M) : seen_(static_cast<int32_t>(M.numStates())) {
    M.epsilonGraph(G_);
    closure_.resize(M.numStates());
    done_.assign(M.numStates(), 0);
  }

  // Walks the epsilon graph once per state and keeps the result. closure_ is sized in the
  // constructor and not resized later, so a returned reference stays valid across later calls.
  // With moves 0 to 1, 0 to 2 and 1 to 3, of(0) visits 0, 1, 3, 2.
  const uvector& of(int32_t q) {
    if (done_[q]) return closure_[q];
    done_[q] = 1;
    seen_.insert(q);
    stack_.push_back({q, 0});
    while (!stack_.empty()) {
      const int32_t v = stack_.back().first;
      const size_t i = stack_.back().second;
      if (i == G_.succ[v].size()) {
        stack_.pop_back();
        continue;
      }
      // Advance the stored index before pushing: push_back may move the stack's storage, and on
      // return to v the walk must resume at the next successor.
      ++stack_.back().second;
      const int32_t w = G_.succ[v][i];
      if (seen_.insert(w)) stack_.push_back({w, 0});
    }
    closure_[q] = seen_.members();
    // seen_ is shared by all calls and has to be empty before the next walk starts.
    seen_.clear();
    return closure_[q];
  }

 private:
  Graph G_;
  IntSet seen_;
  std::vector<uvector> closure_;
  std::vector<char> done_;
  std::vector<std::pair<int32_t, size_t>> stack_;
};

}  // namespace

// Folds the epsilon steps into the letter before them: 0 to 1 on a, with an epsilon move from 1 to
// 2, becomes 0 to 1 and 0 to 2, both on a. Steps before the first letter are covered by closing
// the initial states, so the final states stay as they are. Equal moves that arise are not merged.
void remove_epsilon(const FA& M, FA& R) {
  if (M.epsFree == 1) {
    if (&R != &M) R = M;
    return;
  }
  const int32_t n = static_cast<int32_t>(M.numStates());
  Closures E(M);
  std::vector<Transition> trans;
  for (const Transition& t : M.transitions) {
    if (t.symbol == EPSILON) continue;
    for (int32_t r : E.of(t.target)) trans.push_back({t.source, t.symbol, r});
  }
  IntSet init(n);
  for (int32_t s : M.initials)
    for (int32_t r : E.of(s)) init.insert(r);
  const IntSet fin = M.finals;
  R.assign(M.numStates(), M.numSymbols(), trans, init, fin, 2, 2, 2, 2, UList());
  // The recursive callers rely on this: isEpsFree is then true for the result, so fa_to_dfa and
  // the subset counts do not strip it again.
  R.epsFree = 1;
}

// Subset construction: each reachable set of states of M becomes one state of D. With epsilon
// moves present it works on a stripped copy, which has no labels, so the subset labels are then
// built from the default numbers 1 to n.
uint32_t fa_to_dfa(const FA& M, DFA& D, bool nolabels) {
  if (!M.isEpsFree()) {
    FA T;
    remove_epsilon(M, T);
    return fa_to_dfa(T, D, nolabels);
  }
  const int32_t n = static_cast<int32_t>(M.numStates());
  const int32_t k = static_cast<int32_t>(M.numSymbols());
  SubsetTable table(M);
  // Added first so that it gets number 0, which D.initial below refers to.
  table.addSubset(M.initials);
  const int32_t m = table.explore();

  // The matrix and the labels come beside the table.
  memory_check(static_cast<uint64_t>(m) * std::max(k, 1) * sizeof(int32_t) * (nolabels ? 1 : 4));
  D.reset(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  D.initial = 0;
  D.epsFree = 1;
  D.accessible = 1;
  D.deterministic = 1;

  std::vector<UList> stateLabels;
  if (!nolabels)
    for (UList rest = M.stateLabels(); !rest.is_nil(); rest = rest.cdr())
      stateLabels.push_back(rest.car());
  std::vector<UList> subsetLabels;
  IntSet S(n);
  // A subset is final when it meets the final states.
  const size_t words = (static_cast<size_t>(n) + 63) / 64;
  std::vector<uint64_t> finalBits(words, 0);
  // State 70 sets bit 6 of word 1, since 70 / 64 is 1 with remainder 6.
  for (int32_t p : M.finals)
    if (p < n) finalBits[static_cast<size_t>(p) >> 6] |= uint64_t{1} << (p & 63);
  for (int32_t i = 0; i < m; ++i) {
    if (table.subset_meets(i, finalBits.data())) D.finst.insert(i);
    if (!nolabels) {
      table.subsetOf(i, S);
      // Members come highest first, so consing lists the labels in ascending state order.
      UList list;
      for (int32_t p : S)
        list = cons(static_cast<size_t>(p) < stateLabels.size() ? stateLabels[p] : UList(), list);
      subsetLabels.push_back(list);
    }
  }
  // The matrix is stored symbol by symbol: with m = 3, the target of state 2 on symbol 1 sits at 1
  // * 3 + 2 = 5.
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 0; j < k; ++j) D.trmat[static_cast<size_t>(j) * m + i] = table.target(i, j);
  if (!nolabels) {
    UList labels;
    for (auto it = subsetLabels.rbegin(); it != subsetLabels.rend(); ++it)
      labels = cons(*it, labels);
    D.labels = labels;
  }
  return static_cast<uint32_t>(m);
}

uint32_t subset_count_trie(const FA& M) {
  if (!M.isEpsFree()) {
    FA T;
    remove_epsilon(M, T);
    return subset_count_trie(T);
  }
  SubsetTable table(M);
  table.addSubset(M.initials);
  return static_cast<uint32_t>(table.explore());
}

// Represents a subset as a bit mask and searches the masks breadth first. The bound of 16 states
// keeps the visited table at 65536 bytes and the queue at 65536 entries. The empty set counts as a
// subset when it is reached.
uint32_t subset_count_masks(const FA& M) {
  constexpr uint32_t kMaxStates = 16;
  if (M.numStates() > kMaxStates) return subset_count_trie(M);
  if (!M.isEpsFree()) {
    FA T;
    remove_epsilon(M, T);
    return subset_count_masks(T);
  }
  const uint32_t n = M.numStates();
  // Per call, so that calls in several threads do not share them.
  std::vector<uint8_t> visited(size_t{1} << n, 0);
  // A mask is queued only on its first visit, so one slot per possible mask is enough and tail
  // cannot run past the end.
  std::vector<uint32_t> queue(size_t{1} << n);
  const uint32_t k = M.numSymbols();
  std::vector<uint32_t> slot(static_cast<size_t>(n) * k, 0);
  // Each slot collects the targets of one state and symbol as a mask. The symbol serves as an
  // index, so epsilon moves must be gone by now.
  for (const Transition& t : M.transitions)
    slot[static_cast<size_t>(t.symbol) * n + t.source] |= 1u << t.target;
  uint32_t start = 0;
  for (int32_t s : M.initials) start |= 1u << s;

  size_t head = 0;
  size_t tail = 0;
  visited[start] = 1;
  queue[tail++] = start;
  uint32_t count = 1;
  while (head < tail) {
    const uint32_t x = queue[head++];
    for (uint32_t a = 0; a < k; ++a) {
      const uint32_t* row = slot.data() + static_cast<size_t>(a) * n;
      uint32_t y = 0;
      // Takes the set bits from the lowest up: x = 5 joins the targets of states 0 and 2.
      for (uint32_t bits = x; bits != 0; bits &= bits - 1) y |= row[__builtin_ctz(bits)];
      if (!visited[y]) {
        visited[y] = 1;
        queue[tail++] = y;
        ++count;
      }
    }
  }
  return count;
}

uint32_t subset_count(const FA& M) {
  return M.numStates() > 16 ? subset_count_trie(M) : subset_count_masks(M);
}

// The start subset is the set of all states, because fa_from_sa makes every state initial.
uint32_t sa_to_dfa(const SA& M, DFA& D, bool nolabels) {
  FA F;
  fa_from_sa(M, F);
  return fa_to_dfa(F, D, nolabels);
}

uint32_t sa_subset_count(const SA& M) {
  FA F;
  fa_from_sa(M, F);
  return subset_count(F);
}

void fa_from_dfa(const DFA& D, FA& F) {
  const uint32_t n = D.numStates(), k = D.numSymbols();
  std::vector<Transition> transitions;
  transitions.reserve(static_cast<size_t>(n) * k);
  for (uint32_t p = 0; p < n; ++p)
    for (uint32_t a = 0; a < k; ++a)
      transitions.push_back({static_cast<int32_t>(p), static_cast<int32_t>(a),
                             D.trans(static_cast<int32_t>(p), static_cast<int32_t>(a))});
  IntSet initials(static_cast<int32_t>(n)), finals(static_cast<int32_t>(n));
  // A DFA without states has no valid initial state to insert.
  if (n > 0) initials.insert(D.initial);
  for (int32_t f : D.finst) finals.insert(f);
  F.assign(n, k, transitions, initials, finals, 2, 2, 2, 2, UList());
}

}  // namespace symdyn
