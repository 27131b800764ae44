// Expressions out: state elimination over edges labelled by expressions kept in their
// printed form, simplified as they are combined.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/fa.h>
#include <symdyn/regex.h>

#include "useful_states.h"

namespace symdyn {

namespace {

// An expression as it will be printed, with what its combinations need to know about it.
struct Label {
  std::string text;
  int prec = 2;           // 0: a union, 1: a concatenation, 2: an atom (no parentheses needed)
  // Kept so that a union of two sets merges into one class. Labels made by postfix, or by
  // concatenating two non-empty words, leave it 0.
  uint32_t letters = 0;   // non-zero: a set of letters, printed as a letter or a class
  bool eps = false;       // the empty word alone, "()"
  bool nullable = false;  // holds the empty word
  // Lets a second operator replace the first: starring "a+" gives "a*" and not "(a+)*".
  char post = 0;          // '*', '+' or '?' when text is base followed by that operator
  std::string base;       // the operand of `post`, in atom form
};

class Writer {
 public:
  explicit Writer(int32_t k) : k_(k) {}

  Label letters(uint32_t mask) const {
    Label l;
    l.letters = mask;
    if (std::popcount(mask) == 1) {
      l.text.push_back(static_cast<char>('a' + std::countr_zero(mask)));
      return l;
    }
    // All k_ letters are written as '.', so the text depends on the alphabet size and has to be
    // read back with the same one.
    if (k_ > 1 && std::popcount(mask) == k_) {
      l.text.push_back('.');
      return l;
    }
    l.text.push_back('[');
    for (int32_t a = 0; a < 32; ++a) {
      if (!(mask >> a & 1u)) continue;
      int32_t b = a;
      while (b + 1 < 32 && (mask >> (b + 1) & 1u)) ++b;
      l.text += static_cast<char>('a' + a);
      // A dash is used from three letters in a row: bits 0, 1, 2 and 4 print as [a-ce], bits 0, 1
      // and 3 as [abd].
      if (b - a >= 2) {
        l.text += '-';
        l.text += static_cast<char>('a' + b);
      } else if (b == a + 1) {
        l.text += static_cast<char>('a' + b);
      }
      // Jumps to the end of the run just written; the loop's ++a then moves past it.
      a = b;
    }
    l.text.push_back(']');
    return l;
  }

  static Label empty_word() {
    Label l;
    l.text = "()";
    l.eps = true;
    l.nullable = true;
    return l;
  }

  static std::string atom(const Label& l) {
    if (l.prec == 2) return l.text;
    std::string s;
    s.reserve(l.text.size() + 2);
    s.push_back('(');
    s.append(l.text);
    s.push_back(')');
    return s;
  }
  static bool is_atom_of(const std::string& base, const Label& l) {
    if (l.prec == 2) return base == l.text;
    return base.size() == l.text.size() + 2 && base.compare(1, l.text.size(), l.text) == 0;
  }
  static Label postfix(const std::string& base, char op, bool nullable) {
    // Checked before the strings are built, since the base is stored twice, in text and in base.
    memory_check(base.size() * 2);
    Label l;
    l.text = base + op;
    l.post = op;
    l.base = base;
    l.nullable = nullable;
    return l;
  }

  static Label star(const Label& x) {
    if (x.eps) return x;
    if (x.post == '*') return x;
    // (x+)* and (x?)* are both x*, so the old operator is dropped and its base, already in atom
    // form, is used again.
    if (x.post == '+' || x.post == '?') return postfix(x.base, '*', true);
    return postfix(atom(x), '*', true);
  }

  static Label optional(const Label& x) {
    // A label that holds the empty word needs no '?'. This also settles a nullable x+, so the next
    // line sees just those that are not.
    if (x.nullable) return x;
    if (x.post == '+') return postfix(x.base, '*', true);
    return postfix(atom(x), '?', true);
  }

  Label alt(const Label& a, const Label& b) const {
    if (a.eps && b.eps) return a;
    // The empty word is folded into '?' before the other cases, so "()" does not appear as an
    // alternative in a union.
    if (a.eps) return optional(b);
    if (b.eps) return optional(a);
    if (a.letters != 0 && b.letters != 0) return letters(a.letters | b.letters);
    if (a.text == b.text) return a;
    memory_check((a.text.size() + b.text.size()) * 2);
    Label l;
    l.text = a.text + "|" + b.text;
    l.prec = 0;
    l.nullable = a.nullable || b.nullable;
    return l;
  }

  static Label concat(const Label& a, const Label& b) {
    if (a.eps) return b;
    if (b.eps) return a;
    if (b.post == '*' && is_atom_of(b.base, a)) return postfix(b.base, '+', a.nullable);
    if (a.post == '*' && is_atom_of(a.base, b)) return postfix(a.base, '+', b.nullable);
    memory_check((a.text.size() + b.text.size()) * 2);
    Label l;
    // Only a union needs parentheses inside a concatenation: "ab|c" followed by "d" gives
    // "(ab|c)d", while "ab" followed by "c" is just "abc".
    l.text = (a.prec == 0 ? atom(a) : a.text) + (b.prec == 0 ? atom(b) : b.text);
    l.prec = 1;
    l.nullable = a.nullable && b.nullable;
    return l;
  }

 private:
  int32_t k_;
};

}  // namespace

std::string fa_to_regex(const FA& M) {
  // A letter set is kept as the bits of a 32-bit word, so the alphabet has to fit.
  SYMDYN_CHECK(M.numSymbols() <= static_cast<uint32_t>(kRegexMaxLetters), "fa_to_regex");
  const int32_t n = static_cast<int32_t>(M.numStates());
  const Writer w(static_cast<int32_t>(M.numSymbols()));
  const std::vector<bool> useful = useful_states(M);
  // Nodes 0 .. n-1 are M's states, n the new start and n+1 the new end.
  const int32_t start = n, end = n + 1;
  std::vector<std::map<int32_t, Label>> out(n + 2);
  std::vector<std::map<int32_t, bool>> in(n + 2);  // the sources of each node's edges
  {
    // Parallel moves are gathered per pair of states first, so each edge starts with one label:
    // moves on a, c and epsilon from p to q become "[ac]?".
    std::map<std::pair<int32_t, int32_t>, std::pair<uint32_t, bool>> plain;
    for (const Transition& t : M.transitions) {
      if (!useful[t.source] || !useful[t.target]) continue;
      auto& entry = plain[{t.source, t.target}];
      if (t.symbol == EPSILON) {
        entry.second = true;
      } else {
        entry.first |= 1u << t.symbol;
      }
    }
    for (const auto& [pq, what] : plain) {
      Label l = what.first != 0 ? w.letters(what.first) : Writer::empty_word();
      if (what.first != 0 && what.second) l = w.alt(l, Writer::empty_word());
      out[pq.first][pq.second] = l;
      in[pq.second][pq.first] = true;
    }
    for (const int32_t p : M.initials) {
      if (!useful[p]) continue;
      out[start][p] = Writer::empty_word();
      in[p][start] = true;
    }
    // All final states lead to one end, so a single edge from start to end remains when the states
    // are gone.
    for (const int32_t p : M.finals) {
      if (!useful[p]) continue;
      out[p][end] = Writer::empty_word();
      in[end][p] = true;
    }
  }
  MemoryCharge charge;
  uint64_t bytes = 0;
  std::vector<bool> gone(n, false);
  int32_t left = 0;
  for (int32_t p = 0; p < n; ++p) {
    if (useful[p]) {
      ++left;
    } else {
      gone[p] = true;
    }
  }
  for (; left > 0; --left) {
    check_cancel();
    // The state whose elimination writes the least text: each incoming label is copied once
    // per outgoing edge and each outgoing label once per incoming edge, the loop once per
    // pair; ties go to the lowest number.
    int32_t k = -1;
    uint64_t best = 0;
    for (int32_t p = 0; p < n; ++p) {
      if (gone[p]) continue;
      const auto loop = out[p].find(p);
      const uint64_t loops = loop != out[p].end() ? 1 : 0;
      const uint64_t ins = in[p].size() - loops, outs = out[p].size() - loops;
      // The loop's text exists once already, so one copy is subtracted: with 2 ways in, 3 ways out
      // and a loop of 4 characters the cost is 4 * (6 - 1) = 20.
      uint64_t cost = loops != 0 ? loop->second.text.size() * (ins * outs - (ins * outs > 0)) : 0;
      for (const auto& [q, label] : out[p])
        if (q != p) cost += label.text.size() * (ins > 0 ? ins - 1 : 0);
      for (const auto& [q, unused] : in[p])
        if (q != p) cost += out[q].at(p).text.size() * (outs > 0 ? outs - 1 : 0);
      if (k < 0 || cost < best) {
        k = p;
        best = cost;
      }
    }
    const auto self = out[k].find(k);
    const bool has_loop = self != out[k].end();
    // Starred once here and used for each pair; without a loop the default label is not read.
    const Label loop = has_loop ? Writer::star(self->second) : Label{};
    std::vector<int32_t> sources;
    for (const auto& [p, unused] : in[k])
      if (p != k) sources.push_back(p);
    for (const int32_t p : sources) {
      const Label into = out[p][k];
      const Label via = has_loop ? Writer::concat(into, loop) : into;
      // p differs from k, so adding to out[p] does not disturb this walk. When q is p, the path
      // becomes a loop on p.
      for (const auto& [q, away] : out[k]) {
        if (q == k) continue;
        // Going p to k, round the loop and on to q reads into, loop*, away: "a", "b" and "c" give
        // "ab*c".
        const Label path = Writer::concat(via, away);
        auto found = out[p].find(q);
        if (found == out[p].end()) {
          bytes += path.text.size() + path.base.size();
          out[p].emplace(q, path);
          in[q][p] = true;
        } else {
          Label joined = w.alt(found->second, path);
          bytes += joined.text.size() + joined.base.size();
          // Labels taken directly from M were not added to bytes, so the subtraction is capped to
          // keep the unsigned total from wrapping.
          bytes -= std::min(bytes, found->second.text.size() + found->second.base.size());
          found->second = std::move(joined);
        }
      }
      out[p].erase(k);
    }
    for (const auto& [q, away] : out[k]) {
      // Both maps must drop k, because the cost of the remaining states is worked out from the
      // sizes of in and out.
      in[q].erase(k);
      bytes -= std::min(bytes, away.text.size() + away.base.size());
    }
    out[k].clear();
    in[k].clear();
    gone[k] = true;
    charge.set(bytes * 2);
  }
  const auto result = out[start].find(end);
  // No edge is left when no word is accepted. "[]" is a class without letters, which the parser
  // reads back as the empty language.
  if (result == out[start].end()) return "[]";
  return result->second.text;
}

std::string dfa_to_regex(const DFA& D) {
  FA F;
  fa_from_dfa(D, F);
  return fa_to_regex(F);
}

}  // namespace symdyn
