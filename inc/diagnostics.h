// Process-level utilities: the error reporter and small helpers.
#pragma once

#include <string>

namespace symdyn {

/// Writes "error: ", the message and an end of line (flushed) on stderr; returns normally.
void print_error(const std::string& message);

}  // namespace symdyn
