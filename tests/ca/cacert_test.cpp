// Certificates of the classes, inverses, neighbourhoods and Welch indices, each checked by
// direct computation on blocks and ring configurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/cacert.h>
#include <symdyn/caevol.h>
#include <symdyn/debruijn.h>

namespace symdyn {
namespace {

// ---- brute force on blocks -------------------------------------------------------------

struct Rule {
  uint32_t w, k;
  uvector t;
  explicit Rule(const CA& ca) : w(ca.width), k(ca.k) { rule_table(ca, t); }
  int32_t at(const uvector& x, std::size_t i) const {  // the window of x starting at cell i
    int64_t e = 0;
    for (uint32_t j = 0; j < w; ++j) e = e * k + x[i + j];
    return t[static_cast<std::size_t>(e)];
  }
  uvector image(const uvector& x) const {
    uvector y;
    for (std::size_t i = 0; i + w <= x.size(); ++i) y.push_back(at(x, i));
    return y;
  }
  uvector ring_image(const uvector& x) const {  // cell i from cells i-h .. i-h+w-1 (mod n)
    const int64_t n = static_cast<int64_t>(x.size());
    uvector y(x.size());
    for (int64_t i = 0; i < n; ++i) {
      int64_t e = 0;
      for (int64_t j = 0; j < w; ++j) e = e * k + x[((i - w / 2 + j) % n + n) % n];
      y[i] = t[e];
    }
    return y;
  }
};

// Calls `f(x)` for every block of n cells in increasing base-k order.
template <class F>
void each_block(uint32_t k, std::size_t n, F f) {
  uvector x(n, 0);
  for (;;) {
    f(x);
    std::size_t i = n;
    while (i > 0 && ++x[i - 1] == static_cast<int32_t>(k)) x[--i] = 0;
    if (i == 0) return;
  }
}

uint64_t value(const uvector& x, uint32_t k) {
  uint64_t v = 0;
  for (int32_t c : x) v = v * k + static_cast<uint64_t>(c);
  return v;
}

uint64_t pow_k(uint32_t k, std::size_t n) {
  uint64_t p = 1;
  while (n-- > 0) p *= k;
  return p;
}

// The images of all blocks of m+w-1 cells, as a flag per block of m cells.
std::vector<char> images_of_length(const Rule& r, std::size_t m) {
  std::vector<char> hit(pow_k(r.k, m), 0);
  each_block(r.k, m + r.w - 1, [&](const uvector& x) { hit[value(r.image(x), r.k)] = 1; });
  return hit;
}

std::string show(const uvector& x) {
  std::string s;
  for (int32_t c : x) s += std::to_string(c);
  return s;
}

// Rules to try: every elementary rule, and random rules of other shapes.
std::vector<CA> sample_rules() {
  std::vector<CA> rules;
  for (int r = 0; r < 256; ++r) rules.emplace_back(3, 2, r);
  std::mt19937_64 gen(27);
  for (auto [w, k, count] : {std::tuple{4u, 2u, 40}, {2u, 3u, 40}, {1u, 3u, 27}, {2u, 4u, 10}}) {
    const uint64_t table = pow_k(k, w);
    for (int i = 0; i < count; ++i) {
      uvector t(table);
      for (auto& d : t) d = static_cast<int32_t>(gen() % k);
      CA ca(w, k, 0);
      from_digits(t, ca.rule, static_cast<int32_t>(k));
      rules.push_back(ca);
    }
  }
  return rules;
}

// Onto and one-to-one rules of other shapes: permutations of one cell, and compositions of
// elementary one-to-one and onto rules (a composition is onto, one-to-one, when both are).
std::vector<CA> composed_rules(const std::vector<int>& parts) {
  std::vector<CA> rules;
  for (int a : parts)
    for (int b : parts) {
      CA r;
      compose_ca(CA(3, 2, a), CA(3, 2, b), r);
      rules.push_back(r);
    }
  return rules;
}

// ---- orphans ---------------------------------------------------------------------------

TEST(Orphan, ShortestFirstBlockWithoutPreimage) {
  int orphans = 0;
  for (const CA& ca : sample_rules()) {
    const Rule r(ca);
    uvector block{9};
    const bool found = orphan_ca(ca, block);
    ASSERT_EQ(found, classify_ca(ca) == 0) << ca.rule << " w " << ca.width << " k " << ca.k;
    if (!found) {
      EXPECT_TRUE(block.empty());
      continue;
    }
    ++orphans;
    ASSERT_FALSE(block.empty());
    ASSERT_LE(pow_k(r.k, block.size() + r.w - 1), uint64_t{1} << 20) << ca.rule;
    // Every shorter block has a preimage, and so has every block of its length before it.
    for (std::size_t m = 1; m < block.size(); ++m) {
      const auto hit = images_of_length(r, m);
      EXPECT_EQ(std::count(hit.begin(), hit.end(), 0), 0) << ca.rule << " length " << m;
    }
    const auto hit = images_of_length(r, block.size());
    const auto first_missing = std::find(hit.begin(), hit.end(), 0) - hit.begin();
    EXPECT_EQ(static_cast<uint64_t>(first_missing), value(block, r.k))
        << ca.rule << " w " << ca.width << " k " << ca.k << " orphan " << show(block);
  }
  EXPECT_GT(orphans, 226);
}

TEST(Orphan, TextbookCases) {
  uvector block;
  ASSERT_TRUE(orphan_ca(CA(3, 2, 0), block));  // everything goes to 0
  EXPECT_EQ(block, uvector({1}));
  ASSERT_TRUE(orphan_ca(CA(3, 2, 232), block));  // majority: a lone 1 next to 00 is never made
  EXPECT_EQ(show(block), "01001");
  EXPECT_FALSE(orphan_ca(CA(3, 2, 90), block));
  EXPECT_FALSE(orphan_ca(CA(1, 3, 5), block));  // a permutation of three states (2,1,0)
}

// ---- collisions ------------------------------------------------------------------------

TEST(Collision, ShortestRingWithTwoConfigurationsOfOneImage) {
  for (const CA& ca : sample_rules()) {
    const Rule r(ca);
    uvector x{7}, y{7};
    const bool found = collision_ca(ca, x, y);
    ASSERT_EQ(found, classify_ca(ca) != 3) << ca.rule << " w " << ca.width << " k " << ca.k;
    if (!found) {
      EXPECT_TRUE(x.empty() && y.empty());
      continue;
    }
    ASSERT_EQ(x.size(), y.size());
    EXPECT_NE(x, y);
    EXPECT_EQ(r.ring_image(x), r.ring_image(y)) << ca.rule << ": " << show(x) << "/" << show(y);
    // No shorter ring has two configurations with one image.
    for (std::size_t n = 1; n < x.size(); ++n) {
      std::set<uvector> seen;
      each_block(r.k, n, [&](const uvector& z) { seen.insert(r.ring_image(z)); });
      EXPECT_EQ(seen.size(), pow_k(r.k, n)) << ca.rule << " ring of " << n;
    }
  }
}

TEST(Collision, TextbookCases) {
  uvector x, y;
  ASSERT_TRUE(collision_ca(CA(3, 2, 90), x, y));  // 1 on a ring of one cell sees 1 ^ 1
  EXPECT_EQ(show(x) + "/" + show(y), "0/1");
  ASSERT_TRUE(collision_ca(CA(3, 2, 150), x, y));  // the sum of three: period 3 first
  EXPECT_EQ(show(x) + "/" + show(y), "000/011");
  EXPECT_FALSE(collision_ca(CA(3, 2, 170), x, y));
}

// ---- diamonds --------------------------------------------------------------------------

TEST(Diamond, ShortestPairOfBlocksWithOneImageAndOneFrame) {
  for (const CA& ca : sample_rules()) {
    const Rule r(ca);
    uvector x{7}, y{7};
    const bool found = diamond_ca(ca, x, y);
    ASSERT_EQ(found, classify_ca(ca) == 0) << ca.rule << " w " << ca.width << " k " << ca.k;
    if (!found) {
      EXPECT_TRUE(x.empty() && y.empty());
      continue;
    }
    const std::size_t frame = r.w - 1;
    ASSERT_EQ(x.size(), y.size());
    ASSERT_GE(x.size(), r.w);
    EXPECT_NE(x, y);
    EXPECT_TRUE(std::equal(x.begin(), x.begin() + frame, y.begin()));
    EXPECT_TRUE(std::equal(x.end() - frame, x.end(), y.end() - frame));
    EXPECT_EQ(r.image(x), r.image(y)) << ca.rule << ": " << show(x) << "/" << show(y);
    // No shorter blocks with one frame and one image.
    for (std::size_t len = r.w; len < x.size() && pow_k(r.k, len) <= (1u << 16); ++len) {
      std::set<std::pair<uvector, uvector>> seen;
      bool twice = false;
      each_block(r.k, len, [&](const uvector& b) {
        uvector frame_cells(b.begin(), b.begin() + frame);
        frame_cells.insert(frame_cells.end(), b.end() - frame, b.end());
        twice = twice || !seen.insert({frame_cells, r.image(b)}).second;
      });
      EXPECT_FALSE(twice) << ca.rule << " length " << len;
    }
  }
}

// ---- inverses --------------------------------------------------------------------------

// For a label window of `width` cells, the cells of the preimage block (width+w-1 cells)
// that every preimage of every label word agrees on.
std::vector<char> determined_cells(const Rule& r, std::size_t width) {
  const std::size_t cells = width + r.w - 1;
  std::vector<uvector> first(pow_k(r.k, width));
  std::vector<char> good(cells, 1);
  each_block(r.k, cells, [&](const uvector& x) {
    uvector& seen = first[value(r.image(x), r.k)];
    if (seen.empty()) {
      seen = x;
      return;
    }
    for (std::size_t p = 0; p < cells; ++p)
      if (seen[p] != x[p]) good[p] = 0;
  });
  return good;
}

void check_inverse(const CA& ca) {
  SCOPED_TRACE("rule " + ca.rule.get_str() + " w " + std::to_string(ca.width) + " k " +
               std::to_string(ca.k));
  const Rule r(ca);
  CA inv;
  int32_t offset = 99;
  ASSERT_TRUE(inverse_ca(ca, inv, offset));
  ASSERT_EQ(inv.k, ca.k);
  const int32_t h = static_cast<int32_t>(ca.width / 2);
  const int32_t cell = h - offset;  // of the block of inv.width + w - 1 cells
  ASSERT_GE(cell, 0);
  ASSERT_LT(cell, static_cast<int32_t>(inv.width + ca.width - 1));
  // No narrower window determines a cell, and no window of this width further right.
  for (uint32_t width = 1; width < inv.width; ++width) {
    const auto good = determined_cells(r, width);
    EXPECT_EQ(std::count(good.begin(), good.end(), 1), 0) << "width " << width;
  }
  const auto good = determined_cells(r, inv.width);
  EXPECT_EQ(std::find(good.begin(), good.end(), 1) - good.begin(), cell);
  // The rule, then its inverse, is the projection on that cell of the window.
  CA both;
  compose_ca(ca, inv, both);
  const Rule composed(both);
  for (std::size_t e = 0; e < composed.t.size(); ++e) {
    uvector x(both.width);
    for (std::size_t i = both.width, v = e; i-- > 0; v /= ca.k)
      x[i] = static_cast<int32_t>(v % ca.k);
    ASSERT_EQ(composed.t[e], x[static_cast<std::size_t>(cell)]) << "window " << show(x);
  }
  // Evolution on random rings: one step of the rule, one of the inverse, and a rotation.
  std::mt19937 gen(5);
  const Rule back(inv);
  for (int32_t n : {1, 2, 7, 40, 129}) {
    uvector x(static_cast<std::size_t>(n));
    for (auto& c : x) c = static_cast<int32_t>(gen() % ca.k);
    uvector orbit;
    orbit_ca(ca, x, 1, 1, orbit);
    const uvector y = n >= static_cast<int32_t>(ca.width) ? uvector(orbit.begin() + n, orbit.end())
                                                          : r.ring_image(x);
    EXPECT_EQ(y, r.ring_image(x));
    const uvector z = back.ring_image(y);
    const int32_t shift = offset + static_cast<int32_t>(inv.width / 2);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(x[i], z[((i + shift) % n + n) % n]) << "ring " << n;
  }
}

TEST(Inverse, OneToOneRulesComposeToTheIdentity) {
  std::vector<CA> rules;
  for (int r : {15, 51, 85, 170, 204, 240}) rules.emplace_back(3, 2, r);
  for (const CA& c : composed_rules({15, 51, 85, 170, 204, 240})) rules.push_back(c);
  for (int r : {5, 7, 11, 15, 19, 21}) rules.emplace_back(1, 3, r);  // permutations of 3 states
  // One-to-one rules of width 4 and of three states found by the classification.
  for (int r = 0; r < 65536; r += 7)
    if (balanced_ca(CA(4, 2, r), 1) == 1 && classify_ca(CA(4, 2, r)) == 3)
      rules.emplace_back(4, 2, r);
  for (int r = 0; r < 19683; ++r)
    if (balanced_ca(CA(2, 3, r), 1) == 1 && classify_ca(CA(2, 3, r)) == 3)
      rules.emplace_back(2, 3, r);
  EXPECT_GT(rules.size(), 60u);
  for (const CA& ca : rules) check_inverse(ca);
}

TEST(Inverse, TextbookValuesAndNotOneToOne) {
  struct Case {
    int rule;
    int inverse, width, offset;
  };
  // Shifts are undone by the opposite shift, complements by complements.
  for (const Case& c : std::vector<Case>{{204, 2, 1, 0},
                                         {170, 2, 1, -1},
                                         {240, 2, 1, 1},
                                         {51, 1, 1, 0},
                                         {85, 1, 1, -1},
                                         {15, 1, 1, 1}}) {
    CA inv;
    int32_t offset = 0;
    ASSERT_TRUE(inverse_ca(CA(3, 2, c.rule), inv, offset));
    EXPECT_EQ(inv, CA(static_cast<uint32_t>(c.width), 2, c.inverse)) << c.rule;
    EXPECT_EQ(offset, c.offset) << c.rule;
  }
  CA inv(9, 9, 9);
  int32_t offset = 9;
  for (int r : {30, 90, 110, 0}) EXPECT_FALSE(inverse_ca(CA(3, 2, r), inv, offset));
  EXPECT_EQ(inv, CA(9, 9, 9));
  EXPECT_EQ(inverse_problem(CA(3, 2, 30)), "");
  EXPECT_EQ(inverse_problem(CA(3, 2, 170)), "");
  EXPECT_NE(inverse_problem(CA(3, 1, 0)), "");
}

// ---- neighbourhoods --------------------------------------------------------------------

TEST(Neighbourhood, ShortestBlockTheRuleDependsOn) {
  for (const CA& ca : sample_rules()) {
    const Rule r(ca);
    // Brute force: the shortest block [a, a+len) such that windows agreeing on it agree.
    int32_t want_size = -1, want_first = 0;
    for (uint32_t len = 0; len <= r.w && want_size < 0; ++len) {
      for (uint32_t a = 0; a + len <= r.w && want_size < 0; ++a) {
        std::vector<int32_t> seen(pow_k(r.k, len), -1);
        bool ok = true;
        each_block(r.k, r.w, [&](const uvector& x) {
          const uint64_t key = value(uvector(x.begin() + a, x.begin() + a + len), r.k);
          const int32_t out = r.at(x, 0);
          if (seen[key] < 0) seen[key] = out;
          ok = ok && seen[key] == out;
        });
        if (ok) {
          want_size = static_cast<int32_t>(len);
          want_first = len == 0 ? 0 : static_cast<int32_t>(a) - static_cast<int32_t>(r.w / 2);
        }
      }
    }
    int32_t offset = 99;
    EXPECT_EQ(neighbourhood_ca(ca, offset), static_cast<uint32_t>(want_size)) << ca.rule;
    EXPECT_EQ(offset, want_first) << ca.rule << " w " << ca.width << " k " << ca.k;
  }
  int32_t offset = 0;
  EXPECT_EQ(neighbourhood_ca(CA(3, 2, 170), offset), 1u);
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(neighbourhood_ca(CA(3, 2, 240), offset), 1u);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(neighbourhood_ca(CA(3, 2, 90), offset), 3u);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(neighbourhood_ca(CA(3, 2, 255), offset), 0u);
  EXPECT_EQ(offset, 0);
}

// ---- Welch indices ---------------------------------------------------------------------

// Brute force on words of a few cells: the most paths of the de Bruijn graph from one word of
// w-1 cells with one label sequence (right), the same into one word (left), and the fewest
// windows at one position among the preimages of one block (the degree).
WelchIndices brute_welch(const Rule& r, std::size_t n, std::size_t m) {
  WelchIndices w;
  const uint64_t c = pow_k(r.k, r.w - 1), T = c * r.k;
  // Windows of each block in turn, with the block's image as a base-k number.
  const auto windows_of = [&](const uvector& x, std::vector<uint64_t>& e) {
    e.assign(x.size() - r.w + 1, 0);
    uint64_t v = 0, label = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      v = (v * r.k + static_cast<uint64_t>(x[i])) % T;
      if (i + 1 >= r.w) {
        e[i + 1 - r.w] = v;
        label = label * r.k + static_cast<uint64_t>(r.t[v]);
      }
    }
    return label;
  };
  std::vector<uint64_t> e;
  const uint64_t words = pow_k(r.k, n);
  std::vector<uint64_t> right(c * words, 0), left(c * words, 0);
  each_block(r.k, n + r.w - 1, [&](const uvector& x) {
    const uint64_t label = windows_of(x, e);
    w.right = std::max(w.right, ++right[e.front() / r.k * words + label]);
    w.left = std::max(w.left, ++left[e.back() % c * words + label]);
  });
  // One bit per window (at most 64 of them) for each block and position.
  std::vector<uint64_t> seen(pow_k(r.k, m) * m, 0);
  each_block(r.k, m + r.w - 1, [&](const uvector& x) {
    const uint64_t label = windows_of(x, e);
    for (std::size_t i = 0; i < m; ++i) seen[label * m + i] |= uint64_t{1} << e[i];
  });
  w.degree = UINT64_MAX;
  for (uint64_t s : seen) w.degree = std::min<uint64_t>(w.degree, __builtin_popcountll(s));
  w.middle = w.degree;
  return w;
}

TEST(Welch, ProductAndBruteForceOnOntoRules) {
  std::vector<CA> rules;
  for (int r = 0; r < 256; ++r) rules.emplace_back(3, 2, r);
  for (const CA& c : composed_rules({30, 90, 60, 170})) rules.push_back(c);
  for (int r = 0; r < 19683; r += 5)
    if (balanced_ca(CA(2, 3, r), 1) == 1 && classify_ca(CA(2, 3, r)) != 0)
      rules.emplace_back(2, 3, r);
  int onto = 0;
  for (const CA& ca : rules) {
    SCOPED_TRACE("rule " + ca.rule.get_str() + " w " + std::to_string(ca.width) + " k " +
                 std::to_string(ca.k));
    WelchIndices w;
    const bool is_onto = welch_ca(ca, w);
    ASSERT_EQ(is_onto, classify_ca(ca) != 0);
    if (!is_onto) continue;
    ++onto;
    const Rule r(ca);
    EXPECT_EQ(w.left * w.middle * w.right, pow_k(ca.k, ca.width - 1));
    EXPECT_EQ(w.degree, w.middle);
    // Words long enough for the counts to settle on these rules.
    const WelchIndices b = brute_welch(r, 2 * ca.width + 2, 2 * ca.width + 4);
    EXPECT_EQ(w.left, b.left);
    EXPECT_EQ(w.right, b.right);
    EXPECT_EQ(w.degree, b.degree);
    EXPECT_EQ(b.left * b.degree * b.right, pow_k(ca.k, ca.width - 1));
  }
  EXPECT_GT(onto, 30 + 36);
}

TEST(Welch, TextbookValues) {
  struct Case {
    int rule;
    uint64_t left, middle, right;
  };
  // Shifts and the identity; the additive rules are onto with every cell free at one end.
  for (const Case& c : std::vector<Case>{{170, 4, 1, 1},
                                         {240, 1, 1, 4},
                                         {204, 2, 1, 2},
                                         {90, 1, 4, 1},
                                         {150, 1, 4, 1},
                                         {60, 1, 2, 2},
                                         {102, 2, 2, 1},
                                         {30, 1, 1, 4}}) {
    WelchIndices w;
    ASSERT_TRUE(welch_ca(CA(3, 2, c.rule), w));
    EXPECT_EQ(w.left, c.left) << c.rule;
    EXPECT_EQ(w.middle, c.middle) << c.rule;
    EXPECT_EQ(w.right, c.right) << c.rule;
  }
  WelchIndices w;
  EXPECT_FALSE(welch_ca(CA(3, 2, 110), w));
  EXPECT_EQ(w.left, 0u);
}

}  // namespace
}  // namespace symdyn
