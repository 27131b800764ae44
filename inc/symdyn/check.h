// Checks of named preconditions. Active in every build type: a failed check is a
// programming error of the caller, so the process stops with one diagnostic line.
#pragma once

namespace symdyn {

/// Writes "file:line: function: Assertion `condition' failed." on stderr and aborts.
[[noreturn]] void check_failed(const char* file, int line, const char* function,
                               const char* condition);

}  // namespace symdyn

/// Checks `cond`; `function` is the function text named in the diagnostic.
#define SYMDYN_CHECK(cond, function) \
  ((cond) ? static_cast<void>(0) : ::symdyn::check_failed(__FILE__, __LINE__, function, #cond))
