// A cellular automaton on a ring of n cells: the whole state-transition graph of its k^n
// configurations, and for which ring lengths the global map is one-to-one.
//
// Configuration x of a ring is the number sum of cell_i * k^i (cell 0 least significant); the
// new state of cell i comes from the window of cells i-h .. i-h+w-1 (mod n), h = w/2, as in
// evolution with cyclic rows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ca.h"
#include "uvector.h"

namespace symdyn {

/// The statistics of the state-transition graph of a ring.
struct BasinStats {
  uint64_t states = 0;                    // k^n configurations
  uint64_t garden_of_eden = 0;            // configurations without preimage
  uint64_t cyclic = 0;                    // configurations on cycles
  std::map<uint64_t, uint64_t> cycles;    // cycle length -> number of cycles
  uint64_t max_transient = 0;             // most steps from a configuration to its cycle
  std::map<uint64_t, uint64_t> indegree;  // number of preimages -> number of configurations
};

/// The image of ring configuration `x` of `n` cells (numbered as above). Requires k^n below
/// 2^64.
uint64_t ring_step(const CA& ca, uint32_t n, uint64_t x);

/// What keeps `ring_basins` from running: an invalid automaton, n = 0, or k^n past 2^40; "".
std::string ring_basins_problem(const CA& ca, uint32_t n);

/// The statistics of the ring of `n` cells, on `jobs` threads (0: the online cores); the
/// results do not depend on the number of threads. Preimages are counted one block of the
/// image's top cells at a time; the trees are then peeled from their Garden-of-Eden leaves
/// one layer per round (the rounds give the longest transient), and what remains is walked
/// cycle by cycle. Once a layer holds at most `walk_below` configurations and is more than
/// 7/8 of the layer before (thin trees, many rounds ahead), or at most min(walk_below, 16384),
/// the rest of the trees is peeled without rounds by threads that walk down from that layer,
/// carrying heights, so long thin trees cost their size rather than one round per layer; 0
/// keeps the rounds to the end (the same answers, slower on long transients). About k^n bytes
/// (4-bit counters, two bit sets and the lists), plus the heights of the configurations that the
/// walks reach from several sides, charged to the memory budget; polls check_cancel(). Stops
/// with an "error: " line (status 1) when `ring_basins_problem` is not empty.
void ring_basins(const CA& ca, uint32_t n, unsigned jobs, BasinStats& stats,
                 uint64_t walk_below = uint64_t{1} << 20);

/// For every ring length 1 .. `upto`, 1 when the map on the ring of that many cells is
/// one-to-one, else 0 (entry n-1 for length n). Decided on the ordered pair graph of the
/// de Bruijn graph without enumerating configurations: two ring configurations with one
/// image are a closed walk of length n through a pair of different windows. Costs about
/// upto * m^2 * k^2 / 64 word operations for the m pairs on cycles through such windows, and
/// m^2 / 8 bytes (charged to the budget).
std::vector<char> ring_injective(const CA& ca, uint32_t upto);

/// What keeps `ring_injective` from running: an invalid automaton, or more than 2^24 pairs
/// of de Bruijn words; else "".
std::string ring_injective_problem(const CA& ca);

}  // namespace symdyn
