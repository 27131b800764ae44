#include <gtest/gtest.h>

#include <random>

#include <symdyn/fa.h>
#include <symdyn/minimize.h>

#include "fsm_fixtures.h"

namespace symdyn {
namespace {

// The minimal DFA by subset construction and partition refinement, numbered canonically.
DFA hopcroft_canonical(const FA& M) {
  DFA determinized, minimal, out;
  fa_to_dfa(M, determinized, true);
  minimize(determinized, minimal, true);
  canonical_dfa(minimal, out);
  return out;
}

TEST(MinimizeRoutes, AllRoutesGiveTheCanonicalMinimalDfa) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 120; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 7);
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    FA M(n, k);
    for (int32_t e = 0; e < 2 * n; ++e) {
      const int32_t symbol = rng() % 7 == 0 ? EPSILON : static_cast<int32_t>(rng() % k);
      M.addTransition(rng() % n, symbol, rng() % n);
    }
    for (int32_t q = 0; q < n; ++q) {
      if (rng() % 3 == 0) M.initials.insert(q);
      if (rng() % 3 == 0) M.finals.insert(q);
    }
    M.epsFree = 2;
    const DFA want = hopcroft_canonical(M);
    DFA brzozowski, automatic;
    EXPECT_EQ(minimize_brzozowski(M, brzozowski), want.numStates());
    EXPECT_EQ(minimize_auto(M, automatic), want.numStates());
    EXPECT_TRUE(brzozowski == want) << trial;
    EXPECT_TRUE(automatic == want) << trial;
    EXPECT_EQ(brzozowski.finst.members(), want.finst.members());
    EXPECT_EQ(brzozowski.minimal, 1);
  }
}

TEST(MinimizeRoutes, AutoTakesTheRouteWithFewerSubsets) {
  // Forward 2^14 subsets, backward 15: the reversal's route.
  const FA M = last_letters(14);
  DFA out;
  MinimizeRoute route = MinimizeRoute::hopcroft;
  EXPECT_EQ(minimize_auto(M, out, &route), 1u << 14);
  EXPECT_EQ(route, MinimizeRoute::brzozowski);
  EXPECT_TRUE(out == hopcroft_canonical(M));
  // The reversal: "the m-th letter is b", cheap forward, 2^14 subsets backward.
  FA R = M;
  R.reverse();
  EXPECT_EQ(minimize_auto(R, out, &route), 16u);
  EXPECT_EQ(route, MinimizeRoute::hopcroft);
}

TEST(MinimizeRoutes, CanonicalNumberingIsBreadthFirstAndDropsUnreachableStates) {
  // 0 -a-> 2 -a-> 1 -a-> 1 with initial 0, final {1}, and an unreachable sink 3.
  const DFA D = make_dfa(4, 1, {2, 1, 1, 3}, 0, {1});
  DFA out;
  ASSERT_EQ(canonical_dfa(D, out), 3u);
  EXPECT_EQ(out.trmat, (uvector{1, 2, 2}));
  EXPECT_EQ(out.finst.members(), (uvector{2}));
  // Brzozowski's method drops what partition refinement keeps.
  FA F;
  fa_from_dfa(D, F);
  DFA b;
  EXPECT_EQ(minimize_brzozowski(F, b), 3u);
  DFA h;
  EXPECT_EQ(minimize(D, h, true), 4u);
  // The empty language: one non-final state.
  EXPECT_EQ(minimize_brzozowski(FA(3, 2), b), 1u);
  EXPECT_EQ(b.numFinal(), 0);
}

}  // namespace
}  // namespace symdyn
