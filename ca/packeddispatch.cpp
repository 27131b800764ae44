// The choice of the packed engine's kernels: made once from the CPU (and SYMDYN_SIMD), and
// changed only by set_packed_simd.
#include "packeddispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <symdyn/capacked.h>

namespace symdyn {

namespace {

// In builds without the x86 kernels the wider sets reach the default and are refused. AVX-512 also
// requires AVX2 and BMI2 because its kernels are compiled with those targets too.
bool cpu_runs(PackedSimd simd) {
  switch (simd) {
    case PackedSimd::kPortable:
      return true;
#if SYMDYN_PACKED_X86
    case PackedSimd::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    case PackedSimd::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
#endif
    default:
      return false;
  }
}

std::atomic<int>& current() {
  // Initialised on the first call, so SYMDYN_SIMD is read once and later changes to it have no
  // effect.
  static std::atomic<int> simd{static_cast<int>(packed_simd_choice(std::getenv("SYMDYN_SIMD")))};
  return simd;
}

}  // namespace

PackedSimd packed_simd_choice(const char* request) {
  // The request is a ceiling: avx512 on a CPU with only AVX2 and BMI2 gives AVX2, and a null or
  // unknown name leaves the ceiling at the top. The countdown relies on the enumerators rising
  // from portable at 0.
  PackedSimd limit = PackedSimd::kAvx512;
  if (request != nullptr) {
    for (const PackedSimd simd : {PackedSimd::kPortable, PackedSimd::kAvx2, PackedSimd::kAvx512}) {
      if (std::strcmp(request, packed_simd_name(simd)) == 0) limit = simd;
    }
  }
  for (int s = static_cast<int>(limit); s > 0; --s) {
    if (cpu_runs(static_cast<PackedSimd>(s))) return static_cast<PackedSimd>(s);
  }
  return PackedSimd::kPortable;
}

const char* packed_simd_name(PackedSimd simd) {
  switch (simd) {
    case PackedSimd::kAvx2:
      return "avx2";
    case PackedSimd::kAvx512:
      return "avx512";
    default:
      return "portable";
  }
}

bool packed_simd_supported(PackedSimd simd) {
  return cpu_runs(simd);
}

PackedSimd packed_simd() {
  // Relaxed order is enough, since the value only selects among constant tables and publishes no
  // other data.
  return static_cast<PackedSimd>(current().load(std::memory_order_relaxed));
}

bool set_packed_simd(PackedSimd simd) {
  if (!cpu_runs(simd)) return false;
  current().store(static_cast<int>(simd), std::memory_order_relaxed);
  return true;
}

namespace packed_detail {

const PackedKernelTable& packed_kernels() {
#if SYMDYN_PACKED_X86
  // The choice is read on each call, so a table reference obtained before set_packed_simd still
  // points to the earlier kernels.
  switch (packed_simd()) {
    case PackedSimd::kAvx2:
      return kAvx2Kernels;
    case PackedSimd::kAvx512:
      return kAvx512Kernels;
    default:
      break;
  }
#endif
  return kPortableKernels;
}

}  // namespace packed_detail

}  // namespace symdyn
