#include "bittrie.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "arena_block.h"
#include "check.h"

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
  BitTrieNode* node = root;
  int32_t i = 0;
  for (; i < keylen; ++i) {
    BitTrieNode* next = key[i] != 0 ? node->child1 : node->child0;
    if (next == nullptr) break;
    node = next;
  }
  if (i == keylen) {
    leaf = node;
    return 1;
  }
  for (; i < keylen; ++i) {
    BitTrieNode* child = new_node();
    *child = BitTrieNode{nullptr, nullptr, node, key[i], node->number + 1};
    (key[i] != 0 ? node->child1 : node->child0) = child;
    node = child;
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
