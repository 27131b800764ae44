// Library values: wrapper atoms that carry one object of a library type (integer arrays, big
// integers, semiautomata, automata, cellular automata, semigroups, graphs) through the value
// interface, and the typed accessors that take the held object out of a handle.
//
// A wrapper holds its object by value and owns it. Handles share a wrapper; only `copy` (and
// `rebuild` of the two plain types) makes a second held object. A reference answered by an
// accessor points into the shared wrapper and is valid while some handle keeps it alive.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <ostream>
#include <utility>

#include "atom.h"
#include "ca.h"
#include "dfa.h"
#include "fa.h"
#include "fsm.h"
#include "graph.h"
#include "sgroup.h"
#include "uvector.h"

namespace symdyn {

/// An array of signed 32-bit ints. Prints each element followed by two spaces.
class IntArrAtom final : public RefAtom {
 public:
  IntArrAtom() = default;
  /// A copy of `v`, element by element.
  explicit IntArrAtom(const uvector& v) : held_(v) {}
  explicit IntArrAtom(uvector&& v) noexcept : held_(std::move(v)) {}

  uvector& value() { return held_; }
  const uvector& value() const { return held_; }

  Atom* copy() const override { return new IntArrAtom(held_); }
  int atom_type() const override { return INTARR; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// A deep copy, like `copy`.
  UList rebuild(RebuildContext context) const override;

 private:
  uvector held_;
};

/// An arbitrary-precision signed integer. Prints in base 10.
class IntegerAtom final : public RefAtom {
 public:
  /// Zero.
  IntegerAtom();
  explicit IntegerAtom(long v);
  /// The number written in base 10 in `text`; a text that is no decimal number (or a null
  /// pointer) gives 0.
  explicit IntegerAtom(const char* text);
  /// A copy of the number.
  explicit IntegerAtom(mpz_srcptr v);
  IntegerAtom(const IntegerAtom& other);
  IntegerAtom& operator=(const IntegerAtom&) = delete;
  ~IntegerAtom() override;

  mpz_t& value() { return held_; }
  const mpz_t& value() const { return held_; }

  Atom* copy() const override { return new IntegerAtom(*this); }
  int atom_type() const override { return INTEGER; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// A deep copy, like `copy`.
  UList rebuild(RebuildContext context) const override;

 private:
  mpz_t held_;
};

/// A semiautomaton. Prints "SA[ " ...
class SAAtom final : public RefAtom {
 public:
  /// 0 states, 0 symbols.
  SAAtom() = default;
  /// n states, k symbols, no transitions, flags unknown, no labels.
  SAAtom(uint32_t n, uint32_t k) : held_(n, k) {}
  explicit SAAtom(const SA& m) : held_(m) {}

  SA& value() { return held_; }
  const SA& value() const { return held_; }

  Atom* copy() const override { return new SAAtom(held_); }
  int atom_type() const override { return SAA; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// This wrapper itself (a new reference).
  UList rebuild(RebuildContext context) const override;

 private:
  SA held_;
};

/// A finite automaton. Prints "FA[ " ...
class FAAtom final : public RefAtom {
 public:
  FAAtom() = default;
  /// n states, k symbols, no transitions, empty initial and final sets of capacity n.
  FAAtom(uint32_t n, uint32_t k) : held_(n, k) {}
  explicit FAAtom(const FA& m) : held_(m) {}

  FA& value() { return held_; }
  const FA& value() const { return held_; }

  Atom* copy() const override { return new FAAtom(held_); }
  int atom_type() const override { return FAA; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// This wrapper itself (a new reference).
  UList rebuild(RebuildContext context) const override;

 private:
  FA held_;
};

/// A complete deterministic automaton. Prints "DFA[ " ...; two DFA values are `equal` when
/// their machines compare equal.
class DFAAtom final : public RefAtom {
 public:
  DFAAtom() = default;
  /// n states over k letters, every transition to state 0, no final state.
  DFAAtom(int n, int k) : held_(n, k) {}
  explicit DFAAtom(const DFA& m) : held_(m) {}

  DFA& value() { return held_; }
  const DFA& value() const { return held_; }

  Atom* copy() const override { return new DFAAtom(held_); }
  int atom_type() const override { return DFAA; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// This wrapper itself (a new reference).
  UList rebuild(RebuildContext context) const override;
  bool equal_held(const RefAtom& other) const override;

 private:
  DFA held_;
};

/// A cellular automaton. Prints "CA[ " rule ", " width ", " k "]".
class CAAtom final : public RefAtom {
 public:
  /// Width 0, 0 states, rule 0.
  CAAtom() = default;
  explicit CAAtom(const CA& ca) : held_(ca) {}
  explicit CAAtom(CA&& ca) : held_(std::move(ca)) {}

  CA& value() { return held_; }
  const CA& value() const { return held_; }

  Atom* copy() const override { return new CAAtom(held_); }
  int atom_type() const override { return CAA; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// This wrapper itself (a new reference).
  UList rebuild(RebuildContext context) const override;

 private:
  CA held_;
};

/// A transformation semigroup. Prints its summary ("SGroup  " ...).
class SGAtom final : public RefAtom {
 public:
  SGAtom() = default;
  explicit SGAtom(const SGroup& sg) : held_(sg) {}
  explicit SGAtom(SGroup&& sg) : held_(std::move(sg)) {}

  SGroup& value() { return held_; }
  const SGroup& value() const { return held_; }

  Atom* copy() const override { return new SGAtom(held_); }
  int atom_type() const override { return SGA; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// This wrapper itself (a new reference).
  UList rebuild(RebuildContext context) const override;

 private:
  SGroup held_;
};

/// A directed graph. Prints "Graph[" ...
class GraphAtom final : public RefAtom {
 public:
  GraphAtom() = default;
  /// n vertices without edges, labelled when `labels` != 0 (as `Graph(n, labels)`).
  GraphAtom(int32_t n, int32_t labels) : held_(n, labels) {}
  explicit GraphAtom(const Graph& g) : held_(g) {}
  explicit GraphAtom(Graph&& g) : held_(std::move(g)) {}

  Graph& value() { return held_; }
  const Graph& value() const { return held_; }

  Atom* copy() const override { return new GraphAtom(held_); }
  int atom_type() const override { return GRAPH; }
  std::ostream& print_tail(std::ostream& os) const override { return print(os); }
  std::ostream& print(std::ostream& os) const override;
  /// This wrapper itself (a new reference).
  UList rebuild(RebuildContext context) const override;

 private:
  Graph held_;
};

// Typed accessors. Each tests the dynamic class of the atom (not its tag) and answers the held
// object; a value of another class writes "error: <Class>: wrong atom type" on stderr and ends
// the process with exit status 1.

/// The array of an IntArrAtom ("IntArrAtom: wrong atom type").
uvector& intarr_value(const UList& x);
/// The number of an IntegerAtom ("IntegerAtom: wrong atom type").
mpz_t& integer_value(const UList& x);
/// The SA of an SAAtom ("SAAtom: wrong atom type"); an FAAtom is not an SAAtom.
SA& sa_value(const UList& x);
/// The FA of an FAAtom ("FAAtom: wrong atom type").
FA& fa_value(const UList& x);
/// The DFA of a DFAAtom ("DFAAtom: wrong atom type").
DFA& dfa_value(const UList& x);
/// The CA of a CAAtom ("CAAtom: wrong atom type").
CA& ca_value(const UList& x);
/// The SGroup of an SGAtom ("SGAtom: wrong atom type").
SGroup& sg_value(const UList& x);
/// The Graph of a GraphAtom ("GraphAtom: wrong atom type").
Graph& graph_value(const UList& x);

}  // namespace symdyn
