// Integer matrices of shift presentations.
#include "matrix.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <type_traits>

#include <symdyn/budget.h>
#include <symdyn/fsm.h>
#include <symdyn/graph.h>

namespace symdyn::shiftmatrix {

void Sparse::add(int32_t r, int32_t c, int64_t w) {
  for (auto& [col, weight] : rows[r])
    if (col == c) {
      weight += w;
      return;
    }
  rows[r].push_back({c, w});
}

uint64_t Sparse::entries() const {
  uint64_t e = 0;
  for (const auto& row : rows) e += row.size();
  return e;
}

Sparse adjacency(const SA& G) {
  Sparse M(G.numStates());
  for (const Transition& t : G.transitions) M.add(t.source, t.target, 1);
  return M;
}

std::vector<std::vector<int32_t>> cyclic_components(const Sparse& M) {
  Graph G(static_cast<int32_t>(M.n));
  for (uint32_t r = 0; r < M.n; ++r)
    for (const auto& [c, w] : M.rows[r])
      if (w != 0) G.add_edge(static_cast<int32_t>(r), c);
  uvector comp, info;
  const int32_t count = G.scc(comp, info);
  std::vector<std::vector<int32_t>> parts(count);
  for (uint32_t v = 0; v < M.n; ++v) parts[comp[v]].push_back(static_cast<int32_t>(v));
  std::vector<std::vector<int32_t>> cyclic;
  for (int32_t c = 0; c < count; ++c)
    if (info[c] != 0) cyclic.push_back(std::move(parts[c]));
  return cyclic;
}

Sparse restrict_to(const Sparse& M, const std::vector<int32_t>& rows) {
  std::vector<int32_t> local(M.n, -1);
  for (size_t i = 0; i < rows.size(); ++i) local[rows[i]] = static_cast<int32_t>(i);
  Sparse S(static_cast<uint32_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (const auto& [c, w] : M.rows[rows[i]])
      if (local[c] >= 0 && w != 0) S.rows[i].push_back({local[c], w});
  return S;
}

namespace {

// Counts of up to 125 bits, the fast path of the traces.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// Bits enough for every |entry| of M^n, n <= N, times the number of rows: the largest row
// sum of absolute values bounds them.
double trace_bits(const Sparse& M, uint32_t N) {
  int64_t row_max = 1;
  for (const auto& row : M.rows) {
    int64_t s = 0;
    for (const auto& e : row) s += std::llabs(e.second);
    row_max = std::max(row_max, s);
  }
  return N * std::log2(static_cast<double>(row_max)) + std::log2(M.n + 1.0) + 2;
}

// Adds tr(M^n) to acc[n-1], walking from each row in turn.
template <class Num, class Add>
void walk_traces(const Sparse& M, uint32_t N, std::vector<Num>& acc, Add add_to) {
  std::vector<Num> x(M.n), y(M.n);
  for (uint32_t v = 0; v < M.n; ++v) {
    check_cancel();
    std::fill(x.begin(), x.end(), Num(0));
    x[v] = 1;
    for (uint32_t n = 0; n < N; ++n) {
      std::fill(y.begin(), y.end(), Num(0));
      for (uint32_t r = 0; r < M.n; ++r) {
        if (x[r] == 0) continue;
        for (const auto& [c, w] : M.rows[r]) add_to(y[c], x[r], w);
      }
      x.swap(y);
      acc[n] += x[v];
    }
  }
}

std::vector<mpz_class> component_traces(const Sparse& M, uint32_t N) {
  std::vector<mpz_class> out(N);
  if (trace_bits(M, N) < 126) {
    std::vector<Wide> acc(N, 0);
    walk_traces<Wide>(M, N, acc, [](Wide& y, const Wide& x, int64_t w) { y += x * w; });
    for (uint32_t n = 0; n < N; ++n) {
      const bool negative = acc[n] < 0;
      UWide m = negative ? -static_cast<UWide>(acc[n]) : static_cast<UWide>(acc[n]);
      mpz_class value = static_cast<unsigned long>(static_cast<uint64_t>(m >> 64));
      value <<= 64;
      value += static_cast<unsigned long>(static_cast<uint64_t>(m));
      out[n] = negative ? mpz_class(-value) : value;
    }
  } else {
    walk_traces<mpz_class>(M, N, out, [](mpz_class& y, const mpz_class& x, int64_t w) {
      if (w == 1) {
        y += x;
      } else {
        y += x * static_cast<long>(w);
      }
    });
  }
  return out;
}

}  // namespace

std::vector<mpz_class> power_traces(const Sparse& M, uint32_t N) {
  std::vector<mpz_class> total(N);
  for (const auto& rows : cyclic_components(M)) {
    const Sparse C = restrict_to(M, rows);
    // Two vectors of N-bit counts per row.
    memory_check(static_cast<uint64_t>(C.n) * 2 * (32 + trace_bits(C, N) / 8));
    const std::vector<mpz_class> t = component_traces(C, N);
    for (uint32_t n = 0; n < N; ++n) total[n] += t[n];
  }
  return total;
}

std::vector<mpz_class> characteristic_polynomial(const Sparse& M) {
  const std::vector<mpz_class> s = power_traces(M, M.n);
  std::vector<mpz_class> c(M.n + 1);
  c[0] = 1;
  for (uint32_t k = 1; k <= M.n; ++k) {
    mpz_class sum = s[k - 1];
    for (uint32_t i = 1; i < k; ++i) sum += c[i] * s[k - 1 - i];
    mpz_divexact_ui(sum.get_mpz_t(), sum.get_mpz_t(), k);
    c[k] = -sum;
  }
  return c;
}

std::vector<mpz_class> multiply(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b) {
  if (a.empty() || b.empty()) return {};
  std::vector<mpz_class> r(a.size() + b.size() - 1);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) r[i + j] += a[i] * b[j];
  return r;
}

std::vector<mpz_class> smith_diagonal(std::vector<std::vector<mpz_class>> a) {
  const size_t n = a.size();
  std::vector<mpz_class> diag;
  for (size_t t = 0; t < n; ++t) {
    check_cancel();
    for (;;) {
      // The entry of least absolute value becomes the pivot.
      size_t pr = n, pc = n;
      for (size_t i = t; i < n; ++i)
        for (size_t j = t; j < n; ++j)
          if (a[i][j] != 0 && (pr == n || abs(a[i][j]) < abs(a[pr][pc]))) pr = i, pc = j;
      if (pr == n) {
        diag.resize(n, 0);
        goto done;
      }
      std::swap(a[t], a[pr]);
      for (size_t i = 0; i < n; ++i) std::swap(a[i][t], a[i][pc]);
      bool clean = true;
      mpz_class q;
      for (size_t i = t + 1; i < n; ++i) {
        if (a[i][t] == 0) continue;
        mpz_fdiv_q(q.get_mpz_t(), a[i][t].get_mpz_t(), a[t][t].get_mpz_t());
        for (size_t j = t; j < n; ++j) a[i][j] -= q * a[t][j];
        if (a[i][t] != 0) clean = false;
      }
      for (size_t j = t + 1; j < n; ++j) {
        if (a[t][j] == 0) continue;
        mpz_fdiv_q(q.get_mpz_t(), a[t][j].get_mpz_t(), a[t][t].get_mpz_t());
        for (size_t i = t; i < n; ++i) a[i][j] -= q * a[i][t];
        if (a[t][j] != 0) clean = false;
      }
      if (!clean) continue;
      // The pivot must divide the rest; otherwise a row holding a non-multiple joins row t.
      size_t bad = n;
      for (size_t i = t + 1; i < n && bad == n; ++i)
        for (size_t j = t + 1; j < n; ++j)
          if (a[i][j] % a[t][t] != 0) {
            bad = i;
            break;
          }
      if (bad == n) break;
      for (size_t j = t; j < n; ++j) a[t][j] += a[bad][j];
    }
    diag.push_back(abs(a[t][t]));
  }
done:
  return diag;
}

namespace {

// det(xI - M) at x, in the precision of x.
int sign_at(const std::vector<mpz_class>& p, const mpf_class& x) {
  mpf_class v(0, x.get_prec());
  for (const mpz_class& c : p) v = v * x + mpf_class(c, x.get_prec());
  return sgn(v);
}

// The period of a strongly connected matrix: the gcd of the level differences of its entries
// in a breadth-first search.
int64_t period_of(const Sparse& M) {
  std::vector<int64_t> level(M.n, -1);
  std::vector<int32_t> queue{0};
  level[0] = 0;
  for (size_t i = 0; i < queue.size(); ++i)
    for (const auto& e : M.rows[queue[i]])
      if (level[e.first] < 0) {
        level[e.first] = level[queue[i]] + 1;
        queue.push_back(e.first);
      }
  int64_t g = 0;
  for (uint32_t r = 0; r < M.n; ++r)
    for (const auto& e : M.rows[r]) g = std::gcd(g, std::llabs(level[r] + 1 - level[e.first]));
  return g;
}

// Power iteration on M + sI from the vector of ones, at most `steps` passes, until the
// Collatz-Wielandt bounds [lo, hi] of its root are close enough; row_sum(r, x, s x_r) adds
// row r of M times x to s x_r. One pass per step: y = (M + sI) x / top, with top the largest
// entry of the previous step (x stays near 1), and every few steps the bounds y_r / x_r
// (rescaled by top). Entry n of x and y stays 0, for padded rows.
template <class RowSum>
void power_bounds(uint32_t n, double shift, uint64_t steps, long double& lo, long double& hi,
                  RowSum row_sum) {
  std::vector<double> x(n + 1, 1.0), y(n + 1, 0.0);
  x[n] = 0;
  double scale = 1;
  for (uint64_t step = 0; step < steps; ++step) {
    if (step % 64 == 0) check_cancel();
    const bool bounds = step % 8 == 7 || step + 1 == steps;
    double top = 0, l = INFINITY, h = 0;
    for (uint32_t r = 0; r < n; ++r) {
      double v = row_sum(r, x.data(), shift * x[r]);
      if (bounds) {
        const double q = v / x[r];
        l = std::min(l, q);
        h = std::max(h, q);
      }
      v *= scale;
      y[r] = v;
      top = std::max(top, v);
    }
    x.swap(y);
    scale = 1 / top;
    if (bounds) {
      lo = l;
      hi = h;
      // Twelve significant digits of ln(root) from the midpoint need a relative gap below
      // 1e-12 ln(root); below 2e-16 the doubles cannot go.
      if (hi - lo <= std::max(1e-12L * std::log(lo - shift), 2e-16L) * lo) break;
    }
  }
}

}  // namespace

Root perron_root(const Sparse& M, const std::vector<mpz_class>* polynomial) {
  Root root;
  if (M.n == 1) {
    const int64_t loops = M.rows[0].empty() ? 0 : M.rows[0][0].second;
    root.value = static_cast<long double>(loops);
    root.excess = static_cast<long double>(loops - 1);
    return root;
  }
  // Power iteration on M + sI: s = 0 when M is aperiodic, else 1, so that the root is the only
  // eigenvalue of largest modulus.
  const long double shift = period_of(M) == 1 ? 0 : 1;
  // The rows packed one after another in breadth-first order, so that a row's columns lie
  // near it in memory; a weight w is its column written w times.
  std::vector<int32_t> order{0}, place(M.n, -1);
  place[0] = 0;
  for (size_t i = 0; i < order.size(); ++i)
    for (const auto& e : M.rows[order[i]])
      if (place[e.first] < 0) {
        place[e.first] = static_cast<int32_t>(order.size());
        order.push_back(e.first);
      }
  for (uint32_t v = 0; v < M.n; ++v)
    if (place[v] < 0) {
      place[v] = static_cast<int32_t>(order.size());
      order.push_back(static_cast<int32_t>(v));
    }
  std::vector<uint64_t> start(M.n + 1, 0);
  std::vector<int32_t> column;
  for (uint32_t i = 0; i < M.n; ++i) {
    for (const auto& [c, w] : M.rows[order[i]])
      for (int64_t copy = 0; copy < w; ++copy) column.push_back(place[c]);
    start[i + 1] = column.size();
  }
  long double lo = 0, hi = 0;
  // The work is bounded; the bounds bracket the root (of M + sI) at every step.
  const uint64_t per_step = M.entries() + M.n;
  const uint64_t steps = std::clamp<uint64_t>(uint64_t{4000000000} / per_step, 200, 2000000);
  // Rows of a few entries each (a presentation over few letters) go as a table of that
  // width, a short row padded with a column that reads 0: adding 0 leaves a positive sum as
  // it is, and the loop over a row has no branch.
  uint64_t width = 0;
  for (uint32_t i = 0; i < M.n; ++i) width = std::max(width, start[i + 1] - start[i]);
  const bool table = width <= 4 && width * M.n <= 2 * column.size();
  const auto run = [&](auto w) {
    constexpr uint32_t W = decltype(w)::value;
    std::vector<int32_t> cells(static_cast<size_t>(M.n) * W, static_cast<int32_t>(M.n));
    for (uint32_t i = 0; i < M.n; ++i)
      std::copy(column.begin() + static_cast<long>(start[i]),
                column.begin() + static_cast<long>(start[i + 1]), cells.begin() + i * W);
    power_bounds(M.n, static_cast<double>(shift), steps, lo, hi,
                 [&](uint32_t r, const double* x, double v) {
                   const int32_t* c = cells.data() + static_cast<size_t>(r) * W;
                   for (uint32_t j = 0; j < W; ++j) v += x[c[j]];
                   return v;
                 });
  };
  if (table && width == 1) {
    run(std::integral_constant<uint32_t, 1>());
  } else if (table && width == 2) {
    run(std::integral_constant<uint32_t, 2>());
  } else if (table && width == 3) {
    run(std::integral_constant<uint32_t, 3>());
  } else if (table && width == 4) {
    run(std::integral_constant<uint32_t, 4>());
  } else {
    power_bounds(M.n, static_cast<double>(shift), steps, lo, hi,
                 [&](uint32_t r, const double* x, double v) {
                   for (uint64_t e = start[r]; e < start[r + 1]; ++e) v += x[column[e]];
                   return v;
                 });
  }
  lo -= shift;
  hi -= shift;
  root.value = (lo + hi) / 2;
  root.excess = (lo + hi) / 2 - 1;
  if (polynomial == nullptr) return root;
  // Bisection on the exact polynomial: the Perron root is a simple root, above every other
  // real one, so the polynomial changes sign there.
  const mp_bitcnt_t bits = 256;
  const long double spread = std::max<long double>((hi - lo) * 4, 1e-12L * hi);
  mpf_class a(static_cast<double>(lo - spread), bits);
  mpf_class b(static_cast<double>(hi + spread), bits);
  if (sign_at(*polynomial, a) >= 0 || sign_at(*polynomial, b) <= 0) return root;
  for (int i = 0; i < 200; ++i) {
    mpf_class mid = (a + b) / 2;
    if (sign_at(*polynomial, mid) > 0) {
      b = mid;
    } else {
      a = mid;
    }
  }
  mpf_class mid = (a + b) / 2;
  root.value = static_cast<long double>(mid.get_d());
  mpf_class ex = mid - 1;
  // The excess to long double precision: its double value plus the double of the rest.
  const double e1 = ex.get_d();
  mpf_class rest = ex - mpf_class(e1, bits);
  root.excess = static_cast<long double>(e1) + static_cast<long double>(rest.get_d());
  mpf_class rest_value = mid - mpf_class(mid.get_d(), bits);
  root.value += static_cast<long double>(rest_value.get_d());
  return root;
}

}  // namespace symdyn::shiftmatrix
