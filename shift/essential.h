// The essential part of a labelled graph, shared by the shift constructions.
#pragma once

#include <symdyn/fsm.h>

namespace symdyn {

/// `out` becomes G restricted to the states on a bi-infinite path (each has an arc in and an
/// arc out among them), renumbered in ascending order, epsilon moves kept as they are, arcs in
/// natural order without repeats, no labels.
void essential_part(const SA& G, SA& out);

}  // namespace symdyn
