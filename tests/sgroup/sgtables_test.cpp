// The compact element and name tables: what an enumeration leaves in them reads exactly as the
// flat int table and the spelled names it replaced, at every level and on both stores.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <symdyn/sgroup.h>

#include "sgroup_fixtures.h"

namespace symdyn {
namespace {

using testing::full_monoid;

// Every name, read as a product of generators (left to right), gives its element's row; the
// names equal those spelled in full as the walk records them (name of the prefix, then the
// letter); the rows equal the builder's own transformations.
void expect_tables_of_the_walk(int32_t n, int32_t k, const uvector& table, int detail,
                               SGroupBuilder::Store store) {
  SGroupBuilder builder(n, k, table, store);
  SGroup sg;
  generate(builder, sg, detail);
  ASSERT_EQ(sg.names.size(), sg.size);
  ASSERT_EQ(sg.elements.size(), static_cast<size_t>(sg.size) * n);
  std::vector<std::string> spelled;
  for (const SGroupBuilder::ElementRecord& r : builder.elementRecords) {
    spelled.push_back((r.prefix >= 0 ? spelled[r.prefix] : std::string()) +
                      static_cast<char>('a' + r.letter));
  }
  EXPECT_EQ(sg.names.to_vector(), spelled);
  std::vector<int32_t> row(n), walked(n);
  for (uint32_t e = 0; e < sg.size; ++e) {
    for (int32_t p = 0; p < n; ++p) row[p] = p;
    for (const char c : sg.names[e]) {
      for (int32_t p = 0; p < n; ++p) row[p] = table[(c - 'a') * n + row[p]];
    }
    builder.transformation(static_cast<int32_t>(e), walked.data());
    ASSERT_EQ(row, walked) << sg.names[e];
    ASSERT_EQ(uvector(sg.elements.begin() + e * n, sg.elements.begin() + (e + 1) * n), row);
  }
  // Equations name their sides through the same table: the slow route spells them from the
  // builder's own names.
  if (detail >= 1) {
    SGroup slow = sg;
    slow.equations.clear();
    make_equations(builder, slow);
    reduce_equations(slow.equations);
    EXPECT_EQ(sg.equations, slow.equations);
  }
}

TEST(SGTables, EnumerationsReadAsTheFlatTableAndTheSpelledNames) {
  std::mt19937 rng(31);
  std::vector<std::pair<int32_t, uvector>> cases = {{4, full_monoid(4)}, {5, full_monoid(5)}};
  for (int trial = 0; trial < 12; ++trial) {
    const int32_t n = 2 + trial % 6;
    uvector table(static_cast<size_t>(n) * (1 + trial % 3));
    for (auto& v : table) v = static_cast<int32_t>(rng() % n);
    cases.push_back({n, table});
  }
  // Past 256 points the entries take two bytes: a constant map and a transposition.
  uvector wide(2 * 258);
  for (int32_t p = 0; p < 258; ++p) {
    wide[p] = 257;
    wide[258 + p] = p < 2 ? 1 - p : p;
  }
  cases.push_back({258, wide});
  for (const auto& [n, table] : cases) {
    const auto k = static_cast<int32_t>(table.size() / n);
    for (const int detail : {0, 1, 2}) {
      for (const auto store : {SGroupBuilder::Store::kAuto, SGroupBuilder::Store::kTrie}) {
        if (n > 100 && detail == 2)
          continue;  // level 2 on 300 points is slow and shows nothing new
        SCOPED_TRACE(::testing::Message()
                     << n << " points, " << k << " generators, level " << detail);
        expect_tables_of_the_walk(n, k, table, detail, store);
      }
    }
  }
}

// Entries of every width read back as they were given; tables of different widths but the
// same entries are equal.
TEST(SGTables, ElementTablesKeepEntriesOfEveryWidth) {
  const std::vector<uvector> cases = {
      {}, {0, 1, 255}, {0, 256, 65535}, {70000, 3, 0}, {-1, 5}, {INT32_MAX, INT32_MIN}};
  for (const uvector& entries : cases) {
    ElementTable t;
    t = entries;
    EXPECT_EQ(t.size(), entries.size());
    EXPECT_EQ(t.to_uvector(), entries);
    EXPECT_TRUE(t == entries);
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(t[i], entries[i]);
    EXPECT_EQ(t.end() - t.begin(), static_cast<std::ptrdiff_t>(entries.size()));
  }
  ElementTable narrow, wide;
  narrow = uvector{1, 2, 3};
  wide.reset(3, 100000);
  for (size_t i = 0; i < 3; ++i) wide.set(i, static_cast<int32_t>(i + 1));
  EXPECT_TRUE(narrow == wide);
  EXPECT_LT(narrow.bytes(), wide.bytes());
  wide.set(2, 4);
  EXPECT_FALSE(narrow == wide);
}

// Names given one by one stay as given, after any recorded ones, which are spelled out.
TEST(SGTables, NameTablesTakeRecordedAndGivenNames) {
  NameTable names;
  names.push_word(-1, 0);
  names.push_word(0, 1);
  names.push_word(1, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "ab", "abb"}));
  names.push_back("odd name");
  names.push_word(2, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "ab", "abb", "odd name", "abbc"}));
  names = std::vector<std::string>{"x"};
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "x");
  names.clear();
  EXPECT_TRUE(names.empty());
  names.push_word(-1, 3);
  EXPECT_EQ(names[0], "d");
}

}  // namespace
}  // namespace symdyn
