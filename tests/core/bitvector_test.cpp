/*
 * Checks bit vectors stored in 32-bit words, mostly by turning short texts into vectors and the
 * results back into texts. Bit 0 is the first character, so shifting up moves ones to the right in
 * the text. A recurring concern is the last word: it may hold set bits above the length, and no
 * operation may count them as data. Lengths around 32 and 64 test the carry from word to word.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include <symdyn/bitvector.h>

namespace symdyn {
namespace {

// "1001" -> bits 1 0 0 1, bit 0 first.
BitVector from_text(const std::string& text) {
  BitVector v(static_cast<int32_t>(text.size()));
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '1') v.set_bit(static_cast<int32_t>(i));
  return v;
}

std::string to_text(const BitVector& v) {
  std::string text;
  // Reads only bits below the length, so set bits above it never show; those are checked through
  // word().
  for (int32_t i = 0; i < v.nbits(); ++i) text += v.bit(i) ? '1' : '0';
  return text;
}

std::string printed(const BitVector& v) {
  std::ostringstream os;
  v.print(os);
  return os.str();
}

TEST(BitVector, DefaultIsAllZero) {
  // A default vector has 0 tail bits, unlike one built with length 0, which reports 32 in the next
  // test.
  BitVector v;
  EXPECT_EQ(v.nbits(), 0);
  EXPECT_EQ(v.nwords(), 0);
  EXPECT_EQ(v.tailbits(), 0);
  EXPECT_EQ(v.word(0), 0u);
  EXPECT_EQ(printed(v), "");
}

TEST(BitVector, WordLayoutFollowsLength) {
  struct Case {
    int32_t n, words, tail;
  };
  // The tail is the number of bits used in the last word, from 1 to 32: a full word gives 32, not
  // 0, and length 33 gives 2 words with a tail of 1.
  for (Case c : {Case{0, 0, 32}, Case{1, 1, 1}, Case{31, 1, 31}, Case{32, 1, 32}, Case{33, 2, 1},
                 Case{64, 2, 32}, Case{65, 3, 1}}) {
    BitVector v(c.n);
    EXPECT_EQ(v.nbits(), c.n);
    EXPECT_EQ(v.size(), c.n);
    EXPECT_EQ(v.nwords(), c.words) << c.n;
    EXPECT_EQ(v.tailbits(), c.tail) << c.n;
  }
}

TEST(BitVector, WordConstructionMasksTheLastWord) {
  BitVector v(33, 0xffffffffu);
  EXPECT_EQ(v.word(0), 0xffffffffu);
  EXPECT_EQ(v.word(1), 1u);
  // A word index outside the vector reads as 0 on either side, which lets operands of different
  // lengths be combined.
  EXPECT_EQ(v.word(-1), 0u);
  EXPECT_EQ(v.word(2), 0u);
  EXPECT_EQ(BitVector(32, 0xa5a5a5a5u).word(0), 0xa5a5a5a5u);
}

TEST(BitVector, FillWithOnesLeavesTheTailUnmaskedButIgnored) {
  BitVector ones;
  // All 32 bits of the word are set although only 3 count. The dot product shows the difference:
  // three ones have parity 1, while 32 would have parity 0.
  ones.assign_fill(3, true);
  EXPECT_EQ(ones.word(0), 0xffffffffu);
  EXPECT_EQ(printed(ones), "***");
  // The bits above the length never count as data.
  EXPECT_EQ(dot(ones, ones), 1);
  BitVector x = ones ^ BitVector(40);
  EXPECT_EQ(x.nbits(), 40);
  EXPECT_EQ(x.word(0), 7u);
  EXPECT_EQ(x.word(1), 0u);
  // Bit 3 lies above the length and must not move into bit 2: the result is 110, not 111.
  BitVector down = ones.shift_down(false);
  EXPECT_EQ(to_text(down), "110");
  EXPECT_EQ(down.word(0), 3u);
  // Each end has a single neighbour inside the vector, so 111 gives 1, 0, 1; a stray bit 3 would
  // turn the last 1 into 0.
  EXPECT_EQ(to_text(rule90(ones, false)), "101");

  BitVector zeros;
  zeros.assign_fill(40, false);
  EXPECT_EQ(zeros.word(0) | zeros.word(1), 0u);
}

TEST(BitVector, AssignPredSetsExactlyThePredicateBits) {
  // The vector starts longer and full of ones, so leftovers from the old content would show in the
  // result.
  BitVector v(70, 0xffffffffu);
  // Any non-zero answer sets the bit, here 5. In the second word, bit 33 is a multiple of 3 and
  // bit 34 is the last, which gives binary 110.
  v.assign_pred(35, [](int32_t i, int32_t n) { return (i % 3 == 0) || i == n - 1 ? 5 : 0; });
  EXPECT_EQ(v.nbits(), 35);
  EXPECT_EQ(to_text(v), "10010010010010010010010010010010011");
  EXPECT_EQ(v.word(1), 0b110u);
}

TEST(BitVector, PrintWritesStarsAndDashes) {
  EXPECT_EQ(printed(from_text("101")), "*-*");
  BitVector v(33);
  v.set_bit(0);
  v.set_bit(32);
  EXPECT_EQ(printed(v), "*" + std::string(31, '-') + "*");
}

TEST(BitVector, Shifts) {
  struct Case {
    std::string bits;
    bool up, cyclic;
    std::string expected;
  };
  // Built by appending: gcc 12 reports a false -Wrestrict on "1" + std::string(...) here.
  const std::string b33 = std::string("1").append(31, '0').append("1");  // bits 0 and 32
  // Up moves bit i to i + 1. The text 1001 becomes 0100 as its last one drops out, or 1100 when
  // the shift is cyclic and that one returns at bit 0.
  const Case cases[] = {
      {"1001", true, false, "0100"},
      {"1001", true, true, "1100"},
      {"1001", false, true, "0011"},
      {"1001", false, false, "0010"},
      {"", true, true, ""},
      {"1", true, true, "1"},
      {"1", false, false, "0"},
      // carries across the word boundary
      {b33, true, false, "01" + std::string(31, '0')},
      {b33, true, true, "11" + std::string(31, '0')},
      {b33, false, false, std::string(31, '0') + "10"},
      {b33, false, true, std::string(31, '0') + "11"},
  };
  for (const Case& c : cases) {
    BitVector v = from_text(c.bits);
    BitVector r = c.up ? v.shift_up(c.cyclic) : v.shift_down(c.cyclic);
    EXPECT_EQ(to_text(r), c.expected) << c.bits << " up=" << c.up << " cyclic=" << c.cyclic;
  }
  // The bit pushed out of the top is masked away, not kept above the length.
  BitVector top = from_text(std::string(32, '0') + "1").shift_up(false);
  // Bit 32 would move to bit 33, which is bit 1 of this word, and leave the value 2 if it were not
  // masked.
  EXPECT_EQ(top.word(1), 0u);
}

TEST(BitVector, LinearRules) {
  struct Case {
    const char* bits;
    bool cyclic;
    const char* r90;
    const char* r150;
  };
  // Rule 90 adds the two neighbours modulo 2, rule 150 adds the cell as well. In the cyclic 11
  // both neighbours are the same cell, so they cancel: 00 and 11.
  const Case cases[] = {
      {"00100", false, "01010", "01110"},
      {"10000", false, "01000", "11000"},
      {"10000", true, "01001", "11001"},
      {"11", true, "00", "11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_text(rule90(from_text(c.bits), c.cyclic)), c.r90) << c.bits;
    EXPECT_EQ(to_text(rule150(from_text(c.bits), c.cyclic)), c.r150) << c.bits;
  }
}

TEST(BitVector, ExclusiveOrAndDotOverTheLongerOperand) {
  BitVector a = from_text("1100");
  BitVector b = from_text(std::string("1010") + std::string(30, '0') + "1");
  // The shorter operand counts as zero beyond its end, and the result takes the longer length, 4 +
  // 30 + 1 = 35.
  BitVector x = a ^ b;
  EXPECT_EQ(x.nbits(), 35);
  EXPECT_EQ(to_text(x), std::string("0110") + std::string(30, '0') + "1");
  EXPECT_EQ(dot(a, b), 1);
  EXPECT_EQ(dot(b, b), 1);  // three ones
  EXPECT_EQ(dot(a, a), 0);  // two ones
  EXPECT_EQ(dot(BitVector(), a), 0);
}

TEST(BitVector, CopiesAreIndependent) {
  BitVector a = from_text("101");
  BitVector b = a;
  a.clear_bit(0);
  EXPECT_EQ(to_text(b), "101");
  b = a;
  EXPECT_EQ(to_text(b), "001");
}

TEST(BitVector, MovedFromIsEmpty) {
  // The counts go with the words, so the source cannot claim words it no longer has.
  BitVector a(40, 0xffffffffu);
  BitVector b(std::move(a));
  EXPECT_EQ(b.nbits(), 40);
  // Of 40 bits, 8 fall into the second word, hence 0xff.
  EXPECT_EQ(b.word(1), 0xffu);
  EXPECT_EQ(a.nbits(), 0);
  EXPECT_EQ(a.nwords(), 0);
  EXPECT_EQ(a.tailbits(), 0);
  EXPECT_EQ(a.word(0), 0u);
  EXPECT_EQ(printed(a), "");
  BitVector c(7);
  c = std::move(b);
  EXPECT_EQ(c.nbits(), 40);
  EXPECT_EQ(b.nbits(), 0);
  EXPECT_EQ(printed(b.shift_up(true)), "");
  // A moved-from vector can be used again once it has been given a new length.
  b.assign_fill(3, false);
  b.set_bit(2);
  EXPECT_EQ(printed(b), "--*");
}

TEST(BitVectorDeath, NegativeLengthIsRefused) {
  // Length 0 is allowed; the check refuses only lengths below it.
  EXPECT_DEATH(BitVector(-1), "Assertion `n>=0' failed");
}

}  // namespace
}  // namespace symdyn
