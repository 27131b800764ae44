#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include <symdyn/budget.h>
#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>

#include "../../sgroup/packedset.h"
#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

std::string value_text(int32_t n, int32_t k, const uvector& table, int detail,
                       SGroupBuilder::Store store) {
  SGroupBuilder builder(n, k, table, store);
  const bool packed =
      store == SGroupBuilder::Store::kPacked || store == SGroupBuilder::Store::kPackedHashed;
  EXPECT_EQ(builder.packed(), packed && n <= 16);
  if (builder.packed()) {
    EXPECT_EQ(builder.packedElements->direct(), store == SGroupBuilder::Store::kPacked && n <= 8);
  }
  SGroup sg;
  generate(builder, sg, detail);
  std::ostringstream os;
  print_value_text(os, sg);  // elements, names, equations and D-classes, in order
  print_names(os, sg);
  return os.str();
}

// The structure of the semigroup of `table`, size -1 past 16 MB: random maps on 16 points can
// generate semigroups of billions of elements.
SGStructure structure_within_16mb(int32_t n, int32_t k, const uvector& table) {
  SGStructure s;
  set_memory_limit(uint64_t{16} << 20);
  try {
    sg_structure(n, k, table, s);
  } catch (const MemoryBudgetError&) {
    s.size = -1;
  }
  set_memory_limit(0);
  return s;
}

// The packed walk against the trie's, on random generator sets up to 16 points: the same
// complete text at every level. Repeated generators and the identity are in the mix.
TEST(PackedEnumeration, SameAsTheTrieOnRandomSets) {
  std::mt19937 rng(16);
  int compared = 0, wideAndLarge = 0;
  for (int trial = 0; compared < 120 && trial < 600; ++trial) {
    const int32_t n = 1 + trial % 16;
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    uvector table(static_cast<size_t>(n) * k);
    // Identities, cycles, swaps and maps onto at most four points: enough to mix groups,
    // idempotents and repeated generators, while most sets stay small.
    for (int32_t j = 0; j < k; ++j) {
      const int kind = static_cast<int>(rng() % 5);
      const int32_t base = static_cast<int32_t>(rng() % n),
                    width = 1 + static_cast<int32_t>(rng() % 4);
      for (int32_t p = 0; p < n; ++p) {
        int32_t& v = table[static_cast<size_t>(j) * n + p];
        v = kind == 0   ? p
            : kind == 1 ? (p + 1) % n
            : kind == 2 ? (p < 2 && n >= 2 ? 1 - p : p)
                        : (base + static_cast<int32_t>(rng() % width)) % n;
      }
    }
    if (k > 1 && rng() % 4 == 0) std::copy_n(table.begin(), n, table.begin() + n);
    // The size from the structure, under a small limit.
    const SGStructure s = structure_within_16mb(n, k, table);
    if (s.size < 0 || s.size > 20000) continue;
    ++compared;
    if (n >= 12 && s.size >= 200) ++wideAndLarge;
    for (int detail : {0, 1, 2}) {
      ASSERT_EQ(value_text(n, k, table, detail, SGroupBuilder::Store::kPacked),
                value_text(n, k, table, detail, SGroupBuilder::Store::kTrie))
          << "trial " << trial << " detail " << detail;
    }
  }
  EXPECT_EQ(compared, 120);
  EXPECT_GE(wideAndLarge, 5);  // the sets reach the degrees where every byte counts
}

// Up to 8 points the packed set indexes elements by their number below 8^n: the same text as
// the hash table's at every level, on random maps of 2 .. 8 points (most of them generating
// large semigroups, several full transformation monoids), and the code is one to one.
TEST(PackedEnumeration, DirectIndexSameAsTheHashTable) {
  std::mt19937 rng(8);
  int compared = 0, large = 0;
  for (int trial = 0; compared < 28; ++trial) {
    const int32_t n = 2 + trial % 7;
    const int32_t k = 1 + static_cast<int32_t>(rng() % 3);
    uvector table(static_cast<size_t>(n) * k);
    for (auto& v : table) v = static_cast<int32_t>(rng() % n);
    const SGStructure s = structure_within_16mb(n, k, table);
    if (s.size < 0 || s.size > 50000) continue;
    ++compared;
    if (s.size >= 1000) ++large;
    for (int detail : {0, 1, 2}) {
      ASSERT_EQ(value_text(n, k, table, detail, SGroupBuilder::Store::kPacked),
                value_text(n, k, table, detail, SGroupBuilder::Store::kPackedHashed))
          << "trial " << trial << " detail " << detail;
    }
  }
  EXPECT_GE(large, 3);
  std::vector<int32_t> t(8);
  std::vector<bool> seen(size_t{1} << 24);
  for (uint32_t c = 0; c < (uint32_t{1} << 24); c += 4099) {
    for (int p = 0; p < 8; ++p) t[p] = static_cast<int32_t>((c >> (3 * p)) & 7);
    EXPECT_EQ(PackedSet::code(pack(t.data(), 8), 8), c);
  }
  const int32_t t3[] = {2, 0, 1};
  EXPECT_EQ(PackedSet::code(pack(t3, 3), 3), 2u + (0u << 3) + (1u << 6));
}

// A budget below the direct index falls back to the hash table, with the same elements.
TEST(PackedEnumeration, ATightBudgetTakesTheHashTable) {
  set_memory_limit(uint64_t{32} << 20);
  {
    PackedSet set(8);
    EXPECT_FALSE(set.direct());
  }
  set_memory_limit(0);
  PackedSet set(8);
  EXPECT_TRUE(set.direct());
  EXPECT_FALSE(PackedSet(9).direct());
  EXPECT_FALSE(PackedSet(8, false).direct());
}

TEST(PackedEnumeration, ShuffleMatchesTheLoopAndKeepsThePadding) {
  const int32_t t[] = {2, 0, 1, 1}, g[] = {3, 3, 0, 1};
  const Packed u = compose(pack(t, 4), pack(g, 4));
  const uint8_t expected[16] = {0, 3, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(std::memcmp(u.b, expected, 16), 0);
  // Sixteen points use every byte.
  int32_t cycle[16];
  for (int p = 0; p < 16; ++p) cycle[p] = (p + 1) % 16;
  Packed c = pack(cycle, 16), power = c;
  for (int i = 1; i < 16; ++i) power = compose(power, c);
  EXPECT_EQ(
      power,
      pack(std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}.data(), 16));
}

// The walk frees the hash index when it is done; a set asked again rebuilds it and finds
// every element under its old number.
TEST(PackedEnumeration, AReleasedIndexIsRebuiltOnTheNextInsert) {
  for (const bool direct : {true, false}) {
    PackedSet set(3, direct);
    std::vector<Packed> all;
    for (int32_t a = 0; a < 3; ++a)
      for (int32_t b = 0; b < 3; ++b)
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t t[] = {a, b, c};
          all.push_back(pack(t, 3));
        }
    bool added = false;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t e = 0; e < all.size(); ++e) {
        EXPECT_EQ(set.insert(all[e], set.key(all[e]), added), static_cast<int32_t>(e));
        EXPECT_EQ(added, pass == 0);
        if (e % 7 == 0) set.release_index();
      }
    }
    EXPECT_EQ(set.count(), 27);
  }
}

}  // namespace
}  // namespace symdyn
