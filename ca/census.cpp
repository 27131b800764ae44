#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <string>

#include <symdyn/bitwords.h>
#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/census.h>
#include <symdyn/debruijn.h>
#include <symdyn/diagnostics.h>
#include <symdyn/fsm.h>
#include <symdyn/pair.h>

namespace symdyn {

namespace {

// The generic balance tests count k^(m+width-1) preimage blocks into k^m counters; beyond
// these sizes a test costs more than the pair graph it would spare.
constexpr uint64_t kMaxCounters = uint64_t{1} << 16;
constexpr uint64_t kMaxBlocks = uint64_t{1} << 20;

// The balance tests count bits: with the processor's population count where it has one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define CENSUS_POPCOUNT __attribute__((target_clones("popcnt", "default")))
#else
#define CENSUS_POPCOUNT
#endif

CENSUS_POPCOUNT int ones(uint64_t bits) {
  return std::popcount(bits);
}

// A set of up to 256 bits: the preimage blocks of up to 8 cells of a two-state rule.
using Bits = std::array<uint64_t, 4>;

// The first `length` bits of `in`, each twice.
Bits spread(const Bits& in, uint32_t length) {
  Bits out{};
  for (uint32_t word = 0; 32 * word < length; ++word) {
    out[word] = spread_bits(in[word / 2] >> (32 * (word % 2)));
  }
  return out;
}

// The first `length` bits of `in`, repeated `times` times (`length` a power of two).
Bits replicate(const Bits& in, uint32_t length, uint32_t times) {
  Bits out = in;
  const uint32_t total = length * times;
  if (length < 64) {
    for (uint32_t l = length; l < 64 && l < total; l *= 2) out[0] |= out[0] << l;
  }
  for (uint32_t word = std::max<uint32_t>(length, 64) / 64; 64 * word < total; ++word) {
    out[word] = out[word % std::max<uint32_t>(length / 64, 1)];
  }
  return out;
}

// The balance test of blocks of m cells for a table of T <= 64 entries over two states, with
// c = T/2 preimages to each block.
CENSUS_POPCOUNT bool binary_balanced(uint64_t bits, uint32_t T, uint32_t c, uint32_t m) {
  // Bit x of image[i] is the new state of the window at cell i of the block x of m+width-1
  // cells (leftmost cell most significant): the table spread over the cells to its right
  // and repeated over the cells to its left.
  const uint32_t length = T << (m - 1);  // 2^(m+width-1) blocks
  std::array<Bits, 3> image;
  for (uint32_t i = 0; i < m; ++i) {
    Bits spread_table{bits, 0, 0, 0};
    uint32_t spread_length = T;
    for (uint32_t s = 0; s < m - 1 - i; ++s, spread_length *= 2) {
      spread_table = spread(spread_table, spread_length);
    }
    image[i] = replicate(spread_table, spread_length, length / spread_length);
  }
  const uint32_t words = (length + 63) / 64;
  const uint64_t last_mask = length % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
  for (uint32_t y = 0; y < (1u << m); ++y) {
    int count = 0;
    for (uint32_t word = 0; word < words; ++word) {
      uint64_t match = word + 1 == words ? last_mask : ~uint64_t{0};
      for (uint32_t i = 0; i < m; ++i) {
        match &= (y >> (m - 1 - i) & 1) != 0 ? image[i][word] : ~image[i][word];
      }
      count += std::popcount(match);
    }
    if (count != static_cast<int>(c)) return false;
  }
  return true;
}

}  // namespace

CensusEngine::CensusEngine(uint32_t width, uint32_t k) : width_(width), k_(k) {
  std::string problem = ca_problem(CA(width, k, 0));
  if (problem.empty() && bounded_power(k, width, kMaxTable) > kMaxTable) {
    problem = "CensusEngine: rule tables of more than " + std::to_string(kMaxTable) +
              " entries are not taken (k^width = " + std::to_string(k) + "^" +
              std::to_string(width) + ")";
  }
  if (!problem.empty()) {
    print_error(problem);
    std::exit(1);
  }
  table_size_ = static_cast<uint32_t>(bounded_power(k, width, kMaxTable));
  vertices_ = table_size_ / k;
  table_.assign(table_size_, 0);
  if (vertices_ <= 64) {
    successors_.assign(static_cast<size_t>(k) * vertices_, 0);
    predecessors_.assign(static_cast<size_t>(k) * vertices_, 0);
  }
}

int CensusEngine::classify(const uint16_t* table) {
  std::copy_n(table, table_size_, table_.begin());
  return classify_loaded();
}

int CensusEngine::classify(const CA& ca) {
  uvector digits;
  to_digits(ca.rule, digits, static_cast<int32_t>(k_));
  std::fill(table_.begin(), table_.end(), 0);
  for (size_t d = 0; d < std::min<size_t>(digits.size(), table_size_); ++d) {
    table_[d] = static_cast<uint16_t>(digits[d]);
  }
  return classify_loaded();
}

int CensusEngine::classify_binary(uint64_t bits) {
  if (k_ != 2 || width_ > 6) {
    print_error("CensusEngine: classify_binary takes two states and width at most 6");
    std::exit(1);
  }
  const uint64_t all = table_size_ == 64 ? ~uint64_t{0} : (uint64_t{1} << table_size_) - 1;
  bits &= all;
  balance_[1] = balance_[2] = balance_[3] = -1;
  balance_[1] = ones(bits) == static_cast<int>(vertices_);
  if (balance_[1] == 0) return 0;
  for (uint32_t m = 2; m <= 3; ++m) {
    balance_[m] = binary_balanced(bits, table_size_, vertices_, m);
    if (balance_[m] == 0) return 0;
  }
  for (uint32_t d = 0; d < table_size_; ++d) table_[d] = static_cast<uint16_t>(bits >> d & 1);
  return vertices_ <= 64 ? pair_graph_bits() : pair_graph_semiautomaton();
}

int CensusEngine::classify_loaded() {
  balance_[1] = balance_[2] = balance_[3] = -1;
  if (k_ <= 4) {
    // Four 16-bit counters in one word (a table has at most 4096 entries): no chain of
    // stores and loads through memory.
    uint64_t counts = 0;
    for (uint32_t d = 0; d < table_size_; ++d) counts += uint64_t{1} << (16 * table_[d]);
    uint64_t balanced = 0;
    for (uint32_t s = 0; s < k_; ++s) balanced += uint64_t{vertices_} << (16 * s);
    balance_[1] = counts == balanced;
  } else {
    counters_.assign(k_, 0);
    for (uint32_t d = 0; d < table_size_; ++d) ++counters_[table_[d]];
    balance_[1] = std::all_of(counters_.begin(), counters_.end(),
                              [&](uint32_t count) { return count == vertices_; });
  }
  if (balance_[1] == 0) return 0;
  for (uint32_t m = 2; m <= 3; ++m) {
    const uint64_t counters = bounded_power(k_, m, kMaxCounters);
    const uint64_t blocks = bounded_power(k_, m + width_ - 1, kMaxBlocks);
    if (counters > kMaxCounters || blocks > kMaxBlocks) break;
    balance_[m] = balanced_blocks(m);
    if (balance_[m] == 0) return 0;
  }
  return vertices_ <= 64 ? pair_graph_bits() : pair_graph_semiautomaton();
}

bool CensusEngine::balanced_blocks(uint32_t m) {
  // Every block of m+width-1 cells, as a first window and m-1 further cells, adds one to
  // the counter of its image; a counter past k^(width-1) settles it.
  const uint32_t k = k_;
  const uint32_t T = table_size_;
  const uint32_t c = vertices_;
  if (m == 2 && k <= 4) {
    // A block of width+1 cells is a state y, a word u of width-1 cells and a state x: its
    // image (a, b) pairs the windows yu and ux, so the pairs of images over u are the
    // products of the states of the k windows ending in u and the k starting there.
    // Four 16-bit counters per word (at most k^(width+1) = 16384 blocks).
    std::array<uint64_t, 4> rows{};
    for (uint32_t u = 0; u < c; ++u) {
      std::array<uint64_t, 4> left{};
      uint64_t right = 0;
      for (uint32_t y = 0; y < k; ++y) ++left[table_[y * c + u]];
      for (uint32_t x = 0; x < k; ++x) right += uint64_t{1} << (16 * table_[u * k + x]);
      for (uint32_t a = 0; a < k; ++a) rows[a] += left[a] * right;
    }
    uint64_t balanced = 0;
    for (uint32_t b = 0; b < k; ++b) balanced += uint64_t{c} << (16 * b);
    for (uint32_t a = 0; a < k; ++a)
      if (rows[a] != balanced) return false;
    return true;
  }
  counters_.assign(static_cast<size_t>(power(static_cast<int32_t>(k), static_cast<int32_t>(m))), 0);
  for (uint32_t v = 0; v < T; ++v) {
    const uint32_t a = table_[v];
    const uint32_t shifted = (v % c) * k;
    for (uint32_t x = 0; x < k; ++x) {
      const uint32_t v1 = shifted + x;
      const uint32_t ab = a * k + table_[v1];
      if (m == 2) {
        if (++counters_[ab] > c) return false;
        continue;
      }
      const uint32_t shifted1 = (v1 % c) * k;
      for (uint32_t z = 0; z < k; ++z) {
        if (++counters_[ab * k + table_[shifted1 + z]] > c) return false;
      }
    }
  }
  return true;
}

namespace {

// A set of ordered pairs of de Bruijn vertices (at most 64 of them): row p holds the q of
// the pairs (p, q).
using Rows = std::array<uint64_t, 64>;

}  // namespace

int CensusEngine::pair_graph_bits() {
  const uint32_t n = vertices_;
  const uint32_t k = k_;
  const uint32_t T = table_size_;
  std::fill(successors_.begin(), successors_.end(), 0);
  std::fill(predecessors_.begin(), predecessors_.end(), 0);
  for (uint32_t e = 0; e < T; ++e) {
    const uint32_t a = table_[e];
    successors_[a * n + e / k] |= uint64_t{1} << (e % n);
    predecessors_[a * n + e % n] |= uint64_t{1} << (e / k);
  }
  // The pair (p, q) steps to (p', q') when a window from p to p' and one from q to q' have
  // the same new state: the image of row p under window e is the union of the vertices its
  // q reach by the label of e.
  const auto image = [&](const uint64_t* by_label, uint32_t label, uint64_t row) {
    uint64_t out = 0;
    const uint64_t* step = by_label + static_cast<size_t>(label) * n;
    for (; row != 0; row &= row - 1) out |= step[std::countr_zero(row)];
    return out;
  };
  const auto post = [&](const Rows& in, Rows& out) {
    std::fill_n(out.begin(), n, 0);
    for (uint32_t e = 0; e < T; ++e) {
      if (const uint64_t row = in[e / k]; row != 0)
        out[e % n] |= image(successors_.data(), table_[e], row);
    }
  };
  const auto pre = [&](const Rows& in, Rows& out) {
    std::fill_n(out.begin(), n, 0);
    for (uint32_t e = 0; e < T; ++e) {
      if (const uint64_t row = in[e % n]; row != 0)
        out[e / k] |= image(predecessors_.data(), table_[e], row);
    }
  };
  const uint64_t full = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  Rows diagonal{}, off_diagonal{};
  for (uint32_t p = 0; p < n; ++p) {
    diagonal[p] = uint64_t{1} << p;
    off_diagonal[p] = full & ~diagonal[p];
  }
  // Everything reachable from the diagonal (forward) or reaching it (backward).
  const auto closure = [&](bool forward) {
    Rows reached = diagonal, frontier = diagonal, next{};
    for (bool grew = true; grew;) {
      if (forward) {
        post(frontier, next);
      } else {
        pre(frontier, next);
      }
      grew = false;
      for (uint32_t p = 0; p < n; ++p) {
        next[p] &= ~reached[p];
        reached[p] |= next[p];
        grew |= next[p] != 0;
      }
      frontier = next;
    }
    for (uint32_t p = 0; p < n; ++p) reached[p] &= ~diagonal[p];
    return reached;
  };
  // Whether the pairs of `set` hold a cycle: the pairs with an infinite path inside the set
  // are what remains once pairs without a successor in it are dropped, again and again.
  const auto has_cycle = [&](Rows set) {
    Rows kept{};
    for (;;) {
      pre(set, kept);
      bool same = true, empty = true;
      for (uint32_t p = 0; p < n; ++p) {
        kept[p] &= set[p];
        same &= kept[p] == set[p];
        empty &= kept[p] == 0;
      }
      if (empty) return false;
      if (same) return true;
      set = kept;
    }
  };
  // An off-diagonal pair that is reached from the diagonal and leads back to it lies in the
  // diagonal's component: two paths that part and meet again with the same labels, so the
  // map is not onto. The pairs reached from the diagonal are closed under steps, so it is
  // enough to look one step beyond them.
  const Rows from_diagonal = closure(true);
  Rows step{};
  post(from_diagonal, step);
  for (uint32_t p = 0; p < n; ++p)
    if ((step[p] & diagonal[p]) != 0) return 0;
  // Otherwise the diagonal's component is the diagonal, and a cycle off it that is
  // connected to it in either direction makes class 1.
  if (has_cycle(from_diagonal)) return 1;
  if (has_cycle(closure(false))) return 1;
  return has_cycle(off_diagonal) ? 2 : 3;
}

int CensusEngine::pair_graph_semiautomaton() {
  uvector digits(table_.begin(), table_.end());
  CA ca(width_, k_, 0);
  from_digits(digits, ca.rule, static_cast<int32_t>(k_));
  SA M;
  debruijn_sa(ca, M);
  return pair_graph_class(M);
}

RuleWalk::RuleWalk(uint32_t width, uint32_t k, const mpz_class& first, const mpz_class& stride)
    : k_(k) {
  const CensusEngine limits(width, k);  // checks width and k
  binary_ = k == 2 && limits.table_size() <= 64;
  table_.assign(limits.table_size(), 0);
  uvector digits;
  to_digits(first, digits, static_cast<int32_t>(k));
  for (size_t d = 0; d < std::min(digits.size(), table_.size()); ++d) {
    table_[d] = static_cast<uint16_t>(digits[d]);
  }
  to_digits(stride, digits, static_cast<int32_t>(k));
  stride_digits_.assign(digits.begin(), digits.end());
  // unsigned long holds 64 bits on the platforms built for (the rule numbers of --all have
  // always passed through it); a binary table of at most 64 entries is its number.
  static_assert(sizeof(unsigned long) >= sizeof(uint64_t));
  value_ = first.get_ui();
  stride_value_ = stride.get_ui();
  decimal_ = first.get_str();
  const std::string stride_decimal = stride.get_str();
  stride_decimal_.assign(stride_decimal.rbegin(), stride_decimal.rend());
}

const uint16_t* RuleWalk::table() const {
  if (binary_) {
    for (size_t d = 0; d < table_.size(); ++d) table_[d] = static_cast<uint16_t>(value_ >> d & 1);
  }
  return table_.data();
}

mpz_class RuleWalk::number() const {
  return mpz_class(decimal_);
}

void RuleWalk::next() {
  // The decimal number, digit by digit from the right, with the carry growing it on the left.
  unsigned carry = 0;
  const size_t stride_digits = stride_decimal_.size();
  for (size_t d = 0; d < stride_digits || carry != 0; ++d) {
    if (d == decimal_.size()) decimal_.insert(decimal_.begin(), '0');
    char* digit = &decimal_[decimal_.size() - 1 - d];
    unsigned sum = static_cast<unsigned>(*digit - '0') + carry +
                   (d < stride_digits ? static_cast<unsigned>(stride_decimal_[d] - '0') : 0u);
    carry = sum >= 10 ? 1u : 0u;
    *digit = static_cast<char>('0' + sum - 10 * carry);
  }
  if (binary_) {
    value_ += stride_value_;
    return;
  }
  uint32_t table_carry = 0;
  for (size_t d = 0; d < table_.size() && (d < stride_digits_.size() || table_carry != 0); ++d) {
    uint32_t digit = table_[d] + table_carry + (d < stride_digits_.size() ? stride_digits_[d] : 0);
    table_carry = digit >= k_;
    if (table_carry != 0) digit -= k_;
    table_[d] = static_cast<uint16_t>(digit);
  }
}

namespace {

// The number of sequences with these counts of each state: (sum)! / prod count!.
mpz_class arrangements(const std::vector<uint32_t>& counts) {
  mpz_class result = 1, binomial;
  unsigned long placed = 0;
  for (uint32_t c : counts) {
    placed += c;
    mpz_bin_uiui(binomial.get_mpz_t(), placed, c);
    result *= binomial;
  }
  return result;
}

// One symmetry of a rule space, the mirror image of the neighbourhood or not, followed by a
// permutation `sigma` of the states: the table t becomes the table whose entry j is
// sigma(t[source[j]]). The global maps of the two are conjugate, so they have one class.
struct Symmetry {
  std::vector<uint32_t> source;
  std::vector<uint16_t> sigma;
};

// The 2 k! symmetries (as elements of the group: a map may appear more than once).
std::vector<Symmetry> symmetries(uint32_t width, uint32_t k, uint32_t T) {
  std::vector<Symmetry> all;
  std::vector<uint16_t> sigma(k);
  for (uint32_t s = 0; s < k; ++s) sigma[s] = static_cast<uint16_t>(s);
  std::vector<uint32_t> cells(width);
  do {
    std::vector<uint16_t> inverse(k);
    for (uint32_t s = 0; s < k; ++s) inverse[sigma[s]] = static_cast<uint16_t>(s);
    for (const bool mirror : {false, true}) {
      Symmetry g{std::vector<uint32_t>(T), sigma};
      for (uint32_t j = 0; j < T; ++j) {
        // Entry j of the image comes from the window whose cell i is sigma^-1 of cell i
        // of j, read from the other end under the mirror.
        for (uint32_t i = 0, rest = j; i < width; ++i, rest /= k) cells[width - 1 - i] = rest % k;
        uint32_t e = 0;
        for (uint32_t i = 0; i < width; ++i) e = e * k + inverse[cells[mirror ? width - 1 - i : i]];
        g.source[j] = e;
      }
      all.push_back(std::move(g));
    }
  } while (std::next_permutation(sigma.begin(), sigma.end()));
  return all;
}

// 0 when a symmetry takes `table` to a smaller one (in the order of entries from 0), else
// the number of tables the symmetries take it to (its orbit).
uint64_t orbit_if_least(const std::vector<Symmetry>& group, const std::vector<uint16_t>& table) {
  uint64_t fixed = 0;
  for (const Symmetry& g : group) {
    int order = 0;
    for (size_t j = 0; j < table.size(); ++j) {
      const uint16_t image = g.sigma[table[g.source[j]]];
      if (image != table[j]) {
        order = image < table[j] ? -1 : 1;
        break;
      }
    }
    if (order < 0) return 0;
    fixed += order == 0;
  }
  return group.size() / fixed;
}

// Symmetries spare work from three up to four states (a group of 48): with two, the bit-row
// engine classifies faster than the symmetries are checked, and beyond, checking costs more.
constexpr uint32_t kMaxSymmetricStates = 4;

}  // namespace

mpz_class single_cell_balanced_rules(uint32_t width, uint32_t k) {
  const CensusEngine limits(width, k);  // checks width and k
  return arrangements(std::vector<uint32_t>(k, limits.table_size() / k));
}

ClassCounts balanced_rule_census(uint32_t width, uint32_t k, const mpz_class& first,
                                 uint64_t count) {
  CensusEngine engine(width, k);
  const uint32_t T = engine.table_size();
  ClassCounts counts{};
  if (count == 0) return counts;
  // The table of rank `first`: at each entry, the smallest state whose arrangements of the
  // entries left reach past the rank.
  std::vector<uint32_t> left(k, T / k);
  std::vector<uint16_t> table(T);
  mpz_class rank = first;
  for (uint32_t d = 0; d < T; ++d) {
    for (uint32_t s = 0; s < k; ++s) {
      if (left[s] == 0) continue;
      --left[s];
      const mpz_class below = arrangements(left);
      if (rank < below) {
        table[d] = static_cast<uint16_t>(s);
        break;
      }
      rank -= below;
      ++left[s];
    }
  }
  // Only the least table of each orbit of the symmetries is classified, and counted with the
  // size of its orbit: the orbit's other tables have other ranks, each counted there.
  const bool binary = k == 2 && T <= 64;
  const std::vector<Symmetry> group =
      !binary && k <= kMaxSymmetricStates ? symmetries(width, k, T) : std::vector<Symmetry>{};
  for (uint64_t i = 0; i < count; ++i, std::next_permutation(table.begin(), table.end())) {
    if (i % 4096 == 0) check_cancel();
    const uint64_t orbit = group.empty() ? 1 : orbit_if_least(group, table);
    if (orbit == 0) continue;
    int cls = 0;
    if (binary) {
      uint64_t bits = 0;
      for (uint32_t d = 0; d < T; ++d) bits |= uint64_t{table[d]} << d;
      cls = engine.classify_binary(bits);
    } else {
      cls = engine.classify(table.data());
    }
    counts[static_cast<size_t>(cls)] += orbit;
  }
  return counts;
}

}  // namespace symdyn
