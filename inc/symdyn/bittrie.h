// Trie of fixed-length 0/1 keys: dense entry numbers in order of first insertion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "uvector.h"

namespace symdyn {

/// One trie node. Inner nodes hold their depth in `number`, leaves (depth keylen) the entry
/// number of their key. Nodes never move, so a leaf pointer is a handle valid for the
/// trie's lifetime; the parent pointers lead from a leaf back to the root.
struct BitTrieNode {
  BitTrieNode* child0;  ///< subtree for key value 0 at the next position, or null
  BitTrieNode* child1;  ///< subtree for a non-zero key value at the next position, or null
  BitTrieNode* parent;  ///< null for the root
  int32_t value;        ///< key value that led here from the parent (as it stood in the key)
  int32_t number;       ///< inner node: depth; leaf: entry number
};

/// Grows only; all nodes are released together when the trie is destroyed.
class BitTrie {
 public:
  /// An empty trie for keys of `keylen` positions (keylen < 0 counts as 0).
  explicit BitTrie(int32_t keylen);
  BitTrie(const BitTrie&) = delete;
  BitTrie& operator=(const BitTrie&) = delete;
  /// Moving keeps every node (and so every leaf handle) in place; the moved-from trie may
  /// only be destroyed.
  BitTrie(BitTrie&&) noexcept = default;
  BitTrie& operator=(BitTrie&&) noexcept = default;

  /// Looks up `key` (keylen ints, any non-zero int counts as 1), adding it when absent.
  /// Returns 1 if it was present, 0 if it was added with entry number count (then count
  /// grows by one); `leaf` receives the key's leaf either way. With keylen 0 every key is
  /// present and the root (number 0) is handed out.
  int insert(const int32_t* key, BitTrieNode*& leaf);
  /// The same for a key held in a vector, which must have at least keylen entries.
  int insert(const uvector& key, BitTrieNode*& leaf);
  /// Continues the look-up of `key` at `node`, an inner node on the key's path at `depth`
  /// (0 <= depth < keylen; the root is at depth 0; an inner node's number is its depth,
  /// which is checked), as `insert` would from there. Lets a caller that has already
  /// descended part of the way save that part.
  int insert_from(BitTrieNode* node, int32_t depth, const int32_t* key, BitTrieNode*& leaf);

  /// Number of nodes allocated so far, root included.
  std::size_t node_count() const { return used_total_; }

  BitTrieNode* root;
  int32_t keylen;
  int32_t count;

 private:
  BitTrieNode* new_node();

  // Nodes live in chunks owned by the trie: addresses stay fixed and releasing the chunks
  // frees everything at once, without walking (or recursing through) the tree. The largest
  // chunks fill a huge page each where the system offers them, which spares a walk through
  // a big trie most of its address-translation misses.
  struct ChunkFree {
    void operator()(BitTrieNode* chunk) const noexcept;
  };
  std::vector<std::unique_ptr<BitTrieNode[], ChunkFree>> chunks_;
  std::size_t chunk_size_ = 0;
  std::size_t chunk_used_ = 0;
  std::size_t used_total_ = 0;
};

}  // namespace symdyn
