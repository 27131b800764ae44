#include "value_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>
#include <symdyn/fsm.h>
#include <symdyn/ioatom.h>
#include <symdyn/values.h>

#include "args.h"
#include "regex_operand.h"
#include "stdin_buffer.h"

namespace symdyn::cli {

std::string display_name(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

// The sizes of an SA or FA file are not backed by data (a machine of n states may list no
// transition at all), yet the commands build tables of n and of n*k entries from them: a few
// bytes must not ask for gigabytes. A DFA file lists its n*k targets, so it needs no limit.
constexpr uint64_t kMaxUnbackedStates = uint64_t{1} << 20;
constexpr uint64_t kMaxUnbackedCells = uint64_t{1} << 22;

// One value from a file in the value file form; anything else is an input error.
UList read_value(const std::string& path) {
  // An expression stands for the minimal DFA of its language.
  if (path.rfind(kRegexOperandPrefix, 0) == 0) return regex_operand(path);
  if (interchange_file(path)) return read_interchange(path);
  std::ifstream file;
  if (path != "-") {
    file.open(path);
    if (!file) input_error("cannot open " + path + ": " + std::strerror(errno));
  }
  StdinBuffer stdin_buffer;
  std::istream standard_input(&stdin_buffer);
  std::istream& in = path == "-" ? standard_input : file;
  std::string error;
  const UList value = read_atom_checked(in, display_name(path), error);
  check_cancel();  // an interrupted read is no end of the input
  if (in.bad()) input_error("cannot read " + display_name(path) + ": " + std::strerror(errno));
  if (!error.empty()) input_error(error);
  const int tag = value.atom_type();
  if (tag != SAA && tag != FAA && tag != DFAA && tag != CAA) {
    input_error(display_name(path) + ": not a value file (expected SA, FA, DFA or CA)");
  }
  if (tag == SAA || tag == FAA) {
    const SA& m = tag == SAA ? sa_value(value) : fa_value(value);
    const uint64_t cells = uint64_t{m._n} * std::max<uint64_t>(m._k, 1);
    if (m._n > kMaxUnbackedStates || cells > kMaxUnbackedCells) {
      input_error(display_name(path) + ": " + (tag == SAA ? "SA" : "FA") + " of " +
                  std::to_string(m._n) + " states and " + std::to_string(m._k) +
                  " letters is too large (at most " + std::to_string(kMaxUnbackedStates) +
                  " states, and states times letters at most " + std::to_string(kMaxUnbackedCells) +
                  ")");
    }
  }
  return value;
}

void write_value(const UList& value, const std::string& path) {
  if (path == "-") {
    write_atom_raw(std::cout, value, true);
    std::cout.flush();
    if (!std::cout) input_error("cannot write to standard output");
    return;
  }
  AtomicFile out;
  if (!out.open(path)) input_error("cannot open " + path + " for writing: " + out.error());
  write_atom_raw(out.stream(), value, true);
  if (!out.commit()) input_error("cannot write " + path + ": " + out.error());
}

}  // namespace symdyn::cli
