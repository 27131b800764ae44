/*
 * Stores distinct keys of one fixed length as paths of a trie and numbers them from 0 in order of
 * first arrival. Inserting follows the longest prefix already present, then builds the rest from
 * nodes carved out of large blocks that the trie owns. Nodes are not freed singly, so a node
 * pointer lives as long as its block, and moving a trie hands the blocks over without relocating a
 * node.
 */
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include <symdyn/symboltrie.h>

#include "arena_block.h"

namespace symdyn {

namespace {
// Arena blocks grow geometrically up to this size (or to one node, when a node is larger).
constexpr size_t kFirstBlock = size_t{1} << 12;
constexpr size_t kMaxBlock = size_t{1} << 22;
static_assert(alignof(SymbolTrieNode) >= alignof(SymbolTrieNode*));
static_assert(sizeof(SymbolTrieNode) % alignof(SymbolTrieNode) == 0);
static_assert(sizeof(SymbolTrieNode) == 4 + 4 + sizeof(void*) + sizeof(std::span<SymbolTrieNode*>));
}  // namespace

SymbolTrie::SymbolTrie(int32_t arity, int32_t keylen)
    : arity_(std::max(arity, 0)), keylen_(std::max(keylen, 0)) {
  root_ = new_node(0, nullptr, keylen_ > 0 ? static_cast<size_t>(arity_) : 0);
}

SymbolTrie::SymbolTrie(SymbolTrie&& other) noexcept
    : arity_(other.arity_),
      keylen_(other.keylen_),
      count_(other.count_),
      root_(other.root_),
      nodes_(other.nodes_),
      blocks_(std::move(other.blocks_)),
      block_used_(other.block_used_),
      block_cap_(other.block_cap_) {
  other.forget();
}

SymbolTrie& SymbolTrie::operator=(SymbolTrie&& other) noexcept {
  if (this != &other) {
    arity_ = other.arity_;
    keylen_ = other.keylen_;
    count_ = other.count_;
    root_ = other.root_;
    nodes_ = other.nodes_;
    blocks_ = std::move(other.blocks_);
    block_used_ = other.block_used_;
    block_cap_ = other.block_cap_;
    other.forget();
  }
  return *this;
}

// Runs on the source after its blocks have moved. A key length of 0 makes insert return before it
// would read the null root.
void SymbolTrie::forget() {
  keylen_ = 0;
  count_ = 0;
  root_ = nullptr;
  nodes_ = 0;
  blocks_.clear();
  block_used_ = block_cap_ = 0;
}

SymbolTrieNode* SymbolTrie::new_node(int32_t symbol, SymbolTrieNode* parent, size_t slots) {
  // The node's bytes are rounded up to its alignment, so the next node is aligned as well.
  const size_t align = alignof(SymbolTrieNode);
  // With 32-byte nodes and 8-byte pointers, three slots take 32 + 24 = 56 bytes.
  const size_t bytes =
      (sizeof(SymbolTrieNode) + slots * sizeof(SymbolTrieNode*) + align - 1) / align * align;
  // The unused tail of the old block is given up; a node larger than the grown size gets a block
  // of exactly its own size.
  if (block_cap_ - block_used_ < bytes) {
    size_t grown = blocks_.empty() ? kFirstBlock : std::min(block_cap_ * 2, kMaxBlock);
    block_cap_ = std::max(grown, bytes);
    blocks_.emplace_back(static_cast<std::byte*>(allocate_arena_block(block_cap_)));
    block_used_ = 0;
  }
  std::byte* place = blocks_.back().get() + block_used_;
  block_used_ += bytes;
  ++nodes_;
  auto* node = new (place) SymbolTrieNode;
  node->symbol = symbol;
  node->parent = parent;
  node->number = 0;
  if (slots > 0) {
    auto* first = reinterpret_cast<SymbolTrieNode**>(place + sizeof(SymbolTrieNode));
    // Slots start out null, which insert reads as "no child yet".
    std::uninitialized_value_construct_n(first, slots);
    node->children = std::span<SymbolTrieNode*>(first, slots);
  }
  return node;
}

// Returns 0 for a new key and 1 for one already present. Each symbol must lie in [0, arity), since
// it indexes the children directly. With length 3, adding 0 1 0 after 0 1 2 creates a single node.
int SymbolTrie::insert(const int32_t* key, SymbolTrieNode*& leaf) {
  if (keylen_ == 0) {
    leaf = nullptr;
    return 1;
  }
  SymbolTrieNode* node = root_;
  int32_t i = 0;
  while (i < keylen_ && node->children[key[i]] != nullptr) node = node->children[key[i++]];
  if (i == keylen_) {
    leaf = node;
    return 1;
  }
  for (; i < keylen_; ++i) {
    // Nodes at the last position are leaves and never get children, so they carry no slots.
    size_t slots = i + 1 < keylen_ ? static_cast<size_t>(arity_) : 0;
    SymbolTrieNode* child = new_node(key[i], node, slots);
    node->children[key[i]] = child;
    node = child;
  }
  node->number = count_++;
  leaf = node;
  return 0;
}

void SymbolTrie::BlockFree::operator()(std::byte* block) const noexcept {
  free_arena_block(block);
}

// The caller sizes key beforehand; it is filled from its end.
void key_of(const SymbolTrieNode* node, uvector& key) {
  copy_path_backward(node, key.size(), key.end());
}

}  // namespace symdyn
