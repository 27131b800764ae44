// Automata with a few states on bit planes: a cell of b bits is spread over b packed rows
// (plane p holds bit p of every cell), and the rule becomes b boolean functions of the
// window's bits, compiled once into word operations. Exact for cells in 0 .. k-1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>

#include "wordprogram.h"

namespace symdyn {

/// n cells of b bits as b planes of (n+63)/64 words, each between two halo words that the
/// step fills. Charged to the memory budget.
class PlanarRow {
 public:
  PlanarRow() = default;
  PlanarRow(int64_t n, uint32_t planes);
  PlanarRow(const PlanarRow& other);
  PlanarRow& operator=(const PlanarRow& other);
  PlanarRow(PlanarRow&&) noexcept = default;
  PlanarRow& operator=(PlanarRow&&) noexcept = default;

  int64_t size() const { return n_; }
  uint32_t planes() const { return planes_; }
  std::size_t words() const { return stride_ - 2; }
  /// Word 0 of plane p; words -1 and words() are its halo.
  uint64_t* plane(uint32_t p) { return words_.data() + p * stride_ + 1; }
  const uint64_t* plane(uint32_t p) const { return words_.data() + p * stride_ + 1; }

  /// The same cells (the halos and the bits past n do not count).
  bool operator==(const PlanarRow& other) const;

 private:
  int64_t n_ = 0;
  uint32_t planes_ = 0;
  std::size_t stride_ = 2;
  std::vector<uint64_t> words_;
  MemoryCharge charge_;
};

class PlanarCA {
 public:
  /// The compiled rule for 3 .. 16 states, or null otherwise and when the window has too many
  /// bits or the program grows too large for the planes to beat 32-bit rows.
  static std::unique_ptr<PlanarCA> compile(const CA& ca);

  /// Cells must lie in 0 .. k-1.
  PlanarRow from_cells(const int32_t* cells, int64_t n) const;
  void to_cells(const PlanarRow& row, int32_t* cells) const;

  /// One step as orbit_ca takes it (fresh padded rows). Rewrites the halos of `src`.
  void step(PlanarRow& src, PlanarRow& dst, bool cyclic) const;

 private:
  PlanarCA(uint32_t width, uint32_t bits, PackedProgram program)
      : width_(width), bits_(bits), program_(std::move(program)) {}
  uint32_t width_;
  uint32_t bits_;
  PackedProgram program_;
};

}  // namespace symdyn
