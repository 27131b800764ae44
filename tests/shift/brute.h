// Brute-force counterparts of the shift computations: blocks and periodic words counted on
// the raw graphs (no trimming, no automata), for small cases only.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <symdyn/fsm.h>

namespace symdyn::brute {

using Word = std::vector<int32_t>;
using Bool = std::vector<std::vector<char>>;

inline Bool product(const Bool& a, const Bool& b) {
  const size_t n = a.size();
  Bool c(n, std::vector<char>(n, 0));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (a[i][j])
        for (size_t l = 0; l < n; ++l) c[i][l] |= b[j][l];
  return c;
}

// The relation of the paths labelled `w` in G.
inline Bool paths(const SA& G, const Word& w) {
  const size_t n = G.numStates();
  Bool r(n, std::vector<char>(n, 0));
  for (size_t i = 0; i < n; ++i) r[i][i] = 1;
  for (const int32_t a : w) {
    Bool step(n, std::vector<char>(n, 0));
    for (const Transition& t : G.transitions)
      if (t.symbol == a) step[t.source][t.target] = 1;
    r = product(r, step);
  }
  return r;
}

inline std::vector<Word> all_words(uint32_t k, uint32_t n) {
  std::vector<Word> out{{}};
  for (uint32_t i = 0; i < n; ++i) {
    std::vector<Word> next;
    for (const Word& w : out)
      for (uint32_t a = 0; a < k; ++a) {
        Word v = w;
        v.push_back(static_cast<int32_t>(a));
        next.push_back(v);
      }
    out = next;
  }
  return out;
}

// The blocks of length n of the shift G presents: labels of paths from a state with an
// arbitrarily long past to one with an arbitrarily long future (epsilon-free G).
inline std::set<Word> blocks(const SA& G, uint32_t n) {
  const size_t s = G.numStates();
  std::vector<char> past(s, 1), future(s, 1);
  for (size_t round = 0; round <= s; ++round) {
    std::vector<char> p(s, 0), f(s, 0);
    for (const Transition& t : G.transitions) {
      if (past[t.source]) p[t.target] = 1;
      if (future[t.target]) f[t.source] = 1;
    }
    past = p;
    future = f;
  }
  std::set<Word> out;
  for (const Word& w : all_words(G.numSymbols(), n)) {
    const Bool r = paths(G, w);
    bool found = false;
    for (size_t i = 0; i < s && !found; ++i)
      for (size_t j = 0; j < s && !found; ++j) found = r[i][j] && past[i] && future[j];
    if (found) out.insert(w);
  }
  return out;
}

// Points of period n: words w with w repeated forever a label of a cycle.
inline uint64_t periodic(const SA& G, uint32_t n) {
  uint64_t count = 0;
  const size_t s = G.numStates();
  for (const Word& w : all_words(G.numSymbols(), n)) {
    const Bool r = paths(G, w);
    Bool power = r;
    bool found = false;
    for (size_t m = 0; m < s && !found; ++m) {
      for (size_t i = 0; i < s; ++i) found = found || power[i][i];
      power = product(power, r);
    }
    count += found;
  }
  return count;
}

// Whether `w` contains one of `forbidden`.
inline bool contains(const Word& w, const std::vector<Word>& forbidden) {
  for (const Word& f : forbidden)
    for (size_t i = 0; i + f.size() <= w.size(); ++i)
      if (std::equal(f.begin(), f.end(), w.begin() + static_cast<long>(i))) return true;
  return false;
}

// The blocks of length n of the shift of finite type: words that extend by `margin` letters
// on both sides without a forbidden word.
inline std::set<Word> forbidden_blocks(const std::vector<Word>& forbidden, uint32_t k, uint32_t n,
                                       uint32_t margin) {
  std::set<Word> out;
  const std::vector<Word> sides = all_words(k, margin);
  for (const Word& w : all_words(k, n)) {
    if (contains(w, forbidden)) continue;
    bool ok = false;
    for (const Word& u : sides) {
      for (const Word& v : sides) {
        Word x = u;
        x.insert(x.end(), w.begin(), w.end());
        x.insert(x.end(), v.begin(), v.end());
        if (!contains(x, forbidden)) {
          ok = true;
          break;
        }
      }
      if (ok) break;
    }
    if (ok) out.insert(w);
  }
  return out;
}

// Periodic points of period n of the shift of finite type: w repeated avoids every word.
inline uint64_t forbidden_periodic(const std::vector<Word>& forbidden, uint32_t k, uint32_t n) {
  size_t longest = 1;
  for (const Word& f : forbidden) longest = std::max(longest, f.size());
  uint64_t count = 0;
  for (const Word& w : all_words(k, n)) {
    Word x;
    while (x.size() < w.size() + longest + n) x.insert(x.end(), w.begin(), w.end());
    count += !contains(x, forbidden);
  }
  return count;
}

// A random semiautomaton with n states over k letters, each (state, letter) with 0..2
// targets.
inline SA random_sa(std::mt19937& rng, uint32_t n, uint32_t k) {
  SA G(n, k);
  std::uniform_int_distribution<int> count(0, 2), state(0, static_cast<int>(n) - 1);
  for (uint32_t p = 0; p < n; ++p)
    for (uint32_t a = 0; a < k; ++a)
      for (int c = count(rng); c > 0; --c)
        G.addTransition(static_cast<int32_t>(p), static_cast<int32_t>(a), state(rng));
  G.sort();
  return G;
}

// G without the states on no bi-infinite path, found by removing states without an arc in or
// an arc out until none is left; the rest renumbered in ascending order.
inline SA essential(const SA& G) {
  const size_t s = G.numStates();
  std::vector<char> alive(s, 1);
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<char> in(s, 0), out(s, 0);
    for (const Transition& t : G.transitions)
      if (alive[t.source] && alive[t.target]) out[t.source] = in[t.target] = 1;
    for (size_t q = 0; q < s; ++q)
      if (alive[q] && !(in[q] && out[q])) alive[q] = 0, changed = true;
  }
  std::vector<int32_t> number(s, -1);
  int32_t count = 0;
  for (size_t q = 0; q < s; ++q)
    if (alive[q]) number[q] = count++;
  SA E(static_cast<uint32_t>(count), G.numSymbols());
  for (const Transition& t : G.transitions)
    if (alive[t.source] && alive[t.target])
      E.addTransition(number[t.source], t.symbol, number[t.target]);
  E.sort();
  return E;
}

}  // namespace symdyn::brute
