// Sets of integers 0 .. capacity-1: membership bits beside the member list in insertion order.
#pragma once

#include <cstdint>
#include <ostream>

#include "bitvector.h"
#include "uvector.h"

namespace symdyn {

/// A set of integers 0 .. capacity()-1. Membership is answered by a bit per possible member;
/// iteration runs over `members()` in the order of insertion. There is no removal of a
/// single member; `clear` costs the number of members, not the capacity.
class IntSet {
 public:
  /// Capacity 0.
  IntSet() = default;
  /// Empty set of the given capacity (must not be negative).
  explicit IntSet(int32_t capacity) : bits_(capacity) {}

  /// The size of the universe 0 .. capacity()-1.
  int32_t capacity() const { return bits_.nbits(); }
  /// Number of members.
  int32_t size() const { return static_cast<int32_t>(members_.size()); }
  bool empty() const { return members_.empty(); }

  /// Adds i (0 <= i < capacity(), not checked) unless it is a member; true when it was added.
  bool insert(int32_t i) {
    if (bits_.bit(i)) return false;
    bits_.set_bit(i);
    members_.push_back(i);
    return true;
  }
  /// Whether i (0 <= i < capacity(), not checked) is a member.
  bool contains(int32_t i) const { return bits_.bit(i) != 0; }

  /// The members in insertion order.
  const uvector& members() const { return members_; }
  /// The k-th member in insertion order.
  int32_t operator[](int32_t k) const { return members_[k]; }
  uvector::const_iterator begin() const { return members_.begin(); }
  uvector::const_iterator end() const { return members_.end(); }
  /// The membership bits; their length is the capacity.
  const BitVector& bits() const { return bits_; }

  /// Removes every member, clearing its bit; the capacity is unchanged.
  void clear();
  /// Empties the set and gives it a new capacity.
  void reset(int32_t capacity);

  /// Equal when sizes and capacities are equal and every member of one is a member of the
  /// other (insertion order does not matter).
  bool operator==(const IntSet& other) const;

 private:
  uvector members_;
  BitVector bits_;
};

/// Writes every entry plus `offset` in order, each right-aligned in 4 characters (8 when there
/// are more than 999 entries), no separator, then an end of line.
void print_members(const uvector& entries, std::ostream& os, int32_t offset);
/// The same for the members of a set, in insertion order.
void print_members(const IntSet& set, std::ostream& os, int32_t offset);

}  // namespace symdyn
