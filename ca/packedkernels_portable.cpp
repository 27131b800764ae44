// The packed engine's kernels for the build's own target (baseline x86-64 or any other CPU).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "packeddispatch.h"

namespace symdyn::packed_detail {
namespace portable_kernels {
namespace {
#include "packedkernels.h"
}  // namespace
}  // namespace portable_kernels

const PackedKernelTable kPortableKernels =
    portable_kernels::make_table(std::make_index_sequence<256>{});

}  // namespace symdyn::packed_detail
