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

namespace {

// Manning's sets outgrew kShiftMaxSubsetSets.
struct TooManySets {};

struct SetHash {
  size_t operator()(const std::vector<int32_t>& v) const {
    uint64_t h = 1469598103934665603ull;
    for (const int32_t x : v) h = (h ^ static_cast<uint32_t>(x)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

// The image of the ascending set S under letter a, sorted, with the sign of the permutation
// that sorts it; false when some member has no a-arc or two members meet.
bool set_image(const std::vector<int32_t>& S, uint32_t a, uint32_t k,
               const std::vector<int32_t>& delta, std::vector<int32_t>& image, int& sign) {
  image.clear();
  for (const int32_t q : S) {
    const int32_t r = delta[static_cast<size_t>(q) * k + a];
    if (r < 0) return false;
    image.push_back(r);
  }
  sign = 1;
  for (size_t x = 0; x < image.size(); ++x)
    for (size_t y = x + 1; y < image.size(); ++y)
      if (image[x] > image[y]) sign = -sign;
  std::sort(image.begin(), image.end());
  return std::adjacent_find(image.begin(), image.end()) == image.end();
}

}  // namespace

// The sets of `cand` on cycles of M, ascending as `cand` is, with M among them.
ShiftAnalysis::Level ShiftAnalysis::cyclic_level(uint32_t j,
                                                 const std::vector<std::vector<int32_t>>& cand,
                                                 const Sparse& M) {
  std::vector<int32_t> on_cycle;
  for (const auto& rows : shiftmatrix::cyclic_components(M))
    on_cycle.insert(on_cycle.end(), rows.begin(), rows.end());
  std::sort(on_cycle.begin(), on_cycle.end());
  Level level;
  level.j = j;
  for (const int32_t c : on_cycle) level.sets.push_back(cand[c]);
  level.matrix = shiftmatrix::restrict_to(M, on_cycle);
  return level;
}

// The 2-element sets on cycles: every pair {p, q} at once in flat arrays, the pairs without
// an arc in or out removed until none is left, then the cycles among the rest.
ShiftAnalysis::Level ShiftAnalysis::pair_level(uint32_t n, uint32_t k,
                                               const std::vector<int32_t>& delta,
                                               MemoryCharge& charge) {
  const uint64_t count = static_cast<uint64_t>(n) * (n - 1) / 2;
  memory_check(count * (k * 8 + 16));
  charge.set(count * (k * 8 + 16));
  std::vector<int32_t> first(n + 1, 0);  // pair (p, q), p < q, is first[p] + q - p - 1
  for (uint32_t p = 0; p < n; ++p) first[p + 1] = first[p] + static_cast<int32_t>(n - p - 1);
  const auto id = [&](int32_t p, int32_t q) { return first[p] + q - p - 1; };
  std::vector<int32_t> target(count * k, -1);
  std::vector<uint32_t> in(count, 0), out(count, 0);
  for (uint32_t p = 0; p < n; ++p) {
    check_cancel();
    for (uint32_t q = p + 1; q < n; ++q)
      for (uint32_t a = 0; a < k; ++a) {
        const int32_t r = delta[static_cast<size_t>(p) * k + a];
        const int32_t t = delta[static_cast<size_t>(q) * k + a];
        if (r < 0 || t < 0 || r == t) continue;
        const int32_t e = id(std::min(r, t), std::max(r, t));
        target[static_cast<size_t>(id(p, q)) * k + a] = e;
        ++out[id(p, q)];
        ++in[e];
      }
  }
  // Predecessors in flat form, for the trimming.
  std::vector<uint64_t> pstart(count + 1, 0);
  for (uint64_t e = 0; e < count; ++e) pstart[e + 1] = pstart[e] + in[e];
  std::vector<int32_t> preds(pstart[count]);
  {
    std::vector<uint64_t> at(pstart.begin(), pstart.end() - 1);
    for (uint64_t x = 0; x < count; ++x)
      for (uint32_t a = 0; a < k; ++a)
        if (target[x * k + a] >= 0) preds[at[target[x * k + a]]++] = static_cast<int32_t>(x);
  }
  std::vector<char> alive(count, 1);
  std::vector<int32_t> queue;
  for (uint64_t x = 0; x < count; ++x)
    if (in[x] == 0 || out[x] == 0) {
      alive[x] = 0;
      queue.push_back(static_cast<int32_t>(x));
    }
  for (size_t i = 0; i < queue.size(); ++i) {
    const int32_t x = queue[i];
    for (uint32_t a = 0; a < k; ++a) {
      const int32_t e = target[static_cast<size_t>(x) * k + a];
      if (e >= 0 && alive[e] && --in[e] == 0) {
        alive[e] = 0;
        queue.push_back(e);
      }
    }
    for (uint64_t i2 = pstart[x]; i2 < pstart[x + 1]; ++i2) {
      const int32_t y = preds[i2];
      if (alive[y] && --out[y] == 0) {
        alive[y] = 0;
        queue.push_back(y);
      }
    }
  }
  std::vector<std::vector<int32_t>> cand;
  std::vector<int32_t> number(count, -1);
  for (uint32_t p = 0; p < n; ++p)
    for (uint32_t q = p + 1; q < n; ++q)
      if (alive[id(p, q)]) {
        number[id(p, q)] = static_cast<int32_t>(cand.size());
        cand.push_back({static_cast<int32_t>(p), static_cast<int32_t>(q)});
      }
  Sparse M(static_cast<uint32_t>(cand.size()));
  for (size_t c = 0; c < cand.size(); ++c) {
    const int32_t p = cand[c][0], q = cand[c][1];
    for (uint32_t a = 0; a < k; ++a) {
      const int32_t e = target[static_cast<size_t>(id(p, q)) * k + a];
      if (e < 0 || number[e] < 0) continue;
      const int32_t r = delta[static_cast<size_t>(p) * k + a];
      const int32_t t = delta[static_cast<size_t>(q) * k + a];
      M.add(static_cast<int32_t>(c), number[e], r < t ? 1 : -1);
    }
  }
  return cyclic_level(2, cand, M);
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
  if (!levels_->empty() && n >= 2) {
    Level pairs = pair_level(n, k, delta, charge);
    if (!pairs.sets.empty()) levels_->push_back(std::move(pairs));
  }
  uint64_t sets = 0;
  for (const Level& level : *levels_) sets += level.sets.size();
  while (levels_->size() >= 2 && levels_->back().j < n) {
    const Level& prev = levels_->back();
    const uint32_t j = prev.j + 1;
    // Candidates: every (j-1)-subset lies on a cycle of the previous level (a word that maps
    // a set onto itself maps each subset onto itself after a power).
    std::unordered_map<std::vector<int32_t>, int32_t, SetHash> known;
    for (size_t i = 0; i < prev.sets.size(); ++i)
      known.emplace(prev.sets[i], static_cast<int32_t>(i));
    std::vector<std::vector<int32_t>> cand;
    std::unordered_map<std::vector<int32_t>, int32_t, SetHash> index;
    for (size_t a = 0; a < prev.sets.size(); ++a) {
      check_cancel();
      for (size_t b = a + 1; b < prev.sets.size(); ++b) {
        const auto& A = prev.sets[a];
        const auto& B = prev.sets[b];
        if (!std::equal(A.begin(), A.end() - 1, B.begin())) break;
        std::vector<int32_t> S = A;
        S.push_back(B.back());
        bool all = true;
        std::vector<int32_t> sub;
        for (size_t drop = 0; drop + 2 < S.size() && all; ++drop) {
          sub.clear();
          for (size_t i = 0; i < S.size(); ++i)
            if (i != drop) sub.push_back(S[i]);
          all = known.count(sub) != 0;
        }
        if (!all) continue;
        index.emplace(S, static_cast<int32_t>(cand.size()));
        cand.push_back(std::move(S));
        if (++sets > kShiftMaxSubsetSets) {
          levels_.reset();
          throw TooManySets{};
        }
        charge.set(cand.size() * (j * 8 + 128));
      }
    }
    Sparse M(static_cast<uint32_t>(cand.size()));
    std::vector<int32_t> image;
    for (size_t c = 0; c < cand.size(); ++c) {
      if (c % 4096 == 0) check_cancel();
      for (uint32_t a = 0; a < k; ++a) {
        int sign = 1;
        if (!set_image(cand[c], a, k, delta, image, sign)) continue;
        const auto it = index.find(image);
        if (it != index.end()) M.add(static_cast<int32_t>(c), it->second, sign);
      }
    }
    Level level = cyclic_level(j, cand, M);
    sets -= cand.size() - level.sets.size();
    if (level.sets.empty()) break;
    levels_->push_back(std::move(level));
  }
  return *levels_;
}

std::vector<mpz_class> ShiftAnalysis::periodic_by_words(uint32_t N) const {
  const SA& W = working();
  const uint32_t n = W.numStates(), k = W.numSymbols();
  // Every word up to length N is a node of the walk, each costing two passes over the states.
  double work = 0;
  for (uint32_t len = 1; len <= N && work <= 2147483648.0; ++len) work += std::pow(k, len) * 2 * n;
  if (work > 2147483648.0) throw ShiftTooLarge();
  std::vector<int32_t> delta(static_cast<size_t>(n) * k, -1);
  for (const Transition& t : W.transitions)
    delta[static_cast<size_t>(t.source) * k + t.symbol] = t.target;
  std::vector<mpz_class> p(N);
  std::vector<uint64_t> count(N + 1, 0);
  // maps[d]: the state each state reaches along the current word of length d (-1: none).
  std::vector<std::vector<int32_t>> maps(N + 1, std::vector<int32_t>(n));
  for (uint32_t q = 0; q < n; ++q) maps[0][q] = static_cast<int32_t>(q);
  std::vector<uint32_t> letter(N + 1, 0);
  std::vector<uint32_t> mark(n, 0);
  uint32_t stamp = 0;
  uint32_t depth = 0;
  for (;;) {
    if (depth == N || letter[depth] == k) {
      if (depth == 0) break;
      letter[depth] = 0;
      --depth;
      ++letter[depth];
      continue;
    }
    const uint32_t a = letter[depth];
    const std::vector<int32_t>& f = maps[depth];
    std::vector<int32_t>& g = maps[depth + 1];
    bool any = false;
    for (uint32_t q = 0; q < n; ++q) {
      g[q] = f[q] < 0 ? -1 : delta[static_cast<size_t>(f[q]) * k + a];
      any = any || g[q] >= 0;
    }
    if (!any) {
      ++letter[depth];
      continue;
    }
    ++depth;
    if (depth % 8 == 0) check_cancel();
    // A cycle of the partial map g: follow it from each state, a fresh stamp per start.
    bool cycle = false;
    for (uint32_t q = 0; q < n && !cycle; ++q) {
      if (g[q] < 0 || mark[q] != 0) continue;
      ++stamp;
      int32_t x = static_cast<int32_t>(q);
      while (x >= 0 && mark[x] == 0) {
        mark[x] = stamp;
        x = g[x];
      }
      cycle = x >= 0 && mark[x] == stamp;
    }
    std::fill(mark.begin(), mark.end(), 0);
    stamp = 0;
    count[depth] += cycle;
  }
  for (uint32_t len = 1; len <= N; ++len) p[len - 1] = static_cast<unsigned long>(count[len]);
  return p;
}

std::vector<mpz_class> ShiftAnalysis::periodic_points(uint32_t N) const {
  // p_n has about n log2(k) bits: the N counts hold about N^2 log2(k) / 2 bits.
  const double bits = std::log2(std::max<uint32_t>(2, shift_.letters()));
  memory_check(static_cast<uint64_t>(N * (32 + N * bits / 16)));
  try {
    levels();
  } catch (const TooManySets&) {
    return periodic_by_words(N);
  }
  // Walks of N steps from every set, over every entry.
  double work = 0;
  for (const Level& level : levels())
    work += static_cast<double>(level.matrix.n) * N * (level.matrix.entries() + 1);
  if (work > 137438953472.0) throw ShiftTooLarge();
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
  try {
    levels();
  } catch (const TooManySets&) {
    return std::nullopt;
  }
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
