/*
 * Draws the graph in which every configuration of a small ring points to its image, as Graphviz
 * text or as a picture. Both writers first build a Field, which tabulates the images, finds the
 * cycles and measures how far each configuration is from its cycle. The text writer prints that
 * graph directly. The picture writer lays out the trees hanging from each cycle, draws dots and
 * lines into a byte buffer and passes it on row by row.
 */
#include "basin_drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/caring.h>

#include "args.h"
#include "automaton.h"
#include "image.h"
#include "value_file.h"

namespace symdyn::cli {

namespace {

// The functional graph of the ring: images, and which configurations lie on cycles.
struct Field {
  uint64_t states = 0;
  std::vector<uint64_t> image;
  std::vector<char> cyclic;
  std::vector<uint32_t> depth;  // steps to the cycle

  Field(const CA& ca, uint32_t n) {
    states = bounded_power(ca.k, n, kMaxDrawnStates);
    for (uint64_t x = 0; x < states; ++x) image.push_back(ring_step(ca, n, x));
    // A configuration is cyclic when it is in the image of every power: iterate the image set.
    std::vector<char> alive(states, 1);
    // Each pass replaces the set by its image, so it shrinks until the map merely permutes it, and
    // what is left is the cycles. With 0 -> 0, 1 -> 0 and 2 -> 1 the sets are {0,1,2}, {0,1}, {0}.
    for (;;) {
      std::vector<char> next(states, 0);
      for (uint64_t x = 0; x < states; ++x)
        if (alive[x]) next[image[x]] = 1;
      if (next == alive) break;
      alive.swap(next);
    }
    cyclic = alive;
    depth.assign(states, 0);
    for (uint64_t x = 0; x < states; ++x) {
      uint32_t d = 0;
      // Ends for every x, because a path in a finite graph must run into a cycle. A cyclic x has
      // depth 0.
      for (uint64_t y = x; !cyclic[y]; y = image[y]) ++d;
      depth[x] = d;
    }
  }
};

std::string cells_text(uint64_t x, uint32_t n, uint32_t k) {
  uvector cells;
  // Takes the lowest digit first, as cell 0 is the least significant: x = 1 with n = 3 and k = 2
  // is written "100".
  for (uint32_t i = 0; i < n; ++i, x /= k) cells.push_back(static_cast<int32_t>(x % k));
  std::string text;
  for (int32_t c : cells) text += cell_digit(c);
  return text;
}

}  // namespace

void write_basins_dot(const CA& ca, uint32_t n, const std::string& path) {
  const Field field(ca, n);
  AtomicFile out;
  open_output(out, path);
  std::ostream& os = out.stream();
  os << "digraph basins {\n  node [shape=circle, fontsize=8];\n";
  for (uint64_t x = 0; x < field.states; ++x) {
    os << "  \"" << cells_text(x, n, ca.k) << "\"";
    if (field.cyclic[x]) os << " [shape=box]";
    os << ";\n";
  }
  for (uint64_t x = 0; x < field.states; ++x) {
    os << "  \"" << cells_text(x, n, ca.k) << "\" -> \"" << cells_text(field.image[x], n, ca.k)
       << "\";\n";
  }
  os << "}\n";
  if (!out.commit()) input_error("cannot write " + path + ": " + out.error());
}

void write_basins_png(const CA& ca, uint32_t n, const std::string& path) {
  const Field field(ca, n);
  const uint64_t states = field.states;
  // Children in the trees; the columns of the leaves in order, a parent over its children.
  std::vector<std::vector<uint64_t>> children(states);
  // Cyclic configurations are left out as children, so the trees have no loops and the walk below
  // ends.
  for (uint64_t x = 0; x < states; ++x)
    if (!field.cyclic[x]) children[field.image[x]].push_back(x);
  std::vector<double> column(states, 0);
  double next_column = 0;
  std::vector<char> placed(states, 0);
  const auto place_tree = [&](uint64_t root) {
    // Post-order with an explicit stack.
    std::vector<std::pair<uint64_t, std::size_t>> stack{{root, 0}};
    while (!stack.empty()) {
      auto& [v, i] = stack.back();
      if (i < children[v].size()) {
        // The child is read and the index advanced before the push, which may move the stack and
        // leave v and i dangling. The loop then takes fresh references.
        const uint64_t c = children[v][i++];
        stack.push_back({c, 0});
        continue;
      }
      if (children[v].empty()) {
        column[v] = next_column++;
      } else {
        // The children are placed by now, as a vertex is finished after its last child. Outer
        // children at columns 2 and 5 put the parent at 3.5.
        column[v] = (column[children[v].front()] + column[children[v].back()]) / 2;
      }
      placed[v] = 1;
      stack.pop_back();
    }
  };
  uint32_t deepest = 0;
  for (uint64_t x = 0; x < states; ++x) deepest = std::max(deepest, field.depth[x]);
  for (uint64_t x = 0; x < states; ++x) {
    // Walking a cycle places all its roots, so its other members are skipped when x reaches them.
    if (!field.cyclic[x] || placed[x]) continue;
    // A new cycle, from its smallest configuration: its trees side by side.
    for (uint64_t y = x;;) {
      place_tree(y);
      y = field.image[y];
      if (y == x) break;
    }
    next_column += 2;  // a gap between basins
  }
  constexpr uint32_t kColumn = 6, kRow = 24, kMargin = 8;
  const uint32_t width = static_cast<uint32_t>(next_column) * kColumn + 2 * kMargin;
  // With a deepest level of 2 the height is 3 * 24 + 16 = 88, and the lowest dots are at 8 + 48 =
  // 56.
  const uint32_t height = (deepest + 1) * kRow + 2 * kMargin;
  std::vector<uint8_t> ink(std::size_t{width} * height, 0);
  const auto at = [&](uint64_t x, int32_t& px, int32_t& py) {
    px = static_cast<int32_t>(kMargin + column[x] * kColumn);
    py = static_cast<int32_t>(kMargin + field.depth[x] * kRow);
  };
  const auto dot = [&](int32_t px, int32_t py) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t X = px + dx, Y = py + dy;
        if (X >= 0 && Y >= 0 && X < static_cast<int32_t>(width) && Y < static_cast<int32_t>(height))
          ink[static_cast<std::size_t>(Y) * width + static_cast<std::size_t>(X)] = 1;
      }
  };
  // Has no bounds test, unlike dot: the endpoints must lie inside the picture. Stepping along the
  // longer side leaves no gaps; from (0,0) to (6,24) step 10 gives (2,10). A fixed point has zero
  // steps, hence the guard against dividing by 0.
  const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int32_t s = 0; s <= steps; ++s) {
      const int32_t X = steps == 0 ? x0 : x0 + (x1 - x0) * s / steps;
      const int32_t Y = steps == 0 ? y0 : y0 + (y1 - y0) * s / steps;
      ink[static_cast<std::size_t>(Y) * width + static_cast<std::size_t>(X)] = 1;
    }
  };
  for (uint64_t x = 0; x < states; ++x) {
    int32_t px, py, qx, qy;
    at(x, px, py);
    at(field.image[x], qx, qy);
    dot(px, py);
    if (field.cyclic[x]) {
      // Along the top row, and the edge that closes a cycle a few pixels above it.
      if (qx >= px) {
        line(px, py, qx, qy);
      } else {
        // The roots of a cycle are placed from left to right in image order, so only the edge back
        // to the first one goes left. It runs at height 8 - 4 = 4, within the top margin.
        line(px, py, px, py - 4);
        line(px, py - 4, qx, qy - 4);
        line(qx, qy - 4, qx, qy);
      }
    } else {
      line(px, py, qx, qy);
    }
  }
  BitmapWriter png(path, ImageFormat::kPng, width, height);
  std::vector<uint8_t> row(width);
  for (uint32_t y = 0; y < height; ++y) {
    // The offset is widened before the multiplication so that it is not computed in 32 bits.
    std::copy_n(ink.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row.begin());
    png.row(row);
  }
  png.finish();
}

}  // namespace symdyn::cli
