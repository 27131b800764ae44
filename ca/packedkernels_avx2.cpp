// The packed engine's kernels for CPUs with AVX2 (four words per operation), chosen at run
// time. Every header is included before the target changes (see packedkernels.h).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "packeddispatch.h"

#if SYMDYN_PACKED_X86
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")

namespace symdyn::packed_detail {
namespace avx2_kernels {
namespace {
#include "packedkernels.h"
}  // namespace
}  // namespace avx2_kernels

const PackedKernelTable kAvx2Kernels = avx2_kernels::make_table(std::make_index_sequence<256>{});

}  // namespace symdyn::packed_detail

#pragma GCC pop_options
#endif
