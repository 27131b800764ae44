// Builders, printers and a scratch directory shared by the value, reader and writer tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/fsm.h>
#include <symdyn/intset.h>
#include <symdyn/ioatom.h>
#include <symdyn/values.h>

namespace symdyn::io_test {

/// The printed form of a value.
inline std::string show(const UList& x) {
  return printed_form(x);
}

/// The proper list of the given values.
inline UList list(std::initializer_list<UList> items) {
  UList out;
  for (auto it = items.end(); it != items.begin();) out = cons(*--it, std::move(out));
  return out;
}

/// `read_atom_raw` of a text.
inline UList read_text(const std::string& text) {
  std::istringstream is(text);
  return read_atom_raw(is);
}

inline IntSet set_of(int32_t capacity, std::initializer_list<int32_t> members) {
  IntSet s(capacity);
  for (int32_t m : members) s.insert(m);
  return s;
}

/// The whole content of a file.
inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A fresh directory per test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "symdyn-io-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

}  // namespace symdyn::io_test
