// The invariants of a shift, computed on its minimal automaton and Fischer cover.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

#include <symdyn/budget.h>
#include <symdyn/fa.h>
#include <symdyn/graph.h>
#include <symdyn/inclusion.h>
#include <symdyn/shiftinvariants.h>

#include "essential.h"
#include "matrix.h"

namespace symdyn {

using shiftmatrix::Sparse;

// One term of Manning's formula: the j-element sets of states on a cycle of the subset
// graph, and the signed matrix among them.
struct ShiftAnalysis::Level {
  uint32_t j = 0;
  std::vector<std::vector<int32_t>> sets;
  Sparse matrix;
};

ShiftAnalysis::ShiftAnalysis(const Shift& X) : shift_(X) {
  sizes_ = fischer_automaton(X.graph, fischer_, minimal_, members_);
  dead_ = find_sink(minimal_);
}

bool ShiftAnalysis::irreducible() const {
  if (!irreducible_) {
    if (fischer_.numStates() == 0) {
      irreducible_ = false;
    } else {
      FA blocks;
      fa_from_dfa(minimal_, blocks);
      FA cover;
      fa_from_sa(fischer_, cover);
      irreducible_ = fa_included(blocks, cover).holds;
    }
  }
  return *irreducible_;
}

const SA& ShiftAnalysis::working() const {
  if (irreducible()) return fischer_;
  if (!reduced_) {
    SA live(minimal_.numStates(), minimal_.numSymbols());
    for (uint32_t a = 0; a < minimal_.numSymbols(); ++a)
      for (uint32_t q = 0; q < minimal_.numStates(); ++q) {
        const int32_t r = minimal_.trans(static_cast<int32_t>(q), static_cast<int32_t>(a));
        if (static_cast<int32_t>(q) != dead_ && r != dead_)
          live.addTransition(static_cast<int32_t>(q), static_cast<int32_t>(a), r);
      }
    reduced_.emplace();
    essential_part(live, *reduced_);
  }
  return *reduced_;
}

uint32_t ShiftAnalysis::period() const {
  if (!irreducible()) return 0;
  // Levels of a breadth-first search; the period divides every level difference of an arc.
  const SA& R = fischer_;
  std::vector<std::vector<int32_t>> succ(R.numStates());
  for (const Transition& t : R.transitions) succ[t.source].push_back(t.target);
  std::vector<int64_t> level(R.numStates(), -1);
  std::vector<int32_t> queue{0};
  level[0] = 0;
  for (size_t i = 0; i < queue.size(); ++i)
    for (const int32_t v : succ[queue[i]])
      if (level[v] < 0) {
        level[v] = level[queue[i]] + 1;
        queue.push_back(v);
      }
  int64_t g = 0;
  for (const Transition& t : R.transitions)
    g = std::gcd(g, std::llabs(level[t.source] + 1 - level[t.target]));
  return static_cast<uint32_t>(g);
}

int64_t ShiftAnalysis::memory() const {
  if (memory_) return *memory_;
  const DFA& D = minimal_;
  const uint32_t n = D.numStates(), k = D.numSymbols();
  const int32_t init = D.initial;
  const auto live = [&](int32_t q) { return q != dead_; };
  // Pairs (a, b): a reached from some live state, b from the initial state, by one word; a
  // pair is kept while a and b differ and both are live.
  std::unordered_map<uint64_t, int32_t> id;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  MemoryCharge charge;
  const auto visit = [&](int32_t a, int32_t b) -> int32_t {
    if (a == b || !live(a) || !live(b)) return -1;
    const uint64_t key = static_cast<uint64_t>(a) * n + static_cast<uint64_t>(b);
    auto [it, fresh] = id.emplace(key, static_cast<int32_t>(pairs.size()));
    if (fresh) {
      pairs.push_back({a, b});
      if (pairs.size() % 4096 == 0) charge.set(pairs.size() * 64);
    }
    return it->second;
  };
  for (uint32_t q = 0; q < n; ++q) visit(static_cast<int32_t>(q), init);
  Graph G;
  std::vector<std::vector<int32_t>> edges;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i % 4096 == 0) check_cancel();
    std::vector<int32_t> out;
    for (uint32_t x = 0; x < k; ++x) {
      const int32_t j = visit(D.trans(pairs[i].first, static_cast<int32_t>(x)),
                              D.trans(pairs[i].second, static_cast<int32_t>(x)));
      if (j >= 0) out.push_back(j);
    }
    edges.push_back(std::move(out));
  }
  if (pairs.empty()) {
    memory_ = 0;
    return 0;
  }
  G.init(static_cast<int32_t>(pairs.size()));
  for (size_t i = 0; i < edges.size(); ++i)
    for (const int32_t j : edges[i]) G.add_edge(static_cast<int32_t>(i), j);
  uvector comp, info;
  G.scc(comp, info);
  bool cycle = false;
  for (const int32_t c : info) cycle = cycle || c != 0;
  memory_ = cycle ? -1 : G.longest_path() + 1;
  return *memory_;
}

bool ShiftAnalysis::is_sft() const {
  return memory() >= 0;
}

double ShiftAnalysis::perron_root() const {
  if (!root_) {
    const Sparse A = shiftmatrix::adjacency(working());
    long double best = 0;
    const bool exact = A.n <= kShiftMatrixLimit;
    for (const auto& rows : shiftmatrix::cyclic_components(A)) {
      const Sparse C = shiftmatrix::restrict_to(A, rows);
      std::vector<mpz_class> p;
      if (exact) p = shiftmatrix::characteristic_polynomial(C);
      const shiftmatrix::Root r = shiftmatrix::perron_root(C, exact ? &p : nullptr);
      best = std::max(best, r.value);
    }
    root_ = static_cast<double>(best);
  }
  return *root_;
}

double ShiftAnalysis::entropy() const {
  const double r = perron_root();
  if (r <= 0) return -INFINITY;
  // ln(1 + (r - 1)) keeps the digits of roots near 1.
  return std::log1p(r - 1);
}

double ShiftAnalysis::entropy_log2() const {
  const double r = perron_root();
  if (r <= 0) return -INFINITY;
  return std::log1p(r - 1) / std::log(2.0);
}

std::optional<std::vector<mpz_class>> ShiftAnalysis::polynomial() const {
  if (!polynomial_) {
    const SA& W = working();
    if (W.numStates() > kShiftMatrixLimit) {
      polynomial_.emplace(std::nullopt);
    } else {
      polynomial_.emplace(shiftmatrix::characteristic_polynomial(shiftmatrix::adjacency(W)));
    }
  }
  return *polynomial_;
}

const std::vector<ShiftAnalysis::Level>& ShiftAnalysis::levels() const {
  if (levels_) return *levels_;
  levels_ = std::make_shared<std::vector<Level>>();
  const SA& W = working();
  const uint32_t n = W.numStates(), k = W.numSymbols();
  std::vector<int32_t> delta(static_cast<size_t>(n) * k, -1);
  for (const Transition& t : W.transitions)
    delta[static_cast<size_t>(t.source) * k + t.symbol] = t.target;

  // Level 1: the states on cycles, with the adjacency matrix.
  {
    const Sparse A = shiftmatrix::adjacency(W);
    Level level;
    level.j = 1;
    std::vector<int32_t> on_cycle;
    for (const auto& rows : shiftmatrix::cyclic_components(A))
      on_cycle.insert(on_cycle.end(), rows.begin(), rows.end());
    std::sort(on_cycle.begin(), on_cycle.end());
    for (const int32_t q : on_cycle) level.sets.push_back({q});
    level.matrix = shiftmatrix::restrict_to(A, on_cycle);
    if (!level.sets.empty()) levels_->push_back(std::move(level));
  }
  // Two states that read one periodic word back to themselves give two points with one label
  // only outside finite type, so the higher levels are empty there.
  if (is_sft()) return *levels_;

  MemoryCharge charge;
  while (!levels_->empty() && levels_->back().j < n) {
    const Level& prev = levels_->back();
    const uint32_t j = prev.j + 1;
    // Candidates: every (j-1)-subset lies on a cycle of the previous level (a word that maps
    // a set onto itself maps each subset onto itself after a power).
    std::map<std::vector<int32_t>, int32_t> known;
    for (size_t i = 0; i < prev.sets.size(); ++i)
      known.emplace(prev.sets[i], static_cast<int32_t>(i));
    std::vector<std::vector<int32_t>> cand;
    std::map<std::vector<int32_t>, int32_t> index;
    for (size_t a = 0; a < prev.sets.size(); ++a) {
      check_cancel();
      for (size_t b = a + 1; b < prev.sets.size(); ++b) {
        const auto& A = prev.sets[a];
        const auto& B = prev.sets[b];
        if (!std::equal(A.begin(), A.end() - 1, B.begin())) break;
        std::vector<int32_t> S = A;
        S.push_back(B.back());
        bool all = true;
        for (size_t drop = 0; drop + 2 < S.size() && all; ++drop) {
          std::vector<int32_t> sub;
          for (size_t i = 0; i < S.size(); ++i)
            if (i != drop) sub.push_back(S[i]);
          all = known.count(sub) != 0;
        }
        if (!all) continue;
        index.emplace(S, static_cast<int32_t>(cand.size()));
        cand.push_back(std::move(S));
        charge.set(cand.size() * (j * 4 + 96));
      }
    }
    Sparse M(static_cast<uint32_t>(cand.size()));
    for (size_t s = 0; s < cand.size(); ++s) {
      if (s % 4096 == 0) check_cancel();
      for (uint32_t a = 0; a < k; ++a) {
        std::vector<int32_t> image;
        bool defined = true;
        for (const int32_t q : cand[s]) {
          const int32_t r = delta[static_cast<size_t>(q) * k + a];
          if (r < 0) {
            defined = false;
            break;
          }
          image.push_back(r);
        }
        if (!defined) continue;
        // The sign of the permutation that sorts the image.
        int sign = 1;
        for (size_t x = 0; x < image.size(); ++x)
          for (size_t y = x + 1; y < image.size(); ++y)
            if (image[x] > image[y]) sign = -sign;
        std::sort(image.begin(), image.end());
        if (std::adjacent_find(image.begin(), image.end()) != image.end()) continue;
        const auto it = index.find(image);
        if (it != index.end()) M.add(static_cast<int32_t>(s), it->second, sign);
      }
    }
    std::vector<int32_t> on_cycle;
    for (const auto& rows : shiftmatrix::cyclic_components(M))
      on_cycle.insert(on_cycle.end(), rows.begin(), rows.end());
    std::sort(on_cycle.begin(), on_cycle.end());
    if (on_cycle.empty()) break;
    Level level;
    level.j = j;
    for (const int32_t s : on_cycle) level.sets.push_back(cand[s]);
    level.matrix = shiftmatrix::restrict_to(M, on_cycle);
    levels_->push_back(std::move(level));
  }
  return *levels_;
}

std::vector<mpz_class> ShiftAnalysis::periodic_points(uint32_t N) const {
  // p_n has about n log2(k) bits: the N counts hold about N^2 log2(k) / 2 bits.
  const double bits = std::log2(std::max<uint32_t>(2, shift_.letters()));
  memory_check(static_cast<uint64_t>(N * (32 + N * bits / 16)));
  std::vector<mpz_class> p(N);
  for (const Level& level : levels()) {
    const std::vector<mpz_class> t = shiftmatrix::power_traces(level.matrix, N);
    for (uint32_t n = 0; n < N; ++n) {
      if (level.j % 2 == 1) {
        p[n] += t[n];
      } else {
        p[n] -= t[n];
      }
    }
  }
  return p;
}

namespace {

// det(I - tM), coefficients of t^0 first: det(tI - M) read backwards, without the powers of
// t that only the zero roots gave.
std::vector<mpz_class> reversed(std::vector<mpz_class> p) {
  while (p.size() > 1 && p.back() == 0) p.pop_back();
  return p;
}

}  // namespace

std::optional<RationalFunction> ShiftAnalysis::zeta() const {
  uint32_t total = 0;
  for (const Level& level : levels()) total += level.matrix.n;
  if (total > kShiftMatrixLimit) return std::nullopt;
  RationalFunction z;
  z.numerator = {1};
  z.denominator = {1};
  for (const Level& level : levels()) {
    // Coefficient i of det(tI - M), highest first, is coefficient i of det(I - tM).
    const std::vector<mpz_class> d = reversed(shiftmatrix::characteristic_polynomial(level.matrix));
    auto& side = level.j % 2 == 1 ? z.denominator : z.numerator;
    side = shiftmatrix::multiply(side, d);
  }
  return z;
}

std::optional<std::vector<mpz_class>> ShiftAnalysis::bowen_franks() const {
  if (!is_sft()) return std::nullopt;
  const SA& W = working();
  const uint32_t n = W.numStates();
  if (n > kShiftMatrixLimit) return std::nullopt;
  std::vector<std::vector<mpz_class>> a(n, std::vector<mpz_class>(n));
  for (uint32_t i = 0; i < n; ++i) a[i][i] = 1;
  for (const Transition& t : W.transitions) a[t.source][t.target] -= 1;
  std::vector<mpz_class> diag = shiftmatrix::smith_diagonal(std::move(a));
  std::vector<mpz_class> factors;
  for (const mpz_class& d : diag)
    if (d != 1) factors.push_back(d);
  // Ascending, the free summands (zeros) last as the Smith form has them.
  return factors;
}

std::optional<mpz_class> ShiftAnalysis::det() const {
  if (!is_sft()) return std::nullopt;
  const auto p = polynomial();
  if (!p) return std::nullopt;
  // det(I - A) = det(tI - A) at t = 1.
  mpz_class v = 0;
  for (const mpz_class& c : *p) v += c;
  return v;
}

}  // namespace symdyn
