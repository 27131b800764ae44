// Inclusion and equivalence of the languages of two automata, with a counterexample word when
// the answer is no.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dfa.h"
#include "fa.h"

namespace symdyn {

/// The answer to a question on two languages: `holds`, or a word (symbols 0 .. k-1) that
/// witnesses the opposite.
struct LanguageAnswer {
  bool holds = true;
  std::vector<int32_t> word;  ///< the counterexample when !holds
};

/// Whether every word accepted by A is accepted by B (both over the same k letters; epsilon
/// moves allowed). Searches the pairs (state of A, set of states of B) reachable together,
/// keeping per state of A only the minimal sets (a pair with a larger set cannot fail
/// sooner), and skipping the states of A from which no final state is reachable. Small sets
/// are kept as sorted lists, large ones as bit sets, and the kept pairs are indexed by
/// their members. When not, the word is accepted by A and not by B. With `shortest` the
/// search is breadth first and the word a shortest one (the word of `fa_included_plain`);
/// otherwise it goes best first, pairs whose state of A is nearest to a final state first
/// (in the order they were found when as near), with the states of B from which no final
/// state is reachable left out of the sets, and the word is any counterexample. Charges the memory
/// budget and polls for cancellation.
LanguageAnswer fa_included(const FA& A, const FA& B, bool shortest = false);

/// The same answer by the plain breadth-first search over dense sets, each new pair compared
/// with every kept pair of its state: the reference that the tests and benchmarks hold
/// `fa_included` to. With `shortest`, the same word as `fa_included`.
LanguageAnswer fa_included_plain(const FA& A, const FA& B, bool shortest = false);

/// Whether A and B accept the same words. When both subset automata are small (at most
/// 4(n_A + n_B) + 4096 subsets each, in tables within an eighth of the memory budget and 256
/// MiB), by building them and comparing them with `dfa_equivalent`; otherwise by
/// `fa_equivalent_by_inclusions`. The word, when not, is
/// accepted by exactly one of them (with `shortest`, a shortest such word).
LanguageAnswer fa_equivalent(const FA& A, const FA& B, bool shortest = false);

/// Whether A and B accept the same words, by the two inclusions A in B and B in A (the first
/// failing one's word; with `shortest`, the shorter of the two, A in B on a tie).
LanguageAnswer fa_equivalent_by_inclusions(const FA& A, const FA& B, bool shortest = false);

/// Whether two DFAs over the same letters accept the same words, by merging the states
/// reached together (union-find) breadth first; with `shortest`, by a breadth-first search
/// over the pairs without merging, which yields a shortest word in exactly one language.
LanguageAnswer dfa_equivalent(const DFA& A, const DFA& B, bool shortest = false);

/// A word written with the letter 'a' + s for symbol s; the empty word is written "0" (the
/// empty-word symbol of the file form). Needs symbols below 31.
std::string word_text(const std::vector<int32_t>& word);

}  // namespace symdyn
