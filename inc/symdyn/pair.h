// Products and pair automata of semiautomata, and the pair-graph classification.
#pragma once

#include <cstdint>

namespace symdyn {

class SA;

/// Runs A and B in lockstep: state (p, q) is p*n_B + q, transitions in natural order.
/// Both must be epsilon-free over the symbols 0 .. k-1 of A. Returns n_A*n_B.
uint32_t product(const SA& A, SA B, SA& R);

/// The machine on unordered pairs {i, j} (numbered by pair_index) of the states of M; a
/// pair moves on a letter only when both its states do. M must be epsilon-free. Returns
/// n(n+1)/2.
uint32_t pair_automaton(const SA& M, SA& P);

/// Classifies M by the strongly connected components of its pair graph: 0 when the
/// component of the diagonal pair {0,0} has more than n pairs on cycles, 3 when no other
/// component carries a cycle, 1 when such a component is connected to the diagonal
/// component in either direction, otherwise 2. M needs at least one state.
int pair_graph_class(const SA& M);

}  // namespace symdyn
