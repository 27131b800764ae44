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

#include "support.h"

namespace symdyn::io_test {

using test_support::list;
using test_support::printed;
using test_support::set_of;
using test_support::slurp;

/// `read_atom_raw` of a text.
inline UList read_text(const std::string& text) {
  std::istringstream is(text);
  return read_atom_raw(is);
}

using test_support::ScratchDir;

}  // namespace symdyn::io_test
