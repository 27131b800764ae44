// Fixed-length bit sequences packed into 32-bit words, with the shifts and the linear
// cellular-automaton steps used on them.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "check.h"

namespace symdyn {

/// A sequence of `nbits()` bits; bit i is bit (i mod 32) of word i/32, least significant first.
/// The operations that build a vector keep the bits of the last word above `tailbits()` at 0,
/// except `assign_fill` with ones, which sets whole words (those bits are then ignored by
/// `print`, the shifts, exclusive or and `dot`).
class BitVector {
 public:
  /// Empty vector: all counts 0, no words.
  BitVector() = default;
  /// n bits, all 0. n must not be negative.
  explicit BitVector(int32_t n);
  /// n bits, every word set to w, then the bits of the last word above `tailbits()` cleared.
  BitVector(int32_t n, uint32_t w);

  BitVector(const BitVector&) = default;
  BitVector& operator=(const BitVector&) = default;
  /// Moving leaves the source empty, as if default-constructed: its counts go with the words.
  BitVector(BitVector&& other) noexcept
      : nbits_(std::exchange(other.nbits_, 0)),
        nwords_(std::exchange(other.nwords_, 0)),
        tailbits_(std::exchange(other.tailbits_, 0)),
        words_(std::move(other.words_)) {
    other.words_.clear();
  }
  BitVector& operator=(BitVector&& other) noexcept {
    if (this != &other) {
      nbits_ = std::exchange(other.nbits_, 0);
      nwords_ = std::exchange(other.nwords_, 0);
      tailbits_ = std::exchange(other.tailbits_, 0);
      words_ = std::move(other.words_);
      other.words_.clear();
    }
    return *this;
  }

  /// Re-creates the vector with n bits, every word all ones (`ones`) or all zeros; the last
  /// word is not masked.
  void assign_fill(int32_t n, bool ones);
  /// Re-creates the vector with n bits; bit i is set exactly when pred(i, n) != 0.
  template <class Pred>
  void assign_pred(int32_t n, Pred pred) {
    assign_fill(n, false);
    for (int32_t i = 0; i < n; ++i)
      if (pred(i, n) != 0) set_bit(i);
  }

  /// Number of bits (the length).
  int32_t nbits() const { return nbits_; }
  /// Number of 32-bit words: `nbits()`/32 rounded up.
  int32_t nwords() const { return nwords_; }
  /// Valid bits of the last word: `nbits()` mod 32, or 32 when that is 0.
  int32_t tailbits() const { return tailbits_; }
  /// Same as `nbits()`.
  int32_t size() const { return nbits_; }

  /// Word i, or 0 when i is outside 0 .. nwords()-1.
  uint32_t word(int32_t i) const { return i < 0 || i >= nwords_ ? 0u : words_[i]; }
  /// Overwrites word i (0 <= i < nwords(), not checked).
  void set_word(int32_t i, uint32_t w) { words_[i] = w; }
  /// The words, `nwords()` of them.
  const uint32_t* words() const { return words_.data(); }
  uint32_t* words() { return words_.data(); }

  /// Bit i as 0 or 1 (0 <= i < nbits(), not checked).
  int bit(int32_t i) const { return static_cast<int>((words_[i >> 5] >> (i & 31)) & 1u); }
  /// Sets bit i to 1.
  void set_bit(int32_t i) { words_[i >> 5] |= 1u << (i & 31); }
  /// Sets bit i to 0.
  void clear_bit(int32_t i) { words_[i >> 5] &= ~(1u << (i & 31)); }
  /// Sets bit i to `value`.
  void assign_bit(int32_t i, bool value) { value ? set_bit(i) : clear_bit(i); }

  /// Writes one character per bit, bit 0 first: "*" for 1, "-" for 0; no newline.
  void print(std::ostream& os) const;

  /// New vector of the same length: bit i+1 <- bit i; bit 0 <- bit n-1 when cyclic, else 0.
  BitVector shift_up(bool cyclic) const;
  /// New vector of the same length: bit i <- bit i+1; bit n-1 <- bit 0 when cyclic, else 0.
  BitVector shift_down(bool cyclic) const;

  /// Exclusive or: length max(a.nbits(), b.nbits()), word i = a.word(i) xor b.word(i)
  /// (a shorter operand counts as 0 beyond its own bits).
  friend BitVector operator^(const BitVector& a, const BitVector& b);

 private:
  /// Word i with the bits above the vector's length cleared; 0 outside the words.
  uint32_t valid_word(int32_t i) const;
  /// Clears the bits of the last word above `tailbits()`.
  void mask_tail();

  int32_t nbits_ = 0;
  int32_t nwords_ = 0;
  int32_t tailbits_ = 0;
  std::vector<uint32_t> words_;

  friend int dot(const BitVector& a, const BitVector& b);
};

/// Same as v.shift_up(cyclic).
inline BitVector shift_up(const BitVector& v, bool cyclic) {
  return v.shift_up(cyclic);
}
/// Same as v.shift_down(cyclic).
inline BitVector shift_down(const BitVector& v, bool cyclic) {
  return v.shift_down(cyclic);
}
/// Parity (0 or 1) of the number of positions where both vectors have a 1.
int dot(const BitVector& a, const BitVector& b);
/// One step of the linear rule-90 automaton: bit i <- bit i-1 xor bit i+1.
BitVector rule90(const BitVector& v, bool cyclic);
/// One step of the linear rule-150 automaton: bit i <- bit i-1 xor bit i xor bit i+1.
BitVector rule150(const BitVector& v, bool cyclic);

}  // namespace symdyn
