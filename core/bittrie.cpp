#include <algorithm>
#include <memory>
#include <type_traits>

#include <symdyn/bittrie.h>
#include <symdyn/check.h>

#include "arena_block.h"

namespace symdyn {

namespace {
constexpr std::size_t kFirstChunk = 64;
constexpr std::size_t kMaxChunk = std::size_t{1} << 16;  // 2 MiB of nodes
static_assert(std::is_trivially_default_constructible_v<BitTrieNode> &&
              std::is_trivially_destructible_v<BitTrieNode>);
}  // namespace

void BitTrie::ChunkFree::operator()(BitTrieNode* chunk) const noexcept {
  free_arena_block(chunk);
}

BitTrie::BitTrie(int32_t keylen) : root(nullptr), keylen(std::max(keylen, 0)), count(0) {
  root = new_node();
  *root = BitTrieNode{nullptr, nullptr, nullptr, 0, 0};
}

BitTrieNode* BitTrie::new_node() {
  if (chunk_used_ == chunk_size_) {
    // Chunks double up to a cap: few allocations for big tries, little waste for small ones.
    chunk_size_ = chunk_size_ == 0 ? kFirstChunk : std::min(chunk_size_ * 2, kMaxChunk);
    // Nodes are trivial: the raw block holds them without construction.
    chunks_.emplace_back(
        static_cast<BitTrieNode*>(allocate_arena_block(chunk_size_ * sizeof(BitTrieNode))));
    chunk_used_ = 0;
  }
  ++used_total_;
  return &chunks_.back()[chunk_used_++];
}

int BitTrie::insert(const int32_t* key, BitTrieNode*& leaf) {
  if (keylen == 0) {
    leaf = root;
    return 1;
  }
  return insert_from(root, 0, key, leaf);
}

int BitTrie::insert_from(BitTrieNode* node, int32_t depth, const int32_t* key, BitTrieNode*& leaf) {
  // clang-format off
  SYMDYN_CHECK(node != nullptr && depth >= 0 && depth < keylen && node->number == depth, "int BitTrie::insert_from(BitTrieNode *, int32_t, const int32_t *, BitTrieNode *&)");
  // clang-format on
  int32_t i = depth;
  for (; i < keylen; ++i) {
    BitTrieNode* next = key[i] != 0 ? node->child1 : node->child0;
    if (next == nullptr) break;
    node = next;
  }
  if (i == keylen) {
    leaf = node;
    return 1;
  }
  while (i < keylen) {
    // The new chain's nodes come from the current chunk as far as it reaches.
    BitTrieNode* run = new_node();
    const int32_t more = static_cast<int32_t>(
        std::min<std::size_t>(chunk_size_ - chunk_used_, static_cast<std::size_t>(keylen - i - 1)));
    chunk_used_ += static_cast<std::size_t>(more);
    used_total_ += static_cast<std::size_t>(more);
    for (int32_t r = 0; r <= more; ++r, ++i) {
      BitTrieNode* child = run + r;
      *child = BitTrieNode{nullptr, nullptr, node, key[i], node->number + 1};
      (key[i] != 0 ? node->child1 : node->child0) = child;
      node = child;
    }
  }
  node->number = count++;
  leaf = node;
  return 0;
}

int BitTrie::insert(const uvector& key, BitTrieNode*& leaf) {
  // clang-format off
  SYMDYN_CHECK(key.size() >= static_cast<std::size_t>(keylen), "int BitTrie::insert(const uvector &, BitTrieNode *&)");
  // clang-format on
  return insert(key.data(), leaf);
}

}  // namespace symdyn
