// Subset table and the subset automata built on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include <symdyn/bitwords.h>
#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/diagnostics.h>
#include <symdyn/progress.h>
#include <symdyn/subset.h>

#include "prefault.h"

namespace symdyn {

namespace {

// Subsets looked up together in one batch of explore: about this many keys, whatever k is.
constexpr size_t kBatchKeys = 256;
// Subsets are kept in blocks of about this many words; a block never moves.
constexpr size_t kBlockWords = size_t{1} << 17;
constexpr size_t kFirstIndexSlots = 1024;
// Machines of this many words per subset and more keep their short subsets as lists.
constexpr size_t kMixedWords = 4;

uint64_t reverse_bits(uint64_t x) {
  x = (x >> 1 & 0x5555555555555555ull) | (x & 0x5555555555555555ull) << 1;
  x = (x >> 2 & 0x3333333333333333ull) | (x & 0x3333333333333333ull) << 2;
  x = (x >> 4 & 0x0F0F0F0F0F0F0F0Full) | (x & 0x0F0F0F0F0F0F0F0Full) << 4;
  return __builtin_bswap64(x);
}

}  // namespace

SubsetTable::SubsetTable(const SA& M)
    : n_(M.numStates()),
      k_(M.numSymbols()),
      words_((static_cast<size_t>(M.numStates()) + 63) / 64),
      sets_per_block_(std::max<size_t>(1, kBlockWords / std::max<size_t>(1, words_))),
      mixed_(words_ >= kMixedWords) {
  // An epsilon move would index a list before the table; the epsilon-free equivalent reads
  // the same words after every symbol move.
  if (M.isEpsFree()) {
    M.successorTable(successorLists_);
  } else {
    SA closed;
    M.remove_epsilon(closed);
    closed.successorTable(successorLists_);
  }
  succ_start_.assign(successorLists_.size() + 1, 0);
  for (size_t i = 0; i < successorLists_.size(); ++i)
    succ_start_[i + 1] = succ_start_[i] + successorLists_[i].size();
  succ_.reserve(succ_start_.back());
  for (const ilist& list : successorLists_) succ_.insert(succ_.end(), list.begin(), list.end());
  if (words_ == 1) {
    succ_bits_.assign(succ_start_.size() - 1, 0);
    for (size_t i = 0; i + 1 < succ_start_.size(); ++i)
      for (size_t e = succ_start_[i]; e < succ_start_[i + 1]; ++e)
        succ_bits_[i] |= uint64_t{1} << succ_[e];
  }
  if (mixed_) mark_.assign(words_, 0);
  charge();
}

SubsetTable::~SubsetTable() = default;

uint64_t SubsetTable::bytes() const {
  uint64_t total = (mixed_ ? stored_ + counts_.capacity() * sizeof(uint32_t) +
                                 records_.capacity() * sizeof(const void*)
                           : static_cast<uint64_t>(count_) * words_ * sizeof(uint64_t)) +
                   index_.capacity() * sizeof(IndexSlot) + targets_.capacity() * sizeof(int32_t) +
                   discovered_.capacity() * sizeof(BitTrieNode*) +
                   (succ_.capacity() + key_.capacity()) * sizeof(int32_t) +
                   (succ_start_.capacity() + succ_bits_.capacity()) * sizeof(uint64_t);
  if (trie_) total += trie_->node_count() * sizeof(BitTrieNode);
  return total;
}

void SubsetTable::charge() {
  charge_.set(bytes());
}

inline SubsetTable::SetView SubsetTable::view(size_t i) const {
  // Without mixed forms the count is not kept: every subset is packed.
  if (!mixed_) return {0, nullptr, set_at(i)};
  const uint32_t count = counts_[i];
  if (short_form(count)) return {count, static_cast<const uint32_t*>(records_[i]), nullptr};
  return {count, nullptr, static_cast<const uint64_t*>(records_[i])};
}

inline SubsetTable::SetView SubsetTable::image_view(const Image& image) const {
  if (short_form(image.count)) return {image.count, image_members_.data() + image.at, nullptr};
  return {image.count, nullptr, image_bits_.data() + image.at};
}

namespace {

// The members of a subset in increasing order, one at a time.
class MemberCursor {
 public:
  MemberCursor(const uint32_t* members, uint32_t count, const uint64_t* bits, size_t words)
      : members_(members), count_(count), bits_(bits), words_(words) {}
  // The next member, or UINT32_MAX after the last.
  uint32_t next() {
    if (members_ != nullptr || bits_ == nullptr) return i_ < count_ ? members_[i_++] : UINT32_MAX;
    while (word_ == 0) {
      if (w_ == words_) return UINT32_MAX;
      word_ = bits_[w_++];
    }
    const uint32_t p = static_cast<uint32_t>((w_ - 1) * 64 + __builtin_ctzll(word_));
    word_ &= word_ - 1;
    return p;
  }

 private:
  const uint32_t* members_;
  uint32_t count_;
  const uint64_t* bits_;
  size_t words_;
  uint32_t i_ = 0;
  size_t w_ = 0;
  uint64_t word_ = 0;
};

}  // namespace

template <class F>
static void for_each_member(const uint32_t* members, uint32_t count, const uint64_t* bits,
                            size_t words, F&& f) {
  if (bits == nullptr) {
    for (uint32_t i = 0; i < count; ++i) f(members[i]);
    return;
  }
  for (size_t w = 0; w < words; ++w)
    for (uint64_t x = bits[w]; x != 0; x &= x - 1)
      f(static_cast<uint32_t>(w * 64 + __builtin_ctzll(x)));
}

uint32_t SubsetTable::subset_size(int32_t i) const {
  const SetView S = view(static_cast<size_t>(i));
  if (mixed_) return S.count;
  uint32_t count = 0;
  for (size_t w = 0; w < words_; ++w)
    count += static_cast<uint32_t>(__builtin_popcountll(S.bits[w]));
  return count;
}

bool SubsetTable::subset_meets(int32_t i, const uint64_t* bits) const {
  const SetView S = view(static_cast<size_t>(i));
  if (S.bits != nullptr) {
    for (size_t w = 0; w < words_; ++w)
      if ((S.bits[w] & bits[w]) != 0) return true;
    return false;
  }
  for (uint32_t j = 0; j < S.count; ++j)
    if ((bits[S.members[j] >> 6] >> (S.members[j] & 63) & 1) != 0) return true;
  return false;
}

void SubsetTable::mark_key(const SetView& set, int32_t value) const {
  for_each_member(set.members, set.count, set.bits, words_,
                  [this, value](uint32_t p) { key_[p] = value; });
}

uint32_t SubsetTable::first_difference(const SetView& a, const SetView& b, bool& in_a) const {
  MemberCursor x(a.members, a.count, a.bits, words_), y(b.members, b.count, b.bits, words_);
  uint32_t p = x.next(), q = y.next();
  while (p == q && p != UINT32_MAX) p = x.next(), q = y.next();
  in_a = p < q;
  return p == q ? n_ : std::min(p, q);
}

int SubsetTable::insert_set(const IntSet& S, BitTrieNode*& leaf) {
  if (!trie_) build_trie();
  if (static_cast<uint32_t>(S.capacity()) == n_) {
    // Only the members' positions differ from the all-zero buffer.
    for (int32_t p : S) key_[p] = 1;
    const int found = trie_->insert(key_, leaf);
    for (int32_t p : S) key_[p] = 0;
    return found;
  }
  // A set of another capacity: positions beyond it count as absent.
  const int32_t cap = S.capacity();
  uvector key(n_, 0);
  for (uint32_t i = 0; i < n_; ++i)
    key[i] = static_cast<int32_t>(i) < cap && S.contains(static_cast<int32_t>(i)) ? 1 : 0;
  return trie_->insert(key, leaf);
}

void SubsetTable::set_of(const BitTrieNode* leaf, IntSet& out) {
  int32_t a = out.capacity() - 1;
  for (const BitTrieNode* node = leaf; node != nullptr && node->parent != nullptr;
       node = node->parent, --a)
    if (node->value != 0 && a >= 0 && !out.contains(a)) out.insert(a);
}

inline uint64_t SubsetTable::hash_of(const uint64_t* set) const {
  return hash_words(set, words_);
}

inline uint64_t SubsetTable::hash_of(const SetView& set) const {
  if (!short_form(set.count)) return hash_of(set.bits);
  // A short subset from its members: the work of its size, not of n.
  uint64_t h = 0x13198A2E03707344ull ^ set.count;
  for (uint32_t i = 0; i < set.count; ++i) {
    h = (h ^ set.members[i]) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}

inline bool SubsetTable::same(const SetView& a, const SetView& b) const {
  if (mixed_ && a.count != b.count) return false;
  if (!short_form(a.count)) {
    size_t w = 0;
    while (w < words_ && a.bits[w] == b.bits[w]) ++w;
    return w == words_;
  }
  return std::equal(a.members, a.members + a.count, b.members);
}

int32_t SubsetTable::find_set(const SetView& set, uint64_t hash) const {
  if (index_.empty()) return -1;
  const size_t mask = index_.size() - 1;
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const IndexSlot slot = index_[i];
    if (slot.entry_plus_one == 0) return -1;
    if (slot.tag == tag) {
      const int32_t entry = slot.entry_plus_one - 1;
      if (same(set, view(static_cast<size_t>(entry)))) return entry;
    }
  }
}

void SubsetTable::index_entry(int32_t entry, uint64_t hash) {
  if (10 * (indexed_ + 1) > 7 * index_.size()) {
    // Kept at most 70 per cent full; growing re-files every entry from its set. Doubling
    // keeps the index at 8 to 23 bytes per subset.
    const size_t grown = std::max(kFirstIndexSlots, 2 * index_.size());
    charge_.set(bytes() + grown * sizeof(IndexSlot));
    std::vector<IndexSlot> old;
    old.swap(index_);
    resize_prefaulted(index_, grown, IndexSlot{0, 0});
    indexed_ = 0;
    for (const IndexSlot& slot : old)
      if (slot.entry_plus_one != 0)
        index_entry(slot.entry_plus_one - 1,
                    hash_of(view(static_cast<size_t>(slot.entry_plus_one - 1))));
  }
  const size_t mask = index_.size() - 1;
  size_t i = hash & mask;
  while (index_[i].entry_plus_one != 0) i = (i + 1) & mask;
  index_[i] = {static_cast<uint32_t>(hash >> 32), entry + 1};
  ++indexed_;
}

template <class T>
T* SubsetTable::take_room(std::vector<std::unique_ptr<T[]>>& blocks, size_t& left, T*& next,
                          size_t size) {
  if (size > left) {
    // Left uninitialised: the pages of a block become resident only as subsets fill it.
    const size_t room = std::max(size, kBlockWords * sizeof(uint64_t) / sizeof(T));
    charge_.set(bytes() + room * sizeof(T));
    blocks.emplace_back(new T[room]);
    next = blocks.back().get();
    left = room;
  }
  T* at = next;
  next += size;
  left -= size;
  stored_ += size * sizeof(T);
  return at;
}

void SubsetTable::append_set(const SetView& set, uint64_t hash) {
  if (mixed_) {
    if (short_form(set.count)) {
      uint32_t* to = take_room(short_blocks_, short_left_, short_next_, set.count);
      std::copy(set.members, set.members + set.count, to);
      records_.push_back(to);
    } else {
      uint64_t* to = take_room(packed_blocks_, packed_left_, packed_next_, words_);
      std::copy(set.bits, set.bits + words_, to);
      records_.push_back(to);
    }
    counts_.push_back(set.count);
  } else {
    const size_t block = count_ / sets_per_block_;
    if (block == arena_.size()) {
      charge_.set(bytes() + sets_per_block_ * words_ * sizeof(uint64_t));
      // Left uninitialised: the pages of a block become resident only as subsets fill it.
      arena_.emplace_back(new uint64_t[std::max<size_t>(1, sets_per_block_ * words_)]);
    }
    uint64_t* to = arena_[block].get() + (count_ % sets_per_block_) * words_;
    std::copy(set.bits, set.bits + words_, to);
  }
  index_entry(static_cast<int32_t>(count_), hash);
  ++count_;
}

int32_t SubsetTable::addSubset(const IntSet& S) {
  // The set as the trie keeps it: the members below n, in the form of its size.
  std::vector<uint32_t> members;
  for (int32_t p : S)
    if (p >= 0 && static_cast<uint32_t>(p) < n_) members.push_back(static_cast<uint32_t>(p));
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  std::vector<uint64_t> bits;
  SetView set{static_cast<uint32_t>(members.size()), members.data(), nullptr};
  if (!short_form(members.size())) {
    bits.assign(words_, 0);
    for (uint32_t p : members) bits[p >> 6] |= uint64_t{1} << (p & 63);
    set = {mixed_ ? set.count : 0, nullptr, bits.data()};
  }
  if (!trie_) {
    const uint64_t hash = hash_of(set);
    const int32_t found = find_set(set, hash);
    if (found >= 0) return found;
    append_set(set, hash);
    charge();
    return static_cast<int32_t>(count_) - 1;
  }
  BitTrieNode* leaf = nullptr;
  const int found = insert_set(S, leaf);
  // With keys of length 0 the trie reports every key present; the one (empty) subset still
  // has to be entered once.
  if (found && static_cast<size_t>(leaf->number) < count_) return leaf->number;
  discovered_.push_back(leaf);
  if (leaf->number != static_cast<int32_t>(count_)) numbers_follow_positions_ = false;
  append_set(set, hash_of(set));
  charge();
  return static_cast<int32_t>(count_) - 1;
}

void SubsetTable::subsetOf(int32_t i, IntSet& out) const {
  out.clear();
  const SetView S = view(static_cast<size_t>(i));
  if (S.bits == nullptr) {
    for (uint32_t j = S.count; j-- > 0;) out.insert(static_cast<int32_t>(S.members[j]));
    return;
  }
  for (size_t w = words_; w-- > 0;) {
    for (uint64_t x = S.bits[w]; x != 0;) {
      const int b = 63 - __builtin_clzll(x);
      out.insert(static_cast<int32_t>(w * 64 + b));
      x &= ~(uint64_t{1} << b);
    }
  }
}

void SubsetTable::subsetOf(const BitTrieNode* entry, IntSet& out) const {
  // A discovered subset is read from its packed copy, highest member first as from the trie.
  if (entry != nullptr && static_cast<uint32_t>(out.capacity()) == n_ && entry->number >= 0) {
    const size_t i = static_cast<size_t>(entry->number);
    if (i < discovered_.size() && discovered_[i] == entry) {
      subsetOf(static_cast<int32_t>(i), out);
      return;
    }
  }
  out.clear();
  set_of(entry, out);
}

const std::vector<BitTrieNode*>& SubsetTable::discovered() const {
  if (!trie_) build_trie();
  return discovered_;
}

void SubsetTable::build_trie() const {
  trie_ = std::make_unique<BitTrie>(static_cast<int32_t>(n_));
  key_.assign(n_, 0);
  discovered_.assign(count_, nullptr);
  // Keys of length 0: the root is the leaf of the one (empty) subset.
  if (n_ == 0) {
    if (count_ > 0) discovered_[0] = trie_->root;
    return;
  }
  enter_subsets(0);
}

void SubsetTable::batch_images(size_t first, size_t count) {
  const size_t keys = count * k_;
  images_.clear();
  image_members_.clear();
  image_bits_.clear();
  if (!mixed_) {
    // Every image packed, formed in place, then hashed.
    image_bits_.assign(keys * words_, 0);
    if (words_ == 1) {
      // Up to 64 states: an image is the union of one successor word per member.
      for (size_t c = 0; c < count; ++c) {
        const uint64_t S = set_at(first + c)[0];
        for (uint32_t a = 0; a < k_; ++a) {
          const uint64_t* row = succ_bits_.data() + static_cast<size_t>(a) * n_;
          uint64_t T = 0;
          for (uint64_t x = S; x != 0; x &= x - 1) T |= row[__builtin_ctzll(x)];
          image_bits_[c * k_ + a] = T;
        }
      }
    } else {
      for (size_t c = 0; c < count; ++c) {
        const uint64_t* S = set_at(first + c);
        for (uint32_t a = 0; a < k_; ++a) {
          uint64_t* T = image_bits_.data() + (c * k_ + a) * words_;
          const size_t row = static_cast<size_t>(a) * n_;
          for (size_t w = 0; w < words_; ++w) {
            for (uint64_t x = S[w]; x != 0; x &= x - 1) {
              const size_t p = w * 64 + static_cast<size_t>(__builtin_ctzll(x));
              for (size_t e = succ_start_[row + p]; e < succ_start_[row + p + 1]; ++e)
                T[succ_[e] >> 6] |= uint64_t{1} << (succ_[e] & 63);
            }
          }
        }
      }
    }
    images_.resize(keys);
    for (size_t q = 0; q < keys; ++q)
      images_[q] = {0, q * words_, hash_of(image_bits_.data() + q * words_)};
    return;
  }
  // Each image gathered into mark_ with its members listed, then kept in the form of its
  // size: a short one costs the work of its members, not of n.
  for (size_t c = 0; c < count; ++c) {
    const SetView S = view(first + c);
    for (uint32_t a = 0; a < k_; ++a) {
      const size_t row = static_cast<size_t>(a) * n_;
      gathered_.clear();
      for_each_member(S.members, S.count, S.bits, words_, [this, row](uint32_t p) {
        for (size_t e = succ_start_[row + p]; e < succ_start_[row + p + 1]; ++e) {
          const uint32_t r = static_cast<uint32_t>(succ_[e]);
          uint64_t& w = mark_[r >> 6];
          const uint64_t b = uint64_t{1} << (r & 63);
          if ((w & b) == 0) {
            w |= b;
            gathered_.push_back(r);
          }
        }
      });
      const uint32_t members = static_cast<uint32_t>(gathered_.size());
      if (short_form(members)) {
        std::sort(gathered_.begin(), gathered_.end());
        const size_t at = image_members_.size();
        image_members_.insert(image_members_.end(), gathered_.begin(), gathered_.end());
        images_.push_back({members, at, hash_of(SetView{members, gathered_.data(), nullptr})});
      } else {
        const size_t at = image_bits_.size();
        image_bits_.insert(image_bits_.end(), mark_.begin(), mark_.end());
        images_.push_back({members, at, hash_of(mark_.data())});
      }
      for (uint32_t r : gathered_) mark_[r >> 6] = 0;
    }
  }
}

// The images of discovered subsets first .. first+count-1 under every symbol are formed, then
// looked up in the order of explore.
void SubsetTable::explore_batch(size_t first, size_t count) {
  batch_images(first, count);
  if (!index_.empty())
    for (const Image& image : images_)
      __builtin_prefetch(&index_[image.hash & (index_.size() - 1)]);
  // Without the trie, or while the trie holds exactly the subsets numbered by position, an
  // image the index lacks is new; the trie's part (if any) waits for the end of the walk.
  if (!trie_ || defer_trie_) {
    number_images();
    return;
  }
  // Keys entered by insert_set alone are in the trie but not in the index: every image the
  // index lacks is looked up in the trie, in order.
  for (const Image& image : images_) {
    const SetView T = image_view(image);
    int32_t t = find_set(T, image.hash);
    if (t >= 0) {
      if (!numbers_follow_positions_) t = discovered_[static_cast<size_t>(t)]->number;
    } else {
      mark_key(T, 1);
      BitTrieNode* leaf = nullptr;
      const int found = trie_->insert(key_, leaf);
      mark_key(T, 0);
      if (found) {
        t = leaf->number;
      } else {
        if (leaf->number != static_cast<int32_t>(count_)) numbers_follow_positions_ = false;
        discovered_.push_back(leaf);
        append_set(T, image.hash);
        t = static_cast<int32_t>(count_) - 1;
      }
    }
    targets_.push_back(t);
  }
}

// The images are numbered in order, each new one entered into the index at once so that the
// images after it find it.
void SubsetTable::number_images() {
  for (const Image& image : images_) {
    const SetView T = image_view(image);
    int32_t t = find_set(T, image.hash);
    if (t < 0) {
      t = static_cast<int32_t>(count_);
      append_set(T, image.hash);
    }
    targets_.push_back(t);
  }
}
// Enters the subsets discovered from position `first` on into the trie and gives them their
// leaves. The trie comes out as if they had been inserted one by one in discovery order: the
// same nodes, and each leaf numbered by its subset's position. They are inserted in the
// order of their keys instead, so that each insertion starts from the path of the one
// before, as far as the two keys agree, instead of descending from the root through nodes
// anywhere in memory.
void SubsetTable::enter_subsets(size_t first) const {
  const size_t count = count_ - first;
  if (count == 0) return;
  // Key order: by the first position where two keys differ, the one without it first. On
  // one word that is the numeric order of the bit-reversed words, in which positions 0 ..
  // n-1 are the top n bits: a radix sort on those, else a comparison sort.
  std::vector<std::pair<uint64_t, uint32_t>> order(count);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t w = words_ > 0 && !mixed_ ? set_at(first + i)[0] : 0;
    order[i] = {reverse_bits(w), static_cast<uint32_t>(i)};
  }
  if (words_ == 1) {
    constexpr uint32_t kDigit = 11;
    std::vector<std::pair<uint64_t, uint32_t>> spare(count);
    std::vector<size_t> start(size_t{1} << kDigit);
    for (uint32_t low = 64 - n_; low < 64; low += kDigit) {
      std::fill(start.begin(), start.end(), 0);
      for (const auto& e : order) ++start[(e.first >> low) & ((1u << kDigit) - 1)];
      size_t at = 0;
      for (size_t& c : start) at += std::exchange(c, at);
      for (const auto& e : order) spare[start[(e.first >> low) & ((1u << kDigit) - 1)]++] = e;
      order.swap(spare);
    }
  } else {
    std::sort(order.begin(), order.end(), [this, first](const auto& x, const auto& y) {
      if (x.first != y.first) return x.first < y.first;
      bool in_x = false;
      const uint32_t at = first_difference(view(first + x.second), view(first + y.second), in_x);
      return at < n_ && !in_x;
    });
  }

  discovered_.resize(count_, nullptr);
  // path[d]: the node at depth d on the path of the key inserted last.
  std::vector<BitTrieNode*> path(static_cast<size_t>(n_) + 1, trie_->root);
  bool have_previous = false;
  SetView previous{0, nullptr, nullptr};
  for (const auto& [unused, i] : order) {
    const size_t entry = first + i;
    const SetView T = view(entry);
    uint32_t shared = 0;  // positions on which T agrees with the previous key
    if (have_previous) {
      bool in_t = false;
      shared = first_difference(T, previous, in_t);
    }
    mark_key(T, 1);
    BitTrieNode* leaf = nullptr;
    const int found = shared < n_ ? trie_->insert_from(path[shared], static_cast<int32_t>(shared),
                                                       key_.data(), leaf)
                                  : 1;
    mark_key(T, 0);
    // clang-format off
    SYMDYN_CHECK(found == 0, "void SubsetTable::enter_subsets(size_t)");
    // clang-format on
    leaf->number = static_cast<int32_t>(entry);
    discovered_[entry] = leaf;
    BitTrieNode* node = leaf;
    for (uint32_t d = n_; d > shared; --d, node = node->parent) path[d] = node;
    previous = T;
    have_previous = true;
  }
}

int32_t SubsetTable::explore() {
  return explore_within(SIZE_MAX);
}

int32_t SubsetTable::explore_within(size_t limit) {
  if (k_ == 0) return count_ > limit ? -1 : static_cast<int32_t>(count_);
  const size_t batch = std::max<size_t>(1, kBatchKeys / k_);
  // When the trie holds exactly the discovered subsets, numbered by position (always, unless
  // insert_set entered keys of its own), an image the index lacks is new, and the trie is
  // not needed until the walk is over.
  defer_trie_ =
      trie_ && n_ > 0 && numbers_follow_positions_ && static_cast<size_t>(trie_->count) == count_;
  const size_t first_new = count_;
  // Resumes after the subsets explored by an earlier call. Subsets found during the walk are
  // explored in their turn: the subsets in discovery order are the breadth-first queue.
  for (size_t i = targets_.size() / k_; i < count_;) {
    check_cancel();
    report_progress("subsets", "subsets", count_);
    const size_t count = std::min(batch, count_ - i);
    // Grown by a quarter at a time rather than doubled: the targets are a large part of a
    // table whose subsets are short.
    const size_t needed = targets_.size() + count * k_;
    if (needed > targets_.capacity()) {
      const size_t grown = std::max(needed, targets_.capacity() + targets_.capacity() / 4);
      charge_.set(bytes() + grown * sizeof(int32_t));
      targets_.reserve(grown);
    }
    explore_batch(i, count);
    i += count;
    charge();
    if (count_ > limit) break;
  }
  if (defer_trie_) {
    enter_subsets(first_new);
    defer_trie_ = false;
    charge();
  }
  if (count_ > limit && targets_.size() < count_ * k_) return -1;
  return static_cast<int32_t>(count_);
}

namespace {

[[noreturn]] void fail(const std::string& message) {
  print_error(message);
  std::exit(1);
}

std::vector<UList> to_vector(const UList& list) {
  std::vector<UList> items;
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr()) items.push_back(rest.car());
  return items;
}

bool is_list(const UList& v) {
  return v.is_nil() || v.atom_type() == CONS;
}

// The list of `labels` of the members of `S`, which come in descending order; consing them
// yields ascending state order.
UList member_labels(const IntSet& S, const std::vector<UList>& labels) {
  UList list;
  for (int32_t p : S)
    list = cons(static_cast<size_t>(p) < labels.size() ? labels[p] : UList(), list);
  return list;
}

UList list_of(const std::vector<UList>& items) {
  UList list;
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = cons(*it, list);
  return list;
}

}  // namespace

uint32_t subset_automaton(const SA& M, SA& R, const UList& starts, bool nolabels) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  const uint32_t k = M.numSymbols();
  SubsetTable table(M);
  if (!is_list(starts)) fail("subset_automaton: start subsets must be a list");
  IntSet S(n);
  for (UList rest = starts; !rest.is_nil(); rest = rest.cdr()) {
    const UList subset = rest.car();
    if (!is_list(subset)) fail("subset_automaton: a start subset must be a list of states");
    S.clear();
    for (UList e = subset; !e.is_nil(); e = e.cdr()) {
      const int32_t state = e.car().ivalue();
      if (state < 1 || state > n) fail("subset_automaton: start state out of range");
      S.insert(state - 1);
    }
    table.addSubset(S);
  }
  const int32_t m = table.explore();

  UList labels;
  if (!nolabels) {
    const std::vector<UList> stateLabels = to_vector(M.stateLabels());
    std::vector<UList> subsetLabels;
    subsetLabels.reserve(m);
    for (int32_t i = 0; i < m; ++i) {
      table.subsetOf(i, S);
      subsetLabels.push_back(member_labels(S, stateLabels));
    }
    labels = list_of(subsetLabels);
  }

  R.set(static_cast<uint32_t>(m), k, 2, 2, 2, 2, UList());
  R.transitions.clear();
  R.transitions.reserve(static_cast<size_t>(m) * k);
  for (int32_t i = 0; i < m; ++i)
    for (uint32_t a = 0; a < k; ++a)
      R.addTransition(i, static_cast<int32_t>(a), table.target(i, static_cast<int32_t>(a)));
  if (!nolabels) R.labels = labels;
  return static_cast<uint32_t>(m);
}

uint32_t max_subset_automaton(const SA& M, SA& R, bool nolabels) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  const uint32_t k = M.numSymbols();
  if (n == 0) {
    R.set(0, k, 2, 2, 2, 2, UList());
    R.transitions.clear();
    return 0;
  }
  SubsetTable table(M);
  IntSet S(n);
  S.insert(0);
  table.addSubset(S);
  const int32_t m = table.explore();

  uvector size(m);
  for (int32_t i = 0; i < m; ++i) {
    table.subsetOf(i, S);
    size[i] = S.size();
  }
  const int32_t mx = *std::max_element(size.begin(), size.end());
  uvector renumber(m, -1);
  int32_t c = 0;
  for (int32_t i = 0; i < m; ++i)
    if (size[i] == mx) renumber[i] = c++;

  UList labels;
  if (!nolabels) {
    std::vector<UList> numbers(n);
    for (int32_t p = 0; p < n; ++p) numbers[p] = UList(p + 1);
    std::vector<UList> subsetLabels;
    subsetLabels.reserve(c);
    for (int32_t i = 0; i < m; ++i) {
      if (size[i] != mx) continue;
      table.subsetOf(i, S);
      subsetLabels.push_back(member_labels(S, numbers));
    }
    labels = list_of(subsetLabels);
  }

  R.set(static_cast<uint32_t>(c), k, 2, 2, 2, 2, UList());
  R.transitions.clear();
  R.transitions.reserve(static_cast<size_t>(c) * k);
  for (int32_t i = 0; i < m; ++i) {
    if (size[i] != mx) continue;
    for (uint32_t a = 0; a < k; ++a) {
      const int32_t t = table.target(i, static_cast<int32_t>(a));
      if (size[t] == mx) R.addTransition(renumber[i], static_cast<int32_t>(a), renumber[t]);
    }
  }
  if (!nolabels) R.labels = labels;
  return static_cast<uint32_t>(c);
}

}  // namespace symdyn
