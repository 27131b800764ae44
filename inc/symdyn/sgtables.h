// The element and name tables of an enumerated semigroup, each in a compact form that reads
// as the plain table it stands for.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "uvector.h"

namespace symdyn {

/// The images of a semigroup's elements as one flat table: entry e*degree + p is the image of
/// point p under element e. Each entry takes the narrowest unsigned width that every entry
/// fits (one byte up to 256 points, two up to 65536, else a signed int), and reads as an int.
class ElementTable {
 public:
  /// Random access to the entries, each read as an int32_t (by value).
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = int32_t;

    const_iterator() = default;
    const_iterator(const ElementTable* table, size_t at) : table_(table), at_(at) {}
    int32_t operator*() const { return (*table_)[at_]; }
    int32_t operator[](difference_type d) const { return (*table_)[at_ + d]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return {table_, at_++}; }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator--(int) { return {table_, at_--}; }
    const_iterator& operator+=(difference_type d) { return at_ += d, *this; }
    const_iterator& operator-=(difference_type d) { return at_ -= d, *this; }
    friend const_iterator operator+(const_iterator it, difference_type d) { return it += d; }
    friend const_iterator operator+(difference_type d, const_iterator it) { return it += d; }
    friend const_iterator operator-(const_iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.at_ == b.at_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.at_ <=> b.at_;
    }

   private:
    const ElementTable* table_ = nullptr;
    size_t at_ = 0;
  };

  ElementTable() = default;
  /// The entries of a flat table of ints.
  ElementTable& operator=(const uvector& entries);

  /// `count` entries, all 0, of the width that fits every value in 0 .. max_entry.
  void reset(size_t count, int64_t max_entry);
  void set(size_t i, int32_t value) {
    switch (width_) {
      case 1:
        bytes_[i] = static_cast<uint8_t>(value);
        break;
      case 2:
        std::memcpy(bytes_.data() + 2 * i, &value, 2);  // little-endian: the low half
        break;
      default:
        std::memcpy(bytes_.data() + 4 * i, &value, 4);
        break;
    }
  }
  int32_t operator[](size_t i) const {
    switch (width_) {
      case 1:
        return bytes_[i];
      case 2: {
        uint16_t v;
        std::memcpy(&v, bytes_.data() + 2 * i, 2);
        return v;
      }
      default: {
        int32_t v;
        std::memcpy(&v, bytes_.data() + 4 * i, 4);
        return v;
      }
    }
  }
  /// out[j] = entry first + j, for j < count.
  void copy(size_t first, size_t count, int32_t* out) const {
    for (size_t j = 0; j < count; ++j) out[j] = (*this)[first + j];
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  /// The bytes the entries take.
  size_t bytes() const { return bytes_.size(); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }
  uvector to_uvector() const { return uvector(begin(), end()); }

  friend bool operator==(const ElementTable& a, const ElementTable& b);
  friend bool operator==(const ElementTable& a, const uvector& b);

 private:
  size_t count_ = 0;
  uint32_t width_ = 1;
  std::vector<uint8_t> bytes_;
};

/// The names of a semigroup's elements. An enumeration names each element by an earlier one
/// (its prefix) and the letter of one generator, eight bytes per element, and a name is
/// spelled when it is read, always the same bytes; names given one by one (`push_back`) are
/// kept as they are given.
class NameTable {
 public:
  /// Reads the names in order, each spelled (by value).
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;

    const_iterator() = default;
    const_iterator(const NameTable* table, size_t at) : table_(table), at_(at) {}
    std::string operator*() const { return (*table_)[at_]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return {table_, at_++}; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.at_ == b.at_;
    }

   private:
    const NameTable* table_ = nullptr;
    size_t at_ = 0;
  };

  NameTable() = default;
  NameTable& operator=(std::vector<std::string> names);

  size_t size() const { return spelled_ ? texts_.size() : words_.size(); }
  bool empty() const { return size() == 0; }
  /// The name of element e.
  std::string operator[](size_t e) const;
  /// Appends a given name.
  void push_back(std::string name);
  /// Appends the name of element `prefix` (an earlier one; -1: none) followed by the letter of
  /// generator `letter` (character 'a' + letter).
  void push_word(int32_t prefix, int32_t letter);
  void reserve(size_t count);
  void clear();
  /// The bytes the table takes.
  size_t bytes() const;
  std::vector<std::string> to_vector() const { return {begin(), end()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const NameTable& a, const NameTable& b);
  friend bool operator==(const NameTable& a, const std::vector<std::string>& b);

 private:
  struct Word {
    int32_t prefix;
    int32_t letter;
  };
  bool spelled_ = false;
  std::vector<Word> words_;
  std::vector<std::string> texts_;
};

}  // namespace symdyn
