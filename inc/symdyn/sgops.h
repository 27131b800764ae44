// Semigroups of machines and the D-class structure, in the library and on values.
#pragma once

#include "atom.h"
#include "dfa.h"
#include "fa.h"
#include "uvector.h"

namespace symdyn {

/// The generator table of the transition semigroup of `dfa`: generator a is letter a, so the
/// table is the transition matrix itself (entry a*n + q: the target of q under a). With
/// `monoid` the identity on the states follows as one more generator, named by the letter
/// after the machine's last one.
uvector transition_table(const DFA& dfa, bool monoid);

/// The subset DFA of an SA (every state initial and final), whose transition semigroup
/// stands for the machine's; without state labels.
void subset_dfa(const SA& sa, DFA& out);
/// The subset DFA of an FA, likewise.
void subset_dfa(const FA& fa, DFA& out);

/// The D-class structure of the semigroup of (n, k, then the n*k table entries, 0-based), as
/// the list (size, D-classes...), each D-class the list (rank, R-classes, L-classes, H-class
/// size, size, regular 1/0, idempotents, (the representative's images plus 1)), in the order
/// of `sg_structure`. Numbers past 32 bits are big integers.
UList structureSG(UList generators);

/// New SGroup: the transition semigroup of an SA or FA (through `subset_dfa`) or DFA value.
/// `options`: nil (a semigroup, level 1), an int (the monoid flag) or the list (monoid level).
/// A machine without states has no transformations: answers nil.
UList transitionSG(UList machine, UList options = UList());

}  // namespace symdyn
