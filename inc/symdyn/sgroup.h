// Transformation semigroups: enumeration with shortest names, equations, D-classes, listings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "budget.h"
#include "check.h"
#include "sgtables.h"  // and uvector.h
#include "symboltrie.h"

namespace symdyn {

class HKeyTable;

/// (kdim, idim, hdim) of one regular D-class.
using DClassShape = std::array<int32_t, 3>;
/// A defining equation: left side, right side.
using Equation = std::pair<std::string, std::string>;

/// One regular D-class: kdim rows (R-classes) by idim columns (L-classes), each cell an
/// H-class of hdim elements, each element stored as its wdth images.
class DClass {
 public:
  uint32_t kdim = 0;
  uint32_t idim = 0;
  uint32_t hdim = 0;
  uint32_t wdth = 0;
  uint32_t strideI = 0;  ///< hdim*wdth
  uint32_t strideK = 0;  ///< idim*hdim*wdth
  uvector data;

  /// Sets the four sizes and both strides; `data` gets their product of entries (new ones 0).
  void reshape(uint32_t k, uint32_t i, uint32_t h, uint32_t w) {
    kdim = k;
    idim = i;
    hdim = h;
    wdth = w;
    strideI = h * w;
    strideK = i * strideI;
    data.resize(static_cast<size_t>(k) * i * h * w);
  }

  /// Image of point j under the h-th element of the H-class in row k, column i.
  int32_t get(size_t k, size_t i, size_t h, size_t j) const;
};

/// A transformation semigroup on the points 0 .. degree-1, every element written out.
struct SGroup {
  uint32_t degree = 0;
  uint32_t size = 0;
  int32_t hasIdentity = 0;
  int32_t numIdempotents = 0;
  uvector idempotentsByRank;  ///< entry r-1: idempotents of rank r
  ElementTable elements;      ///< row e (degree entries): the images of element e
  NameTable names;
  std::vector<Equation> equations;        ///< empty at detail level 0
  std::vector<DClassShape> dclassShapes;  ///< empty below detail level 2
  std::vector<DClass> dclasses;           ///< empty below detail level 2
};

// The checks of get() stay on lines 79 to 82: their diagnostics name those lines, so edit
// above this point with care.
// Indices are unsigned, so "0 <=" is always true; it is kept because the condition text is
// part of the diagnostic.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif

// clang-format off
inline int32_t DClass::get(size_t k, size_t i, size_t h, size_t j) const {
  SYMDYN_CHECK(0 <= k && k < kdim, "DClass::get(size_t, size_t, size_t, size_t) const");
  SYMDYN_CHECK(0 <= i && i < idim, "DClass::get(size_t, size_t, size_t, size_t) const");
  SYMDYN_CHECK(0 <= h && h < hdim, "DClass::get(size_t, size_t, size_t, size_t) const");
  SYMDYN_CHECK(0 <= j && j < wdth, "DClass::get(size_t, size_t, size_t, size_t) const");
  return data[k * strideK + i * strideI + h * wdth + j];
}
// clang-format on

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

/// A product (i, j, e): element i times generator j is the known element e; i = -1 marks
/// generator j equal to the earlier element e.
struct ClosingEdge {
  int32_t i;
  int32_t j;
  int32_t e;
};

class PackedSet;

/// The work object of one enumeration: create it, run `generate` into an SGroup, destroy it.
class SGroupBuilder {
 public:
  /// Where the walk keeps its elements: in the trie, on any degree; or, on at most 16 points,
  /// packed into 16 bytes each in a hash set, composed with one byte shuffle: several times
  /// faster and smaller. Both give the same elements, names, equations and orders. kAuto
  /// packs whenever the degree allows; kPacked beyond 16 points takes the trie. On at most 8
  /// points the packed set looks elements up in a direct-indexed array; kPackedHashed keeps
  /// the hash table there (the same results, for comparison).
  enum class Store { kAuto, kTrie, kPacked, kPackedHashed };

  /// Registers the generators of the n*k table (entry p + n*j: image of p under generator j).
  /// A table with fewer than n*k entries, an entry outside 0 .. n-1, n < 1, k < 0 or a degree
  /// beyond `kMaxDegree` is reported with an "error: " line and exit status 1.
  SGroupBuilder(int32_t n, int32_t k, const uvector& table, Store store = Store::kAuto);
  SGroupBuilder(SGroupBuilder&&) noexcept;
  SGroupBuilder& operator=(SGroupBuilder&&) noexcept;
  ~SGroupBuilder();

  /// Every trie node holds one slot per point: past this degree a single element would take
  /// tens of gigabytes, so such a degree is refused rather than left to fail in allocation.
  static constexpr int32_t kMaxDegree = 1 << 16;

  /// One element found by the walk: its name as the name of `prefix` followed by the letter of
  /// `letter` (prefix -1: the name is that letter alone).
  struct ElementRecord {
    int32_t prefix;
    int32_t letter;
  };

  int32_t degree;
  int32_t numGenerators;
  int32_t hasIdentity = 0;
  uvector generators;
  SymbolTrie elementTrie;
  /// The elements when packed (then the trie stays empty); null with the trie.
  std::unique_ptr<PackedSet> packedElements;
  std::unique_ptr<HKeyTable> hkeyTable;
  std::vector<ElementRecord> elementRecords;
  /// With the trie: element e's leaf (empty when packed).
  std::vector<SymbolTrieNode*> elementLeaves;
  std::vector<ClosingEdge> closingEdges;
  /// Right Cayley graph, recorded at detail 1 and 2: entry i*k+j is element i times generator j.
  uvector products;
  std::vector<uvector> idempotentsOfRank;  ///< n+1 lists, each increasing
  std::vector<uvector> dclassGroups;

  /// Number of elements found so far.
  int32_t count() const;
  /// True when the elements are packed.
  bool packed() const { return packedElements != nullptr; }
  /// Writes element e's transformation (degree ints) to `out`, read back from its store.
  void transformation(int32_t e, int32_t* out) const;
  /// Element e's name.
  std::string name(int32_t e) const;

  /// The bytes of the walk's tables, charged to the memory budget while the builder lives.
  MemoryCharge charge;
  /// Charges the current size of the trie and the tables (MemoryBudgetError past the limit).
  void charge_tables();

  // Internal progress of the walk; a builder already walked is rebuilt by `generate`.
  bool walked = false;
};

/// What makes `SGroupBuilder` refuse the table of degree n with k generators (entries
/// 0 .. n-1) as the message of its error line ("SGroupBuilder: ..."), or the empty string for
/// a table it takes.
std::string generator_table_problem(int32_t n, int32_t k, const uvector& table);

/// Enumerates the semigroup and fills `target` (replacing what it held). The builder's tables
/// and the target's element table charge the memory budget (MemoryBudgetError past the limit,
/// `target` left empty); the walk polls check_cancel() (Cancelled). Detail 0: elements,
/// names, identity flag and idempotent counts; 1: also the equations; 2 (and any other value):
/// also the D-class layout. Returns the number of elements.
uint32_t generate(SGroupBuilder& builder, SGroup& target, int detail);

/// Partitions the idempotents into D-classes, filling `dclassGroups` (the idempotent lists are
/// emptied); returns the number of groups. Needs the H-keys of every element (detail 2 walk).
size_t group_dclasses(SGroupBuilder& builder);

/// Fills `dclassShapes` and `dclasses` of `target`, one entry per group, in group order.
void layout_dclasses(const SGroupBuilder& builder, SGroup& target);

/// True when every element has some power equal to the next one (all H-classes trivial).
bool is_aperiodic(const SGroup& sg);

/// Appends one equation per closing edge, in order: (name(i) + letter j, name(e)), or
/// (letter j, name(e)) for a repeated generator. Takes the names from `target.names`, or
/// from the builder when the summary has not been filled yet.
void make_equations(const SGroupBuilder& builder, SGroup& target);

/// Removes, in place, every equation whose left side ends with an earlier kept left side;
/// returns the number left.
size_t reduce_equations(std::vector<Equation>& equations);

/// "SGroup  ", size, degree, identity flag, idempotent counts and, with D-classes, their
/// number and shapes (no end of line after the shapes).
std::ostream& print_summary(std::ostream& os, const SGroup& sg);
/// "(" shapes "{k,i,h}" separated by ", " ")".
std::ostream& print_shapes(std::ostream& os, const std::vector<DClassShape>& shapes);
/// One line per element: number, images (1-based) and name.
std::ostream& print_elements(std::ostream& os, const SGroup& sg);
/// One line per element: number and name.
std::ostream& print_names(std::ostream& os, const SGroup& sg);
/// The count of equations, then one "left -> right" line each, then an empty line.
std::ostream& print_equations(std::ostream& os, const SGroup& sg);
/// Every regular D-class with its H-classes and their elements.
std::ostream& print_dclasses(std::ostream& os, const SGroup& sg);
/// The complete text of an SGroup, beginning with the line "SGroup".
std::ostream& print_value_text(std::ostream& os, const SGroup& sg);

}  // namespace symdyn
