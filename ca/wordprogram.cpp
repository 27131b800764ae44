/*
 * Turns truth tables into a short list of word instructions and evaluates it over long bit rows.
 * The constructor splits a table on its top input, compiles both halves first and then emits the
 * instruction that joins them, so operands are registers written earlier. The finished list is
 * then handed by run to the dispatched kernel, block by block, with a scratch register buffer kept
 * per thread.
 */
#include "wordprogram.h"

#include <algorithm>
#include <unordered_map>

namespace symdyn {

using namespace packed_detail;  // the operations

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
    const std::string key = bits.substr(base, std::size_t{1} << m);
    // A key of one character ends at one of these two tests, so below them m is at least 1 and m -
    // 1 cannot wrap.
    if (key.find('1') == std::string::npos) return kConst0;
    if (key.find('0') == std::string::npos) return kConst1;
    // The length of the key fixes m, so equal text means the same function of the same remaining
    // inputs.
    if (const auto it = memo.find(key); it != memo.end()) return it->second;
    const std::size_t half = std::size_t{1} << (m - 1);
    const int lo = self(self, bits, m - 1, base);
    const int hi = self(self, bits, m - 1, base + half);
    const int s = static_cast<int>(this->inputs - m);  // the input that selects the half
    int r;
    if (lo == hi) {
      r = lo;
    } else if (lo < 0 && hi < 0) {
      // The halves differ here, so they are 0,1 (the input itself, no instruction) or 1,0 (its
      // negation).
      r = hi == kConst1 ? s : emit(kProgramNot, 0, s, 0);
    } else if (hi == kConst1) {
      r = emit(kProgramOr, 0, s, lo);
    } else if (hi == kConst0) {
      r = emit(kProgramAndNot, 0, lo, s);
    } else if (lo == kConst0) {
      r = emit(kProgramAnd, 0, s, hi);
    } else if (lo == kConst1) {
      r = emit(kProgramOrNot, 0, hi, s);
    } else {
      // For 0110 the low half 01 flips to 10, which is the high half, so one XOR of inputs 0 and 1
      // replaces a selection.
      std::string flipped = key.substr(0, half);
      for (char& ch : flipped) ch = ch == '0' ? '1' : '0';
      r = flipped == key.substr(half) ? emit(kProgramXor, 0, s, lo) : emit(kProgramMux, s, hi, lo);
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
  if (scratch.size() < registers * block) scratch.resize(registers * block);
  ProgramBlock job{code.data(),    code.size(), inputs, rows, shifts,         outputs.data(),
                   outputs.size(), out,         0,      0,    scratch.data(), block};
  const ProgramBlockFn kernel = packed_kernels().program_block;
  for (std::size_t base = 0; base < count; base += block) {
    job.base = base;
    job.count = std::min(block, count - base);
    kernel(job);
  }
}

}  // namespace symdyn
