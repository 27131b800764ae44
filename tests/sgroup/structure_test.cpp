#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

using testing::full_monoid;
using testing::make_sgroup;

// What one D-class is, independent of the order the algorithms find them in.
using Shape = std::tuple<int32_t, uint64_t, uint64_t, uint64_t, uint64_t, bool>;

std::vector<Shape> shapes_of(const SGStructure& s) {
  std::vector<Shape> out;
  for (const DClassSummary& d : s.dclasses)
    out.emplace_back(d.rank, d.numR, d.numL, d.hsize.get_ui(), d.idempotents, d.regular);
  std::sort(out.begin(), out.end());
  return out;
}

// Green's relations by brute force: the right and left ideals of every element, compared as
// sets; D = R o L.
std::vector<Shape> brute_force(int32_t n, int32_t k, const uvector& table) {
  const SGroup sg = make_sgroup(n, k, table, 0);
  const size_t m = sg.size;
  std::map<std::vector<int32_t>, size_t> number;
  std::vector<std::vector<int32_t>> el(m);
  for (size_t e = 0; e < m; ++e) {
    el[e].assign(sg.elements.begin() + e * n, sg.elements.begin() + (e + 1) * n);
    number[el[e]] = e;
  }
  auto product = [&](size_t a, size_t b) {  // a first, then b
    std::vector<int32_t> c(n);
    for (int32_t p = 0; p < n; ++p) c[p] = el[b][el[a][p]];
    return number.at(c);
  };
  std::vector<std::vector<bool>> right(m, std::vector<bool>(m)), left(m, std::vector<bool>(m));
  for (size_t a = 0; a < m; ++a) {
    right[a][a] = left[a][a] = true;
    for (size_t b = 0; b < m; ++b) {
      right[a][product(a, b)] = true;
      left[a][product(b, a)] = true;
    }
  }
  std::vector<size_t> rclass(m), lclass(m);
  for (size_t a = 0; a < m; ++a) {
    rclass[a] = a;
    lclass[a] = a;
    for (size_t b = 0; b < a; ++b) {
      if (right[a] == right[b] && rclass[a] == a) rclass[a] = rclass[b];
      if (left[a] == left[b] && lclass[a] == a) lclass[a] = lclass[b];
    }
  }
  // D-class: union over x R z L y.
  std::vector<size_t> d(m);
  for (size_t a = 0; a < m; ++a) d[a] = a;
  auto find = [&](size_t x) {
    while (d[x] != x) x = d[x];
    return x;
  };
  for (size_t a = 0; a < m; ++a)
    for (size_t b = 0; b < m; ++b)
      if (rclass[a] == rclass[b] || lclass[a] == lclass[b]) {
        size_t x = find(a), y = find(b);
        if (x != y) d[std::max(x, y)] = std::min(x, y);
      }
  std::map<size_t, std::vector<size_t>> members;
  for (size_t a = 0; a < m; ++a) members[find(a)].push_back(a);
  std::vector<Shape> out;
  for (const auto& [root, list] : members) {
    std::map<size_t, int> rs, ls, hs;
    uint64_t idem = 0;
    for (size_t a : list) {
      ++rs[rclass[a]];
      ++ls[lclass[a]];
      if (product(a, a) == a) ++idem;
    }
    std::vector<int32_t> image = el[root];
    std::sort(image.begin(), image.end());
    const int32_t rank =
        static_cast<int32_t>(std::unique(image.begin(), image.end()) - image.begin());
    const uint64_t h = list.size() / (rs.size() * ls.size());
    out.emplace_back(rank, rs.size(), ls.size(), h, idem, idem > 0);
  }
  std::sort(out.begin(), out.end());
  return out;
}

SGStructure structure_of(int32_t n, int32_t k, const uvector& table) {
  SGStructure s;
  sg_structure(n, k, table, s);
  return s;
}

TEST(SGStructure, FullTransformationMonoids) {
  const uint64_t idempotents[] = {1, 3, 10, 41, 196, 1057, 6322};
  for (int32_t n = 1; n <= 7; ++n) {
    // On one point the three generators are all the identity.
    const SGStructure s = structure_of(n, 3, n == 1 ? uvector{0, 0, 0} : full_monoid(n));
    mpz_class power = 1;
    for (int32_t i = 0; i < n; ++i) power *= n;
    EXPECT_EQ(s.size, power) << n;
    ASSERT_EQ(s.dclasses.size(), static_cast<size_t>(n)) << n;
    EXPECT_EQ(s.numIdempotents, idempotents[n - 1]) << n;
    for (int32_t r = 1; r <= n; ++r) {
      const DClassSummary& d = s.dclasses[r - 1];
      EXPECT_EQ(d.rank, r);
      EXPECT_TRUE(d.regular);
      mpz_class factorial = 1;
      for (int32_t i = 2; i <= r; ++i) factorial *= i;
      EXPECT_EQ(d.hsize, factorial) << n << " " << r;
    }
  }
}

// Every D-class, regular or not, against Green's relations computed from the elements.
TEST(SGStructure, RandomGeneratorsAgainstBruteForce) {
  std::mt19937 rng(19);
  for (int trial = 0; trial < 150; ++trial) {
    const int32_t n = 2 + trial % 6;
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    uvector table(static_cast<size_t>(n) * k);
    for (auto& v : table) v = static_cast<int32_t>(rng() % n);
    if (make_sgroup(n, k, table, 0).size > 400) continue;
    const SGStructure s = structure_of(n, k, table);
    ASSERT_EQ(shapes_of(s), brute_force(n, k, table)) << "trial " << trial;
    EXPECT_EQ(s.size, make_sgroup(n, k, table, 0).size) << "trial " << trial;
  }
}

// The regular D-classes are the ones level 2 lays out: same shapes, rank by rank.
TEST(SGStructure, RegularClassesAgreeWithLevelTwo) {
  std::mt19937 rng(7);
  std::vector<std::pair<int32_t, uvector>> cases = {{5, full_monoid(5)}, {6, full_monoid(6)}};
  for (int trial = 0; trial < 60; ++trial) {
    const int32_t n = 2 + trial % 6;
    uvector table(static_cast<size_t>(n) * 2);
    for (auto& v : table) v = static_cast<int32_t>(rng() % n);
    cases.push_back({n, table});
  }
  for (const auto& [n, table] : cases) {
    const int32_t k = static_cast<int32_t>(table.size() / n);
    const SGroup sg = make_sgroup(n, k, table, 2);
    std::vector<std::tuple<int32_t, uint64_t, uint64_t, uint64_t>> expected, got;
    for (size_t d = 0; d < sg.dclasses.size(); ++d) {
      const DClass& c = sg.dclasses[d];
      std::vector<int32_t> image(c.data.begin(), c.data.begin() + n);
      std::sort(image.begin(), image.end());
      const auto rank =
          static_cast<int32_t>(std::unique(image.begin(), image.end()) - image.begin());
      expected.emplace_back(rank, c.kdim, c.idim, c.hdim);
    }
    const SGStructure s = structure_of(n, k, table);
    for (const DClassSummary& d : s.dclasses)
      if (d.regular) got.emplace_back(d.rank, d.numR, d.numL, d.hsize.get_ui());
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(s.numIdempotents, static_cast<uint64_t>(sg.numIdempotents));
  }
}

// The orbits' direct keys (packed words up to 64 image points and 16 kernel points, hashed
// forms beyond) and the exact class index against the string keys they replaced: the same
// listing byte for byte, on degrees on both sides of each packing limit and on sets whose
// orbits and class tables grow through several rehashes.
TEST(SGStructure, DirectKeysListTheClassesOfTheStringKeys) {
  std::mt19937 rng(23);
  std::vector<std::pair<int32_t, uvector>> cases = {{7, full_monoid(7)}, {8, full_monoid(8)}};
  for (const int32_t n : {1, 2, 3, 5, 8, 15, 16, 17, 20, 63, 64, 65, 90}) {
    for (int trial = 0; trial < 4; ++trial) {
      const int32_t k = 1 + trial % 4;
      // Up to 8 points, any maps; beyond, maps into the first 6 points that permute them
      // (non-trivial groups, orbits of at most 2^6 images and 203 kernels).
      const int32_t m = std::min(n, 6);
      uvector table;
      for (int32_t j = 0; j < k; ++j) {
        std::vector<int32_t> g(static_cast<size_t>(n));
        std::iota(g.begin(), g.begin() + m, 0);
        std::shuffle(g.begin(), g.begin() + m, rng);
        for (int32_t p = m; p < n; ++p) g[p] = static_cast<int32_t>(rng() % (n <= 8 ? n : m));
        if (j % 2 == 1) g[rng() % n] = static_cast<int32_t>(rng() % m);
        table.insert(table.end(), g.begin(), g.end());
      }
      cases.push_back({n, table});
    }
  }
  for (const auto& [n, table] : cases) {
    const int32_t k = static_cast<int32_t>(table.size() / n);
    SGStructure direct, strings;
    sg_structure(n, k, table, direct);
    sg_structure_reference(n, k, table, strings);
    std::ostringstream a, b;
    print_structure(a, direct);
    print_structure(b, strings);
    ASSERT_EQ(a.str(), b.str()) << "degree " << n << ", " << k << " generators";
    EXPECT_EQ(direct.numRClasses, strings.numRClasses);
    EXPECT_EQ(direct.numLClasses, strings.numLClasses);
  }
}

// a = (0 0 1) and the swap u = (1 0 2): a and au share kernel and image and form one R-class,
// yet no element maps one to the other from the left, so the D-class is one row of two
// columns with H-classes of one element, though the swap fixes the image.
TEST(SGStructure, NonRegularClassWithSameImageSplitsIntoColumns) {
  const SGStructure s = structure_of(3, 2, uvector{0, 0, 1, 1, 0, 2});
  EXPECT_EQ(s.size, 6);
  std::ostringstream os;
  print_structure(os, s);
  EXPECT_EQ(
      os.str(),
      "rank 1  R-classes 1  L-classes 2  H-size 1  size 2  regular  idempotents 2  rep 1 1 1\n"
      "rank 2  R-classes 1  L-classes 2  H-size 1  size 2  nonregular  idempotents 0  rep 1 1 2\n"
      "rank 3  R-classes 1  L-classes 1  H-size 2  size 2  regular  idempotents 1  rep 2 1 3\n"
      "total: size 6  D-classes 3  regular 2  idempotents 3  R-classes 3  L-classes 5\n");
}

TEST(SGStructure, NoGeneratorsNoClasses) {
  const SGStructure s = structure_of(3, 0, uvector{});
  EXPECT_EQ(s.size, 0);
  EXPECT_TRUE(s.dclasses.empty());
}

}  // namespace
}  // namespace symdyn
