// Value operations on cellular automata.
#include <cstdint>
#include <cstdlib>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/debruijn.h>
#include <symdyn/diagnostics.h>
#include <symdyn/fsm.h>
#include <symdyn/ops.h>
#include <symdyn/subset.h>

#include "value_args.h"

namespace symdyn {

// The result is a fresh atom, so the output never overlaps an input, even when `a` and `b` are the
// same value.
UList composeCA(UList a, UList b) {
  UList result(new CAAtom());
  const CA& first = ca_value(a);
  const CA& second = ca_value(b);
  compose_ca(first, second, ca_value(result));
  return result;
}

UList balancedCA(UList ca, UList m) {
  const int32_t blocks = optional_int(m, 1);
  return UList(static_cast<int32_t>(balanced_ca(ca_value(ca), static_cast<uint32_t>(blocks))));
}

UList classifyCA(UList ca) {
  return UList(static_cast<int32_t>(classify_ca(ca_value(ca))));
}

// Takes its arguments as one list in fixed order: the automaton, the starting cells, the number of
// steps and the cyclic flag.
UList orbitCA(UList args) {
  UList result(new IntArrAtom());
  const CA& X = ca_value(list_element(args, 0));
  uvector config;
  list_to_uvector(list_element(args, 1), config, 0);
  const int32_t steps = list_element(args, 2).ivalue();
  const int32_t cyclic = list_element(args, 3).ivalue();
  // The array is counted in 32-bit ints; a longer orbit is refused before anything is allocated.
  if (steps >= 0 && (static_cast<int64_t>(steps) + 1) * static_cast<int64_t>(config.size()) >
                        static_cast<int64_t>(INT32_MAX)) {
    // The extra row is the starting configuration. With 1000 cells, 2147482 steps give 2147483000
    // cells and fit, while 2147483 steps give 2147484000 and stop here.
    print_error("orbitCA: (steps+1)*n cells do not fit in 32 bits");
    std::exit(1);
  }
  orbit_ca(X, config, steps, cyclic, intarr_value(result));
  return result;
}

UList deBruijnCA(UList ca) {
  UList result(new SAAtom());
  debruijn_sa(ca_value(ca), sa_value(result));
  return result;
}

// Answers a pair in fixed order: first the automaton built from the reversed de Bruijn machine,
// then the one from the machine itself. Labels are left out unless `nolabels` says otherwise.
UList maxSubsetCA(UList ca, UList nolabels) {
  const bool plain = optional_flag(nolabels, true);
  UList ofReversal(new SAAtom());
  UList ofMachine(new SAAtom());
  SA debruijn;
  debruijn_sa(ca_value(ca), debruijn);
  // reverse() works in place, so it gets a copy; the unreversed machine is still needed for the
  // second half.
  SA reversed(debruijn);
  reversed.reverse();
  max_subset_automaton(reversed, sa_value(ofReversal), plain);
  max_subset_automaton(debruijn, sa_value(ofMachine), plain);
  return make_list(std::move(ofReversal), std::move(ofMachine));
}

}  // namespace symdyn
