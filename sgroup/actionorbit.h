// The orbit of the images of a semigroup's elements under right multiplication, or of their
// kernels under left multiplication, with its strongly connected components, multipliers
// that move each point of a component to the component's root and back, and the group of
// permutations that the stabilizer of the root induces.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <symdyn/budget.h>

#include "permgroup.h"

namespace symdyn {

class ActionOrbit {
 public:
  /// Images (right action: the image of t·g is g(image of t)) or kernels (left action: the
  /// kernel of g·t is the kernel of t pulled back through g).
  enum class Side { kImages, kKernels };
  /// How entries are looked up: by a word that packs the form (images on up to 64 points,
  /// kernels on up to 16) or by the form's ints, both hashed directly; or, the earlier path
  /// kept as the reference, by a string made of the form.
  enum class Keys { kDirect, kStrings };

  /// Builds the orbit of the images or kernels of the k generators in `table` (n*k entries).
  ActionOrbit(Side side, int32_t n, int32_t k, const int32_t* table, Keys keys = Keys::kDirect);

  size_t size() const { return rank_.size(); }
  /// The entry of the image (or kernel) of transformation t; -1 when not in the orbit.
  int32_t find(const int32_t* t) const;
  int32_t rank(int32_t entry) const { return rank_[entry]; }
  int32_t scc(int32_t entry) const { return scc_[entry]; }
  size_t num_sccs() const { return roots_.size(); }
  /// Entries in the component of `entry`.
  uint64_t scc_size(int32_t entry) const { return sccSizes_[scc_[entry]]; }
  /// The form of an entry: for images, 1 at each image point and 0 elsewhere; for kernels,
  /// the number of each point's block, blocks numbered in order of their first point.
  const int32_t* form(int32_t entry) const { return forms_.data() + entry * size_t(n_); }
  /// Moves t to the root of its component: for images t·v (same kernel), for kernels b·t
  /// (same image), v or b being the entry's back multiplier. out gets n ints.
  void to_root(int32_t entry, const int32_t* t, int32_t* out) const;
  /// The group of the component of `entry`: on the root's image points in increasing order,
  /// or on the root kernel's blocks.
  const PermGroup& group(int32_t entry) const { return groups_[scc_[entry]]; }
  /// The root entry of the component of `entry`.
  int32_t root(int32_t entry) const { return roots_[scc_[entry]]; }

 private:
  void key_of_form(const int32_t* form, std::string& key) const;
  uint64_t word_of_form(const int32_t* form) const;
  uint64_t word_of(const int32_t* t) const;
  uint64_t hash_of_form(const int32_t* form) const;
  uint64_t hash_of_entry(size_t entry) const;
  int32_t lookup(const int32_t* form, uint64_t word, uint64_t hash) const;
  void grow_slots();
  void form_of(const int32_t* t, int32_t* form) const;
  int32_t insert_form(const int32_t* form);
  void act(const int32_t* form, const int32_t* g, int32_t* out) const;
  void find_components();
  void make_multipliers(int32_t scc, const std::vector<int32_t>& members);
  void make_group(int32_t scc, const std::vector<int32_t>& members);
  void charge();

  Side side_;
  int32_t n_, k_;
  const int32_t* table_;
  std::vector<int32_t> forms_;  // n ints per entry
  std::vector<int32_t> rank_;
  std::vector<int32_t> next_;  // k per entry: the entry reached by each generator
  std::vector<int32_t> scc_;
  std::vector<int32_t> roots_;
  std::vector<uint64_t> sccSizes_;
  std::vector<int32_t> forward_, back_;  // n ints per entry: root -> entry, entry -> root
  std::vector<PermGroup> groups_;
  Keys keys_;
  bool packed_ = false;                             // kDirect with every form packed into a word
  uint32_t bits_ = 0;                               // bits per point of a packed kernel
  std::vector<uint64_t> words_;                     // packed_: the word of each entry
  std::vector<int32_t> slots_;                      // kDirect: open addressing, an entry or -1
  std::unordered_map<std::string, int32_t> index_;  // kStrings
  MemoryCharge charge_;
};

}  // namespace symdyn
