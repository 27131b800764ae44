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
#include <symdyn/preconditions.h>
#include <symdyn/values.h>

#include "args.h"
#include "regex_operand.h"
#include "stdin_buffer.h"

namespace symdyn::cli {

std::string display_name(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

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
  const std::string problem = value_file_problem(value, display_name(path));
  if (!problem.empty()) input_error(problem);
  return value;
}

void write_value(const UList& value, const std::string& path) {
  if (path == "-") {
    write_atom_raw(std::cout, value, true);
    std::cout.flush();
    if (!std::cout) input_error("cannot write to standard output");
    return;
  }
  // Through a temporary file: a failed or interrupted run leaves an earlier OUT intact.
  AtomicFile out;
  open_output(out, path);
  write_atom_raw(out.stream(), value, true);
  if (!out.commit()) input_error("cannot write " + path + ": " + out.error());
}

std::string open_failure(const AtomicFile& out, const std::string& path) {
  return out.unsafe() ? out.error() : "cannot open " + path + " for writing: " + out.error();
}

void open_output(AtomicFile& out, const std::string& path) {
  if (!out.open(path)) input_error(open_failure(out, path));
}

}  // namespace symdyn::cli
