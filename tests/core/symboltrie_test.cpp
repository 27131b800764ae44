/*
 * Checks a trie that gives distinct symbol sequences consecutive numbers. Insertion walks down
 * from the root, creates missing nodes, and hands back the leaf along with 0 for a new key or 1
 * for a known one. The leaf then acts as a handle: key and path functions climb its parent links
 * to recover the symbols. That depends on nodes staying at fixed addresses while the trie grows or
 * is moved.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <symdyn/symboltrie.h>

namespace symdyn {
namespace {

TEST(SymbolTrie, SecondInsertFindsTheSameLeafAndNumber) {
  SymbolTrie trie(3, 3);
  SymbolTrieNode* first = nullptr;
  SymbolTrieNode* again = nullptr;
  EXPECT_EQ(trie.insert(uvector{2, 0, 1}, first), 0);
  EXPECT_EQ(trie.insert(uvector{2, 0, 1}, again), 1);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->number, 0);
  EXPECT_EQ(trie.count(), 1);
}

TEST(SymbolTrie, KeysWithACommonPrefixShareItsNodes) {
  SymbolTrie trie(3, 3);
  SymbolTrieNode* a = nullptr;
  SymbolTrieNode* b = nullptr;
  EXPECT_EQ(trie.insert(uvector{0, 2, 1}, a), 0);
  EXPECT_EQ(trie.insert(uvector{0, 2, 0}, b), 0);
  EXPECT_EQ(a->number, 0);
  EXPECT_EQ(b->number, 1);
  EXPECT_EQ(a->parent, b->parent);
  EXPECT_EQ(a->parent->parent, trie.root()->children[0]);
  EXPECT_EQ(a->parent->symbol, 2);
  EXPECT_EQ(trie.node_count(), 5u);  // root, 0, 0-2 and the two leaves
  EXPECT_EQ(trie.root()->parent, nullptr);
  // An inner node has one child slot per symbol, indexed by the symbol itself, and a null slot
  // marks an absent branch.
  EXPECT_EQ(trie.root()->children.size(), 3u);
  EXPECT_EQ(a->parent->children[1], a);
  EXPECT_EQ(a->parent->children[0], b);
  EXPECT_EQ(a->parent->children[2], nullptr);
}

TEST(SymbolTrie, EmptyKeysAreAlwaysFoundWithoutALeaf) {
  SymbolTrie trie(4, 0);
  // Starting from a non-null pointer proves that insert writes the null itself. The cast only
  // makes the root's type fit.
  auto* leaf = const_cast<SymbolTrieNode*>(trie.root());
  EXPECT_EQ(trie.insert(uvector{}, leaf), 1);
  EXPECT_EQ(leaf, nullptr);
  EXPECT_EQ(trie.count(), 0);
}

TEST(SymbolTrie, KeyOfRebuildsTheKeyOrItsTail) {
  SymbolTrie trie(5, 4);
  SymbolTrieNode* leaf = nullptr;
  trie.insert(uvector{4, 0, 3, 1}, leaf);
  uvector full(4);
  // The climb fills the vector from its last element backwards, so a vector shorter than the key
  // receives the tail: length 2 gives 3, 1.
  key_of(leaf, full);
  EXPECT_EQ(full, (uvector{4, 0, 3, 1}));
  uvector tail(2);
  key_of(leaf, tail);
  EXPECT_EQ(tail, (uvector{3, 1}));
  // Longer than the path: the edges fill the end, the root gives its 0, the rest is untouched.
  uvector longer(7, 9);
  key_of(leaf, longer);
  EXPECT_EQ(longer, (uvector{9, 9, 0, 4, 0, 3, 1}));
}

TEST(SymbolTrie, PathCopiesRunNodeFirstAndRootFirst) {
  SymbolTrie trie(3, 3);
  SymbolTrieNode* leaf = nullptr;
  trie.insert(uvector{1, 2, 0}, leaf);
  std::vector<int> up(3, -1);
  EXPECT_EQ(copy_path(leaf, 3, up.begin()), up.end());
  EXPECT_EQ(up, (std::vector<int>{0, 2, 1}));
  std::vector<int> down(5, -1);
  // The output iterator moves down from the end: symbol 0 goes to index 4 and symbol 2 to index 3,
  // where the returned iterator points.
  EXPECT_EQ(copy_path_backward(leaf, 2, down.end()), down.begin() + 3);
  EXPECT_EQ(down, (std::vector<int>{-1, -1, -1, 2, 0}));
}

TEST(SymbolTrie, LeavesKeepTheirAddressesWhileTheTrieGrows) {
  SymbolTrie trie(6, 6);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> symbol(0, 5);
  std::vector<std::pair<uvector, SymbolTrieNode*>> seen;
  // There are 6^6 = 46656 possible keys, so 20000 draws give many new leaves and also repeats,
  // which must not take a number.
  for (int x = 0; x < 20000; ++x) {
    uvector key(6);
    for (int32_t& s : key) s = symbol(rng);
    SymbolTrieNode* leaf = nullptr;
    int found = trie.insert(key, leaf);
    if (!found) seen.emplace_back(key, leaf);
  }
  ASSERT_EQ(static_cast<size_t>(trie.count()), seen.size());
  for (size_t e = 0; e < seen.size(); ++e) {
    uvector back(6);
    key_of(seen[e].second, back);
    EXPECT_EQ(back, seen[e].first);
    EXPECT_EQ(seen[e].second->number, static_cast<int32_t>(e));
    SymbolTrieNode* leaf = nullptr;
    EXPECT_EQ(trie.insert(seen[e].first, leaf), 1);
    EXPECT_EQ(leaf, seen[e].second);
  }
}

TEST(SymbolTrie, VeryDeepTrieIsReleasedWithoutRecursion) {
  // A destructor calling itself once per level would need 300000 nested frames and could exhaust
  // the stack.
  const int32_t depth = 300000;
  SymbolTrie trie(2, depth);
  uvector key(depth);
  for (int32_t i = 0; i < depth; ++i) key[i] = i % 2;
  SymbolTrieNode* leaf = nullptr;
  EXPECT_EQ(trie.insert(key, leaf), 0);
  // Changing the last symbol shares the whole path except the leaf, so the nodes are the root,
  // 300000 for the first key and one more leaf.
  key[depth - 1] ^= 1;
  EXPECT_EQ(trie.insert(key, leaf), 0);
  EXPECT_EQ(leaf->number, 1);
  EXPECT_EQ(trie.node_count(), static_cast<size_t>(depth) + 2);
}

TEST(SymbolTrie, MovingHandsTheNodesOver) {
  SymbolTrie source(2, 2);
  SymbolTrieNode* leaf = nullptr;
  source.insert(uvector{1, 0}, leaf);
  SymbolTrie target(std::move(source));
  SymbolTrieNode* again = nullptr;
  EXPECT_EQ(target.insert(uvector{1, 0}, again), 1);
  EXPECT_EQ(again, leaf);
  EXPECT_EQ(source.count(), 0);  // NOLINT: the moved-from trie holds nothing and stays usable
  EXPECT_EQ(source.insert(uvector{}, again), 1);
}

}  // namespace
}  // namespace symdyn
