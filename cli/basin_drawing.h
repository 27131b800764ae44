// Drawings of the basin field of a small ring: every configuration, an arrow to its image,
// the cycles and the trees that hang from them.
#pragma once

#include <string>

#include <symdyn/ca.h>

namespace symdyn::cli {

/// Rings of at most this many configurations are drawn.
inline constexpr uint64_t kMaxDrawnStates = 4096;

/// Writes the basin field of `ca` on a ring of `n` cells to `path` as a Graphviz digraph:
/// one vertex per configuration (its cells as digits, cell 0 first), cycle configurations
/// drawn as boxes, an edge to each image. Through a temporary file; a failure is an "error: "
/// line and status 1.
void write_basins_dot(const CA& ca, uint32_t n, const std::string& path);

/// Writes the same field as a PNG picture: one column of trees per basin, cycles on the top
/// row, each configuration a dot one row below its image, lines to the images.
void write_basins_png(const CA& ca, uint32_t n, const std::string& path);

}  // namespace symdyn::cli
