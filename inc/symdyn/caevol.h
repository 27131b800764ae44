// Evolution of finite configurations under a CA, orbits, and the transient and period
// search. Rows are padded with h = width/2 cells on each side so that the update loop
// needs no boundary test.
#pragma once

#include <cstdint>

#include "ca.h"
#include "uvector.h"

namespace symdyn {

/// Copies the n cells of `config` into the zeroed padded `row` (n + 2*(width/2) ints) at
/// positions h .. h+n-1; with `cyclic` non-zero also fills the pads with the wrapped cells.
void init_row_ca(int32_t* row, const uvector& config, uint32_t width, int cyclic);

/// One synchronous update of n cells from padded row `src` into padded row `dst`, pads
/// included; `table` is the rule table of T = k^width entries. `src` is not changed.
/// Two-state rules on long rows are stepped 64 cells at a time (<symdyn/capacked.h>).
/// Cells outside 0 .. k-1 stop the process with a failed check before any table lookup.
void step_ca(const int32_t* src, int32_t* dst, const uvector& table, int32_t n, uint32_t width,
             uint32_t k, int32_t T, int cyclic);

/// step_ca on the 32-bit cells alone, for every automaton: the reference that the packed
/// path (taken by step_ca for two-state rules on long rows) is held to.
void step_ca_reference(const int32_t* src, int32_t* dst, const uvector& table, int32_t n,
                       uint32_t width, uint32_t k, int32_t T, int cyclic);

/// Row-pair form: flag 0 steps from row0 into row1, flag 1 from row1 into row0. The caller
/// toggles the flag after each step.
void step_ca(int32_t* row0, int32_t* row1, int flag, const uvector& table, int32_t n,
             uint32_t width, uint32_t k, int32_t T, int cyclic);

/// Records the orbit of `config` for `steps` steps into `orbit`: (steps+1)*n cells,
/// time-major (entry i*n + j is cell j at time i). Any width and k; two-state rules run on
/// packed rows (<symdyn/capacked.h>). Negative steps or an empty configuration give an
/// empty orbit. The size is checked against the memory budget before allocating.
void orbit_ca(const CA& ca, const uvector& config, int32_t steps, int cyclic, uvector& orbit);

/// orbit_ca on two padded 32-bit rows with step_ca, for every automaton: the reference the
/// packed rows are held to.
void orbit_ca_reference(const CA& ca, const uvector& config, int32_t steps, int cyclic,
                        uvector& orbit);

/// Follows the orbit of `config` under the 2-state `ca` for at most `bound` steps until a
/// configuration repeats: `trans` is the time of its first occurrence, `per` the distance
/// to the second. (0, 0) when nothing repeated within `bound` steps (or bound <= 0);
/// (0, 1) for an empty configuration. Requires ca.k == 2 (checked). Keeps a few packed rows
/// (Brent's cycle detection), whatever the bound.
void transient_periodic_ca(int32_t& trans, int32_t& per, const CA& ca, const uvector& config,
                           int32_t bound, int cyclic = 0);

/// The same answers from a row pair and a BitTrie of every configuration seen (memory grows
/// with the orbit and is charged to the budget). On cyclic rows shorter than width/2 the
/// row pair's pads still hold cells of two steps before, and transient_periodic_ca answers
/// from here.
void transient_periodic_ca_trie(int32_t& trans, int32_t& per, const CA& ca, const uvector& config,
                                int32_t bound, int cyclic = 0);

}  // namespace symdyn
