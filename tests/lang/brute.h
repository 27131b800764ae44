// Brute force for the language tests: words up to a length as indices, random DFAs, and an
// expression tree with its own printer and a set semantics that knows nothing of automata.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/language.h>

namespace symdyn::brute {

using Word = std::vector<int32_t>;

/// Every word over k letters of length 0 .. max, by length, then in letter order.
inline std::vector<Word> all_words(int32_t k, int32_t max) {
  std::vector<Word> out{Word{}};
  size_t begin = 0;
  for (int32_t len = 1; len <= max; ++len) {
    const size_t end = out.size();
    for (size_t i = begin; i < end; ++i)
      for (int32_t a = 0; a < k; ++a) {
        Word w = out[i];
        w.push_back(a);
        out.push_back(w);
      }
    begin = end;
  }
  return out;
}

/// A random complete DFA with n states over k letters, each state final with probability 1/3.
inline DFA random_dfa(std::mt19937& rng, int32_t n, int32_t k) {
  DFA D(n, k);
  for (int32_t q = 0; q < n; ++q) {
    for (int32_t a = 0; a < k; ++a) D.trans(q, a) = static_cast<int32_t>(rng() % n);
    if (rng() % 3 == 0) D.finst.insert(q);
  }
  D.initial = static_cast<int32_t>(rng() % n);
  return D;
}

/// Direct simulation.
inline bool accepts(const DFA& D, const Word& w) {
  int32_t q = D.initial;
  for (const int32_t a : w) q = D.trans(q, a);
  return D.finst.contains(q);
}

inline std::string text(const Word& w) {
  std::string s;
  for (const int32_t a : w) s += static_cast<char>('a' + a);
  return s;
}

/// An expression tree: the node kinds of the syntax.
struct Node {
  enum Kind { letters, eps, cat, alt, star, plus, opt, rep } kind;
  uint32_t set = 0;          // letters
  int32_t min = 0, max = 0;  // rep; max -1: unbounded
  std::vector<Node> kids;
};

/// A random tree of about `budget` nodes over k letters.
inline Node random_node(std::mt19937& rng, int32_t k, int32_t budget) {
  if (budget <= 1 || rng() % 4 == 0) {
    if (rng() % 8 == 0) return Node{Node::eps, 0, 0, 0, {}};
    uint32_t set = 0;
    const uint32_t r = rng() % 6;
    if (r == 0) {
      set = (1u << k) - 1;
    } else if (r == 1) {
      set = static_cast<uint32_t>(rng()) & ((1u << k) - 1);  // may be empty
    } else {
      set = 1u << (rng() % k);
    }
    return Node{Node::letters, set, 0, 0, {}};
  }
  const uint32_t r = rng() % 7;
  if (r <= 1) {
    return Node{r == 0 ? Node::cat : Node::alt,
                0,
                0,
                0,
                {random_node(rng, k, budget / 2), random_node(rng, k, budget / 2)}};
  }
  Node n{static_cast<Node::Kind>(Node::star + (r - 2) % 4),
         0,
         0,
         0,
         {random_node(rng, k, budget - 1)}};
  if (n.kind == Node::rep) {
    n.min = static_cast<int32_t>(rng() % 3);
    const uint32_t s = rng() % 3;
    n.max = s == 0 ? -1 : n.min + static_cast<int32_t>(s - 1);
  }
  return n;
}

/// The text of a tree, fully parenthesised, classes in varied spellings, random blanks.
inline std::string print(const Node& n, std::mt19937& rng, int32_t k) {
  const std::string blank = rng() % 5 == 0 ? " " : "";
  switch (n.kind) {
    case Node::letters: {
      if (n.set == (1u << k) - 1 && rng() % 2 == 0) return blank + ".";
      if (std::popcount(n.set) == 1 && rng() % 2 == 0)
        return std::string(1, static_cast<char>('a' + std::countr_zero(n.set)));
      const bool negate = rng() % 2 == 0;
      const uint32_t shown = negate ? ((1u << k) - 1) & ~n.set : n.set;
      std::string s = negate ? "[^" : "[";
      for (int32_t a = 0; a < k; ++a) {
        if (!(shown >> a & 1u)) continue;
        int32_t b = a;
        while (b + 1 < k && (shown >> (b + 1) & 1u)) ++b;
        if (b > a && rng() % 2 == 0) {
          s +=
              std::string(1, static_cast<char>('a' + a)) + blank + "-" + static_cast<char>('a' + b);
          a = b;
        } else {
          s += static_cast<char>('a' + a);
        }
      }
      return s + "]";
    }
    case Node::eps:
      return "()";
    case Node::cat:
      return "(" + print(n.kids[0], rng, k) + blank + print(n.kids[1], rng, k) + ")";
    case Node::alt: {
      // Unions inside a union lose their parentheses now and then: one union of several
      // alternatives.
      auto side = [&](const Node& kid) {
        std::string t = print(kid, rng, k);
        if (kid.kind == Node::alt && rng() % 2 == 0) t = t.substr(1, t.size() - 2);
        return t;
      };
      return "(" + side(n.kids[0]) + "|" + blank + side(n.kids[1]) + ")";
    }
    case Node::star:
      return "(" + print(n.kids[0], rng, k) + ")*";
    case Node::plus:
      return "(" + print(n.kids[0], rng, k) + ")+";
    case Node::opt:
      return "(" + print(n.kids[0], rng, k) + ")?";
    case Node::rep: {
      std::string s = "(" + print(n.kids[0], rng, k) + "){" + std::to_string(n.min);
      if (n.max < 0) return s + ",}";
      if (n.max == n.min && rng() % 2 == 0) return s + "}";
      return s + "," + blank + std::to_string(n.max) + "}";
    }
  }
  return "";
}

/// A set of words of length <= max over k letters, as membership flags by word index
/// (index of a word: its position in all_words(k, max)).
struct Words {
  int32_t k, max;
  std::vector<Word> words;
  std::vector<size_t> start;  // first index of each length
  std::vector<char> in;

  static size_t pow(int32_t k, int32_t e) {
    size_t p = 1;
    while (e-- > 0) p *= static_cast<size_t>(k);
    return p;
  }
  size_t index(const Word& w) const {
    size_t v = 0;
    for (const int32_t a : w) v = v * k + a;
    return start[w.size()] + v;
  }
};

/// The words of length <= max in the language of a tree, by its definition.
inline std::vector<char> meaning(const Node& n, const std::vector<Word>& all, int32_t k,
                                 int32_t max) {
  std::vector<size_t> start(max + 2, 0);
  for (int32_t l = 1; l <= max + 1; ++l) start[l] = start[l - 1] + Words::pow(k, l - 1);
  auto index = [&](const Word& w) {
    size_t v = 0;
    for (const int32_t a : w) v = v * k + a;
    return start[w.size()] + v;
  };
  auto concat = [&](const std::vector<char>& x, const std::vector<char>& y) {
    std::vector<char> z(all.size(), 0);
    std::vector<size_t> xs, ys;
    for (size_t i = 0; i < all.size(); ++i) {
      if (x[i]) xs.push_back(i);
      if (y[i]) ys.push_back(i);
    }
    for (const size_t i : xs) {
      const size_t li = all[i].size(), vi = i - start[li];
      for (const size_t j : ys) {
        const size_t lj = all[j].size();
        if (li + lj > static_cast<size_t>(max)) continue;
        z[start[li + lj] + vi * Words::pow(k, static_cast<int32_t>(lj)) + (j - start[lj])] = 1;
      }
    }
    return z;
  };
  std::vector<char> eps(all.size(), 0);
  eps[0] = 1;
  auto star_of = [&](const std::vector<char>& x) {
    std::vector<char> acc = eps, power = eps;
    for (int32_t i = 0; i < max; ++i) {
      power = concat(power, x);
      for (size_t j = 0; j < all.size(); ++j) acc[j] |= power[j];
    }
    return acc;
  };
  switch (n.kind) {
    case Node::letters: {
      std::vector<char> z(all.size(), 0);
      for (int32_t a = 0; a < k; ++a)
        if (n.set >> a & 1u) z[index(Word{a})] = 1;
      return z;
    }
    case Node::eps:
      return eps;
    case Node::cat:
      return concat(meaning(n.kids[0], all, k, max), meaning(n.kids[1], all, k, max));
    case Node::alt: {
      std::vector<char> x = meaning(n.kids[0], all, k, max);
      const std::vector<char> y = meaning(n.kids[1], all, k, max);
      for (size_t j = 0; j < all.size(); ++j) x[j] |= y[j];
      return x;
    }
    case Node::star:
      return star_of(meaning(n.kids[0], all, k, max));
    case Node::plus: {
      const std::vector<char> x = meaning(n.kids[0], all, k, max);
      return concat(x, star_of(x));
    }
    case Node::opt: {
      std::vector<char> x = meaning(n.kids[0], all, k, max);
      x[0] = 1;
      return x;
    }
    case Node::rep: {
      const std::vector<char> x = meaning(n.kids[0], all, k, max);
      std::vector<char> power = eps;
      for (int32_t i = 0; i < n.min; ++i) power = concat(power, x);
      if (n.max < 0) return concat(power, star_of(x));
      std::vector<char> acc = power;
      for (int32_t i = n.min; i < n.max; ++i) {
        power = concat(power, x);
        for (size_t j = 0; j < all.size(); ++j) acc[j] |= power[j];
      }
      return acc;
    }
  }
  return {};
}

}  // namespace symdyn::brute
