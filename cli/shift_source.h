// The shift a command line names: --full, --forbid, a machine file or --image.
#pragma once

#include <gmpxx.h>

#include <string>

#include <symdyn/ca.h>
#include <symdyn/shift.h>

#include "args.h"

namespace symdyn::cli {

/// The sofic shift of the SA, FA or DFA in the value file `path`; any other value is an
/// input error naming the file and `command`.
Shift shift_of_file(const std::string& path, const std::string& command);

/// The rule RULE of width W over K states; a rule past K^(K^W) - 1 is an input error.
CA rule_of(const ParsedArgs& args, const std::string& text, uint64_t width, uint64_t k);

/// The shift of the options --full, --forbid (with --letters), --image (with --width,
/// --states, --steps, --of) or the one FILE operand: exactly one must be given.
Shift shift_from_args(const ParsedArgs& args);

}  // namespace symdyn::cli
