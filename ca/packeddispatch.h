// The table of the packed engine's kernels for one instruction set, and the one in use.
#pragma once

#include <cstddef>
#include <cstdint>

// The wider kernels are built where the compiler takes a target per file (GCC on x86-64).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SYMDYN_PACKED_X86 1
#else
#define SYMDYN_PACKED_X86 0
#endif

namespace symdyn::packed_detail {

enum ProgramOp : uint8_t {
  kProgramAnd,
  kProgramOr,
  kProgramXor,
  kProgramAndNot,
  kProgramOrNot,
  kProgramNot,
  kProgramMux
};

/// Writes register inputs + (its index): op(a, b), or b ^ (s & (a ^ b)) for kProgramMux.
struct ProgramInstr {
  uint8_t op;
  uint16_t s, a, b;
};

inline constexpr int kProgramConst0 = -1;
inline constexpr int kProgramConst1 = -2;

/// One block of words of a program run: words base .. base+count-1 of every output.
struct ProgramBlock {
  const ProgramInstr* code;
  std::size_t code_size;
  uint32_t inputs;
  const uint64_t* const* rows;
  const int* shifts;
  const int* outputs;
  std::size_t output_count;
  uint64_t* const* out;
  std::size_t base;
  std::size_t count;
  uint64_t* registers;  // (inputs + code_size) * block words
  std::size_t block;
};

using Apply3Fn = void (*)(const uint64_t* src, uint64_t* dst, std::size_t count);
using ProgramBlockFn = void (*)(const ProgramBlock& block);

struct PackedKernelTable {
  Apply3Fn apply3[256];  // by elementary rule number
  ProgramBlockFn program_block;
};

extern const PackedKernelTable kPortableKernels;
#if SYMDYN_PACKED_X86
extern const PackedKernelTable kAvx2Kernels;
extern const PackedKernelTable kAvx512Kernels;
#endif

/// The kernels of the instruction set in use (see packed_simd).
const PackedKernelTable& packed_kernels();

}  // namespace symdyn::packed_detail
