/*
 * Keeps each set as a member list beside a bit vector, so a change to one must be matched in the
 * other.
 */
#include <iomanip>

#include <symdyn/intset.h>

namespace symdyn {

void IntSet::clear() {
  // Costs time by the number of members, not by the capacity.
  while (!members_.empty()) {
    bits_.clear_bit(members_.back());
    members_.pop_back();
  }
}

void IntSet::reset(int32_t capacity) {
  members_.clear();
  bits_ = BitVector(capacity);
}

bool IntSet::operator==(const IntSet& other) const {
  if (this == &other) return true;
  if (size() != other.size() || capacity() != other.capacity()) return false;
  // With equal sizes and no duplicates, inclusion one way is enough.
  for (int32_t m : other.members_)
    if (!contains(m)) return false;
  return true;
}

void print_members(const uvector& entries, std::ostream& os, int32_t offset) {
  int width = entries.size() > 999 ? 8 : 4;
  // Widened first, so adding the offset cannot overflow 32 bits.
  for (int32_t e : entries) os << std::setw(width) << static_cast<int64_t>(e) + offset;
  os << std::endl;
}

void print_members(const IntSet& set, std::ostream& os, int32_t offset) {
  print_members(set.members(), os, offset);
}

}  // namespace symdyn
