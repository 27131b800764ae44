/*
 * Ends the process after a failed check, flushing stdout first so that earlier output precedes the
 * message.
 */
#include <cstdio>
#include <cstdlib>

#include <symdyn/check.h>

namespace symdyn {

void check_failed(const char* file, int line, const char* function, const char* condition) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, function, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace symdyn
