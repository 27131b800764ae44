// Cellular automata through their de Bruijn semiautomaton: balance, the classification of
// the global map and composition.
#pragma once

#include <cstdint>
#include <string>

namespace symdyn {

struct CA;
class SA;
class Graph;

/// The de Bruijn semiautomaton of X: states are the words of width-1 cells, and window e
/// gives the transition (e div k, t[e], e mod k^(width-1)); natural order.
void debruijn_sa(const CA& X, SA& M);

/// The de Bruijn graph of X: the same edges as debruijn_sa in window order, labelled with
/// the new state of each window.
void debruijn_graph(const CA& X, Graph& G);

/// 1 when every block of m cells has exactly k^(width-1) preimages of m+width-1 cells,
/// else 0. Sizes whose k^(m+width-1) exceeds 32 bits are an "error: " line and exit 1.
int balanced_ca(const CA& X, uint32_t m);

/// What makes `balanced_ca` with blocks of m cells stop, as its message (a valid CA and
/// k^(m+width-1) within 32 bits), or "".
std::string balanced_problem(const CA& ca, int32_t m);

/// 0: the global map is not onto; 1 and 2: onto and not one-to-one (1 when two distinct
/// configurations with one image agree on a half-line); 3: one-to-one.
int classify_ca(const CA& X);

/// R applies A, then B (width wA+wB-1). Different state counts, or a table that does not
/// fit in 32 bits, are an "error: " line and exit 1.
void compose_ca(const CA& A, const CA& B, CA& R);

/// What makes `compose_ca` stop, as its message (equal state counts, valid CAs and a composed
/// table within 31 bits), or "".
std::string compose_problem(const CA& a, const CA& b);

}  // namespace symdyn
