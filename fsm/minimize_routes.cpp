// Minimal automata by other routes than partition refinement, and their canonical numbering.
#include <symdyn/budget.h>
#include <symdyn/minimize.h>
#include <symdyn/subset.h>

namespace symdyn {

uint32_t canonical_dfa(const DFA& D, DFA& out) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  if (n == 0) {
    out = D;
    return 0;
  }
  uvector number(static_cast<size_t>(n), -1);
  uvector order{D.initial};
  number[D.initial] = 0;
  // The vector order serves as the breadth-first queue and as the inverse of number. Symbols are
  // tried in increasing order, so the result does not depend on the old state numbers, and
  // unreached states keep -1 and drop out. If initial state 2 goes to 0 and then to itself, order
  // is {2, 0}: old 2 becomes 0 and old 0 becomes 1.
  for (size_t head = 0; head < order.size(); ++head)
    for (int32_t a = 0; a < k; ++a) {
      const int32_t q = D.trans(order[head], a);
      if (number[q] < 0) {
        number[q] = static_cast<int32_t>(order.size());
        order.push_back(q);
      }
    }
  const int32_t m = static_cast<int32_t>(order.size());
  memory_check(static_cast<uint64_t>(m) * std::max(k, 1) * sizeof(int32_t));
  out.reset(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  out.initial = 0;
  for (int32_t i = 0; i < m; ++i) {
    if (D.finst.contains(order[i])) out.finst.insert(i);
    // The walk numbered the targets of all reached states, so no -1 is written here.
    for (int32_t a = 0; a < k; ++a) out.trans(i, a) = number[D.trans(order[i], a)];
  }
  out.accessible = 1;
  return static_cast<uint32_t>(m);
}

namespace {

// The FA of the reversal of D: every transition turned around, the final states initial and
// the initial state final.
void reversed_fa(const DFA& D, FA& R) {
  fa_from_dfa(D, R);
  R.reverse();
}

}  // namespace

// Brzozowski's method: determinizing the reversal of an accessible deterministic automaton yields
// a minimal one, so reversing and determinizing twice is enough.
uint32_t minimize_brzozowski(const FA& M, DFA& out) {
  FA reversed = M;
  reversed.reverse();
  DFA backward;
  fa_to_dfa(reversed, backward, true);
  FA again;
  reversed_fa(backward, again);
  DFA forward;
  fa_to_dfa(again, forward, true);
  const uint32_t m = canonical_dfa(forward, out);
  out.minimal = 1;
  return m;
}

uint32_t minimize_auto(const FA& M, DFA& out, MinimizeRoute* route) {
  FA plain, reversed;
  remove_epsilon(M, plain);
  reversed = plain;
  reversed.reverse();
  bool hopcroft = true;
  {
    // The enclosing block frees both tables before the chosen route builds its automata.
    SubsetTable forth(plain), back(reversed);
    forth.addSubset(plain.initials);
    back.addSubset(reversed.initials);
    // Both tables resume under the same limit (1024, 4096, 16384, ...), so a direction that blows
    // up cannot hold up the other for long. The forward table goes first and wins ties.
    for (size_t limit = 1024;; limit *= 4) {
      if (forth.explore_within(limit) >= 0) break;
      if (back.explore_within(limit) >= 0) {
        hopcroft = false;
        break;
      }
    }
  }
  if (route != nullptr) *route = hopcroft ? MinimizeRoute::hopcroft : MinimizeRoute::brzozowski;
  if (!hopcroft) return minimize_brzozowski(plain, out);
  DFA determinized, minimal;
  fa_to_dfa(plain, determinized, true);
  minimize(determinized, minimal, true);
  const uint32_t m = canonical_dfa(minimal, out);
  out.minimal = 1;
  return m;
}

}  // namespace symdyn
