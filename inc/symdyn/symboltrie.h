// Trie of fixed-length keys over the symbols 0 .. arity-1, numbering keys densely in order of
// first insertion. It only grows; all nodes live in an arena released with the trie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "uvector.h"

namespace symdyn {

/// One trie node. Nodes never move, so a pointer to a leaf is a stable handle to its key.
/// (The two ints come first, side by side, so that a node takes 32 bytes without padding.)
struct SymbolTrieNode {
  int32_t symbol = 0;                   ///< symbol on the edge from the parent
  int32_t number = 0;                   ///< entry number at a leaf, 0 at inner nodes
  SymbolTrieNode* parent = nullptr;     ///< null for the root
  std::span<SymbolTrieNode*> children;  ///< one slot per symbol; empty at leaves
};

/// Trie numbering distinct keys of length `keylen` over 0 .. `arity`-1.
class SymbolTrie {
 public:
  /// An empty trie: the root with `arity` empty slots (none when keylen is 0), count 0.
  SymbolTrie(int32_t arity, int32_t keylen);
  SymbolTrie(const SymbolTrie&) = delete;
  SymbolTrie& operator=(const SymbolTrie&) = delete;
  /// Moving hands the nodes over; the source is left holding no key (keylen 0, no root).
  SymbolTrie(SymbolTrie&& other) noexcept;
  SymbolTrie& operator=(SymbolTrie&& other) noexcept;
  ~SymbolTrie() = default;

  /// Looks up `key` (keylen symbols, each 0 .. arity-1; not checked) and adds it when absent,
  /// numbering it `count`. Returns 1 if it was present, 0 if added; `leaf` receives its leaf
  /// (null when keylen is 0).
  int insert(const int32_t* key, SymbolTrieNode*& leaf);
  int insert(const uvector& key, SymbolTrieNode*& leaf) { return insert(key.data(), leaf); }

  int32_t arity() const { return arity_; }
  int32_t keylen() const { return keylen_; }
  /// Number of distinct keys stored; the next entry number.
  int32_t count() const { return count_; }
  const SymbolTrieNode* root() const { return root_; }
  /// Number of nodes, the root included.
  size_t node_count() const { return nodes_; }

 private:
  void forget();
  SymbolTrieNode* new_node(int32_t symbol, SymbolTrieNode* parent, size_t slots);

  int32_t arity_;
  int32_t keylen_;
  int32_t count_ = 0;
  SymbolTrieNode* root_ = nullptr;
  size_t nodes_ = 0;

  // Bump arena: each node is stored with its slots right behind it, so a step down the trie
  // touches one place in memory. Blocks never move, which keeps node addresses stable and lets
  // the whole trie go at once, whatever its depth. Large blocks are laid on huge pages where
  // the system offers them, which spares a random walk through a big trie most of its
  // address-translation misses.
  struct BlockFree {
    void operator()(std::byte* block) const noexcept;
  };
  std::vector<std::unique_ptr<std::byte[], BlockFree>> blocks_;
  size_t block_used_ = 0, block_cap_ = 0;
};

/// Writes the symbols of the last key.size() edges above `node` into `key`, root-to-node order.
/// A path shorter than that fills only the tail (the root contributes its symbol 0).
void key_of(const SymbolTrieNode* node, uvector& key);

/// Copies the symbols of the `count` edges above `node` to `out`, node first; returns the end.
template <class OutIt>
OutIt copy_path(const SymbolTrieNode* node, size_t count, OutIt out) {
  for (; count > 0 && node != nullptr; --count, node = node->parent) *out++ = node->symbol;
  return out;
}

/// Copies the symbols of the `count` edges above `node` backwards from `last`, so that the
/// range ends with them in root-first order; returns the beginning of what was written.
template <class BidiIt>
BidiIt copy_path_backward(const SymbolTrieNode* node, size_t count, BidiIt last) {
  for (; count > 0 && node != nullptr; --count, node = node->parent) *--last = node->symbol;
  return last;
}

}  // namespace symdyn
