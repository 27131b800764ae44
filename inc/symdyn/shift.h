// Shift spaces as values: the full shift, shifts of finite type and sofic shifts, held by a
// labelled graph that presents them, their images under cellular automata, inclusion and
// equality.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fsm.h"
#include "inclusion.h"

namespace symdyn {

struct CA;

/// A shift space over the letters 0 .. k-1 (written a, b, ...): the bi-infinite sequences
/// that label bi-infinite paths of `graph`. The graph is kept essential (every state has an
/// arc in and an arc out), epsilon-free and in natural order, so its words read from any state
/// are exactly the blocks of the shift. A graph without states is the empty shift.
struct Shift {
  SA graph;

  uint32_t letters() const { return graph.numSymbols(); }
};

/// The full shift on k letters (k >= 1): one state with a loop per letter.
Shift full_shift(uint32_t k);

/// What makes `forbidden_shift` refuse `words` over k letters, as its message, or "": k of 1
/// .. 31, at least one word, no empty word, every letter below k.
std::string forbidden_problem(const std::vector<std::vector<int32_t>>& words, uint32_t k);

/// The shift of finite type of the sequences over k letters in which no word of `words`
/// occurs. Presented by the automaton of the prefixes of the words that contain no forbidden
/// word (each letter leads to the longest such prefix that ends the extended word), trimmed
/// to its essential part. Needs forbidden_problem(words, k) == "".
Shift forbidden_shift(const std::vector<std::vector<int32_t>>& words, uint32_t k);

/// The letters of a word written with 'a', 'b', ...; false for any other character or an
/// empty text.
bool parse_word(const std::string& text, std::vector<int32_t>& word);

/// The sofic shift of the words that M reads from any state (initial and final states play
/// no part; an FA or a DFA enters as its semiautomaton): empty-word moves are removed, then
/// the states on no bi-infinite path.
Shift sofic_shift(const SA& M);

/// What makes `image_shift` refuse (X, ca, steps), as its message, or "": a CA that has a
/// rule table, no more letters in X than the CA has states, a composed rule of `steps`
/// applications within 31 bits, and a product graph of at most 2^26 states.
std::string image_problem(const Shift& X, const CA& ca, uint32_t steps);

/// The image of X under `steps` applications of ca (steps 0: X itself, over ca's k letters).
/// The rule is composed `steps` times; the presentation is the product of X's graph with the
/// de Bruijn graph of the composed rule: state (q, u) for a state q and a word u of width-1
/// cells, numbered q * k^(width-1) + u, with an arc (q, u) -> (q', u') labelled by the rule
/// on the window u a for every arc q -a-> q' (u' the last width-1 cells of u a). For the full
/// shift this is the de Bruijn semiautomaton of the composed rule. Needs image_problem == "".
/// Charges the memory budget.
Shift image_shift(const Shift& X, const CA& ca, uint32_t steps = 1);

/// Whether every block of X is a block of Y (X a subset of Y); when not, the word is a
/// shortest block of X that is not one of Y. Alphabets of different sizes are compared as
/// sequences over the larger one; at most 31 letters.
LanguageAnswer shift_included(const Shift& X, const Shift& Y);

/// Whether X and Y are the same shift; when not, the word is a shortest block of exactly one
/// of them.
LanguageAnswer shift_equal(const Shift& X, const Shift& Y);

/// A hash of the shift itself (equal shifts, however presented, hash alike): of the
/// canonically numbered minimal automaton of its blocks over the letters it uses.
uint64_t shift_hash(const Shift& X);

}  // namespace symdyn
