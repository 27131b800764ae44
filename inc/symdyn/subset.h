// The subset construction: a table that numbers the subsets of a machine's states in order
// of discovery, and the subset automata built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bittrie.h"
#include "budget.h"
#include "fsm.h"
#include "intset.h"
#include "uvector.h"

namespace symdyn {

/// Numbers the subsets of the states of one machine as they are discovered. Each subset is
/// kept in the cheaper of two forms: its members in increasing order when they are fewer than
/// n/32, else packed, one bit per state (machines of up to 192 states keep every subset
/// packed). A hash index finds a subset again; a subset's number is its position in
/// discovery order. After `explore`, `targets` holds for subset i
/// and symbol a the number of the subset reached, at position i*k + a.
///
/// The trie of the subsets (bit i of a key set when state i is a member) is built only when
/// its own interface is used (`insert_set`, `discovered`); it then numbers every subset as
/// the table does, and from then on the two are kept together.
class SubsetTable {
 public:
  /// Table for M. M should be epsilon-free; if it is not, its epsilon-free equivalent
  /// (SA::remove_epsilon) supplies the successors.
  explicit SubsetTable(const SA& M);
  SubsetTable(const SubsetTable&) = delete;
  SubsetTable& operator=(const SubsetTable&) = delete;
  ~SubsetTable();

  /// Looks up the subset S (capacity n) in the trie, adding it when absent; `leaf` receives
  /// its leaf. Returns 1 when it was present, 0 when it was added. Builds the trie.
  int insert_set(const IntSet& S, BitTrieNode*& leaf);
  /// Adds to `out` every position whose key value on the path from `leaf` up to the root is
  /// non-zero, highest position first (position capacity()-1 at the leaf). `out` is not
  /// cleared.
  static void set_of(const BitTrieNode* leaf, IntSet& out);
  /// Enters a start subset and returns its number. A subset already present is not entered
  /// again; its existing number is returned.
  int32_t addSubset(const IntSet& S);
  /// Clears `out` (capacity n) and fills it with the members of a discovered subset, in
  /// descending order.
  void subsetOf(const BitTrieNode* entry, IntSet& out) const;
  /// Clears `out` (capacity n) and fills it with the members of discovered subset i, in
  /// descending order. Needs no trie.
  void subsetOf(int32_t i, IntSet& out) const;
  /// Closes the discovered subsets under every symbol, breadth first; returns their number.
  /// Charges its storage to the memory budget and polls for cancellation.
  int32_t explore();
  /// `explore`, but stops once more than `limit` subsets are known while some are still
  /// unexplored, and then returns -1; a later call resumes where this one stopped. A probe
  /// of the cost of the construction.
  int32_t explore_within(size_t limit);
  /// Whether discovered subset i (0 <= i < size()) has a member p whose bit is set in `bits`,
  /// a bit set of (numStates() + 63) / 64 words (bit p % 64 of word p / 64).
  bool subset_meets(int32_t i, const uint64_t* bits) const;
  /// The number of members of discovered subset i.
  uint32_t subset_size(int32_t i) const;
  /// Number of discovered subsets.
  int32_t size() const { return static_cast<int32_t>(count_); }

  uint32_t numStates() const { return n_; }
  uint32_t numSymbols() const { return k_; }
  /// The trie leaves of the discovered subsets in discovery order. Builds the trie.
  const std::vector<BitTrieNode*>& discovered() const;
  /// Successor numbers, i*k + a for subset i and symbol a.
  const uvector& targets() const { return targets_; }
  /// Subset number reached from subset i by symbol a (after `explore`).
  int32_t target(int32_t i, int32_t a) const { return targets_[static_cast<size_t>(i) * k_ + a]; }
  /// Bytes held by the table now (sets, index, targets; the trie's nodes when built).
  uint64_t bytes() const;

 private:
  // A subset as kept: its number of members (0 in a table without short forms) and either
  // its members in increasing order (the short form) or its bit set of words_ words.
  struct SetView {
    uint32_t count;
    const uint32_t* members;  // the short form, else null
    const uint64_t* bits;     // the packed form, else null
  };
  // An image formed during explore: its size, where it is in the batch's buffers, its hash.
  struct Image {
    uint32_t count;
    size_t at;
    uint64_t hash;
  };
  bool short_form(size_t count) const { return mixed_ && count < 2 * words_; }
  SetView view(size_t i) const;
  SetView image_view(const Image& image) const;
  // Looks up the subsets of a batch of explored subsets under every symbol; see explore.
  void explore_batch(size_t first, size_t count);
  // Forms the images of a batch under every symbol, each in its form, into images_.
  void batch_images(size_t first, size_t count);
  // Numbers a batch's images by the index alone.
  void number_images();
  // Builds the trie from the discovered subsets (see discovered()).
  void build_trie() const;
  // Enters the subsets discovered from position `first` on into the trie.
  void enter_subsets(size_t first) const;
  // Appends `set` as the next subset, to the storage and to the index.
  void append_set(const SetView& set, uint64_t hash);
  const uint64_t* set_at(size_t i) const {
    return arena_[i / sets_per_block_].get() + (i % sets_per_block_) * words_;
  }
  uint64_t hash_of(const uint64_t* set) const;
  uint64_t hash_of(const SetView& set) const;
  bool same(const SetView& a, const SetView& b) const;
  // The least state in exactly one of a and b (n_ when they are equal); `in_a` tells which.
  uint32_t first_difference(const SetView& a, const SetView& b, bool& in_a) const;
  // Sets the positions of the members of `set` in key_ to `value` (key_ is all zero between
  // look-ups).
  void mark_key(const SetView& set, int32_t value) const;
  // The number of the subset equal to `set`, or -1.
  int32_t find_set(const SetView& set, uint64_t hash) const;
  void index_entry(int32_t entry, uint64_t hash);
  // Room for a record of `size` elements in the blocks of one form; charges a new block.
  template <class T>
  T* take_room(std::vector<std::unique_ptr<T[]>>& blocks, size_t& left, T*& next, size_t size);
  void charge();

  uint32_t n_;
  uint32_t k_;
  size_t words_;
  size_t count_ = 0;
  std::vector<ilist> successorLists_;
  uvector targets_;

  // Machines of up to 192 states: the subsets, words_ words each, in blocks of
  // sets_per_block_ that never move.
  size_t sets_per_block_;
  std::vector<std::unique_ptr<uint64_t[]>> arena_;
  // Larger machines (mixed_): per subset its member count and its record, a short list in
  // short_blocks_ or a bit set in packed_blocks_; blocks never move.
  bool mixed_;
  std::vector<uint32_t> counts_;
  std::vector<const void*> records_;
  std::vector<std::unique_ptr<uint32_t[]>> short_blocks_;
  std::vector<std::unique_ptr<uint64_t[]>> packed_blocks_;
  size_t short_left_ = 0, packed_left_ = 0;
  uint32_t* short_next_ = nullptr;
  uint64_t* packed_next_ = nullptr;
  uint64_t stored_ = 0;  // bytes of the records
  // The images of the batch being looked up, and the buffers of their two forms; mark_ is a
  // zero bit set of words_ words between images.
  std::vector<Image> images_;
  std::vector<uint32_t> image_members_;
  std::vector<uint64_t> image_bits_;
  std::vector<uint64_t> mark_;
  std::vector<uint32_t> gathered_;
  // Open addressing over the subsets: per slot the hash tag and number + 1 (0: empty).
  struct IndexSlot {
    uint32_t tag;
    int32_t entry_plus_one;
  };
  std::vector<IndexSlot> index_;
  size_t indexed_ = 0;

  // The trie and the leaves, built on demand. Keys that insert_set entered on their own are
  // in the trie but not among the subsets; they shift the trie's numbers past the positions.
  mutable std::unique_ptr<BitTrie> trie_;
  mutable std::vector<BitTrieNode*> discovered_;
  mutable uvector key_;  // reused key buffer of n positions
  bool numbers_follow_positions_ = true;
  // During explore: the trie waits for the end of the walk (see explore).
  bool defer_trie_ = false;

  // successorLists_ as flat arrays: the targets of p under a are
  // succ_[succ_start_[a*n+p] .. succ_start_[a*n+p+1]).
  std::vector<size_t> succ_start_;
  std::vector<int32_t> succ_;
  // With up to 64 states: the targets of p under a as one word, at a*n+p.
  std::vector<uint64_t> succ_bits_;
  MemoryCharge charge_;
};

/// The deterministic complete automaton of the subsets reachable from the start subsets.
/// `starts` is a list of lists of states counted from 1; each inner list is one start
/// subset (numbered in list order, repeats of a subset ignored). Unless `nolabels`, subset i
/// is labelled with the list of M's labels of its members in ascending order. R's previous
/// contents are replaced. Returns the number of subsets.
uint32_t subset_automaton(const SA& M, SA& R, const UList& starts, bool nolabels = false);

/// The part of the subset automaton from {0} on the subsets of the largest size, numbered in
/// discovery order; transitions that lead to smaller subsets are dropped. Unless `nolabels`,
/// each state is labelled with its member list counted from 1. A machine without states
/// gives an empty R. Returns R's number of states.
uint32_t max_subset_automaton(const SA& M, SA& R, bool nolabels = false);

}  // namespace symdyn
