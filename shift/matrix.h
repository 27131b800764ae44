// Integer matrices of shift presentations: sparse signed matrices, the traces of their
// powers, characteristic polynomials, Smith forms and Perron roots.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace symdyn {

class SA;

namespace shiftmatrix {

/// A square matrix by rows: row r holds (column, nonzero weight) pairs, each column once.
struct Sparse {
  uint32_t n = 0;
  std::vector<std::vector<std::pair<int32_t, int64_t>>> rows;

  explicit Sparse(uint32_t size = 0) : n(size), rows(size) {}
  /// Adds w to entry (r, c).
  void add(int32_t r, int32_t c, int64_t w);
  uint64_t entries() const;
};

/// The adjacency matrix of a graph: entry (p, q) counts the arcs p -> q.
Sparse adjacency(const SA& G);

/// The strongly connected components of M as lists of rows (each list ascending), those
/// with a cycle only (a loop or at least two rows).
std::vector<std::vector<int32_t>> cyclic_components(const Sparse& M);

/// The submatrix on `rows` (renumbered in their order).
Sparse restrict_to(const Sparse& M, const std::vector<int32_t>& rows);

/// tr(M^n) for n = 1 .. N (entry n-1), exact; closed walks never leave a component, so they
/// are counted per component. Charges the memory budget, polls for cancellation.
std::vector<mpz_class> power_traces(const Sparse& M, uint32_t N);

/// det(tI - M), coefficients of t^n first, from the traces of M's powers by Newton's
/// identities (every division is exact).
std::vector<mpz_class> characteristic_polynomial(const Sparse& M);

/// The product of two polynomials (coefficient lists in the same order).
std::vector<mpz_class> multiply(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b);

/// The diagonal of the Smith form of the dense matrix `a` (n x n): the invariant factors,
/// nonnegative, each dividing the next, zeros last.
std::vector<mpz_class> smith_diagonal(std::vector<std::vector<mpz_class>> a);

/// The Perron root of a nonnegative irreducible matrix with a cycle, with `excess` = root - 1
/// (exact enough for ln of roots near 1). Power iteration on M + I with the Collatz-Wielandt
/// bounds; refined by bisection on `polynomial` (det(tI - M), highest first) when given.
struct Root {
  long double value = 0;
  long double excess = -1;
};
Root perron_root(const Sparse& M, const std::vector<mpz_class>* polynomial);

}  // namespace shiftmatrix

}  // namespace symdyn
