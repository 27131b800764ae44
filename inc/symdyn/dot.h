// Graphviz DOT drawings of machines, of a cellular automaton's de Bruijn graph and of graphs:
// the one writer behind the `dot` command and the Python pictures.
#pragma once

#include <ostream>
#include <string>

#include "atom.h"
#include "ca.h"
#include "dfa.h"
#include "fa.h"
#include "fsm.h"
#include "graph.h"

namespace symdyn {

/// "digraph SA { ... }": states numbered from 1, one edge per pair of states carrying all its
/// letters (a, b, ..., past z the symbol's number; "&epsilon;" for the empty word) in the order
/// of their first transition.
void write_sa_dot(std::ostream& os, const SA& m);
/// "digraph FA { ... }": as an SA, final states as double circles and an arrow from a point
/// ("start") into each initial state, in the order of the initial set.
void write_fa_dot(std::ostream& os, const FA& m);
/// "digraph DFA { ... }": as an FA with the one initial state (none without states); the
/// transitions are taken state by state, letter by letter.
void write_dfa_dot(std::ostream& os, const DFA& d);
/// "digraph CA { ... }": the de Bruijn graph of `ca`; vertices are the quoted words of width-1
/// cells (digits joined by "." when k > 10), each window an edge labelled with the new state.
/// Requires `ca_dot_problem(ca)` to be empty.
void write_ca_dot(std::ostream& os, const CA& ca);
/// "" when `write_ca_dot` draws `ca`, else why not: it needs 2 <= k, 2 <= width and at most
/// 65536 windows.
std::string ca_dot_problem(const CA& ca);
/// "digraph Graph { ... }": vertices numbered from 1, every edge drawn (parallel ones too), a
/// labelled graph's labels written a, b, ... for 0 .. 25 and as their number past that.
void write_graph_dot(std::ostream& os, const Graph& g);

/// The drawing of an SA, FA, DFA, CA or Graph value by the writers above; "" for any other
/// class, or for a CA that `ca_dot_problem` refuses. The writers charge what they build
/// before writing (and `dot_text` its text) to the memory budget, which may throw
/// MemoryBudgetError before anything is written.
std::string dot_text(const UList& value);

/// `dot_text` of `value` written to `os` as it is made (no text is held).
void write_dot(std::ostream& os, const UList& value);

}  // namespace symdyn
