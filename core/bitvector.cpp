/*
 * Stores a bit string in 32-bit words and does shifts, xor, dot products and two
 * cellular-automaton steps on whole words. Bit i lies in word i / 32, lowest bit first. The last
 * word may be partly used, so operations either read through valid_word, which zeroes what lies
 * past the length, or clear their result with mask_tail. The rule functions are built from the
 * shifts and xor.
 */
#include <algorithm>
#include <bit>
#include <string>

#include <symdyn/bitvector.h>

namespace symdyn {

BitVector::BitVector(int32_t n) {
  assign_fill(n, false);
}

BitVector::BitVector(int32_t n, uint32_t w) {
  assign_fill(n, false);
  std::fill(words_.begin(), words_.end(), w);
  mask_tail();
}

void BitVector::assign_fill(int32_t n, bool ones) {
  // clang-format off
  SYMDYN_CHECK(n>=0, "void symdyn::BitVector::assign_fill(int32_t, bool)");
  // clang-format on
  nbits_ = n;
  nwords_ = static_cast<int32_t>((static_cast<int64_t>(n) + 31) / 32);
  // A full last word counts as 32, not 0: n = 70 gives 3 words and 6 tail bits, n = 64 gives 2
  // words and 32. The masks test for < 32 because shifting a 32-bit value by 32 is undefined.
  tailbits_ = n % 32 == 0 ? 32 : n % 32;
  words_.assign(static_cast<size_t>(nwords_), ones ? ~0u : 0u);
}

uint32_t BitVector::valid_word(int32_t i) const {
  if (i < 0 || i >= nwords_) return 0;
  if (i == nwords_ - 1 && tailbits_ < 32) return words_[i] & ((1u << tailbits_) - 1);
  return words_[i];
}

void BitVector::mask_tail() {
  if (nwords_ > 0 && tailbits_ < 32) words_.back() &= (1u << tailbits_) - 1;
}

void BitVector::print(std::ostream& os) const {
  std::string text(static_cast<size_t>(nbits_), '-');
  for (int32_t i = 0; i < nbits_; ++i)
    if (bit(i)) text[i] = '*';
  os << text;
}

BitVector BitVector::shift_up(bool cyclic) const {
  BitVector r(nbits_);
  uint32_t carry = 0;
  for (int32_t k = 0; k < nwords_; ++k) {
    r.words_[k] = (words_[k] << 1) | carry;
    carry = words_[k] >> 31;
  }
  r.mask_tail();
  if (cyclic && nbits_ > 0 && bit(nbits_ - 1)) r.set_bit(0);
  return r;
}

BitVector BitVector::shift_down(bool cyclic) const {
  BitVector r(nbits_);
  // Reading only valid bits keeps whatever lies above the length out of bit n-1.
  for (int32_t k = 0; k < nwords_; ++k)
    r.words_[k] = (valid_word(k) >> 1) | (valid_word(k + 1) << 31);
  if (cyclic && nbits_ > 0 && bit(0)) r.set_bit(nbits_ - 1);
  return r;
}

// The shorter operand counts as zero-extended, since valid_word yields 0 past its end.
BitVector operator^(const BitVector& a, const BitVector& b) {
  BitVector r(std::max(a.nbits_, b.nbits_));
  for (int32_t k = 0; k < r.nwords_; ++k) r.words_[k] = a.valid_word(k) ^ b.valid_word(k);
  return r;
}

int dot(const BitVector& a, const BitVector& b) {
  int32_t n = std::max(a.nwords_, b.nwords_);
  int parity = 0;
  for (int32_t k = 0; k < n; ++k) parity ^= std::popcount(a.valid_word(k) & b.valid_word(k)) & 1;
  return parity;
}

BitVector rule90(const BitVector& v, bool cyclic) {
  return v.shift_down(cyclic) ^ v.shift_up(cyclic);
}

BitVector rule150(const BitVector& v, bool cyclic) {
  return rule90(v, cyclic) ^ v;
}

}  // namespace symdyn
