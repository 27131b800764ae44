// Synchronizing words of semiautomata by greedy merging of pairs of states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace symdyn {

class SA;

/// Number of the unordered pair {i, j} of states of an n-state machine, diagonal included:
/// lo*n + hi - lo*(lo+1)/2 with lo = min(i, j), hi = max(i, j). Onto 0 .. n(n+1)/2 - 1.
int32_t pair_index(int32_t i, int32_t j, int32_t n);

/// The pair automaton of `M` on pair_index numbers, completed for partial machines: a pair
/// one of whose states has no transition on a letter follows the other state to its
/// diagonal pair. `M` must be epsilon-free with symbols 0 .. k-1. Returns n(n+1)/2.
uint32_t sync_pair_automaton(const SA& M, SA& P);

/// Finds a synchronizing word of `M` (symbol s written as the letter 'a' + s) into `word`
/// and returns the single state that reading it from all states leaves. `M`'s transitions
/// must be in natural order. When `M` is not synchronizing, or has more than 31 symbols,
/// returns static_cast<size_t>(-1) with an empty word. A machine without states stops the
/// process with a failed check.
size_t synchronize_fischer(const SA& M, std::string& word);

/// The failure value of synchronize_fischer.
inline constexpr size_t SYNC_FAILED = static_cast<size_t>(-1);

}  // namespace symdyn

namespace symdyn {

/// Decides whether some word takes the set of all states of `M` to exactly one state (a
/// state without a transition on a letter drops out; an epsilon-free `M` with at most 31
/// symbols). For a complete deterministic `M` (repeated transitions allowed) every pair of
/// states must merge, which the pair automaton decides in quadratic time; the word is then
/// the one synchronize_fischer finds. Otherwise the answer comes from a breadth-first search
/// over the sets of states, so the word is a shortest one. Returns the remaining state
/// with the word, or SYNC_FAILED with an empty word. The subset search charges the memory
/// budget (MemoryBudgetError when the sets do not fit) and polls for cancellation.
size_t synchronize_exact(const SA& M, std::string& word);

/// A shortest word that takes the set of all states of `M` to exactly one state, by a
/// breadth-first search over the sets of states (images formed a machine word at a time);
/// among words of the same length the first in letter order. Conditions and failures as
/// synchronize_exact.
size_t synchronize_shortest(const SA& M, std::string& word);

/// Whether every state of `M` has exactly one target per symbol, repeated transitions
/// counted once (the condition under which greedy merging of pairs decides synchronization).
bool is_complete_deterministic(const SA& M);

}  // namespace symdyn
