/*
 * Exercises a binary trie whose keys all have the length given at construction. An insertion
 * follows the key down from the root, adds the nodes that are missing and hands back the leaf,
 * returning 0 for a new key and 1 for one already present. Leaves are numbered in order of first
 * insertion, while inner nodes carry their depth, which insert_from relies on when it starts below
 * the root. Several tests walk the parent links back up to confirm the path.
 */
#include <gtest/gtest.h>

#include <vector>

#include <symdyn/bittrie.h>

namespace symdyn {
namespace {

TEST(BitTrie, RepeatedKeyHandsBackItsFirstLeaf) {
  BitTrie trie(4);
  BitTrieNode* first = nullptr;
  BitTrieNode* second = nullptr;
  EXPECT_EQ(trie.insert(uvector{1, 0, 0, 1}, first), 0);
  EXPECT_EQ(trie.insert(uvector{0, 0, 0, 0}, second), 0);
  EXPECT_EQ(second->number, 1);
  // The repeat must redirect `second` to the old leaf and leave both the numbering and the count
  // alone.
  EXPECT_EQ(trie.insert(uvector{1, 0, 0, 1}, second), 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->number, 0);
  EXPECT_EQ(trie.count, 2);
}

TEST(BitTrie, KeysSharePrefixNodes) {
  BitTrie trie(3);
  BitTrieNode* a = nullptr;
  BitTrieNode* b = nullptr;
  EXPECT_EQ(trie.insert(uvector{0, 1, 1}, a), 0);
  EXPECT_EQ(trie.insert(uvector{0, 1, 0}, b), 0);
  EXPECT_EQ(a->number, 0);
  EXPECT_EQ(b->number, 1);
  EXPECT_EQ(a->parent, b->parent);
  EXPECT_EQ(a->parent->child1, a);
  EXPECT_EQ(a->parent->child0, b);
  EXPECT_EQ(trie.node_count(), 5u);  // root, 0, 01, 011, 010
  // Inner nodes hold their depth; the chain of parents ends at the root.
  EXPECT_EQ(a->parent->number, 2);
  EXPECT_EQ(a->parent->parent->number, 1);
  EXPECT_EQ(a->parent->parent->parent, trie.root);
  EXPECT_EQ(trie.root->parent, nullptr);
  EXPECT_EQ(trie.root->number, 0);
}

TEST(BitTrie, AnyNonZeroValueCountsAsOne) {
  BitTrie trie(3);
  BitTrieNode* a = nullptr;
  BitTrieNode* b = nullptr;
  // Only zero or non-zero picks the branch, so 2 0 -5 and 1 0 1 are one key; the nodes keep the
  // values of the key that created them.
  EXPECT_EQ(trie.insert(uvector{2, 0, -5}, a), 0);
  EXPECT_EQ(a->value, -5);  // the value as it stood in the key
  EXPECT_EQ(a->parent->parent->value, 2);
  EXPECT_EQ(trie.insert(uvector{1, 0, 1}, b), 1);
  EXPECT_EQ(a, b);
}

TEST(BitTrie, EmptyKeysAreAlwaysPresent) {
  BitTrie trie(0);
  BitTrieNode* leaf = nullptr;
  // With length 0 the root is itself the leaf and exists from construction, so even the first
  // insertion reports a repeat and the count stays 0.
  EXPECT_EQ(trie.insert(uvector{}, leaf), 1);
  EXPECT_EQ(leaf, trie.root);
  EXPECT_EQ(leaf->number, 0);
  EXPECT_EQ(trie.count, 0);
}

TEST(BitTrie, LeavesStayPutAndLeadBackToTheirKeys) {
  // Enough keys to fill many node chunks; every handle must stay valid.
  const int32_t keylen = 14;
  BitTrie trie(keylen);
  std::vector<BitTrieNode*> leaves;
  // Steps of 3 below 16384 give 5462 keys, and key number e stands for the value 3 * e, which the
  // check below uses.
  for (uint32_t x = 0; x < (1u << keylen); x += 3) {
    uvector key(keylen);
    for (int32_t i = 0; i < keylen; ++i) key[static_cast<std::size_t>(i)] = (x >> i) & 1;
    BitTrieNode* leaf = nullptr;
    ASSERT_EQ(trie.insert(key, leaf), 0);
    leaves.push_back(leaf);
  }
  ASSERT_EQ(static_cast<std::size_t>(trie.count), leaves.size());
  for (std::size_t e = 0; e < leaves.size(); ++e) {
    EXPECT_EQ(leaves[e]->number, static_cast<int32_t>(e));
    uint32_t x = 0;
    int32_t depth = keylen;
    for (const BitTrieNode* node = leaves[e]; node->parent != nullptr; node = node->parent) {
      // The walk goes from the last key position to the first, so depth drops before each shift:
      // the leaf supplies bit 13 and the child of the root bit 0. The root holds no key position
      // and ends the loop.
      x |= static_cast<uint32_t>(node->value != 0) << --depth;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(x, 3 * e);
  }
}

TEST(BitTrie, VeryLongKeysAreReleasedWithoutRecursion) {
  // One call per level would nest a million calls deep on release and could exhaust the stack.
  const std::size_t keylen = 1000000;
  BitTrieNode* leaf = nullptr;
  {
    BitTrie trie(static_cast<int32_t>(keylen));
    uvector key(keylen, 1);
    EXPECT_EQ(trie.insert(key, leaf), 0);
    key.back() = 0;
    EXPECT_EQ(trie.insert(key, leaf), 0);
    EXPECT_EQ(trie.insert(key, leaf), 1);
    EXPECT_EQ(leaf->number, 1);
    // The first key makes the root and one node per position; the second differs in its last
    // position only and adds a single leaf.
    EXPECT_EQ(trie.node_count(), keylen + 2);
    // Both tries are destroyed at the closing brace, so this also covers releasing a moved-from
    // trie.
    BitTrie moved = std::move(trie);  // nodes stay where they are
    EXPECT_EQ(moved.insert(key, leaf), 1);
  }
  SUCCEED();
}

TEST(BitTrie, InsertionFromANodeOnThePathEqualsInsertionFromTheRoot) {
  BitTrie trie(5);
  BitTrieNode* first = nullptr;
  ASSERT_EQ(trie.insert(uvector{1, 0, 1, 1, 0}, first), 0);
  // The node at depth 2 on the path of 1 0 ...
  BitTrieNode* depth2 = first->parent->parent->parent;
  ASSERT_EQ(depth2->number, 2);
  const uvector other{1, 0, 0, 1, 1};
  BitTrieNode* leaf = nullptr;
  // The pointer is to the whole key, not to its remainder: reading starts at index 2. The full
  // insertion that follows finds the same leaf, which confirms it.
  EXPECT_EQ(trie.insert_from(depth2, 2, other.data(), leaf), 0);
  EXPECT_EQ(leaf->number, 1);
  BitTrieNode* again = nullptr;
  EXPECT_EQ(trie.insert(other, again), 1);
  EXPECT_EQ(again, leaf);
  // From the root, and from a node whose subtree has grown since it was reached.
  EXPECT_EQ(trie.insert_from(trie.root, 0, other.data(), again), 1);
  EXPECT_EQ(again, leaf);
  EXPECT_EQ(trie.insert_from(depth2, 2, uvector{1, 0, 1, 1, 0}.data(), again), 1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(trie.count, 2);
  EXPECT_EQ(trie.node_count(), 9u);  // root, 1, 10, then 101.., 100.. chains of 3
}

TEST(BitTrieDeath, InsertionFromADepthOutsideTheKeyIsRejected) {
  BitTrie trie(3);
  BitTrieNode* leaf = nullptr;
  const uvector key{0, 0, 0};
  // The root has number 0, so depth 1 does not match it.
  EXPECT_DEATH(trie.insert_from(trie.root, 1, key.data(), leaf), "node->number == depth");
  // Depth 3 equals the key length and leaves no position to read. The pattern is a regular
  // expression, hence the escaped brackets and stars.
  EXPECT_DEATH(trie.insert_from(trie.root, 3, key.data(), leaf),
               "int BitTrie::insert_from\\(BitTrieNode \\*, int32_t, const int32_t \\*, "
               "BitTrieNode \\*&\\): Assertion `node != nullptr && depth >= 0 && depth < keylen && "
               "node->number == depth'");
}

TEST(BitTrieDeath, ShortKeyIsRejected) {
  BitTrie trie(4);
  BitTrieNode* leaf = nullptr;
  // A key may be longer than the trie's length but not shorter, as every position up to that
  // length is read.
  EXPECT_DEATH(trie.insert(uvector{1, 0}, leaf), "Assertion `key.size\\(\\) >= ");
}

}  // namespace
}  // namespace symdyn
