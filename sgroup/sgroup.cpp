#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>

#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>
#include <symdyn/progress.h>
#include <symdyn/sgroup.h>

#include "intvecset.h"
#include "packedset.h"
#include "signature.h"

namespace symdyn {

std::string generator_table_problem(int32_t n, int32_t k, const uvector& table) {
  const std::string who = "SGroupBuilder: ";
  if (n < 1) return who + "degree " + std::to_string(n) + " is not positive";
  if (n > SGroupBuilder::kMaxDegree) return who + "degree " + std::to_string(n) + " is too large";
  if (k < 0) return who + "number of generators " + std::to_string(k) + " is negative";
  const size_t needed = static_cast<size_t>(n) * static_cast<size_t>(k);
  if (table.size() < needed)
    return who + "table has " + std::to_string(table.size()) + " entries, " +
           std::to_string(needed) + " needed";
  for (size_t p = 0; p < needed; ++p) {
    if (table[p] < 0 || table[p] >= n)
      return who + "table entry " + std::to_string(p) + " is " + std::to_string(table[p]) +
             ", not in 0 .. " + std::to_string(n - 1);
  }
  return "";
}

// Refuses a table that would make the walk read outside it or allocate from a bogus count.
void validate_generators(int32_t n, int32_t k, const uvector& table) {
  const std::string problem = generator_table_problem(n, k, table);
  if (problem.empty()) return;
  print_error(problem);
  std::exit(1);
}

namespace {

char letter(int32_t j) {
  return static_cast<char>(97 + j);
}

}  // namespace

SGroupBuilder::SGroupBuilder(int32_t n, int32_t k, const uvector& table, Store store)
    : degree((validate_generators(n, k, table), n)),
      numGenerators(k),
      generators(table.begin(), table.begin() + static_cast<size_t>(n) * k),
      elementTrie(n, n),
      hkeyTable(std::make_unique<HKeyTable>()),
      idempotentsOfRank(n + 1) {
  if (store != Store::kTrie && n <= PackedSet::kMaxDegree)
    packedElements = std::make_unique<PackedSet>(n, store != Store::kPackedHashed);
  std::vector<int32_t> hkey(2 * static_cast<size_t>(n)), first(n);
  for (int32_t j = 0; j < k; ++j) {
    const int32_t* g = generators.data() + static_cast<size_t>(j) * n;
    Signature sig = signature(g, n, hkey.data(), first.data());
    if (sig.idempotent && sig.rank == n) hasIdentity = 1;
    SymbolTrieNode* leaf = nullptr;
    int32_t e;
    if (packed()) {
      const Packed u = pack(g, n);
      bool added = false;
      e = packedElements->insert(u, packedElements->key(u), added);
      if (!added) {
        closingEdges.push_back({-1, j, e});
        continue;
      }
    } else {
      if (elementTrie.insert(g, leaf)) {
        closingEdges.push_back({-1, j, leaf->number});
        continue;
      }
      e = leaf->number;
    }
    if (sig.idempotent) idempotentsOfRank[sig.rank].push_back(e);
    elementRecords.push_back({-1, j});
    if (!packed()) elementLeaves.push_back(leaf);
    hkeyTable->add(hkey.data(), hkey.size(), e);
  }
}

SGroupBuilder::SGroupBuilder(SGroupBuilder&&) noexcept = default;
SGroupBuilder& SGroupBuilder::operator=(SGroupBuilder&&) noexcept = default;
SGroupBuilder::~SGroupBuilder() = default;

int32_t SGroupBuilder::count() const {
  return packed() ? packedElements->count() : elementTrie.count();
}

void SGroupBuilder::transformation(int32_t e, int32_t* out) const {
  if (packed())
    packedElements->unpack(e, out);
  else
    copy_path_backward(elementLeaves[e], degree, out + degree);
}

void SGroupBuilder::charge_tables() {
  const uint64_t n = static_cast<uint64_t>(degree);
  // Inner nodes carry one slot per point; leaves none. Charging every node with slots
  // over-counts by the leaves, which keeps the charge above the truth.
  uint64_t bytes = elementTrie.node_count() * (sizeof(SymbolTrieNode) + n * sizeof(void*));
  bytes += elementRecords.capacity() * sizeof(ElementRecord);
  bytes += elementLeaves.capacity() * sizeof(SymbolTrieNode*);
  bytes += closingEdges.capacity() * sizeof(ClosingEdge);
  bytes += products.capacity() * sizeof(int32_t);
  bytes += static_cast<uint64_t>(count()) * sizeof(int32_t);  // idempotent lists, at most
  if (hkeyTable->size() > 0) bytes += hkeyTable->size() * (2 * n * sizeof(int32_t) + 48);
  charge.set(bytes);
}

std::string SGroupBuilder::name(int32_t e) const {
  std::string word;
  for (; e >= 0; e = elementRecords[e].prefix) word.push_back(letter(elementRecords[e].letter));
  return std::string(word.rbegin(), word.rend());
}

namespace {

void fill_summary(const SGroupBuilder& b, SGroup& target) {
  const size_t n = b.degree;
  const size_t count = static_cast<size_t>(b.count());
  // The element table (one byte per point up to 256 points) and the names (a prefix and a
  // letter each), checked before they are allocated.
  const uint64_t width = n <= 256 ? 1 : n <= 65536 ? 2 : 4;
  memory_check(static_cast<uint64_t>(count) * (n * width + 8));
  target.degree = b.degree;
  target.size = static_cast<uint32_t>(count);
  target.hasIdentity = b.hasIdentity;
  target.elements.reset(count * n, static_cast<int64_t>(n) - 1);
  std::vector<int32_t> row(n);
  for (size_t e = 0; e < count; ++e) {
    b.transformation(static_cast<int32_t>(e), row.data());
    for (size_t p = 0; p < n; ++p) target.elements.set(e * n + p, row[p]);
  }
  target.names.clear();
  target.names.reserve(count);
  for (const SGroupBuilder::ElementRecord& r : b.elementRecords)
    target.names.push_word(r.prefix, r.letter);
  target.idempotentsByRank.resize(n);
  target.numIdempotents = 0;
  for (size_t r = 1; r <= n; ++r) {
    target.idempotentsByRank[r - 1] = static_cast<int32_t>(b.idempotentsOfRank[r].size());
    target.numIdempotents += target.idempotentsByRank[r - 1];
  }
}

// make_equations followed by reduce_equations, without building the equations that the
// reduction drops. A proper suffix of the left side name(i)+j is name(x)+j for x a suffix of
// name(i) (every suffix of a name is a name), so "some proper suffix is a kept left side"
// becomes "the edge (x, j) was kept for some x on the suffix chain of i", or, for the suffix
// of length 1, "generator j repeats an earlier one".
void make_reduced_equations(const SGroupBuilder& b, SGroup& target) {
  const int32_t k = b.numGenerators;
  const int32_t size = b.count();
  // suffix[e]: the element named name(e) without its first letter; -1 for the empty word.
  std::vector<int32_t> letterElement(k, -1), suffix(size, -1);
  for (int32_t e = 0; e < size; ++e) {
    const SGroupBuilder::ElementRecord& r = b.elementRecords[e];
    if (r.prefix < 0) {
      letterElement[r.letter] = e;
    } else {
      int32_t s = suffix[r.prefix];
      suffix[e] =
          s < 0 ? letterElement[r.letter] : b.products[static_cast<size_t>(s) * k + r.letter];
    }
  }
  std::vector<uint8_t> keptEdge(static_cast<size_t>(size) * k, 0), keptLetter(k, 0);
  for (const ClosingEdge& c : b.closingEdges) {
    if (c.i < 0) {
      keptLetter[c.j] = 1;
      target.equations.emplace_back(std::string(1, letter(c.j)), target.names[c.e]);
      continue;
    }
    bool redundant = keptLetter[c.j] != 0;
    for (int32_t x = suffix[c.i]; !redundant && x >= 0; x = suffix[x])
      redundant = keptEdge[static_cast<size_t>(x) * k + c.j] != 0;
    if (redundant) continue;
    keptEdge[static_cast<size_t>(c.i) * k + c.j] = 1;
    std::string left;
    left = target.names[c.i];
    left.push_back(letter(c.j));
    target.equations.emplace_back(std::move(left), target.names[c.e]);
  }
}

// The walk goes through the elements in batches. A batch's transformations are read back
// from their leaves, and its products are looked up in the trie, with the walks of all its
// elements and products interleaved level by level so that their memory loads overlap
// instead of waiting for each other. The products are then taken in the walk's order: one
// found present is known (the trie only grows, so that stays true); any other is inserted,
// which also finds it if an earlier product of the same batch added it.
constexpr int32_t kBatch = 16;

// Rows c = 0 .. count-1 of `out` (n ints each) get the transformations of the elements
// first, first+1, ...
void read_elements(const SGroupBuilder& b, int32_t first, int32_t count, int32_t* out) {
  const int32_t n = b.degree;
  const SymbolTrieNode* at[kBatch];
  for (int32_t c = 0; c < count; ++c) at[c] = b.elementLeaves[first + c];
  // Every leaf lies at depth n, so each path has exactly n edges above it.
  for (int32_t p = n - 1; p >= 0; --p) {
    for (int32_t c = 0; c < count; ++c) {
      out[static_cast<size_t>(c) * n + p] = at[c]->symbol;
      at[c] = at[c]->parent;
      __builtin_prefetch(at[c]);
    }
  }
}

// leaves[q] = the leaf of key q (n ints at keys + q*n), or null when the trie lacks it. The
// leaves themselves are fetched ahead only when `numbers` says their entry numbers are read.
void find_leaves(const SymbolTrie& trie, const int32_t* keys, int32_t count, int32_t n,
                 bool numbers, const SymbolTrieNode** leaves) {
  for (int32_t q = 0; q < count; ++q) leaves[q] = trie.root();
  for (int32_t p = 0; p < n; ++p) {
    for (int32_t q = 0; q < count; ++q) {
      const SymbolTrieNode* node = leaves[q];
      if (node == nullptr) continue;
      const SymbolTrieNode* child = node->children[keys[static_cast<size_t>(q) * n + p]];
      leaves[q] = child;
      if (child != nullptr && (numbers || p + 1 < n)) {
        // The node and the slots right behind it, read at the next level.
        __builtin_prefetch(child);
        __builtin_prefetch(reinterpret_cast<const char*>(child) + 64);
      }
    }
  }
}

}  // namespace

namespace {

uint32_t generate_into(SGroupBuilder& b, SGroup& target, int detail);
void walk_packed(SGroupBuilder& b, int level);
void walk_trie(SGroupBuilder& b, int level);

}  // namespace

uint32_t generate(SGroupBuilder& b, SGroup& target, int detail) {
  try {
    return generate_into(b, target, detail);
  } catch (...) {
    // A run stopped by the budget or a cancellation leaves no half-filled result behind.
    target = SGroup{};
    throw;
  }
}

namespace {

uint32_t generate_into(SGroupBuilder& b, SGroup& target, int detail) {
  // A second run starts from the registered generators again instead of extending old state.
  if (b.walked)
    b = SGroupBuilder(b.degree, b.numGenerators, uvector(b.generators),
                      !b.packed()                  ? SGroupBuilder::Store::kTrie
                      : b.packedElements->direct() ? SGroupBuilder::Store::kPacked
                                                   : SGroupBuilder::Store::kPackedHashed);
  b.walked = true;
  const int level = detail == 0 ? 0 : detail == 1 ? 1 : 2;
  target = SGroup{};

  if (b.packed()) {
    walk_packed(b, level);
    // Nothing is looked up after the walk: the element table and names take its memory.
    b.packedElements->release_index();
  } else {
    walk_trie(b, level);
  }
  fill_summary(b, target);
  if (level >= 1) make_reduced_equations(b, target);
  if (level == 2) {
    group_dclasses(b);
    layout_dclasses(b, target);
  }
  return target.size;
}

// The same walk as walk_trie, on packed elements. A batch's products are formed by byte
// shuffles, then streamed through a pipeline: the slot of a product is fetched, a few
// products later the element in that slot, and a few more later the product is taken, in
// the walk's order. The fetches are only hints, so taking a product always sees the table
// as the products before it left it.
constexpr int32_t kPackedBatch = 64;

// Makes room for `extra` more entries, checking the doubled block against the budget before
// it is allocated (beside the old one, which lives until the copy is done).
template <class Vector>
void reserve_checked(Vector& v, size_t extra) {
  if (v.size() + extra <= v.capacity()) return;
  const size_t capacity = std::max({v.capacity() * 2, v.size() + extra, size_t{1024}});
  memory_check(capacity * sizeof(typename Vector::value_type));
  v.reserve(capacity);
}

void reserve_batch(SGroupBuilder& b, size_t products, int level) {
  reserve_checked(b.elementRecords, products);
  if (!b.packed()) reserve_checked(b.elementLeaves, products);
  if (level >= 1) {
    reserve_checked(b.products, products);
    reserve_checked(b.closingEdges, products);
  }
}
constexpr size_t kAhead = 8;

// Idempotency, and the rank of an idempotent (the only rank read below level 2), without the
// kernel and image vectors: t·t = t (the bytes past n are fixed by every product), the images
// as a bit set.
Signature packed_signature(const Packed& t, int32_t n) {
  if (!(compose(t, t) == t)) return {0, false};
  uint32_t images = 0;
  for (int32_t p = 0; p < n; ++p) images |= uint32_t{1} << t.b[p];
  return {std::popcount(images), true};
}

void walk_packed(SGroupBuilder& b, int level) {
  const int32_t n = b.degree;
  const int32_t k = b.numGenerators;
  PackedSet& store = *b.packedElements;
  std::vector<Packed> gens(k), products(static_cast<size_t>(kPackedBatch) * k);
  std::vector<uint64_t> hashes(products.size());
  for (int32_t j = 0; j < k; ++j)
    gens[j] = pack(b.generators.data() + static_cast<size_t>(j) * n, n);
  std::vector<int32_t> u(n), hkey(2 * static_cast<size_t>(n)), first(n);
  HKeyTable& hkeys = *b.hkeyTable;
  auto take = [&](int32_t i, int32_t j, size_t q) {
    bool added = false;
    const int32_t e = store.insert(products[q], hashes[q], added);
    if (level >= 1) b.products.push_back(e);
    if (!added) {
      if (level >= 1) b.closingEdges.push_back({i, j, e});
      return;
    }
    Signature sig;
    if (level == 2) {
      for (int32_t p = 0; p < n; ++p) u[p] = products[q].b[p];
      sig = signature(u.data(), n, hkey.data(), first.data());
    } else {
      sig = packed_signature(products[q], n);
    }
    if (sig.idempotent && sig.rank == n) b.hasIdentity = 1;
    if (sig.idempotent) b.idempotentsOfRank[sig.rank].push_back(e);
    b.elementRecords.push_back({i, j});
    if (level == 2) hkeys.add(hkey.data(), hkey.size(), e);
  };
  for (int32_t start = 0; start < b.count();) {
    const int32_t batch = std::min(kPackedBatch, b.count() - start);
    reserve_batch(b, static_cast<size_t>(batch) * k, level);
    for (int32_t c = 0; c < batch; ++c) {
      const Packed t = store.at(start + c);
      for (int32_t j = 0; j < k; ++j) {
        const size_t q = static_cast<size_t>(c) * k + j;
        products[q] = compose(t, gens[j]);
        hashes[q] = store.key(products[q]);
      }
    }
    const size_t m = static_cast<size_t>(batch) * k;
    for (size_t q = 0; q < m + 2 * kAhead; ++q) {
      if (q < m) store.prefetch(hashes[q]);
      if (q >= kAhead && q - kAhead < m) store.prefetch_element(hashes[q - kAhead]);
      if (q >= 2 * kAhead) {
        const size_t x = q - 2 * kAhead;
        take(start + static_cast<int32_t>(x / k), static_cast<int32_t>(x % k), x);
      }
    }
    start += batch;
    b.charge_tables();
    check_cancel();
    report_progress("semigroup", "elements", static_cast<uint64_t>(b.count()));
  }
}

void walk_trie(SGroupBuilder& b, int level) {
  const int32_t n = b.degree;
  const int32_t k = b.numGenerators;
  const int32_t* gens = b.generators.data();
  std::vector<int32_t> rows(static_cast<size_t>(kBatch) * n);
  std::vector<int32_t> keys(static_cast<size_t>(kBatch) * k * n);
  std::vector<const SymbolTrieNode*> found(static_cast<size_t>(kBatch) * k);
  std::vector<int32_t> hkey(2 * static_cast<size_t>(n)), first(n);
  HKeyTable& hkeys = *b.hkeyTable;
  // The count grows while the walk runs: every new element is extended in its turn. A batch
  // holds only elements found before it starts, so its products come in the same order as
  // one element at a time.
  for (int32_t start = 0; start < b.count();) {
    check_cancel();
    const int32_t batch = std::min(kBatch, b.count() - start);
    reserve_batch(b, static_cast<size_t>(batch) * k, level);
    read_elements(b, start, batch, rows.data());
    for (int32_t c = 0; c < batch; ++c) {
      const int32_t* t = rows.data() + static_cast<size_t>(c) * n;
      for (int32_t j = 0; j < k; ++j) {
        const int32_t* g = gens + static_cast<size_t>(j) * n;
        int32_t* u = keys.data() + (static_cast<size_t>(c) * k + j) * n;
        for (int32_t p = 0; p < n; ++p) u[p] = g[t[p]];
      }
    }
    find_leaves(b.elementTrie, keys.data(), batch * k, n, level >= 1, found.data());
    for (int32_t c = 0; c < batch; ++c) {
      const int32_t i = start + c;
      for (int32_t j = 0; j < k; ++j) {
        const size_t q = static_cast<size_t>(c) * k + j;
        const int32_t* u = keys.data() + q * n;
        SymbolTrieNode* leaf = nullptr;
        if (found[q] != nullptr || b.elementTrie.insert(u, leaf)) {
          // A known product needs no signature: it was classified when first found.
          if (level >= 1) {
            const int32_t e = found[q] != nullptr ? found[q]->number : leaf->number;
            b.products.push_back(e);
            b.closingEdges.push_back({i, j, e});
          }
          continue;
        }
        const int32_t e = leaf->number;
        if (level >= 1) b.products.push_back(e);
        Signature sig = signature(u, n, hkey.data(), first.data());
        if (sig.idempotent && sig.rank == n) b.hasIdentity = 1;
        if (sig.idempotent) b.idempotentsOfRank[sig.rank].push_back(e);
        b.elementRecords.push_back({i, j});
        b.elementLeaves.push_back(leaf);
        if (level == 2) hkeys.add(hkey.data(), hkey.size(), e);
      }
    }
    start += batch;
    // Once per batch: on many points one batch already adds megabytes of trie nodes.
    b.charge_tables();
    check_cancel();
    report_progress("semigroup", "elements", static_cast<uint64_t>(b.count()));
  }
  b.charge_tables();
}

}  // namespace

}  // namespace symdyn
