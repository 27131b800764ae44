/*
 * Stores integer vectors back to back in one array and chains their ids through hash buckets, so
 * traversal order follows from the initial bucket count and the sequence of calls. An insertion
 * may first rebuild the chains, then searches, and links a new id at the front of its bucket.
 * HKeyTable uses these ids to thread elements with equal keys into lists.
 */
#include "intvecset.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace symdyn {

namespace {
constexpr std::array<uint32_t, 28> kBucketCounts = {
    53u,        97u,        193u,       389u,       769u,        1543u,       3079u,
    6151u,      12289u,     24593u,     49157u,     98317u,      196613u,     393241u,
    786433u,    1572869u,   3145739u,   6291469u,   12582917u,   25165843u,   50331653u,
    100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};
}  // namespace

uint32_t IntVectorSet::bucket_count_for(size_t n) {
  auto it = std::lower_bound(kBucketCounts.begin(), kBucketCounts.end(), n);
  return it == kBucketCounts.end() ? kBucketCounts.back() : *it;
}

uint32_t IntVectorSet::hash(const int32_t* v, size_t len) {
  uint32_t h = 0;
  uint32_t a = 31415;
  for (size_t i = 0; i < len; ++i) {
    a = (a * 27183u) % 805306457u;  // the product wraps modulo 2^32 first
    // The first multiplier has no effect because h is still 0: the single value 5 hashes to 5. The
    // vectors 0 and 0,0 both hash to 0, so find_hashed must compare lengths too.
    h = h * a + static_cast<uint32_t>(v[i]);
  }
  return h;
}

IntVectorSet::IntVectorSet(size_t hint) : heads_(bucket_count_for(hint), -1) {
  offsets_.push_back(0);
}

int32_t IntVectorSet::find_hashed(const int32_t* v, size_t len, uint32_t h) const {
  for (int32_t e = heads_[h % heads_.size()]; e >= 0; e = next_[e]) {
    if (hashes_[e] != h || offsets_[e + 1] - offsets_[e] != len) continue;
    if (len == 0 || std::memcmp(keys_.data() + offsets_[e], v, len * sizeof(int32_t)) == 0)
      return e;
  }
  return -1;
}

int32_t IntVectorSet::find(const int32_t* v, size_t len) const {
  return find_hashed(v, len, hash(v, len));
}

void IntVectorSet::rebuild(uint32_t buckets) {
  std::vector<int32_t> heads(buckets, -1);
  // Old chains are taken bucket by bucket from their fronts, each entry pushed to the front of
  // its new chain; this reverses relative orders and is what fixes the traversal.
  for (int32_t head : heads_) {
    for (int32_t e = head; e >= 0;) {
      // Saved first, because relinking e overwrites its old successor.
      int32_t following = next_[e];
      uint32_t b = hashes_[e] % buckets;
      next_[e] = heads[b];
      heads[b] = e;
      e = following;
    }
  }
  heads_.swap(heads);
}

// With 193 buckets and 193 entries, the next call rebuilds to 389 buckets.
int32_t IntVectorSet::insert(const int32_t* v, size_t len, bool* added) {
  // The growth test comes before the lookup, so even finding a present key may rebuild.
  if (size() + 1 > heads_.size()) rebuild(bucket_count_for(size() + 1));
  uint32_t h = hash(v, len);
  int32_t e = find_hashed(v, len, h);
  if (added != nullptr) *added = e < 0;
  if (e >= 0) return e;
  e = static_cast<int32_t>(size());
  keys_.insert(keys_.end(), v, v + len);
  offsets_.push_back(keys_.size());
  hashes_.push_back(h);
  uint32_t b = h % heads_.size();
  next_.push_back(heads_[b]);
  heads_[b] = e;
  return e;
}

void IntVectorSet::clear() {
  std::fill(heads_.begin(), heads_.end(), -1);
  next_.clear();
  hashes_.clear();
  keys_.clear();
  // The leading 0 must remain, as entry e ends at offsets_[e + 1].
  offsets_.assign(1, 0);
}

std::vector<int32_t> IntVectorSet::traversal() const {
  std::vector<int32_t> order;
  order.reserve(size());
  for (int32_t head : heads_)
    for (int32_t e = head; e >= 0; e = next_[e]) order.push_back(e);
  return order;
}

void HKeyTable::add(const int32_t* key, size_t len, int32_t element) {
  bool added = false;
  int32_t id = keys_.insert(key, len, &added);
  if (added) {
    first_.push_back(element);
    last_.push_back(element);
    lengths_.push_back(1);
  } else {
    // The previous last element already has its slot in next_, so this write is valid before the
    // resize below.
    next_[last_[id]] = element;
    last_[id] = element;
    ++lengths_[id];
  }
  if (next_.size() <= static_cast<size_t>(element)) next_.resize(element + 1, -1);
  next_[element] = -1;
}

}  // namespace symdyn
