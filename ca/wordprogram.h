// Boolean functions of a few inputs compiled into straight-line programs of word operations
// (a selection tree whose equal subtrees are shared), run over blocks of words so that every
// operation is one vectorisable loop. The packed engines of two-state and few-state automata
// are built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "packeddispatch.h"

namespace symdyn {

struct PackedProgram {
  using Instr = packed_detail::ProgramInstr;
  static constexpr int kConst0 = packed_detail::kProgramConst0;
  static constexpr int kConst1 = packed_detail::kProgramConst1;

  uint32_t inputs = 0;       // registers 0 .. inputs-1
  std::vector<Instr> code;   // instruction i writes register inputs + i
  std::vector<int> outputs;  // a register, or kConst0 / kConst1

  /// Compiles one function per table: `tables[q]` holds 2^inputs characters '0'/'1', entry e
  /// being the value where input v has the bit v places below the top of e (input 0 is the
  /// most significant bit). Equal sub-tables share registers across all outputs.
  PackedProgram(const std::vector<std::string>& tables, uint32_t inputs);

  /// Word i of input v is bit-shifted from `rows[v]`: bit j is bit j + shifts[v] of the row
  /// (|shift| < 64), reading rows[v][i-1] and rows[v][i+1]. Writes words 0 .. count-1 of
  /// every output row.
  void run(const uint64_t* const* rows, const int* shifts, uint64_t* const* out,
           std::size_t count) const;
};

}  // namespace symdyn
