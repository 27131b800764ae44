// The operations of the algebra of regular languages, each ending in the minimal complete
// DFA of its result, and the emptiness and universality tests.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <symdyn/check.h>
#include <symdyn/dfa.h>
#include <symdyn/dfaproduct.h>
#include <symdyn/fa.h>
#include <symdyn/language.h>
#include <symdyn/minimize.h>

namespace symdyn {

namespace {

// Minimising works into a local and the canonical numbering then writes out. A D without states
// has no initial state to minimise from, so it becomes one rejecting state over the same letters,
// and out has a start state whichever branch ran.
uint32_t canonical_minimal(const DFA& D, DFA& out) {
  if (D.numStates() == 0) {
    one_state_dfa(static_cast<int>(D.numSymbols()), false, out);
  } else {
    DFA minimal;
    minimize(D, minimal, true);
    canonical_dfa(minimal, out);
  }
  out.epsFree = 1;
  out.accessible = 1;
  out.deterministic = 1;
  out.minimal = 1;
  return out.numStates();
}

// A DFA with at least one state: the empty language's one state for a DFA without states.
const DFA& with_states(const DFA& D, DFA& spare) {
  // The result refers to D or to spare, so spare has to live as long as the result is used;
  // callers declare it just before the reference.
  if (D.numStates() > 0) return D;
  one_state_dfa(static_cast<int>(D.numSymbols()), false, spare);
  return spare;
}

// The first state of the breadth-first walk from the initial state (letters in order) for
// which `wanted` holds, and the word that leads there; false when no reachable state has it.
template <class Wanted>
bool first_reached(const DFA& D, Wanted wanted, std::vector<int32_t>* witness) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  if (n == 0) return false;
  // parent is -2 for a state not yet seen and -1 for the root, so it is both the visited mark and
  // the trail back to the start.
  std::vector<int32_t> parent(n, -2), letter(n, -1), queue{D.initial};
  parent[D.initial] = -1;
  // Testing the initial state before any move lets the empty word be the answer.
  int32_t hit = wanted(D.initial) ? D.initial : -1;
  for (size_t head = 0; hit < 0 && head < queue.size(); ++head) {
    const int32_t p = queue[head];
    for (int32_t a = 0; a < k && hit < 0; ++a) {
      // The target is used as an index at once, so D must be complete: a state for each letter
      // from each reachable state.
      const int32_t q = D.trans(p, a);
      if (parent[q] != -2) continue;
      parent[q] = p;
      letter[q] = a;
      queue.push_back(q);
      // States are tested as they are discovered, level by level, so the first hit has a shortest
      // word, and among those the first in letter order.
      if (wanted(q)) hit = q;
    }
  }
  if (hit < 0) return false;
  if (witness != nullptr) {
    witness->clear();
    // The trail is walked from the hit back to the root, last letter first. For 0 -a-> 1 -b-> 3 it
    // collects {1, 0}, which is then turned into {0, 1}.
    for (int32_t q = hit; parent[q] != -1; q = parent[q]) witness->push_back(letter[q]);
    std::vector<int32_t> reversed(witness->rbegin(), witness->rend());
    *witness = reversed;
  }
  return true;
}

int32_t run(const DFA& D, int32_t q, const std::vector<int32_t>& word) {
  for (const int32_t a : word) {
    // The letter is checked before it indexes the transition table; an empty word returns q
    // itself.
    SYMDYN_CHECK(a >= 0 && static_cast<uint32_t>(a) < D.numSymbols(), "language word");
    q = D.trans(q, a);
  }
  return q;
}

// The canonical minimal DFA of A's transitions with the final states where `is_final` holds.
template <class Final>
uint32_t with_finals(const DFA& A0, Final is_final, DFA& out) {
  DFA spare;
  const DFA& A = with_states(A0, spare);
  DFA C = A;
  // Only the copy C loses its final states. The predicate is handed A, so it still sees the old
  // ones while the new set is filled.
  C.finst.reset(static_cast<int32_t>(A.numStates()));
  for (int32_t q = 0; q < static_cast<int32_t>(A.numStates()); ++q)
    if (is_final(A, q)) C.finst.insert(q);
  return canonical_minimal(C, out);
}

}  // namespace

uint32_t language_of(const FA& M, DFA& out) {
  // Without an initial state no word is accepted, so the subset construction is skipped and the
  // rejecting one-state DFA is used.
  if (M.numStates() == 0 || M.initials.empty()) {
    DFA none;
    one_state_dfa(static_cast<int>(M.numSymbols()), false, none);
    return canonical_minimal(none, out);
  }
  DFA subsets;
  fa_to_dfa(M, subsets, true);
  return canonical_minimal(subsets, out);
}

uint32_t language_of(const DFA& D, DFA& out) {
  const DFA copy = D;  // out may be D
  return canonical_minimal(copy, out);
}

uint32_t language_of(const SA& M, DFA& out) {
  FA F;
  fa_from_sa(M, F);
  return language_of(F, out);
}

uint32_t language_combine(const DFA& A0, const DFA& B0, LanguageOp op, DFA& out) {
  // A letter is a bare index here, so both automata must give the same meaning to the same
  // numbers.
  SYMDYN_CHECK(A0.numSymbols() == B0.numSymbols(), "language_combine");
  DFA spareA, spareB;
  const DFA& A = with_states(A0, spareA);
  const DFA& B = with_states(B0, spareB);
  ProductExplorer walk(A, B);
  const int32_t m = walk.explore();
  const int32_t k = static_cast<int32_t>(A.numSymbols());
  DFA P(m, k);
  // State i of P is the pair number i. Its successors lie in one flat array in rows of k: with k =
  // 3, state 2 on letter 1 reads entry 7.
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t a = 0; a < k; ++a)
      P.trans(i, a) = walk.successors()[static_cast<size_t>(i) * k + a];
    const bool a_in = A.finst.contains(walk.pairs()[i].first);
    const bool b_in = B.finst.contains(walk.pairs()[i].second);
    bool in = false;
    switch (op) {
      case LanguageOp::union_of:
        in = a_in || b_in;
        break;
      case LanguageOp::intersection:
        in = a_in && b_in;
        break;
      case LanguageOp::difference:
        in = a_in && !b_in;
        break;
      // The result is empty exactly when the two languages are equal, so an emptiness test on it
      // decides equivalence.
      case LanguageOp::symmetric_difference:
        in = a_in != b_in;
        break;
    }
    if (in) P.finst.insert(i);
  }
  P.initial = 0;
  return canonical_minimal(P, out);
}

uint32_t language_complement(const DFA& A0, DFA& out) {
  // Swapping final and other states is correct because a complete DFA takes each word to exactly
  // one state. The one rejecting state that stands for a DFA without states turns into one that
  // accepts everything.
  return with_finals(
      A0, [](const DFA& A, int32_t q) { return !A.finst.contains(q); }, out);
}

uint32_t language_concat(const DFA& A0, const DFA& B0, DFA& out) {
  SYMDYN_CHECK(A0.numSymbols() == B0.numSymbols(), "language_concat");
  DFA spareA, spareB;
  const DFA& A = with_states(A0, spareA);
  const DFA& B = with_states(B0, spareB);
  const int32_t na = static_cast<int32_t>(A.numStates()), nb = static_cast<int32_t>(B.numStates());
  const int32_t k = static_cast<int32_t>(A.numSymbols());
  std::vector<Transition> trans;
  trans.reserve(static_cast<size_t>(na + nb) * k + A.finst.size());
  for (int32_t q = 0; q < na; ++q)
    for (int32_t a = 0; a < k; ++a) trans.push_back({q, a, A.trans(q, a)});
  // B's states are shifted past A's: with na = 3, B's state 1 becomes state 4.
  for (int32_t q = 0; q < nb; ++q)
    for (int32_t a = 0; a < k; ++a) trans.push_back({na + q, a, na + B.trans(q, a)});
  for (const int32_t f : A.finst) trans.push_back({f, EPSILON, na + B.initial});
  FA M(static_cast<uint32_t>(na + nb), static_cast<uint32_t>(k), trans);
  M.initials.insert(A.initial);
  // A's final states are not final in M. A word of A alone is accepted just when B accepts the
  // empty word, through the epsilon move to B's initial state.
  for (const int32_t f : B.finst) M.finals.insert(na + f);
  return language_of(M, out);
}

uint32_t language_star(const DFA& A0, DFA& out) {
  DFA spare;
  const DFA& A = with_states(A0, spare);
  const int32_t n = static_cast<int32_t>(A.numStates()), k = static_cast<int32_t>(A.numSymbols());
  std::vector<Transition> trans;
  for (int32_t q = 0; q < n; ++q)
    for (int32_t a = 0; a < k; ++a) trans.push_back({q, a, A.trans(q, a)});
  // A new initial and final state for the empty word; after a word of A, start again.
  trans.push_back({n, EPSILON, A.initial});
  for (const int32_t f : A.finst) trans.push_back({f, EPSILON, A.initial});
  FA M(static_cast<uint32_t>(n + 1), static_cast<uint32_t>(k), trans);
  // The start is a state of its own because A.initial may have moves coming back to it; making
  // that one final would accept words that merely return there.
  M.initials.insert(n);
  M.finals.insert(n);
  for (const int32_t f : A.finst) M.finals.insert(f);
  return language_of(M, out);
}

uint32_t language_reverse(const DFA& A0, DFA& out) {
  DFA spare;
  const DFA& A = with_states(A0, spare);
  FA M;
  fa_from_dfa(A, M);
  M.reverse();
  // Reversing can leave several moves on one letter and several starts, so the result goes through
  // determinisation again.
  return language_of(M, out);
}

uint32_t language_left_quotient(const DFA& A0, const std::vector<int32_t>& u, DFA& out) {
  DFA spare;
  DFA Q = with_states(A0, spare);
  // The words w with uw in the language are those read from the state u leads to, so moving the
  // start of the copy is enough. An empty u changes nothing.
  Q.initial = run(Q, Q.initial, u);
  return canonical_minimal(Q, out);
}

uint32_t language_right_quotient(const DFA& A0, const std::vector<int32_t>& u, DFA& out) {
  // A state becomes final when reading u from it ends in an old final state. This runs u once per
  // state, so the work is states times the length of u.
  return with_finals(
      A0, [&u](const DFA& A, int32_t q) { return A.finst.contains(run(A, q, u)); }, out);
}

bool language_is_empty(const DFA& A, std::vector<int32_t>* witness) {
  // The witness, when asked for, is a shortest accepted word; it is left alone when the language
  // is empty.
  return !first_reached(
      A, [&](int32_t q) { return A.finst.contains(q); }, witness);
}

bool language_is_universal(const DFA& A, std::vector<int32_t>* witness) {
  if (A.numStates() == 0) {  // no states: nothing is accepted, the empty word is missing
    if (witness != nullptr) witness->clear();
    return false;
  }
  return !first_reached(
      A, [&](int32_t q) { return !A.finst.contains(q); }, witness);
}

bool language_accepts(const DFA& D, const std::vector<int32_t>& word) {
  if (D.numStates() == 0) return false;
  return D.finst.contains(run(D, D.initial, word));
}

void widen_alphabet(const DFA& D, uint32_t letters, DFA& out) {
  SYMDYN_CHECK(letters >= D.numSymbols(), "widen_alphabet");
  const int32_t n = static_cast<int32_t>(D.numStates()), k = static_cast<int32_t>(D.numSymbols());
  if (static_cast<int32_t>(letters) == k) {
    out = D;
    return;
  }
  // State n is a rejecting sink that takes each new letter and loops on itself. Widening 2 states
  // from 1 letter to 3 gives 3 states, with trans(0, 2) = 2. The result need not be minimal, since
  // D may have had such a sink already.
  DFA W(n + 1, static_cast<int>(letters));
  for (int32_t q = 0; q <= n; ++q)
    for (int32_t a = 0; a < static_cast<int32_t>(letters); ++a)
      W.trans(q, a) = q < n && a < k ? D.trans(q, a) : n;
  for (const int32_t f : D.finst) W.finst.insert(f);
  // With no states in D the sink is state 0 and also the start.
  W.initial = n == 0 ? 0 : D.initial;
  out = W;
}

}  // namespace symdyn
