// The signature of a transformation: kernel, image, rank and idempotency in one pass.
#pragma once

#include <cstdint>

#include <symdyn/uvector.h>

namespace symdyn {

/// Refuses, with an "error: " line and exit status 1, a generator table that would make a
/// walk read outside it or allocate from a bogus count.
void validate_generators(int32_t n, int32_t k, const uvector& table);

struct Signature {
  int32_t rank;     // number of distinct images
  bool idempotent;  // t(v) = v for every image v
};

/// Fills hkey[0 .. n) with the kernel vector (smallest point with the same image) and
/// hkey[n .. 2n) with the image vector (1 where v is an image). `first` is n ints of scratch.
inline Signature signature(const int32_t* t, int32_t n, int32_t* hkey, int32_t* first) {
  int32_t* img = hkey + n;
  for (int32_t v = 0; v < n; ++v) {
    first[v] = -1;
    img[v] = 0;
  }
  Signature sig{0, true};
  for (int32_t p = 0; p < n; ++p) {
    int32_t v = t[p];
    if (first[v] < 0) {
      first[v] = p;
      img[v] = 1;
      ++sig.rank;
      if (t[v] != v) sig.idempotent = false;
    }
    hkey[p] = first[v];
  }
  return sig;
}

}  // namespace symdyn
