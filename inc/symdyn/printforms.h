// Printed forms of the library's machines, cellular automata and graphs: the text that writing
// a wrapped value to a stream produces. They are meant for people and are never read back.
// States and symbols are written 1-based, so the empty-word symbol EPSILON is written as 0.
// None of the forms ends with an end of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "ca.h"
#include "dfa.h"
#include "fa.h"
#include "fsm.h"
#include "graph.h"
#include "intset.h"
#include "uvector.h"

namespace symdyn {

/// The delimiters of every parenthesised sequence of the printed forms: an empty sequence
/// prints as "()", others as "(" x ", " y ... ")".
inline constexpr const char* seq_open = "(";
inline constexpr const char* seq_close = ")";
inline constexpr const char* seq_sep = ", ";

/// Writes the `count` entries of `elements`, each plus `offset`, as one sequence.
std::ostream& print_seq(std::ostream& os, const int32_t* elements, size_t count,
                        int32_t offset = 0);
/// The same for all entries of `elements`.
std::ostream& print_seq(std::ostream& os, const uvector& elements, int32_t offset = 0);

/// "SA[ " n ", " k ", " and the transitions as a sequence of "(p,a,q)" (1-based), then "]".
/// Example: "SA[ 2, 1, ((1,1,1), (1,1,2), (2,0,1))]".
std::ostream& print_sa(std::ostream& os, const SA& m);
/// "FA[ " n ", " k ", " transitions ", " initial states ", " final states "]", the state sets
/// as sequences in insertion order. Example: "FA[ 2, 1, ((1,1,2)), (1), (2)]".
std::ostream& print_fa(std::ostream& os, const FA& m);
/// "DFA[ " n ", " k ", " the matrix as a sequence of k rows (row a: the targets of the
/// states under letter a; "()" when n*k is 0) ", " initial ", " final states "]".
/// Example: "DFA[ 2, 2, ((2, 1), (1, 2)), 1, (2)]".
std::ostream& print_dfa(std::ostream& os, const DFA& m);
/// "CA[ " rule ", " width ", " k "]", e.g. "CA[ 110, 3, 2]".
std::ostream& print_ca(std::ostream& os, const CA& ca);
/// "Graph[" n ", " edges ", 4, " and one sequence of successors (1-based, list order) per
/// vertex, as a sequence, then "]". Edge labels are not printed. A graph without vertices is
/// "Graph[0, 0, 4, ()]".
std::ostream& print_graph(std::ostream& os, const Graph& g);

}  // namespace symdyn
