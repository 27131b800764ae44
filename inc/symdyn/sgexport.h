// A transformation semigroup written for other programs: GAP input and JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "sgroup.h"
#include "sgstructure.h"
#include "uvector.h"

namespace symdyn {

/// k generators on the points 0 .. n-1: entry p + n*j of `table` is the image of p under
/// generator j (the layout of `SGroupBuilder`).
struct SGGenerators {
  int32_t n = 0;
  int32_t k = 0;
  uvector table;
};

/// The listings a JSON export holds beside the degree, the generators and the summary.
struct SGListings {
  bool elements = false, names = false, equations = false, dclasses = false;
};

/// GAP input: "S := Semigroup(Transformation([...]), ...);" and, when `sg` is given (computed
/// at level 1 or 2), the presentation F := FreeSemigroup(k), R := [...], P := F / R. No
/// generators: the one line "# no generators: the empty semigroup".
void write_sg_gap(std::ostream& os, const SGGenerators& g, const SGroup* sg);

/// One JSON object: "degree", "generators" (images counted from 1), with `sg` its "summary"
/// and the listings asked for (elements, names, equations, D-classes at level 2), with `st`
/// the "structure" of its D-classes.
void write_sg_json(std::ostream& os, const SGGenerators& g, const SGroup* sg,
                   const SGListings& want, const SGStructure* st);

/// The generators of a semigroup computed at level 1 or 2, read back from its elements'
/// names and its equations (generator j is the letter 'a' + j: an element of that name, or
/// an equation naming it equal to one). "" when found, else why not: a semigroup computed at
/// level 0 keeps no equations, so generators equal to earlier elements are lost.
std::string sg_generators(const SGroup& sg, SGGenerators& out);

}  // namespace symdyn
