// The Perron root's power iteration against the plain loop over the rows it replaces: the
// same bounds to the last bit, for covers of rule images and random matrices of every row
// width (the padded tables of widths 1 to 4 and the general rows).
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/fischer.h>
#include <symdyn/fsm.h>

#include "../../shift/matrix.h"

namespace symdyn {
namespace {

using shiftmatrix::Sparse;

// The iteration as first written: rows in their own order, a weight w added w times, the
// bounds of M + sI with s = 1 for a periodic matrix.
long double reference_midpoint(const Sparse& M) {
  std::vector<int64_t> level(M.n, -1);
  std::vector<int32_t> queue{0};
  level[0] = 0;
  for (size_t i = 0; i < queue.size(); ++i)
    for (const auto& [c, w] : M.rows[queue[i]])
      if (level[c] < 0) {
        level[c] = level[queue[i]] + 1;
        queue.push_back(c);
      }
  int64_t g = 0;
  for (uint32_t r = 0; r < M.n; ++r)
    for (const auto& [c, w] : M.rows[r]) g = std::gcd(g, std::llabs(level[r] + 1 - level[c]));
  const long double shift = g == 1 ? 0 : 1;
  const uint64_t steps =
      std::clamp<uint64_t>(uint64_t{4000000000} / (M.entries() + M.n), 200, 2000000);
  std::vector<double> x(M.n, 1.0), y(M.n);
  long double lo = 0, hi = 0;
  double scale = 1;
  for (uint64_t step = 0; step < steps; ++step) {
    const bool bounds = step % 8 == 7 || step + 1 == steps;
    double top = 0, l = INFINITY, h = 0;
    for (uint32_t r = 0; r < M.n; ++r) {
      double v = static_cast<double>(shift) * x[r];
      for (const auto& [c, w] : M.rows[r])
        for (int64_t copy = 0; copy < w; ++copy) v += x[c];
      if (bounds) {
        l = std::min(l, v / x[r]);
        h = std::max(h, v / x[r]);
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
      if (hi - lo <= std::max(1e-12L * std::log(lo - shift), 2e-16L) * lo) break;
    }
  }
  return (lo - shift + hi - shift) / 2;
}

void expect_same_root(const Sparse& M, const std::string& name) {
  SCOPED_TRACE(name);
  const shiftmatrix::Root r = shiftmatrix::perron_root(M, nullptr);
  const long double want = reference_midpoint(M);
  EXPECT_EQ(r.value, want);
  EXPECT_EQ(r.excess, want - 1);
}

TEST(PerronRoot, SameBoundsAsThePlainLoop) {
  // (Rule 18's fourth step has a subset automaton of 631,262 states: left out.)
  for (const int rule : {18, 30, 110, 126, 184}) {
    CA composed(3, 2, rule);
    for (uint32_t t = 1; t <= (rule == 18 ? 3u : 4u); ++t) {
      if (t > 1) {
        CA next;
        compose_ca(composed, CA(3, 2, rule), next);
        composed = next;
      }
      SA M, R;
      debruijn_sa(composed, M);
      fischer_automaton(M, R, true);
      if (R.numStates() < 2) continue;
      expect_same_root(shiftmatrix::adjacency(R),
                       "rule " + std::to_string(rule) + " step " + std::to_string(t));
    }
  }
  // Strongly connected random matrices: a cycle through every row (of period `period` when
  // every extra entry keeps the levels), then entries of weight 1 to 3 up to `width` a row.
  std::mt19937 rng(44);
  for (int round = 0; round < 40; ++round) {
    const uint32_t n = 2 + rng() % 30, width = 1 + round % 6, period = round % 4 == 0 ? 2 : 1;
    Sparse M(n);
    for (uint32_t r = 0; r < n; ++r) M.add(static_cast<int32_t>(r), (r + 1) % n, 1);
    for (uint32_t r = 0; r < n; ++r)
      for (uint32_t e = 1; e < width; ++e) {
        const uint32_t c = static_cast<uint32_t>(rng() % n);
        if (period == 2 && (n % 2 != 0 || (c + n - r) % 2 != 1)) continue;
        M.add(static_cast<int32_t>(r), static_cast<int32_t>(c), 1 + rng() % 3);
      }
    expect_same_root(M, "random " + std::to_string(round));
  }
}

}  // namespace
}  // namespace symdyn
