// Finite state machines: the common base FSMachine and the semiautomaton SA.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "atom.h"
#include "uvector.h"

namespace symdyn {

class IntSet;
class Graph;

/// Symbol code of an empty-word transition; sorts before every real symbol.
inline constexpr int32_t EPSILON = -1;

/// Linked list of ints, the state lists of the machine operations.
using ilist = std::list<int32_t>;

/// One transition (source, symbol, target); natural order is lexicographic on the three.
struct Transition {
  int32_t source = 0;
  int32_t symbol = 0;
  int32_t target = 0;

  friend bool operator==(const Transition&, const Transition&) = default;
  friend std::strong_ordering operator<=>(const Transition&, const Transition&) = default;
};

/// The four cached property flags in field order; each is 0 = no, 1 = yes, 2 = unknown.
struct MachineFlags {
  int32_t epsFree;
  int32_t accessible;
  int32_t deterministic;
  int32_t minimal;
};

/// Common base of the machine classes: sizes, optional state labels, four tri-state flags.
class FSMachine {
 public:
  uint32_t _n;   ///< number of states 0 .. _n-1
  uint32_t _k;   ///< alphabet size; EPSILON is extra
  UList labels;  ///< nil (no labels) or a list with one value per state
  // epsFree is a lazily filled cache, so it may be settled through a const machine.
  mutable int32_t epsFree;
  int32_t accessible;
  int32_t deterministic;
  int32_t minimal;

  /// Machine with n states and k symbols; flags default to unknown, labels to nil.
  explicit FSMachine(uint32_t n = 0, uint32_t k = 0, int32_t epsFree = 2, int32_t accessible = 2,
                     int32_t deterministic = 2, int32_t minimal = 2, const UList& labels = UList());
  /// Copies sizes and flags and shares the label value.
  FSMachine(const FSMachine&) = default;
  FSMachine& operator=(const FSMachine&) = default;

  virtual ~FSMachine();
  virtual int32_t getEpsFree() const;
  virtual int32_t getAccessible() const;
  virtual int32_t getMinimal() const;
  virtual int32_t getDeterministic() const;
  /// Modifiable references through which algorithms set the flags of their results.
  virtual int32_t& refEpsFree();
  virtual int32_t& refAccessible();
  virtual int32_t& refMinimal();
  virtual int32_t& refDeterministic();
  /// True when `labels` is not the nil value.
  virtual bool hasLabels() const;

  /// Overwrites sizes, flags and labels at once.
  void set(uint32_t n, uint32_t k, int32_t epsFree, int32_t accessible, int32_t deterministic,
           int32_t minimal, const UList& labels);

  uint32_t numStates() const { return _n; }
  uint32_t numSymbols() const { return _k; }

  /// The label list, or the integer values (1 2 ... n) when the machine has no labels.
  UList stateLabels() const;

  /// All four flags in field order (epsFree, accessible, deterministic, minimal).
  MachineFlags flags() const;
};

/// Semiautomaton: states, symbols and an arbitrary transition relation (possibly partial,
/// nondeterministic, with EPSILON moves). Transitions stay in the order they were given.
class SA : public FSMachine {
 public:
  std::vector<Transition> transitions;  ///< in storage order; duplicates allowed

  /// Machine with no states, no symbols and no transitions.
  SA();
  /// Machine without transitions.
  SA(uint32_t n, uint32_t k, int32_t epsFree = 2, int32_t accessible = 2, int32_t deterministic = 2,
     int32_t minimal = 2, const UList& labels = UList());
  /// Machine holding a copy of `trans` in its order; settles epsFree.
  SA(uint32_t n, uint32_t k, const std::vector<Transition>& trans, int32_t epsFree = 2,
     int32_t accessible = 2, int32_t deterministic = 2, int32_t minimal = 2,
     const UList& labels = UList());
  /// Copies everything, then settles epsFree (no work when it is known).
  SA(const SA& other);
  SA& operator=(const SA&) = default;
  ~SA() override;

  /// Overwrites every field; the transitions are copied.
  void assign(uint32_t n, uint32_t k, const std::vector<Transition>& trans, int32_t epsFree,
              int32_t accessible, int32_t deterministic, int32_t minimal, const UList& labels);

  /// Appends one transition; no check, no flag update.
  void addTransition(int32_t source, int32_t symbol, int32_t target);
  size_t numTransitions() const { return transitions.size(); }
  const std::vector<Transition>& getTransitions() const { return transitions; }
  std::vector<Transition>& getTransitions() { return transitions; }

  /// Sorts in natural order, or with `bySymbol` by (symbol, source) only.
  void sort(bool bySymbol = false);
  /// Turns every transition around, then sorts in natural order.
  void reverse();

  /// Targets of (p, a) in storage order into `out` (cleared first); needs natural order.
  size_t successors(int32_t p, int32_t a, ilist& out) const;
  /// All successors of the states of `S` under `a`, ascending and each once; needs
  /// natural order.
  size_t image(const ilist& S, int32_t a, ilist& out) const;
  /// Resizes `table` to _n*_k lists; list a*_n+p gets the targets of p under a in
  /// transition order. Only for epsilon-free machines.
  void successorTable(std::vector<ilist>& table) const;
  /// Graph with an edge p -> q (once) for every transition, symbols ignored.
  void transitionGraph(Graph& G) const;
  /// Graph of the EPSILON transitions; returns whether there is any.
  bool epsilonGraph(Graph& G) const;
  /// Whether no transition carries EPSILON; evaluated once and cached in epsFree.
  bool isEpsFree() const;

  /// Sub-semiautomaton on the members of `sub` (capacity numStates()), appended to `out`;
  /// the kept states are renumbered in ascending order of their old numbers.
  void select(const IntSet& sub, SA& out) const;
  /// Sub-semiautomaton on the distinct states of `L`, the i-th of L becoming state i;
  /// labelled from this machine unless `nolabels`. Returns out's _n.
  uint32_t select_states(SA& out, const ilist& L, bool nolabels = false) const;
  /// Epsilon-free equivalent: every symbol move is followed by the epsilon closure of its
  /// target.
  void remove_epsilon(SA& out) const;
};

}  // namespace symdyn
