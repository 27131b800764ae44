/*
 * Turns truth tables into a list of register instructions and evaluates it on 64 positions per
 * word. The constructor splits each table on its top input and compiles both halves before the
 * instruction that joins them, so an instruction reads only registers numbered below its own. run
 * depends on that order: for each block of words it loads the shifted inputs, executes the code
 * once from front to back and copies the output registers out.
 */
#include "wordprogram.h"

#include <algorithm>
#include <unordered_map>

namespace symdyn {

namespace {

// run handles kMux in its default case, so a new operation without a case of its own would be
// executed as a selection.
enum Op : uint8_t { kAnd, kOr, kXor, kAndNot, kOrNot, kNot, kMux };

// Bit j of the result is bit j + o of the row (|o| < 64), reading the neighbouring words.
inline uint64_t shifted(const uint64_t* x, std::size_t i, int o) {
  // A zero offset needs its own path because shifting a word by 64 is undefined. For o = -3 the
  // result is x[i] << 3 with the top three bits of x[i - 1] (x[i - 1] >> 61) below it.
  if (o == 0) return x[i];
  if (o > 0) return (x[i] >> o) | (x[i + 1] << (64 - o));
  return (x[i] << -o) | (x[i - 1] >> (64 + o));
}

}  // namespace

PackedProgram::PackedProgram(const std::vector<std::string>& tables, uint32_t inputs)
    : inputs(inputs) {
  std::unordered_map<std::string, int> memo;
  const auto emit = [this](uint8_t op, int s, int a, int b) {
    code.push_back(
        {op, static_cast<uint16_t>(s), static_cast<uint16_t>(a), static_cast<uint16_t>(b)});
    return static_cast<int>(this->inputs + code.size() - 1);
  };
  // Shannon expansion on the top input first.
  const auto node = [&](auto&& self, const std::string& bits, uint32_t m, std::size_t base) -> int {
    // The length of the key fixes which inputs are left, so equal strings are equal functions,
    // even across tables. A one-character key is constant, which ends the recursion before m - 1
    // could wrap.
    const std::string key = bits.substr(base, std::size_t{1} << m);
    if (key.find('1') == std::string::npos) return kConst0;
    if (key.find('0') == std::string::npos) return kConst1;
    if (const auto it = memo.find(key); it != memo.end()) return it->second;
    const std::size_t half = std::size_t{1} << (m - 1);
    const int lo = self(self, bits, m - 1, base);
    const int hi = self(self, bits, m - 1, base + half);
    const int s = static_cast<int>(this->inputs - m);  // the input that selects the half
    int r;
    // For the two-input table "0111", lo comes from "01" and is register 1, hi is constant 1, and
    // so kOr of registers 0 and 1 writes register 2.
    if (lo == hi) {
      r = lo;
    } else if (lo < 0 && hi < 0) {
      r = hi == kConst1 ? s : emit(kNot, 0, s, 0);
    } else if (hi == kConst1) {
      r = emit(kOr, 0, s, lo);
    } else if (hi == kConst0) {
      r = emit(kAndNot, 0, lo, s);
    } else if (lo == kConst0) {
      r = emit(kAnd, 0, s, hi);
    } else if (lo == kConst1) {
      r = emit(kOrNot, 0, hi, s);
    } else {
      std::string flipped = key.substr(0, half);
      for (char& ch : flipped) ch = ch == '0' ? '1' : '0';
      r = flipped == key.substr(half) ? emit(kXor, 0, s, lo) : emit(kMux, s, hi, lo);
    }
    memo.emplace(key, r);
    return r;
  };
  for (const std::string& table : tables) outputs.push_back(node(node, table, inputs, 0));
}

void PackedProgram::run(const uint64_t* const* rows, const int* shifts, uint64_t* const* out,
                        std::size_t count) const {
  const std::size_t registers = inputs + code.size();
  // Blocks small enough for every register to stay in the first-level cache.
  const std::size_t block = std::clamp<std::size_t>(2048 / registers, 4, 64);
  thread_local std::vector<uint64_t> scratch;
  // Old contents need no clearing: every register is written in a block before it is read.
  if (scratch.size() < registers * block) scratch.resize(registers * block);
  uint64_t* reg = scratch.data();
  for (std::size_t base = 0; base < count; base += block) {
    const std::size_t m = std::min(block, count - base);
    for (uint32_t v = 0; v < inputs; ++v) {
      uint64_t* r = reg + v * block;
      const uint64_t* x = rows[v] + base;
      const int o = shifts[v];
      if (o == 0) {
        std::copy_n(x, m, r);
      } else {
        for (std::size_t i = 0; i < m; ++i) r[i] = shifted(x, i, o);
      }
    }
    uint64_t* d = reg + inputs * block;
    for (const Instr& in : code) {
      const uint64_t* a = reg + in.a * block;
      const uint64_t* b = reg + in.b * block;
      const uint64_t* s = reg + in.s * block;
      switch (in.op) {
        case kAnd:
          for (std::size_t i = 0; i < m; ++i) d[i] = a[i] & b[i];
          break;
        case kOr:
          for (std::size_t i = 0; i < m; ++i) d[i] = a[i] | b[i];
          break;
        case kXor:
          for (std::size_t i = 0; i < m; ++i) d[i] = a[i] ^ b[i];
          break;
        case kAndNot:
          for (std::size_t i = 0; i < m; ++i) d[i] = a[i] & ~b[i];
          break;
        case kOrNot:
          for (std::size_t i = 0; i < m; ++i) d[i] = a[i] | ~b[i];
          break;
        case kNot:
          for (std::size_t i = 0; i < m; ++i) d[i] = ~a[i];
          break;
        default:
          for (std::size_t i = 0; i < m; ++i) d[i] = b[i] ^ (s[i] & (a[i] ^ b[i]));
          break;
      }
      d += block;
    }
    // Outputs are written block by block, so an output row must not double as an input row: with a
    // negative shift the next block still reads word base - 1 of its input.
    for (std::size_t q = 0; q < outputs.size(); ++q) {
      const int o = outputs[q];
      if (o < 0) {
        std::fill_n(out[q] + base, m, o == kConst1 ? ~uint64_t{0} : 0);
      } else {
        std::copy_n(reg + static_cast<std::size_t>(o) * block, m, out[q] + base);
      }
    }
  }
}

}  // namespace symdyn
