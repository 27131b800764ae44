// Hash sets of integer vectors with a fixed bucket discipline. The traversal order of the
// kernel and image sets fixes the rows and columns of a D-class, so the hash function, the
// bucket counts, the growth rule and the chain order are all part of the behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <symdyn/uvector.h>

namespace symdyn {

/// Set of int vectors; entries get dense ids in insertion order.
class IntVectorSet {
 public:
  /// An empty set whose bucket count is the first listed count not below `hint`.
  explicit IntVectorSet(size_t hint = 100);

  /// The hash of a vector; its bucket is the hash modulo the bucket count.
  static uint32_t hash(const int32_t* v, size_t len);
  /// The first listed bucket count not below `n` (the largest one when none is).
  static uint32_t bucket_count_for(size_t n);

  /// Adds `v` unless present; returns its id. `added` (optional) tells whether it was new.
  int32_t insert(const int32_t* v, size_t len, bool* added = nullptr);
  int32_t insert(const uvector& v, bool* added = nullptr) {
    return insert(v.data(), v.size(), added);
  }
  /// Id of `v`, or -1 when absent.
  int32_t find(const int32_t* v, size_t len) const;
  int32_t find(const uvector& v) const { return find(v.data(), v.size()); }

  size_t size() const { return hashes_.size(); }
  size_t bucket_count() const { return heads_.size(); }
  /// Removes every entry and keeps the bucket count.
  void clear();
  /// Entry ids in traversal order: buckets ascending, each chain from its front.
  std::vector<int32_t> traversal() const;
  /// The stored vector of entry `id`.
  std::span<const int32_t> key(int32_t id) const {
    return {keys_.data() + offsets_[id], offsets_[id + 1] - offsets_[id]};
  }

 private:
  int32_t find_hashed(const int32_t* v, size_t len, uint32_t h) const;
  void rebuild(uint32_t buckets);

  std::vector<int32_t> heads_;    // per bucket: first entry of its chain, -1 if none
  std::vector<int32_t> next_;     // per entry: the next entry of its chain
  std::vector<uint32_t> hashes_;  // per entry: its hash, kept for rebuilding
  std::vector<size_t> offsets_;   // entry e's vector is keys_[offsets_[e] .. offsets_[e+1])
  std::vector<int32_t> keys_;
};

/// Map from an H-key to the elements having it, each list in increasing element number.
/// Flat storage: one link per element instead of one container per key.
class HKeyTable {
 public:
  /// Appends `element` (larger than every element added before) to the list of `key`.
  void add(const int32_t* key, size_t len, int32_t element);
  /// Id of the list of `key`, or -1 when no element has it.
  int32_t find(const int32_t* key, size_t len) const { return keys_.find(key, len); }
  int32_t find(const uvector& key) const { return keys_.find(key); }
  /// Length of list `id`.
  int32_t length(int32_t id) const { return lengths_[id]; }
  /// First element of list `id`; then `next` until -1.
  int32_t first(int32_t id) const { return first_[id]; }
  int32_t next(int32_t element) const { return next_[element]; }
  size_t size() const { return keys_.size(); }

 private:
  IntVectorSet keys_;
  std::vector<int32_t> first_, last_, lengths_;  // per key id
  std::vector<int32_t> next_;                    // per element
};

}  // namespace symdyn
