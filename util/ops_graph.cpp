// Value operations on graphs, and the size of any value.
#include <gmp.h>

#include <symdyn/graph.h>
#include <symdyn/listops.h>
#include <symdyn/ops.h>
#include <symdyn/sgroup.h>

#include "value_args.h"

namespace symdyn {

// Unwraps a graph value, runs the component or longest path computation on it, and wraps the
// answer as a value again. A separate switch measures a value by its atom type, and types without
// a case of their own are counted as lists. A nil flag reaches the component listing as 0.
UList sccGraph(UList graph, UList flag) {
  const int32_t cyclicOnly = optional_int(flag, 0);
  const Graph& G = graph_value(graph);
  uvector comp;
  uvector info;
  G.scc(comp, info);
  return components_to_list(comp, info, cyclicOnly);
}

UList longestPathGraph(UList graph) {
  return UList(graph_value(graph).longest_path());
}

UList sizeOf(UList x) {
  switch (x.atom_type()) {
    case INT:
      return UList(x.ivalue());
    case STRING:
      return UList(static_cast<int32_t>(static_cast<const StringAtom*>(x.get())->size()));
    case INTARR:
      return UList(static_cast<int32_t>(intarr_value(x).size()));
    case INTEGER:
      // The size of a big integer is its bit length, sign ignored: 8 gives 4, and zero gives 1.
      return UList(static_cast<int32_t>(mpz_sizeinbase(integer_value(x), 2)));
    case SAA:
      return UList(static_cast<int32_t>(sa_value(x)._n));
    case FAA:
      return UList(static_cast<int32_t>(fa_value(x)._n));
    case DFAA:
      return UList(static_cast<int32_t>(dfa_value(x)._n));
    case SGA:
      return UList(static_cast<int32_t>(sg_value(x).size));
    case GRAPH:
      return UList(static_cast<int32_t>(graph_value(x).nvertices));
    default:
      return UList(list_length(std::move(x)));
  }
}

}  // namespace symdyn
