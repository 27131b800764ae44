// The packed engine's kernels for CPUs with AVX-512 (eight words per operation, three-input
// logic in one instruction), chosen at run time. Every header is included before the target
// changes (see packedkernels.h).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "packeddispatch.h"

#if SYMDYN_PACKED_X86
#pragma GCC push_options
#pragma GCC target( \
    "avx512f,avx512vl,avx512bw,avx512dq,avx2,bmi,bmi2,popcnt,prefer-vector-width=512")

namespace symdyn::packed_detail {
namespace avx512_kernels {
namespace {
#include "packedkernels.h"
}  // namespace
}  // namespace avx512_kernels

const PackedKernelTable kAvx512Kernels =
    avx512_kernels::make_table(std::make_index_sequence<256>{});

}  // namespace symdyn::packed_detail

#pragma GCC pop_options
#endif
