// Ring statistics and ring injectivity against a plain walk over every configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/caring.h>

namespace symdyn {
namespace {

// The successor of every configuration by the window formula (held to cyclic evolution on
// a sample), with cell i the base-k digit i.
std::vector<uint64_t> successors(const CA& ca, uint32_t n) {
  uvector t;
  rule_table(ca, t);
  uint64_t states = 1;
  for (uint32_t i = 0; i < n; ++i) states *= ca.k;
  std::vector<uint64_t> f(states);
  const int64_t h = ca.width / 2;
  for (uint64_t x = 0; x < states; ++x) {
    uvector cells(n);
    uint64_t rest = x;
    for (uint32_t i = 0; i < n; ++i, rest /= ca.k) cells[i] = static_cast<int32_t>(rest % ca.k);
    uvector image(n);
    for (int64_t i = 0; i < n; ++i) {
      int64_t e = 0;
      for (int64_t j = 0; j < ca.width; ++j) e = e * ca.k + cells[((i - h + j) % n + n) % n];
      image[i] = t[e];
    }
    if (n >= ca.width && x % 61 == 0) {  // the window formula is cyclic evolution
      uvector orbit;
      orbit_ca(ca, cells, 1, 1, orbit);
      EXPECT_EQ(image, uvector(orbit.begin() + n, orbit.end())) << ca.rule << " ring " << n;
    }
    uint64_t y = 0;
    for (uint32_t i = n; i-- > 0;) y = y * ca.k + static_cast<uint64_t>(image[i]);
    f[x] = y;
  }
  return f;
}

// The statistics by a plain walk from every configuration, one at a time.
BasinStats walk(const std::vector<uint64_t>& f) {
  BasinStats s;
  const uint64_t states = f.size();
  s.states = states;
  std::vector<uint64_t> in(states, 0);
  for (uint64_t y : f) ++in[y];
  for (uint64_t c : in) ++s.indegree[c];
  s.garden_of_eden = s.indegree.count(0) ? s.indegree[0] : 0;
  // colour: 0 new, 1 on the current walk, 2 done; depth of done configurations.
  std::vector<char> colour(states, 0);
  std::vector<uint64_t> depth(states, 0);
  for (uint64_t x = 0; x < states; ++x) {
    std::vector<uint64_t> path;
    uint64_t y = x;
    while (colour[y] == 0) {
      colour[y] = 1;
      path.push_back(y);
      y = f[y];
    }
    if (colour[y] == 1) {  // a new cycle: from y to the end of the path
      const auto start = std::find(path.begin(), path.end(), y);
      const uint64_t length = static_cast<uint64_t>(path.end() - start);
      ++s.cycles[length];
      s.cyclic += length;
      for (auto it = start; it != path.end(); ++it) colour[*it] = 2, depth[*it] = 0;
      path.erase(start, path.end());
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      depth[*it] = depth[f[*it]] + 1;
      colour[*it] = 2;
      s.max_transient = std::max(s.max_transient, depth[*it]);
    }
  }
  return s;
}

void expect_same(const BasinStats& a, const BasinStats& b, const std::string& what) {
  EXPECT_EQ(a.states, b.states) << what;
  EXPECT_EQ(a.garden_of_eden, b.garden_of_eden) << what;
  EXPECT_EQ(a.cyclic, b.cyclic) << what;
  EXPECT_EQ(a.cycles, b.cycles) << what;
  EXPECT_EQ(a.max_transient, b.max_transient) << what;
  EXPECT_EQ(a.indegree, b.indegree) << what;
}

bool injective(const std::vector<uint64_t>& f) {
  return std::set<uint64_t>(f.begin(), f.end()).size() == f.size();
}

TEST(RingBasins, EveryElementaryRuleAgainstAPlainWalk) {
  for (int rule = 0; rule < 256; ++rule) {
    const CA ca(3, 2, rule);
    for (uint32_t n = 1; n <= 14; n += (n < 4 ? 1 : 3)) {  // 1 2 3 4 7 10 13
      const std::vector<uint64_t> f = successors(ca, n);
      BasinStats s;
      ring_basins(ca, n, 2, s);
      expect_same(s, walk(f), "rule " + std::to_string(rule) + " ring " + std::to_string(n));
    }
  }
}

TEST(RingBasins, OtherShapesAndThreadCounts) {
  std::mt19937_64 gen(11);
  struct Shape {
    uint32_t w, k, n;
  };
  for (const Shape& shape : std::vector<Shape>{
           {2, 3, 8}, {1, 3, 7}, {4, 2, 14}, {5, 2, 12}, {2, 4, 6}, {5, 2, 3}, {4, 3, 2}}) {
    for (int i = 0; i < 4; ++i) {
      uint64_t table = 1;
      for (uint32_t j = 0; j < shape.w; ++j) table *= shape.k;
      uvector t(table);
      for (auto& d : t) d = static_cast<int32_t>(gen() % shape.k);
      if (i == 0) t.assign(table, 0);  // everything to 0: one configuration takes all
      CA ca(shape.w, shape.k, 0);
      from_digits(t, ca.rule, static_cast<int32_t>(shape.k));
      const BasinStats want = walk(successors(ca, shape.n));
      for (unsigned jobs : {1u, 3u}) {
        BasinStats s;
        ring_basins(ca, shape.n, jobs, s);
        expect_same(s, want,
                    "rule " + ca.rule.get_str() + " w " + std::to_string(shape.w) + " jobs " +
                        std::to_string(jobs));
      }
    }
  }
  // A single cycle through all 2^12 configurations would be long; the shift has many.
  BasinStats s;
  ring_basins(CA(3, 2, 170), 12, 4, s);
  EXPECT_EQ(s.cyclic, 4096u);
  EXPECT_EQ(s.max_transient, 0u);
  EXPECT_EQ(s.indegree, (std::map<uint64_t, uint64_t>{{1, 4096}}));
}

TEST(RingBasins, LongerRingsGiveTheSameAnswersOnOneThreadAndMany) {
  // 2^20 configurations: bit-set rounds, threaded list rounds and the last rounds alone.
  for (int rule : {30, 110}) {
    BasinStats one, many;
    ring_basins(CA(3, 2, rule), 20, 1, one);
    ring_basins(CA(3, 2, rule), 20, 4, many);
    expect_same(one, many, "rule " + std::to_string(rule));
    uint64_t total = 0;
    for (const auto& [count, configurations] : many.indegree) total += count * configurations;
    EXPECT_EQ(total, uint64_t{1} << 20);
  }
}

TEST(RingBasins, WalksDownTheTreesAgreeWithRoundsToTheEnd) {
  // Random rules with long transients and with wide trees; the walks start from the whole
  // first list (no limit), from small lists, or never (0: rounds to the end).
  std::mt19937_64 gen(27);
  struct Shape {
    uint32_t w, k, n;
  };
  for (const Shape& shape : std::vector<Shape>{
           {3, 2, 16}, {3, 2, 18}, {4, 2, 17}, {5, 2, 16}, {5, 2, 18}, {3, 3, 10}, {2, 4, 8}}) {
    for (int i = 0; i < 3; ++i) {
      uint64_t table = 1;
      for (uint32_t j = 0; j < shape.w; ++j) table *= shape.k;
      uvector t(table);
      for (auto& d : t) d = static_cast<int32_t>(gen() % shape.k);
      CA ca(shape.w, shape.k, 0);
      if (i == 0 && shape.k == 2 && shape.w == 3) {
        ca = CA(3, 2, shape.n == 16 ? 30 : 45);  // transients of thousands of steps
      } else {
        from_digits(t, ca.rule, static_cast<int32_t>(shape.k));
      }
      const std::string what = "rule " + ca.rule.get_str() + " w " + std::to_string(shape.w) +
                               " k " + std::to_string(shape.k) + " n " + std::to_string(shape.n);
      BasinStats rounds;
      ring_basins(ca, shape.n, 1, rounds, 0);
      for (unsigned jobs : {1u, 4u})
        for (uint64_t walk_below : {uint64_t{64}, uint64_t{1} << 20, UINT64_MAX}) {
          BasinStats walked;
          ring_basins(ca, shape.n, jobs, walked, walk_below);
          expect_same(
              walked, rounds,
              what + " jobs " + std::to_string(jobs) + " below " + std::to_string(walk_below));
        }
    }
  }
}

TEST(RingInjective, EveryElementaryRuleAgainstTheImageSize) {
  for (int rule = 0; rule < 256; ++rule) {
    const CA ca(3, 2, rule);
    const std::vector<char> one = ring_injective(ca, 12);
    ASSERT_EQ(one.size(), 12u);
    for (uint32_t n = 1; n <= 12; ++n) {
      EXPECT_EQ(one[n - 1] != 0, injective(successors(ca, n))) << "rule " << rule << " n " << n;
    }
  }
  // Textbook: the sum of three cells is one-to-one exactly on rings not divisible by 3;
  // the sum of the two neighbours never (its kernel holds the all-ones ring).
  const std::vector<char> sum3 = ring_injective(CA(3, 2, 150), 9);
  EXPECT_EQ(sum3, (std::vector<char>{1, 1, 0, 1, 1, 0, 1, 1, 0}));
  EXPECT_EQ(ring_injective(CA(3, 2, 90), 4), (std::vector<char>{0, 0, 0, 0}));
}

TEST(RingInjective, OtherShapesAgainstBasins) {
  std::mt19937_64 gen(3);
  for (auto [w, k] : {std::pair{2u, 3u}, {4u, 2u}, {1u, 3u}}) {
    for (int i = 0; i < 20; ++i) {
      uint64_t table = 1;
      for (uint32_t j = 0; j < w; ++j) table *= k;
      uvector t(table);
      // Mostly permutations of a balanced table, so that some rings are one-to-one.
      for (uint64_t e = 0; e < table; ++e) t[e] = static_cast<int32_t>(e % k);
      std::shuffle(t.begin(), t.end(), gen);
      CA ca(w, k, 0);
      from_digits(t, ca.rule, static_cast<int32_t>(k));
      const std::vector<char> one = ring_injective(ca, 8);
      for (uint32_t n = 1; n <= 8; ++n) {
        BasinStats s;
        ring_basins(ca, n, 1, s);
        EXPECT_EQ(one[n - 1] != 0, s.indegree.size() == 1 && s.indegree.count(1) == 1)
            << ca.rule << " w " << w << " k " << k << " n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace symdyn
