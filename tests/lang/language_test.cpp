// The operations on languages, counting, listing and sampling, each against its definition
// by brute force over all short words.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <symdyn/language.h>
#include <symdyn/regex.h>

#include "brute.h"

namespace symdyn {
namespace {

using brute::accepts;
using brute::Word;

constexpr int32_t kMax = 8;

Word concat(const Word& a, const Word& b) {
  Word w = a;
  w.insert(w.end(), b.begin(), b.end());
  return w;
}

Word slice(const Word& w, size_t from, size_t to) {
  return Word(w.begin() + static_cast<long>(from), w.begin() + static_cast<long>(to));
}

// Whether w splits into pieces that each satisfy `in`, at least `min_pieces` of them.
template <class In>
bool splits(const Word& w, In in) {
  std::vector<char> ok(w.size() + 1, 0);
  ok[0] = 1;
  for (size_t j = 1; j <= w.size(); ++j)
    for (size_t i = 0; i < j && !ok[j]; ++i) ok[j] = ok[i] && in(slice(w, i, j));
  return ok[w.size()];
}

TEST(Language, EveryOperationMatchesItsDefinitionOnShortWords) {
  std::mt19937 rng(2602);
  const std::vector<Word> all = brute::all_words(2, kMax);
  for (int trial = 0; trial < 120; ++trial) {
    const DFA A = brute::random_dfa(rng, 1 + static_cast<int32_t>(rng() % 4), 2);
    const DFA B = brute::random_dfa(rng, 1 + static_cast<int32_t>(rng() % 4), 2);
    Word u;
    for (uint32_t i = rng() % 3; i > 0; --i) u.push_back(static_cast<int32_t>(rng() % 2));
    DFA r[10];
    language_combine(A, B, LanguageOp::union_of, r[0]);
    language_combine(A, B, LanguageOp::intersection, r[1]);
    language_combine(A, B, LanguageOp::difference, r[2]);
    language_combine(A, B, LanguageOp::symmetric_difference, r[3]);
    language_complement(A, r[4]);
    language_concat(A, B, r[5]);
    language_star(A, r[6]);
    language_reverse(A, r[7]);
    language_left_quotient(A, u, r[8]);
    language_right_quotient(A, u, r[9]);
    for (const Word& w : all) {
      const bool a = accepts(A, w), b = accepts(B, w);
      bool cat = false;
      for (size_t i = 0; i <= w.size() && !cat; ++i)
        cat = accepts(A, slice(w, 0, i)) && accepts(B, slice(w, i, w.size()));
      const bool want[10] = {
          a || b,
          a && b,
          a && !b,
          a != b,
          !a,
          cat,
          splits(w, [&](const Word& piece) { return accepts(A, piece); }),
          accepts(A, Word(w.rbegin(), w.rend())),
          accepts(A, concat(u, w)),
          accepts(A, concat(w, u)),
      };
      for (int op = 0; op < 10; ++op)
        ASSERT_EQ(language_accepts(r[op], w), want[op])
            << "operation " << op << " on " << brute::text(w);
    }
    // The results are minimal and canonical: the same language gives the same machine.
    DFA twice;
    language_complement(r[4], twice);
    DFA once;
    language_of(A, once);
    EXPECT_TRUE(twice == once);
  }
}

TEST(Language, EmptinessAndUniversalityGiveTheLeastShortestWitness) {
  std::mt19937 rng(2603);
  const std::vector<Word> all = brute::all_words(2, kMax);  // by length, then letter order
  for (int trial = 0; trial < 200; ++trial) {
    const DFA A = brute::random_dfa(rng, 1 + static_cast<int32_t>(rng() % 4), 2);
    const auto in =
        std::find_if(all.begin(), all.end(), [&](const Word& w) { return accepts(A, w); });
    const auto out =
        std::find_if(all.begin(), all.end(), [&](const Word& w) { return !accepts(A, w); });
    Word witness;
    ASSERT_EQ(language_is_empty(A, &witness), in == all.end());
    if (in != all.end()) {
      EXPECT_EQ(witness, *in);
    }
    ASSERT_EQ(language_is_universal(A, &witness), out == all.end());
    if (out != all.end()) {
      EXPECT_EQ(witness, *out);
    }
  }
}

TEST(Language, CountsSizesAndListsMatchEnumeration) {
  std::mt19937 rng(2604);
  for (int trial = 0; trial < 150; ++trial) {
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    const int32_t n = 1 + static_cast<int32_t>(rng() % 5);
    DFA A = brute::random_dfa(rng, n, k);
    // Some finite languages too: send every letter from the last state to itself, non-final.
    if (trial % 2 == 0) {
      for (int32_t q = 0; q < n; ++q) {
        for (int32_t a = 0; a < k; ++a) {
          if (A.trans(q, a) <= q) A.trans(q, a) = n - 1;
        }
      }
    }
    const int32_t max = k == 3 ? 6 : kMax;
    const std::vector<Word> all = brute::all_words(k, std::max(max, 2 * n));
    std::map<size_t, std::vector<Word>> by_length;
    for (const Word& w : all)
      if (accepts(A, w)) by_length[w.size()].push_back(w);
    const std::vector<mpz_class> counts = count_words(A, static_cast<uint32_t>(max));
    ASSERT_EQ(counts.size(), static_cast<size_t>(max) + 1);
    for (int32_t len = 0; len <= max; ++len) {
      EXPECT_EQ(counts[len], by_length[len].size()) << len;
      WordLister lister(A, static_cast<uint32_t>(len));
      std::vector<Word> listed;
      for (Word w; lister.next(w);) listed.push_back(w);
      EXPECT_EQ(listed, by_length[len]);  // all_words is in letter order within a length
    }
    // A language with n states is infinite exactly when it has a word of length n .. 2n-1.
    bool infinite = false;
    mpz_class count = 0;
    int64_t shortest = -1, longest = -1;
    for (const auto& [len, words] : by_length) {
      if (words.empty()) continue;
      if (len >= static_cast<size_t>(n)) {
        infinite = true;
        continue;
      }
      count += static_cast<unsigned long>(words.size());
      if (shortest < 0) shortest = static_cast<int64_t>(len);
      longest = static_cast<int64_t>(len);
    }
    const LanguageSize size = language_size(A);
    EXPECT_EQ(size.infinite, infinite);
    EXPECT_EQ(size.shortest, shortest);
    if (!infinite) {
      EXPECT_EQ(size.count, count);
      EXPECT_EQ(size.longest, longest);
    }
  }
}

TEST(Language, CountsOfTextbookLanguagesGrowAsTheyShould) {
  DFA D;
  RegexError error;
  // No two b's in a row: Fibonacci numbers.
  ASSERT_TRUE(regex_to_dfa("(a|ba)*(b|())", 0, D, error));
  const std::vector<mpz_class> fib = count_words(D, 300);
  mpz_class x = 1, y = 2;
  for (int len = 0; len <= 300; ++len) {
    ASSERT_EQ(fib[len], x) << len;
    const mpz_class z = x + y;
    x = y;
    y = z;
  }
  // All words over 3 letters: 3^len, past many limbs.
  ASSERT_TRUE(regex_to_dfa(".*", 3, D, error));
  const std::vector<mpz_class> all = count_words(D, 2000);
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 3, 2000);
  EXPECT_EQ(all[2000], p);
  ASSERT_TRUE(regex_to_dfa("[]", 2, D, error));
  EXPECT_EQ(count_words(D, 5), std::vector<mpz_class>(6, 0));
  EXPECT_TRUE(language_size(D).shortest == -1 && !language_size(D).infinite);
  ASSERT_TRUE(regex_to_dfa("(a|b){3}", 0, D, error));
  EXPECT_EQ(language_size(D).count, 8);
}

TEST(Language, SamplesAreWordsReproducibleByTheSeedAndUniform) {
  DFA D;
  RegexError error;
  ASSERT_TRUE(regex_to_dfa("(a|b)*b(a|b)?", 0, D, error));
  const uint32_t length = 4;
  WordSampler sampler(D, length, 42);
  // The words ending in b or in b and one letter: 8 + 8 of the 16 words of length 4.
  ASSERT_EQ(sampler.total(), 12);
  // Unranking walks the words in listing order.
  WordLister lister(D, length);
  std::vector<Word> listed;
  for (Word w; lister.next(w);) listed.push_back(w);
  ASSERT_EQ(listed.size(), 12u);
  std::map<Word, int> seen;
  for (size_t i = 0; i < listed.size(); ++i) {
    Word w;
    sampler.unrank(static_cast<unsigned long>(i), w);
    EXPECT_EQ(w, listed[i]);
    seen[w] = 0;
  }
  const int draws = 12000;
  std::vector<Word> first;
  for (int i = 0; i < draws; ++i) {
    Word w;
    sampler.next(w);
    ASSERT_TRUE(seen.count(w)) << brute::text(w);
    ++seen[w];
    if (i < 6) first.push_back(w);
  }
  // Chi-square with 11 degrees of freedom: 31.26 is the 0.1% point.
  double chi = 0;
  for (const auto& [w, c] : seen) chi += (c - 1000.0) * (c - 1000.0) / 1000.0;
  EXPECT_LT(chi, 31.26);
  // The same seed gives the same words, on every machine: these are mt19937_64's.
  WordSampler again(D, length, 42);
  std::string text;
  for (int i = 0; i < 6; ++i) {
    Word w;
    again.next(w);
    EXPECT_EQ(w, first[i]);
    text += brute::text(w) + " ";
  }
  EXPECT_EQ(text, "baab babb bbba abbb aaab aaab ");
  // Bounds of many limbs: every number below is drawn, nothing at or above.
  std::mt19937_64 random(7);
  mpz_class bound;
  mpz_ui_pow_ui(bound.get_mpz_t(), 10, 40);
  for (int i = 0; i < 1000; ++i) {
    const mpz_class x = uniform_below(bound, random);
    ASSERT_TRUE(x >= 0 && x < bound);
  }
  EXPECT_EQ(uniform_below(1, random), 0);
}

TEST(Language, WideningKeepsTheWords) {
  DFA D, W;
  RegexError error;
  ASSERT_TRUE(regex_to_dfa("ab*", 0, D, error));
  widen_alphabet(D, 4, W);
  EXPECT_EQ(W.numSymbols(), 4u);
  for (const Word& w : brute::all_words(4, 4)) {
    const bool narrow = std::all_of(w.begin(), w.end(), [](int32_t a) { return a < 2; });
    EXPECT_EQ(accepts(W, w), narrow && accepts(D, w));
  }
}

}  // namespace
}  // namespace symdyn
