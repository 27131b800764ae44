// The compact element and name tables of an enumerated semigroup.
#include <algorithm>
#include <utility>

#include <symdyn/sgtables.h>

namespace symdyn {

// ---- ElementTable ----

void ElementTable::reset(size_t count, int64_t max_entry) {
  // The largest entry picks the bytes per element: 255 still fits in 1, 256 needs 2, 65536 needs
  // 4. A negative bound selects 4.
  width_ = max_entry < 0 ? 4 : max_entry < 256 ? 1 : max_entry < 65536 ? 2 : 4;
  count_ = count;
  bytes_.assign(count * width_, 0);
}

ElementTable& ElementTable::operator=(const uvector& entries) {
  // For an empty vector both iterators are end(), so every dereference below is guarded by
  // entries.empty().
  const auto [low, high] = std::minmax_element(entries.begin(), entries.end());
  const bool fits = entries.empty() || *low >= 0;
  reset(entries.size(), !fits ? -1 : entries.empty() ? 0 : *high);
  for (size_t i = 0; i < entries.size(); ++i) set(i, entries[i]);
  return *this;
}

bool operator==(const ElementTable& a, const ElementTable& b) {
  // Equal widths allow a raw byte comparison; tables of different widths can still hold the same
  // values, so those are compared entry by entry.
  if (a.width_ == b.width_) return a.count_ == b.count_ && a.bytes_ == b.bytes_;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const ElementTable& a, const uvector& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// ---- NameTable ----

NameTable& NameTable::operator=(std::vector<std::string> names) {
  words_.clear();
  words_.shrink_to_fit();
  texts_ = std::move(names);
  spelled_ = true;
  return *this;
}

// In word form the prefix chain runs from last letter to first, so one walk counts the letters and
// a second fills the name from the back. With words {-1, 0} and {0, 1}, element 1 reads "ab". The
// chain must end in a negative prefix.
std::string NameTable::operator[](size_t e) const {
  if (spelled_) return texts_[e];
  size_t length = 0;
  for (int64_t x = static_cast<int64_t>(e); x >= 0; x = words_[x].prefix) ++length;
  std::string name(length, '\0');
  for (int64_t x = static_cast<int64_t>(e); x >= 0; x = words_[x].prefix)
    name[--length] = static_cast<char>(97 + words_[x].letter);
  return name;
}

void NameTable::push_back(std::string name) {
  if (!spelled_) {
    // Names given one by one: every name so far is spelled out once.
    std::vector<std::string> texts = to_vector();
    *this = std::move(texts);
  }
  texts_.push_back(std::move(name));
}

// A negative prefix starts a one-letter name; otherwise it must index a name already stored, since
// the spelled form reads it at once.
void NameTable::push_word(int32_t prefix, int32_t letter) {
  if (spelled_) {
    texts_.push_back((prefix >= 0 ? texts_[prefix] : std::string()) +
                     static_cast<char>(97 + letter));
    return;
  }
  words_.push_back({prefix, letter});
}

void NameTable::reserve(size_t count) {
  if (spelled_)
    texts_.reserve(count);
  else
    words_.reserve(count);
}

void NameTable::clear() {
  words_.clear();
  texts_.clear();
  spelled_ = false;
}

size_t NameTable::bytes() const {
  size_t bytes = words_.capacity() * sizeof(Word) + texts_.capacity() * sizeof(std::string);
  // Capacities up to 15 count as held inside the string object, already covered by sizeof; a
  // capacity of 30 adds 31.
  for (const std::string& t : texts_) bytes += t.capacity() > 15 ? t.capacity() + 1 : 0;
  return bytes;
}

bool operator==(const NameTable& a, const NameTable& b) {
  if (a.size() != b.size()) return false;
  // Names are compared as spelled, so a table of words can equal a table of texts.
  for (size_t e = 0; e < a.size(); ++e) {
    if (a[e] != b[e]) return false;
  }
  return true;
}

bool operator==(const NameTable& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t e = 0; e < a.size(); ++e) {
    if (a[e] != b[e]) return false;
  }
  return true;
}

}  // namespace symdyn
