// Value operations on semiautomata, finite automata and deterministic automata.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/dfaproduct.h>
#include <symdyn/fa.h>
#include <symdyn/fischer.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>
#include <symdyn/inclusion.h>
#include <symdyn/listops.h>
#include <symdyn/minimize.h>
#include <symdyn/ops.h>
#include <symdyn/ops_fsm.h>
#include <symdyn/pair.h>
#include <symdyn/subset.h>
#include <symdyn/sync.h>
#include <symdyn/words.h>

#include "value_args.h"

namespace symdyn {

namespace {

// The semiautomaton part of an SA or FA value, or null for any other class.
const SA* semiautomaton_of(const UList& machine) {
  switch (machine.atom_type()) {
    case SAA:
      return &sa_value(machine);
    case FAA:
      // An FA is also an SA, so its address converts directly. The pointer leads into the value
      // held by `machine` and is good only as long as that value lives.
      return &fa_value(machine);
    default:
      return nullptr;
  }
}

// Image lookups need the natural order; a machine stored in another order (as a file may
// give it) is looked up through a sorted copy.
const SA& in_natural_order(const SA& M, SA& scratch) {
  // The answer refers either to M itself or to `scratch`, so both must outlive its use. Callers
  // therefore declare `scratch` before they bind the result, and a sorted machine costs one scan
  // and no copy.
  if (std::is_sorted(M.transitions.begin(), M.transitions.end())) return M;
  scratch = M;
  scratch.sort();
  return scratch;
}

// The start states of imageSA and traceSA, 0-based: an int s or a list of ints.
ilist start_states(const UList& states) {
  // An out-of-range start wraps around rather than overflow, as in list_to_uvector.
  if (states.atom_type() == INT)
    return ilist{static_cast<int32_t>(static_cast<uint32_t>(states.ivalue()) - 1u)};
  // Each element is shifted from 1-based to 0-based, so the list 3 1 becomes 2 0, and nil gives no
  // start states.
  uvector v;
  list_to_uvector(states, v, -1);
  return ilist(v.begin(), v.end());
}

UList ilist_to_list(const ilist& states, int32_t offset) {
  return uvector_to_list(uvector(states.begin(), states.end()), offset);
}

// Walks `word` from `states`; each set after a letter goes to `visit`. Answers the last set.
template <class Visit>
ilist follow_word(const SA& M, ilist current, const char* word, Visit visit) {
  // Holds the image being built; after the swap it keeps the previous set's storage for the next
  // letter. M must be in natural order, which callers get from in_natural_order.
  ilist next;
  for (const char* c = word; *c != '\0'; ++c) {
    // 'a' is 97 and becomes symbol 0, 'c' becomes 2. Going through signed char gives the same
    // symbol whether plain char is signed or not: the byte 0xff reads as -1 and becomes -98
    // everywhere.
    M.image(current, static_cast<int32_t>(static_cast<signed char>(*c)) - 97, next);
    current.swap(next);
    visit(current);
  }
  // For an empty word the loop never runs, so this is the start set unchanged and `visit` is never
  // called.
  return current;
}

}  // namespace

// Answers the 1-based states reached after the whole word, or nil when the machine is neither an
// SA nor an FA. The start comes from `states` alone; an FA's own initial states play no part.
UList imageSA(UList machine, UList states, UList word) {
  const SA* held = semiautomaton_of(machine);
  if (held == nullptr) return UList();
  ilist start = start_states(states);
  const char* text = word.svalue();
  SA scratch;
  const SA& M = in_natural_order(*held, scratch);
  return ilist_to_list(follow_word(M, std::move(start), text, [](const ilist&) {}), 1);
}

// Answers one element more than the word has letters: the start, then the set after each letter.
// The word "ab" gives three elements.
UList traceSA(UList machine, UList states, UList word) {
  const SA* held = semiautomaton_of(machine);
  if (held == nullptr) return UList();
  ilist start = start_states(states);
  const char* text = word.svalue();
  SA scratch;
  const SA& M = in_natural_order(*held, scratch);
  // The first element is the caller's own value, so a start given as an int stays an int here,
  // while the later elements are lists.
  UList trace = cons(states, UList());
  follow_word(M, std::move(start), text, [&trace](const ilist& set) {
    trace = cons(ilist_to_list(set, 1), std::move(trace));
  });
  // Each set was consed onto the front, latest first, so the list is turned round into word order.
  return reverse_list(std::move(trace));
}

UList faSA(UList sa) {
  UList result(new FAAtom());
  fa_from_sa(sa_value(sa), fa_value(result));
  return result;
}

UList graphFSM(UList machine) {
  UList result(new GraphAtom());
  // G refers to the graph inside `result`, so filling it fills the answer. A value of another
  // class leaves that graph as it was constructed.
  Graph& G = graph_value(result);
  switch (machine.atom_type()) {
    case SAA:
      sa_value(machine).transitionGraph(G);
      break;
    case FAA:
      fa_value(machine).transitionGraph(G);
      break;
    case DFAA:
      transitionGraph(dfa_value(machine), G);
      break;
    default:
      break;
  }
  return result;
}

UList reverseSA(UList sa) {
  UList result(new SAAtom());
  SA& R = sa_value(result);
  // reverse() works in place, so the machine is copied into the result first and the caller's
  // value stays as it was.
  R = sa_value(sa);
  R.reverse();
  return result;
}

UList reverseFA(UList fa) {
  UList result(new FAAtom());
  FA& R = fa_value(result);
  R = fa_value(fa);
  R.reverse();
  return result;
}

// `options` may be nil, an int or a list. Nil keeps both defaults of 1, an int sets `intersect`
// alone, and a list of exactly two sets `intersect` and then `nolabels`.
UList productDFA(UList a, UList b, UList options) {
  int32_t intersect = 1;
  int32_t nolabels = 1;
  if (options.atom_type() == CONS) {
    // A list of any other length is ignored as a whole, leaving both defaults in force.
    if (list_length(options) == 2) {
      intersect = options.car().ivalue();
      nolabels = options.cdr().car().ivalue();
    }
  } else if (!options.is_nil()) {
    intersect = options.ivalue();
  }
  UList result(new DFAAtom());
  const DFA& A = dfa_value(a);
  const DFA& B = dfa_value(b);
  dfa_product(A, B, dfa_value(result), intersect != 0, nolabels != 0);
  return result;
}

UList quotientDFA(UList a, UList b, UList unused) {
  static_cast<void>(optional_int(unused, 0));  // must be an int when given
  UList result(new FAAtom());
  const DFA& A = dfa_value(a);
  const DFA& B = dfa_value(b);
  left_quotient(A, B, fa_value(result));
  return result;
}

UList pairSA(UList sa) {
  UList result(new SAAtom());
  pair_automaton(sa_value(sa), sa_value(result));
  return result;
}

UList productSA(UList a, UList b) {
  UList result(new SAAtom());
  const SA& A = sa_value(a);
  const SA& B = sa_value(b);
  product(A, B, sa_value(result));
  return result;
}

// `starts` is handed on just as the caller wrote it, without the shift to 0-based states that
// start_states makes.
UList subsetSA(UList sa, UList starts, UList nolabels) {
  const bool plain = optional_flag(nolabels, true);
  UList result(new SAAtom());
  subset_automaton(sa_value(sa), sa_value(result), starts, plain);
  return result;
}

UList dfaFSM(UList machine, UList nolabels) {
  const bool plain = optional_flag(nolabels, true);
  // Created before the class is looked at, so a value that is neither FA nor SA is answered with
  // this untouched DFA, not with nil.
  UList result(new DFAAtom());
  switch (machine.atom_type()) {
    case FAA:
      fa_to_dfa(fa_value(machine), dfa_value(result), plain);
      break;
    case SAA:
      sa_to_dfa(sa_value(machine), dfa_value(result), plain);
      break;
    default:
      break;
  }
  return result;
}

UList subsetCountFSM(UList machine) {
  uint32_t count = 0;
  switch (machine.atom_type()) {
    case FAA:
      count = subset_count(fa_value(machine));
      break;
    case SAA:
      count = sa_subset_count(sa_value(machine));
      break;
    case DFAA:
      // A DFA is already deterministic, so its own state count is the answer. Classes not listed
      // here give 0.
      count = dfa_value(machine)._n;
      break;
    default:
      break;
  }
  return UList(static_cast<int32_t>(count));
}

UList labelsFSM(UList machine) {
  switch (machine.atom_type()) {
    case SAA:
      return sa_value(machine).labels;
    case FAA:
      return fa_value(machine).labels;
    case DFAA:
      return dfa_value(machine).labels;
    default:
      return UList();
  }
}

UList minimizeFSM(UList machine, UList nolabels) {
  const bool plain = optional_flag(nolabels, true);
  UList result(new DFAAtom());
  DFA& out = dfa_value(result);
  // Holds the intermediate DFA for FA and SA input. Both steps get the same `plain`, since labels
  // dropped while determinizing could not be restored by minimizing. A DFA skips this step.
  DFA determinized;
  switch (machine.atom_type()) {
    case DFAA:
      minimize(dfa_value(machine), out, plain);
      break;
    case FAA:
      fa_to_dfa(fa_value(machine), determinized, plain);
      minimize(determinized, out, plain);
      break;
    case SAA:
      sa_to_dfa(sa_value(machine), determinized, plain);
      minimize(determinized, out, plain);
      break;
    default:
      break;
  }
  return result;
}

// Only DFA and FA values are handled, and the answer has the class of the input; an SA gets nil
// like any other class.
UList accessibleFSM(UList machine, UList nolabels) {
  const bool plain = optional_flag(nolabels, true);
  switch (machine.atom_type()) {
    case DFAA: {
      UList result(new DFAAtom());
      accessible_part(dfa_value(machine), dfa_value(result), plain);
      return result;
    }
    case FAA: {
      UList result(new FAAtom());
      accessible_part(fa_value(machine), fa_value(result), plain);
      return result;
    }
    default:
      return UList();
  }
}

UList wordsDFA(UList dfa, UList length) {
  const DFA& D = dfa_value(dfa);
  return accepted_words(D, length.ivalue());
}

UList removeEpsFA(UList fa) {
  UList result(new FAAtom());
  remove_epsilon(fa_value(fa), fa_value(result));
  return result;
}

// `args` is a list whose first element is the semiautomaton; further elements are not read.
UList removeEpsSA(UList args) {
  UList result(new SAAtom());
  sa_value(args.car()).remove_epsilon(sa_value(result));
  return result;
}

// Answers a two-element list: the three state counts in the order subset, minimal, result, and
// then the automaton itself.
UList fischerSA(UList sa) {
  UList result(new SAAtom());
  const FischerSizes sizes = fischer_automaton(sa_value(sa), sa_value(result), true);
  UList counts = make_list(UList(static_cast<int32_t>(sizes.subset)),
                           UList(static_cast<int32_t>(sizes.minimal)),
                           UList(static_cast<int32_t>(sizes.result)));
  return make_list(std::move(counts), std::move(result));
}

UList synchronizeSA(UList sa) {
  const SA& held = sa_value(sa);
  // Without states there is no state to answer.
  if (held.numStates() == 0) return UList();
  SA scratch;
  const SA& M = in_natural_order(held, scratch);
  std::string word;
  const size_t state = synchronize_fischer(M, word);
  // The failure marker is not a state, so it has to be tested before the shift to 1-based
  // numbering below.
  if (state == SYNC_FAILED) return UList();
  return make_list(UList(word), UList(static_cast<int32_t>(state + 1)));
}

// Answers one flat list: the number of states, the number of letters, then the matrix with its
// targets left 0-based. Two states that one letter swaps give 2 1 1 0.
UList tableDFA(UList dfa) {
  const DFA& D = dfa_value(dfa);
  UList entries = uvector_to_list(D.trmat, 0);
  return cons(UList(static_cast<int32_t>(D._n)),
              cons(UList(static_cast<int32_t>(D._k)), std::move(entries)));
}

namespace {

// The language of an SA (every state initial and final), FA or DFA value as an FA; false for
// another class.
bool language_of(const UList& machine, FA& out) {
  switch (machine.atom_type()) {
    case SAA:
      fa_from_sa(sa_value(machine), out);
      return true;
    case FAA:
      out = fa_value(machine);
      return true;
    case DFAA:
      fa_from_dfa(dfa_value(machine), out);
      return true;
    default:
      return false;
  }
}

// Inverse of the letter reading in follow_word: 0 gives 'a' and 2 gives 'c'. With the limit of 31
// symbols in `comparable`, the highest symbol 30 gives 127, the last value a signed char can hold.
std::string letters(const std::vector<int32_t>& word) {
  std::string text;
  for (int32_t s : word) text += static_cast<char>('a' + s);
  return text;
}

UList answer_value(const LanguageAnswer& answer) {
  return make_list(UList(answer.holds ? 1 : 0), UList(letters(answer.word)));
}

// Both languages as FAs over the same alphabet of at most 31 letters.
bool comparable(const UList& a, const UList& b, FA& A, FA& B) {
  // The order matters: the symbol counts are read only once both languages have been built.
  return language_of(a, A) && language_of(b, B) && A.numSymbols() == B.numSymbols() &&
         A.numSymbols() <= 31;
}

}  // namespace

UList minimizeMethodFSM(UList machine, UList method) {
  if (method.atom_type() != STRING) return UList();
  const std::string name = method.svalue();
  FA M;
  // The name is tested first, so an unknown method answers nil without building the FA.
  if ((name != "hopcroft" && name != "brzozowski" && name != "auto") || !language_of(machine, M))
    return UList();
  // This method works on the machine as given, through minimizeFSM without labels; here M served
  // only to turn away other classes. The two methods below work on M.
  if (name == "hopcroft") return minimizeFSM(std::move(machine), UList(1));
  UList result(new DFAAtom());
  if (name == "brzozowski") {
    minimize_brzozowski(M, dfa_value(result));
  } else {
    minimize_auto(M, dfa_value(result));
  }
  return result;
}

// The operands are passed on in the order given, and inclusion is not symmetric, so swapping them
// asks a different question.
UList includesFSM(UList a, UList b, UList shortest) {
  const bool exact = optional_int(shortest, 0) != 0;
  FA A, B;
  if (!comparable(a, b, A, B)) return UList();
  return answer_value(fa_included(A, B, exact));
}

UList equivalentFSM(UList a, UList b, UList shortest) {
  const bool exact = optional_int(shortest, 0) != 0;
  // Two DFAs are compared directly, without becoming FAs. This path bypasses `comparable`, so it
  // has to make the same alphabet checks itself. A DFA paired with an FA or SA takes the general
  // path below.
  if (a.atom_type() == DFAA && b.atom_type() == DFAA) {
    const DFA& A = dfa_value(a);
    const DFA& B = dfa_value(b);
    if (A.numSymbols() != B.numSymbols() || A.numSymbols() > 31) return UList();
    return answer_value(dfa_equivalent(A, B, exact));
  }
  FA A, B;
  if (!comparable(a, b, A, B)) return UList();
  return answer_value(fa_equivalent(A, B, exact));
}

UList synchronizeExactSA(UList sa, UList shortest) {
  const bool exact = optional_int(shortest, 0) != 0;
  const SA& held = sa_value(sa);
  SA scratch;
  const SA& M = in_natural_order(held, scratch);
  std::string word;
  // The flag only picks the search. Both fill `word` and report failure with the same marker, so
  // the code after this serves either.
  const size_t state = exact ? synchronize_shortest(M, word) : synchronize_exact(M, word);
  if (state == SYNC_FAILED) return UList();
  return make_list(UList(word), UList(static_cast<int32_t>(state + 1)));
}

}  // namespace symdyn
