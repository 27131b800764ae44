// Regular languages as minimal complete DFAs: the boolean algebra, concatenation, star,
// reversal and quotients, emptiness and universality with a witness, counting, listing and
// uniform sampling of the words of a length.
//
// The words of a machine over k letters are the words over the letters 0 .. k-1. An FA
// accepts the words of its paths from an initial to a final state; a DFA is complete (every
// state has a target for every letter). A machine that is partial (an SA or FA with missing
// moves) is completed with one explicit dead state, non-final, that every missing move leads
// to and that every letter maps to itself; so the complement of a machine is always taken
// among all the words over its k letters. An SA counts every state as initial and final.
//
// Every result below is the minimal complete DFA of its language, numbered as
// `canonical_dfa` (breadth first from the initial state 0, letters in order), so two results
// of the same language are equal (`DFA::operator==`). Binary operations need two machines
// over the same number of letters (a failed check otherwise).
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <random>
#include <vector>

#include "budget.h"
#include "dfa.h"
#include "fa.h"
#include "fsm.h"

namespace symdyn {

/// The minimal complete DFA of the language of M (epsilon moves allowed).
uint32_t language_of(const FA& M, DFA& out);
/// The minimal complete DFA of the language of D.
uint32_t language_of(const DFA& D, DFA& out);
/// The minimal complete DFA of the language of an SA (every state initial and final).
uint32_t language_of(const SA& M, DFA& out);

/// The boolean operations of `language_combine`.
enum class LanguageOp { union_of, intersection, difference, symmetric_difference };

/// A op B: the words in A or B, in both, in A and not in B, in exactly one.
uint32_t language_combine(const DFA& A, const DFA& B, LanguageOp op, DFA& out);
/// The words over the letters of A that A rejects.
uint32_t language_complement(const DFA& A, DFA& out);
/// The words u v with u in A and v in B.
uint32_t language_concat(const DFA& A, const DFA& B, DFA& out);
/// The words u1 u2 ... um (m >= 0) with every ui in A; the empty word always.
uint32_t language_star(const DFA& A, DFA& out);
/// The mirror images of the words of A.
uint32_t language_reverse(const DFA& A, DFA& out);
/// u^-1 A, the words v with u v in A (letters of u below A's letter count).
uint32_t language_left_quotient(const DFA& A, const std::vector<int32_t>& u, DFA& out);
/// A u^-1, the words v with v u in A (letters of u below A's letter count).
uint32_t language_right_quotient(const DFA& A, const std::vector<int32_t>& u, DFA& out);

/// Whether A accepts no word; when it accepts one, `witness` (if given) receives the
/// shortest accepted word, the least in letter order among those.
bool language_is_empty(const DFA& A, std::vector<int32_t>* witness = nullptr);
/// Whether A accepts every word; when not, `witness` (if given) receives the shortest
/// rejected word, the least in letter order among those.
bool language_is_universal(const DFA& A, std::vector<int32_t>* witness = nullptr);
/// Whether D accepts `word` (letters below D's letter count).
bool language_accepts(const DFA& D, const std::vector<int32_t>& word);

/// The number of words of each length 0 .. upto that D accepts (entry L for length L), by a
/// sweep over the lengths in which each state holds the number of words of the current
/// length that lead from it to a final state. Its working storage (two columns of numbers
/// of about upto·log2(k) bits per state) and the result are charged to the memory budget.
std::vector<mpz_class> count_words(const DFA& D, uint32_t upto);

/// The size facts of a language.
struct LanguageSize {
  bool infinite = false;  ///< whether the language has infinitely many words
  mpz_class count;        ///< the number of words when finite (0 when infinite)
  int64_t shortest = -1;  ///< the length of a shortest word; -1 for the empty language
  int64_t longest = -1;   ///< the length of a longest word; -1 when empty or infinite
};
/// Cardinality, shortest and longest word of the language of D: on the states that lie on a
/// path from the initial to a final state, the language is infinite when they hold a cycle;
/// otherwise words are counted and the longest is found along a topological order.
LanguageSize language_size(const DFA& D);

/// The words of one length that a DFA accepts, in the order of the letters (the word with
/// the smaller letter at the first difference comes first), one at a time. The states that
/// can reach a final state in exactly r letters are tabulated first for r = 0 .. length
/// (length + 1 bit sets of the states, charged to the memory budget while the lister lives),
/// so every step leads to a word and the walk never backtracks in vain. D must outlive the
/// lister.
class WordLister {
 public:
  WordLister(const DFA& D, uint32_t length);
  /// The next word into `word`; false once all are listed.
  bool next(std::vector<int32_t>& word);

 private:
  bool live(uint32_t remaining, int32_t q) const;
  const DFA& d_;
  uint32_t length_;
  std::vector<uint64_t> live_;  // (length + 1) rows of ceil(n / 64) words
  size_t row_words_;
  std::vector<int32_t> word_, states_;
  bool started_ = false;
  bool done_ = false;
  MemoryCharge charge_;  // the table, while the lister lives
};

/// Uniformly random words of one length that a DFA accepts. The number of accepted words of
/// each length r <= length from each state is tabulated once (charged to the memory budget
/// while the sampler lives; D must outlive it);
/// a word is then the unranking of a number drawn uniformly below the total, in the order of
/// WordLister. The numbers come from std::mt19937_64 seeded with `seed`, whose output the C++
/// standard fixes, mapped to a range by taking ceil(bits / 64) outputs (the first the most
/// significant), keeping the low `bits` bits of the number they form and drawing again when
/// it is not below the range; so a seed gives the same words on every machine.
class WordSampler {
 public:
  WordSampler(const DFA& D, uint32_t length, uint64_t seed);
  /// The number of accepted words of the length; 0 means `next` must not be called.
  const mpz_class& total() const { return total_; }
  /// The next random word into `word` (total() > 0).
  void next(std::vector<int32_t>& word);
  /// The word of rank `rank` (0 <= rank < total()) in the order of WordLister.
  void unrank(mpz_class rank, std::vector<int32_t>& word) const;

 private:
  const DFA& d_;
  uint32_t length_;
  std::vector<mpz_class> counts_;  // counts_[r * n + q]: accepted words of length r from q
  mpz_class total_;
  std::mt19937_64 random_;
  MemoryCharge charge_;  // the table, while the sampler lives
};

/// A number drawn uniformly below `bound` (> 0) from `random`, as WordSampler draws them.
mpz_class uniform_below(const mpz_class& bound, std::mt19937_64& random);

/// D over `letters` >= D's letters: the new letters lead from every state to one added dead
/// state (none is added when there are no new letters). The language is the same set of
/// words.
void widen_alphabet(const DFA& D, uint32_t letters, DFA& out);

}  // namespace symdyn
