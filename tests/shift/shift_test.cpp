// Shifts against brute force over words and periodic words, and textbook values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/fischer.h>
#include <symdyn/inclusion.h>
#include <symdyn/shift.h>
#include <symdyn/shiftimage.h>
#include <symdyn/shiftinvariants.h>

#include "../../shift/debruijn_subsets.h"
#include "brute.h"
#include "support.h"

namespace symdyn {
namespace {

using brute::Word;

std::vector<Word> words(std::initializer_list<const char*> texts) {
  std::vector<Word> out;
  for (const char* t : texts) {
    Word w;
    EXPECT_TRUE(parse_word(t, w));
    out.push_back(w);
  }
  return out;
}

// The power sums p_1 .. p_N of exp(sum p_n t^n / n) = num / den, from t (num'/num - den'/den).
std::vector<mpz_class> zeta_counts(const RationalFunction& z, uint32_t N) {
  // log-derivative series of a polynomial with constant term 1: t q'/q.
  const auto logder = [N](const std::vector<mpz_class>& q) {
    std::vector<mpz_class> inv(N + 1), out(N + 1);
    inv[0] = 1;  // 1/q as a series
    for (uint32_t i = 1; i <= N; ++i) {
      mpz_class s = 0;
      for (uint32_t j = 1; j <= i && j < q.size(); ++j) s += q[j] * inv[i - j];
      inv[i] = -s;
    }
    for (uint32_t i = 1; i <= N; ++i)
      for (uint32_t j = 1; j <= i && j < q.size(); ++j) out[i] += j * q[j] * inv[i - j];
    return out;
  };
  const auto a = logder(z.numerator), b = logder(z.denominator);
  std::vector<mpz_class> p;
  for (uint32_t n = 1; n <= N; ++n) p.push_back(a[n] - b[n]);
  return p;
}

// Every invariant that brute force can check on a shift presented by the raw graph G.
void check_against_brute(const Shift& X, const SA& raw, uint32_t N, const std::string& name) {
  SCOPED_TRACE(name);
  const ShiftAnalysis A(X);
  const auto p = A.periodic_points(N);
  for (uint32_t n = 1; n <= N; ++n) EXPECT_EQ(p[n - 1], brute::periodic(raw, n)) << "p_" << n;
  EXPECT_EQ(A.periodic_by_words(N), p);
  for (uint32_t n = 1; n <= 6; ++n) EXPECT_EQ(brute::blocks(X.graph, n), brute::blocks(raw, n));
  const auto z = A.zeta();
  ASSERT_TRUE(z.has_value());
  EXPECT_EQ(zeta_counts(*z, N), p);
  // The entropy is the growth rate of the periodic points (nonzero when the shift is not
  // empty); for an SFT it is a root of the polynomial, which sums to the traces.
  if (A.is_sft()) {
    const auto poly = A.polynomial();
    ASSERT_TRUE(poly.has_value());
    RationalFunction sft{{1}, {}};
    for (const mpz_class& c : *poly) sft.denominator.push_back(c);
    EXPECT_EQ(zeta_counts(sft, N), p);
    const auto d = A.det();
    ASSERT_TRUE(d.has_value());
    const auto bf = A.bowen_franks();
    ASSERT_TRUE(bf.has_value());
    if (*d != 0) {
      mpz_class order = 1;
      for (const mpz_class& f : *bf) order *= f;
      EXPECT_EQ(order, abs(*d));
    } else {
      EXPECT_FALSE(bf->empty());
      EXPECT_EQ(bf->back(), 0);
    }
  }
  if (A.entropy() > -INFINITY && p[N - 1] > 0) {
    const double growth = std::log(p[N - 1].get_d()) / N;
    EXPECT_LT(growth, A.entropy() + std::log(double(raw.numStates() + 1)) / N + 1e-9);
  }
}

TEST(Shift, TextbookShifts) {
  const double phi = (1 + std::sqrt(5.0)) / 2;
  struct Case {
    const char* name;
    Shift shift;
    double entropy;
    bool sft;
    int64_t memory;
    std::vector<int> p;  // p_1 .. p_6 where known by heart
  };
  SA even(2, 2);  // the even shift: 0 blocks between 1s have even length
  even.addTransition(0, 1, 0);
  even.addTransition(0, 0, 1);
  even.addTransition(1, 0, 0);
  const std::vector<Case> cases = {
      {"full 2", full_shift(2), std::log(2.0), true, 0, {2, 4, 8, 16, 32, 64}},
      {"full 3", full_shift(3), std::log(3.0), true, 0, {3, 9, 27, 81, 243, 729}},
      {"golden mean",
       forbidden_shift(words({"bb"}), 2),
       std::log(phi),
       true,
       1,
       {1, 3, 4, 7, 11, 18}},
      {"even", sofic_shift(even), std::log(phi), false, -1, {}},
      // Run lengths of 0s between 1s from 1 to 3: capacity 0.5515 bits.
      {"RLL(1,3)",
       forbidden_shift(words({"bb", "aaaa"}), 2),
       std::log(1.4655712318767682),
       true,
       3,
       {}},
      {"RLL(2,7)",
       forbidden_shift(words({"bb", "bab", "aaaaaaaa"}), 2),
       0.5174 * std::log(2.0),
       true,
       7,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShiftAnalysis A(c.shift);
    EXPECT_NEAR(A.entropy(), c.entropy, std::string(c.name) == "RLL(2,7)" ? 1e-4 : 1e-13);
    EXPECT_NEAR(A.entropy_log2(), c.entropy / std::log(2.0), 1e-4);
    EXPECT_EQ(A.is_sft(), c.sft);
    EXPECT_EQ(A.memory(), c.memory);
    EXPECT_TRUE(A.irreducible());
    const auto p = A.periodic_points(6);
    for (size_t n = 0; n < c.p.size(); ++n) EXPECT_EQ(p[n], c.p[n]) << "p_" << n + 1;
  }
  // The golden mean shift and the even shift: equal entropy and periodic points, different
  // shifts; one is of finite type.
  EXPECT_FALSE(shift_equal(cases[2].shift, cases[3].shift).holds);
  check_against_brute(cases[3].shift, even, 10, "even");
}

TEST(Shift, BowenFranksAndDeterminant) {
  struct Case {
    const char* name;
    Shift shift;
    std::vector<int> factors;
    int det;
  };
  const std::vector<Case> cases = {
      {"full 2", full_shift(2), {}, -1},
      {"full 3", full_shift(3), {2}, -2},
      {"full 4", full_shift(4), {3}, -3},
      {"golden mean", forbidden_shift(words({"bb"}), 2), {}, -1},
      // The identity rule: a presentation by the de Bruijn graph of words of 2 cells.
      {"full 2 by its 2-block graph", image_shift(full_shift(2), CA(3, 2, 0xF0), 1), {}, -1},
      {"one point", full_shift(1), {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShiftAnalysis A(c.shift);
    ASSERT_TRUE(A.is_sft());
    const auto bf = A.bowen_franks();
    ASSERT_TRUE(bf.has_value());
    std::vector<mpz_class> want(c.factors.begin(), c.factors.end());
    EXPECT_EQ(*bf, want);
    EXPECT_EQ(*A.det(), c.det);
  }
}

TEST(Shift, ForbiddenWordsAgainstBruteForce) {
  struct Case {
    std::vector<const char*> forbidden;
    uint32_t k;
  };
  const std::vector<Case> cases = {
      {{"bb"}, 2},
      {{"bb", "aaaa"}, 2},
      {{"bb", "bab", "aaaaaaaa"}, 2},
      {{"aa", "bb"}, 2},
      {{"ab"}, 2},
      {{"aba", "bb"}, 2},
      {{"ca", "bb", "abc"}, 3},
      {{"a", "b"}, 2},  // the empty shift
      {{"aab", "bba"}, 2},
  };
  std::vector<std::pair<std::vector<Word>, uint32_t>> sets;
  for (const Case& c : cases) sets.push_back({words({}), c.k});
  for (size_t i = 0; i < cases.size(); ++i)
    for (const char* t : cases[i].forbidden) sets[i].first.push_back(words({t})[0]);
  // Random shifts of finite type: one to four words of one to four letters.
  std::mt19937 rng(18);
  for (int round = 0; round < 20; ++round) {
    std::vector<Word> F(1 + rng() % 4);
    for (Word& w : F)
      for (uint32_t len = 1 + rng() % 4; w.size() < len;)
        w.push_back(static_cast<int32_t>(rng() % 2));
    sets.push_back({F, 2});
  }
  for (size_t i = 0; i < sets.size(); ++i) {
    const auto& [F, k] = sets[i];
    const Case c{{}, k};
    const Shift X = forbidden_shift(F, c.k);
    SCOPED_TRACE("set " + std::to_string(i));
    const ShiftAnalysis A(X);
    EXPECT_TRUE(A.is_sft());
    const auto p = A.periodic_points(9);
    for (uint32_t n = 1; n <= 9; ++n)
      EXPECT_EQ(p[n - 1], brute::forbidden_periodic(F, c.k, n)) << "p_" << n;
    for (uint32_t n = 1; n <= 5; ++n)
      EXPECT_EQ(brute::blocks(X.graph, n), brute::forbidden_blocks(F, c.k, n, 6));
  }
}

TEST(Shift, RandomSofic) {
  std::mt19937 rng(25);
  int sft = 0, sofic = 0;
  for (int round = 0; round < 40; ++round) {
    const uint32_t n = 1 + round % 5, k = 2 + round % 2;
    const SA raw = brute::random_sa(rng, n, k);
    const Shift X = sofic_shift(raw);
    check_against_brute(X, raw, 8, "random " + std::to_string(round));
    const ShiftAnalysis A(X);
    (A.is_sft() ? sft : sofic)++;
    // Finite type with memory m: the blocks are those of the shift that forbids the blocks
    // of length m + 1 that X lacks; and not so with m - 1.
    for (int64_t m = 0; m <= 3 && k == 2; ++m) {
      std::vector<Word> F;
      const auto allowed = brute::blocks(raw, static_cast<uint32_t>(m + 1));
      for (const Word& w : brute::all_words(k, static_cast<uint32_t>(m + 1)))
        if (!allowed.count(w)) F.push_back(w);
      bool same = true;
      for (uint32_t len = 1; len <= 7 && same; ++len) {
        const auto b = brute::blocks(raw, len);
        same =
            F.empty() ? b.size() == std::pow(k, len) : b == brute::forbidden_blocks(F, k, len, 5);
      }
      if (A.memory() >= 0 && m >= A.memory()) {
        EXPECT_TRUE(same) << "m " << m;
      } else {
        EXPECT_FALSE(same) << "m " << m;
      }
    }
  }
  EXPECT_GT(sft, 5);
  EXPECT_GT(sofic, 5);
}

TEST(Shift, IrreducibilityAndPeriod) {
  // Two loops joined one way: reducible. A 3-cycle: period 3.
  SA joined(2, 2);
  joined.addTransition(0, 0, 0);
  joined.addTransition(0, 1, 1);
  joined.addTransition(1, 1, 1);
  SA cycle(3, 2);
  cycle.addTransition(0, 0, 1);
  cycle.addTransition(1, 1, 2);
  cycle.addTransition(2, 1, 0);
  const ShiftAnalysis R(sofic_shift(joined)), C(sofic_shift(cycle));
  EXPECT_FALSE(R.irreducible());
  EXPECT_EQ(R.period(), 0u);
  EXPECT_EQ(R.periodic_points(3), (std::vector<mpz_class>{2, 2, 2}));
  EXPECT_TRUE(C.irreducible());
  EXPECT_EQ(C.period(), 3u);
  EXPECT_EQ(C.periodic_points(6), (std::vector<mpz_class>{0, 0, 3, 0, 0, 3}));
  EXPECT_EQ(ShiftAnalysis(forbidden_shift(words({"bb"}), 2)).period(), 1u);
  const ShiftAnalysis E(forbidden_shift(words({"a", "b"}), 2));
  EXPECT_FALSE(E.irreducible());
  EXPECT_EQ(E.entropy(), -INFINITY);
}

TEST(Shift, InclusionAgainstBlocks) {
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    const Shift X = sofic_shift(brute::random_sa(rng, 3, 2));
    const Shift Y = sofic_shift(brute::random_sa(rng, 3, 2));
    const LanguageAnswer in = shift_included(X, Y);
    bool brute_in = true;
    for (uint32_t n = 1; n <= 8 && brute_in; ++n) {
      const auto bx = brute::blocks(X.graph, n), by = brute::blocks(Y.graph, n);
      brute_in = std::includes(by.begin(), by.end(), bx.begin(), bx.end());
    }
    EXPECT_EQ(in.holds, brute_in);
    if (!in.holds) {
      const uint32_t len = static_cast<uint32_t>(in.word.size());
      EXPECT_TRUE(brute::blocks(X.graph, len).count(in.word));
      EXPECT_FALSE(brute::blocks(Y.graph, len).count(in.word));
    }
    const bool equal = shift_equal(X, Y).holds;
    EXPECT_EQ(equal, in.holds && shift_included(Y, X).holds);
    if (equal) {
      EXPECT_EQ(shift_hash(X), shift_hash(Y));
    }
  }
  // One shift, two presentations, two alphabets.
  Shift wide = full_shift(2);
  wide.graph._k = 3;
  EXPECT_TRUE(shift_equal(full_shift(2), wide).holds);
  EXPECT_EQ(shift_hash(full_shift(2)), shift_hash(wide));
  EXPECT_TRUE(shift_included(forbidden_shift(words({"bb"}), 2), full_shift(2)).holds);
  EXPECT_EQ(word_text(shift_included(full_shift(2), forbidden_shift(words({"bb"}), 2)).word), "bb");
}

TEST(Shift, InclusionAgreesWithLanguageInclusionOnEssentialGraphs) {
  // On a graph where every state has an arc in and an arc out, the blocks are the words read
  // from any state: shift inclusion is the inclusion of the languages with every state
  // initial and final. Y is often X with a few more arcs, so that both answers occur.
  std::mt19937 rng(2025);
  // A block of an essential graph is the label of any path.
  const auto reads = [](const SA& G, const Word& w) {
    for (const auto& row : brute::paths(G, w))
      if (std::find(row.begin(), row.end(), 1) != row.end()) return true;
    return false;
  };
  int yes = 0, no = 0, equal = 0;
  for (int round = 0; round < 300; ++round) {
    const uint32_t k = 2 + round % 2;
    const SA gx = brute::essential(brute::random_sa(rng, 2 + round % 6, k));
    SA wider = gx;
    std::uniform_int_distribution<int> letter(0, static_cast<int>(k) - 1);
    if (round % 3 != 0 && gx.numStates() > 0) {
      std::uniform_int_distribution<int> state(0, static_cast<int>(gx.numStates()) - 1);
      for (int extra = round % 3; extra > 0; --extra)
        wider.addTransition(state(rng), letter(rng), state(rng));
      wider.sort();
    }
    const SA gy =
        round % 3 == 0 ? brute::essential(brute::random_sa(rng, 3, k)) : brute::essential(wider);
    if (gx.numStates() == 0 || gy.numStates() == 0) continue;
    SCOPED_TRACE("round " + std::to_string(round));
    FA fx, fy;
    fa_from_sa(gx, fx);
    fa_from_sa(gy, fy);
    for (const bool forward : {true, false}) {
      const SA& a = forward ? gx : gy;
      const SA& b = forward ? gy : gx;
      const LanguageAnswer shift = shift_included(sofic_shift(a), sofic_shift(b));
      const LanguageAnswer lang = fa_included(forward ? fx : fy, forward ? fy : fx, true);
      ASSERT_EQ(shift.holds, lang.holds);
      (shift.holds ? yes : no)++;
      if (shift.holds) continue;
      EXPECT_EQ(shift.word.size(), lang.word.size());
      EXPECT_TRUE(reads(a, shift.word));
      EXPECT_FALSE(reads(b, shift.word));
    }
    const LanguageAnswer same = shift_equal(sofic_shift(gx), sofic_shift(gy));
    const LanguageAnswer lang = fa_equivalent(fx, fy, true);
    ASSERT_EQ(same.holds, lang.holds);
    equal += same.holds;
    if (!same.holds) {
      EXPECT_EQ(same.word.size(), lang.word.size());
      EXPECT_NE(reads(gx, same.word), reads(gy, same.word));
    }
  }
  EXPECT_GT(yes, 50);
  EXPECT_GT(no, 50);
  EXPECT_GT(equal, 10);
}

TEST(Shift, ImageOfTheGoldenMeanAgainstBruteForce) {
  // Blocks of F(X) of length n are the images of the blocks of X of length n + 2.
  const std::vector<Word> F = words({"bb"});
  const Shift X = forbidden_shift(F, 2);
  for (const int rule : {90, 30, 110, 232}) {
    const CA ca(3, 2, rule);
    uvector table(8);
    rule_table(ca, table);
    const Shift Y = image_shift(X, ca, 1);
    for (uint32_t n = 1; n <= 6; ++n) {
      std::set<Word> want;
      for (const Word& w : brute::blocks(X.graph, n + 2)) {
        Word y;
        for (uint32_t i = 0; i < n; ++i) y.push_back(table[w[i] * 4 + w[i + 1] * 2 + w[i + 2]]);
        want.insert(y);
      }
      EXPECT_EQ(brute::blocks(Y.graph, n), want) << "rule " << rule << " n " << n;
    }
    // Two steps at once are one step of one step.
    EXPECT_TRUE(
        shift_equal(image_shift(X, ca, 2), image_shift(image_shift(X, ca, 1), ca, 1)).holds);
  }
}

// The entropy of each step runs on a thread beside the next step: a failure or a cancellation
// on the calling thread (an interpreter's poll, the flag, the budget) ends it and joins it,
// the charges come back, and a later run gives the same rows.
int polls_left = 0;
bool poll_countdown() {
  return --polls_left < 0;
}

TEST(Shift, ImageStepsEndOnEveryPath) {
  const CA ca(3, 2, 126);
  const std::vector<ImageStep> want = image_steps(ca, 4);
  const uint64_t in_use = memory_in_use();
  for (const int polls : {0, 1, 3, 8, 20}) {
    SCOPED_TRACE("polls " + std::to_string(polls));
    polls_left = polls;
    set_cancel_poll(poll_countdown);
    try {
      const std::vector<ImageStep> rows = image_steps(ca, 4);
      EXPECT_EQ(rows.size(), 4u);  // the polls ran out after the work
    } catch (const Cancelled&) {
    }
    set_cancel_poll(nullptr);
    EXPECT_EQ(memory_in_use(), in_use);
  }
  request_cancel();
  EXPECT_THROW(image_steps(ca, 4), Cancelled);
  clear_cancel();
  set_memory_limit(memory_in_use() + 256 * 1024);
  EXPECT_THROW(image_steps(ca, 5), MemoryBudgetError);
  set_memory_limit(0);
  EXPECT_EQ(memory_in_use(), in_use);
  const std::vector<ImageStep> again = image_steps(ca, 4);
  ASSERT_EQ(again.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(again[i].fischer, want[i].fischer);
    EXPECT_EQ(again[i].arcs, want[i].arcs);
    EXPECT_EQ(std::memcmp(&again[i].entropy, &want[i].entropy, sizeof(double)), 0);
  }
}

TEST(Shift, ImageStepsAgainstHandComposition) {
  for (const int rule : {18, 30, 54, 110, 126, 146, 184, 204}) {
    const CA ca(3, 2, rule);
    const std::vector<ImageStep> rows = image_steps(ca, 3);
    ASSERT_EQ(rows.size(), 3u);
    CA composed = ca;
    FA previous;
    fa_from_sa(full_shift(2).graph, previous);
    for (uint32_t t = 1; t <= 3; ++t) {
      SCOPED_TRACE("rule " + std::to_string(rule) + " step " + std::to_string(t));
      if (t > 1) {
        CA next;
        compose_ca(composed, ca, next);
        composed = next;
      }
      SA M, R;
      debruijn_sa(composed, M);
      const FischerSizes sizes = fischer_automaton(M, R, true);
      EXPECT_EQ(rows[t - 1].subset, sizes.subset);
      EXPECT_EQ(rows[t - 1].minimal, sizes.minimal);
      EXPECT_EQ(rows[t - 1].fischer, sizes.result);
      EXPECT_EQ(rows[t - 1].arcs, R.numTransitions());
      FA current;
      fa_from_sa(M, current);
      const LanguageAnswer lost = fa_included(previous, current, true);
      EXPECT_EQ(rows[t - 1].excluded, lost.holds ? 0u : lost.word.size());
      EXPECT_EQ(rows[t - 1].stable, fa_equivalent(previous, current).holds);
      EXPECT_NEAR(rows[t - 1].entropy, ShiftAnalysis(sofic_shift(M)).entropy(), 1e-12);
      // The shift value of the image has the same automata.
      EXPECT_EQ(ShiftAnalysis(image_shift(full_shift(2), ca, t)).sizes(), sizes);
      previous = current;
    }
  }
}

// The packed subset construction of the image steps numbers the subsets as the general one
// does on the de Bruijn semiautomaton: random rules of every width whose de Bruijn graph has
// one word of states or several, on two letters (a word at a time) and on more.
TEST(Shift, DeBruijnSubsetsAgainstTheGeneralConstruction) {
  std::mt19937_64 random(25);
  std::vector<CA> rules;
  // {width, states, rules}
  const uint32_t cases[][3] = {{1, 2, 4},  {2, 2, 8}, {3, 2, 40}, {4, 2, 20}, {5, 2, 20},
                               {6, 2, 20}, {7, 2, 2}, {1, 3, 4},  {2, 3, 10}, {3, 3, 6},
                               {2, 4, 6},  {3, 4, 2}, {2, 5, 4}};
  for (const auto& [width, k, count] : cases) {
    for (uint32_t i = 0; i < count; ++i)
      rules.emplace_back(width, k, test_support::random_rule(random, width, k));
  }
  // Iterates of elementary rules: de Bruijn graphs of 64 and 256 states.
  for (const int rule : {30, 54, 110, 126}) {
    CA composed(3, 2, rule);
    for (int t = 2; t <= 4; ++t) {
      CA next;
      compose_ca(composed, CA(3, 2, rule), next);
      composed = next;
      rules.push_back(composed);
    }
  }
  for (const CA& ca : rules) {
    SCOPED_TRACE("width " + std::to_string(ca.width) + " k " + std::to_string(ca.k) + " rule " +
                 ca.rule.get_str());
    SA M;
    debruijn_sa(ca, M);
    DFA want, got;
    sa_to_dfa(M, want, true);
    ASSERT_EQ(debruijn_subset_dfa(ca, got), want.numStates());
    EXPECT_EQ(got.numStates(), want.numStates());
    EXPECT_EQ(got.numSymbols(), want.numSymbols());
    EXPECT_EQ(got.initial, want.initial);
    EXPECT_TRUE(got.trmat == want.trmat);
    EXPECT_EQ(std::vector<int32_t>(got.finst.begin(), got.finst.end()),
              std::vector<int32_t>(want.finst.begin(), want.finst.end()));
    EXPECT_TRUE(got.labels.is_nil());
  }
}

TEST(Shift, Problems) {
  EXPECT_NE(forbidden_problem({}, 2), "");
  EXPECT_NE(forbidden_problem({{}}, 2), "");
  EXPECT_EQ(forbidden_problem({{2}}, 2), "the letter c is outside the alphabet of 2 letters");
  EXPECT_EQ(forbidden_problem({{1, 0}}, 2), "");
  Word w;
  EXPECT_FALSE(parse_word("aB", w));
  EXPECT_FALSE(parse_word("", w));
  EXPECT_NE(image_problem(full_shift(3), CA(3, 2, 30), 1), "");
  EXPECT_NE(image_problem(full_shift(2), CA(3, 2, 30), 40), "");
  EXPECT_EQ(image_problem(full_shift(2), CA(3, 2, 30), 5), "");
  EXPECT_NE(image_steps_problem(CA(3, 2, 30), 0), "");
}

}  // namespace
}  // namespace symdyn
