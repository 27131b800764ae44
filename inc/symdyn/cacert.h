// What the class of a cellular automaton rests on: a shortest block without preimage, a
// shortest pair of ring configurations with one image, the inverse rule of a one-to-one map,
// the neighbourhood a rule really uses, and the Welch indices of an onto map.
//
// Blocks and configurations are cells 0 .. k-1, left to right. A window of w cells is read as
// in <symdyn/ca.h>: leftmost cell most significant. On a ring of n cells the new state of cell
// i comes from the window of cells i-h .. i-h+w-1 (mod n), h = w/2, as in evolution.
#pragma once

#include <cstdint>
#include <string>

#include "ca.h"
#include "uvector.h"

namespace symdyn {

/// A shortest block with no preimage (an orphan, or Garden-of-Eden block), the first in the
/// order of base-k values among the shortest. Found by a breadth-first search over the sets of
/// de Bruijn words that can end a preimage, from the set of all words. False (and `block`
/// emptied) when every block has a preimage, that is when the global map is onto; the search
/// then visits every reachable set. The sets are charged to the memory budget.
bool orphan_ca(const CA& ca, uvector& block);

/// Two different configurations `x` and `y` on a ring of n cells with the same image, n as
/// small as it can be (a shortest closed walk through a pair of different windows in the
/// ordered pair graph of the de Bruijn graph). Every automaton that is not one-to-one has such
/// a pair; false (both emptied) when the global map is one-to-one. Charged to the budget.
bool collision_ca(const CA& ca, uvector& x, uvector& y);

/// Two different blocks `x` and `y` of one length with the same image that agree on their
/// first and last w-1 cells (a diamond), as short as can be. Such a pair exists exactly when
/// the global map is not onto (an onto map has none: its collisions are on rings, see
/// collision_ca); false (both emptied) for an onto map. A shortest walk in the ordered pair
/// graph from the diagonal back to it; charged to the budget.
bool diamond_ca(const CA& ca, uvector& x, uvector& y);

/// The inverse of a one-to-one automaton: `inverse` (same k, width W') and `offset` o such
/// that for every configuration x with image y, x_i is the new state of `inverse` for the
/// window y_{i+o} .. y_{i+o+W'-1}. W' is the smallest width for which some window determines
/// the cell; among the windows of that width the one with the largest offset is taken. False
/// when the map is not one-to-one (inverse and offset untouched). Stops with an "error: " line
/// (status 1) when `inverse_problem` finds the inverse's table too large to build.
bool inverse_ca(const CA& ca, CA& inverse, int32_t& offset);

/// What keeps `inverse_ca` from building the inverse of `ca` (not one-to-one is not a
/// problem): an invalid automaton, or an inverse whose k^W' table or k^(W'+w-1) preimage
/// blocks pass 2^28; else "". Runs the width search of `inverse_ca`.
std::string inverse_problem(const CA& ca);

/// The number of cells in the shortest block of the window that the new state depends on
/// (0 for a constant rule), and in `offset` the position of its first cell relative to the
/// cell being updated (window cell j is at j - width/2; 0 for a constant rule).
uint32_t neighbourhood_ca(const CA& ca, int32_t& offset);

/// Welch indices of an onto automaton: left · middle · right = k^(w-1); `degree` is the number
/// of preimages of a doubly transitive configuration, which equals the middle index.
struct WelchIndices {
  uint64_t left = 0;
  uint64_t middle = 0;
  uint64_t right = 0;
  uint64_t degree = 0;
};

/// The Welch indices of `ca`, false when its global map is not onto (`w` untouched).
/// k^(w-1) divided by the fewest de Bruijn words that can end a preimage of one block gives
/// the left index, the same from the start of the block the right index. The sets of words
/// reached are charged to the budget.
bool welch_ca(const CA& ca, WelchIndices& w);

}  // namespace symdyn
