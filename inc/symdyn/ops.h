// The library's operations on values: each takes its arguments as values, unpacks them with
// the typed accessors, runs one algorithm and answers a new value. Arguments are taken by
// value and released before the operation returns. An optional int argument is nil when not
// given. States, vertices and points in the lists read and answered count from 1.
//
// A typed argument of the wrong class ends the program with "error: " and the accessor's
// message ("SAAtom: wrong atom type", "ivalue: wrong atom", ...) and exit status 1. Operations
// that branch on the class of their argument answer an empty result instead.
//
// Also here: the conversions between value lists and the library's containers.
#pragma once

#include <cstdint>
#include <vector>

#include "atom.h"
#include "bitmatrix.h"
#include "bitvector.h"
#include "fsm.h"
#include "intset.h"
#include "listops.h"
#include "uvector.h"
#include "values.h"

namespace symdyn {

// ---- Conversions -------------------------------------------------------------------------

/// Empties `out`, then appends each element of `list` plus `offset` in list order; a non-int
/// element ends the program with "ivalue: wrong atom". Answers the size of `out`. Here and in
/// the other conversions, adding the offset wraps around at the 32-bit limits.
size_t list_to_uvector(const UList& list, uvector& out, int32_t offset = 0);
/// The entries of `v` plus `offset`, in vector order.
UList uvector_to_list(const uvector& v, int32_t offset = 0);
/// The entries of `v` plus `offset`, last entry first.
UList uvector_to_list_reversed(const uvector& v, int32_t offset = 0);
/// Resets `out` to `capacity`, then inserts each element of `list` plus `offset` in list
/// order. A non-int element: "ivalue: wrong atom"; an element outside the capacity: an
/// "error: " line naming list_to_intset; both end the program with exit status 1.
void list_to_intset(const UList& list, IntSet& out, int32_t capacity, int32_t offset = 0);
/// Empties `out` and appends one transition (p-1, a-1, q-1) per triple (p a q) of 1-based
/// numbers, so the symbol 0 becomes EPSILON. Answers 1 when no triple has symbol 0, else 0.
/// A non-int entry (a short triple too) ends the program with "ivalue: wrong atom".
int list_to_transitions(const UList& list, std::vector<Transition>& out);
/// For every component number c in increasing order (with `flag` non-zero only those whose
/// `info` entry is not 0), the increasing list of the vertices v with comp[v] == c, plus 1.
/// The components are numbered 0 .. info.size()-1.
UList components_to_list(const uvector& comp, const uvector& info, int flag);
/// Bit i plus `offset`, for i = 0 .. nbits()-1.
UList bits_to_list(const BitVector& bits, int32_t offset = 0);
/// One `bits_to_list` per row of `m`, rows in order.
UList rows_to_list(const BitMatrix& m, int32_t offset = 0);
/// The labels of the `kept` states in the kept order: state i's label is element i of
/// `labels`, or the int i+1 when `labels` is nil. States outside 0 .. n-1, or past the end of
/// a short label list, give nil.
UList select_labels(const UList& labels, const uvector& kept, int32_t n);
/// For each class 0 .. m-1 in order, the list of the labels (as in `select_labels`) of the
/// states 0 .. n-1 in that class, higher state numbers first. `classOf[i]` is state i's class;
/// entries outside 0 .. m-1 are skipped.
UList merge_labels(const UList& labels, const uvector& classOf, int32_t n, int32_t m);

// ---- Cellular automata --------------------------------------------------------------------

/// New CA applying `a`, then `b`.
UList composeCA(UList a, UList b);
/// Int 1 when every block of m cells (default 1) has the same number of preimages, else 0.
UList balancedCA(UList ca, UList m = UList());
/// Int 0 (not onto), 1 or 2 (onto, not one-to-one) or 3 (one-to-one).
UList classifyCA(UList ca);
/// `args` is the list (CA, configuration, steps, cyclic): the integer array of the
/// (steps+1)*n cells of the orbit, time-major. Configuration cells are taken as they are.
UList orbitCA(UList args);
/// New SA: the de Bruijn semiautomaton.
UList deBruijnCA(UList ca);
/// List of two SAs: the largest-subset automaton of the reversed de Bruijn semiautomaton, then
/// that of the de Bruijn semiautomaton itself. `nolabels` defaults to 1.
UList maxSubsetCA(UList ca, UList nolabels = UList());

// ---- Semiautomata and automata ------------------------------------------------------------

/// The ascending list of the states reached from `states` (an int or a list of ints) by
/// reading `word` (a text, 'a' for symbol 0). `machine` is an SA or an FA; any other class
/// answers nil. With the empty word: the start states in the given order.
UList imageSA(UList machine, UList states, UList word);
/// The list of the state sets along `word`: `states` itself, then the set after each letter.
/// Classes as `imageSA`; any other class answers nil.
UList traceSA(UList machine, UList states, UList word);
/// New FA: the SA with every state initial and final.
UList faSA(UList sa);
/// New Graph of the transitions of an SA, FA or DFA (one edge per joined pair); an empty
/// Graph for any other class.
UList graphFSM(UList machine);
/// New SA: the reversed copy, in natural order.
UList reverseSA(UList sa);
/// New FA: the reversed copy, initial and final states exchanged.
UList reverseFA(UList fa);
/// New DFA: product of `a` and `b`. `options`: nil (intersection, no labels), an int x
/// (intersect x), a list (x y) (intersect x, nolabels y); a list of another length as nil.
UList productDFA(UList a, UList b, UList options = UList());
/// New FA: the left quotient of `b` by `a`. `unused` must be an int when given.
UList quotientDFA(UList a, UList b, UList unused = UList());
/// New SA on the unordered pairs of states.
UList pairSA(UList sa);
/// New SA running `a` and `b` in lockstep.
UList productSA(UList a, UList b);
/// New SA: the subset automaton from `starts`, a list of lists of 1-based states.
UList subsetSA(UList sa, UList starts, UList nolabels = UList());
/// New DFA by the subset construction of an FA or SA; the empty DFA for any other class.
UList dfaFSM(UList machine, UList nolabels = UList());
/// Int: the number of reachable subsets of an FA or SA, a DFA's number of states, else 0.
UList subsetCountFSM(UList machine);
/// The state labels of an SA, FA or DFA (shared, not copied); nil for any other class.
UList labelsFSM(UList machine);
/// New minimal DFA of a DFA, FA or SA (determinized first); the empty DFA for any other
/// class. `nolabels` goes to both steps.
UList minimizeFSM(UList machine, UList nolabels = UList());
/// New DFA or FA: the accessible part of a DFA or FA; nil for any other class.
UList accessibleFSM(UList machine, UList nolabels = UList());
/// The words accepted by the DFA, grouped by length as `accepted_words` gives them.
UList wordsDFA(UList dfa, UList length);
/// New epsilon-free FA with the same language.
UList removeEpsFA(UList fa);
/// New epsilon-free SA of the SA that is the first element of `args`.
UList removeEpsSA(UList args);
/// List ((subset minimal result) F): the sizes of the three automata built and the Fischer
/// automaton F (without labels).
UList fischerSA(UList sa);
/// List (word, state): a synchronizing word as a text and the 1-based state it leads to; nil
/// when the machine has no synchronizing word.
UList synchronizeSA(UList sa);
/// List (n, k, then the n*k entries of the transition matrix, letter-major, 0-based).
UList tableDFA(UList dfa);

// ---- Semigroups ---------------------------------------------------------------------------

/// New SGroup generated by `generators` = (n, k, then the n*k table entries, 0-based). `level`
/// (default 1): 0 elements only, 1 also equations, anything else also D-classes.
UList makeSG(UList generators, UList level = UList());
/// List of the defining equations, each the list (left, right) of two texts.
UList equationsSG(UList sg);
/// List of the element names as texts, in element order.
UList namesSG(UList sg);
/// List of the regular D-classes, each ((kdim idim hdim) then its element images plus 1, row,
/// column, member, point, the point fastest); nil when generated below level 2.
UList dClassListSG(UList sg);
/// Writes the element listing on stdout; answers nil.
UList printElementsSG(UList sg);
/// Writes the name listing on stdout; answers nil.
UList printNamesSG(UList sg);
/// Writes the equations on stdout when there is at least one; answers nil.
UList printEquationsSG(UList sg);
/// Writes the D-classes on stdout when there is at least one; answers nil.
UList printDClassesSG(UList sg);
/// Int 1 when every H-class is trivial, else 0.
UList aperiodicSG(UList sg);

// ---- Graphs and general -------------------------------------------------------------------

/// The strongly connected components in component-number order, each the increasing list of
/// its vertices counted from 1; with a non-zero `flag` (default 0) only those with a cycle.
UList sccGraph(UList graph, UList flag = UList());
/// Int: the length in edges of the longest path of an acyclic graph.
UList longestPathGraph(UList graph);
/// Int by class: an int itself; a text's length in bytes; an integer array's entry count; a
/// big integer's number of bits (1 for zero); a machine's number of states; a semigroup's
/// size; a graph's vertex count; otherwise the list length (nil 0, other values 1).
UList sizeOf(UList x);

}  // namespace symdyn
