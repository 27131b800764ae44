// Progress of long library calls, for a front end to show: the algorithms report how far they
// are, a listener set on the calling thread hears it (a progress line, a notebook bar).
#pragma once

#include <cstdint>

namespace symdyn {

/// How far one long call is: `what` names the work ("semigroup"), `unit` what is counted
/// ("elements"), `done` how many so far, `total` how many in all (0: not known in advance).
struct ProgressReport {
  const char* what;
  const char* unit;
  uint64_t done;
  uint64_t total;
};

/// Hears the reports of the calling thread's library calls; `context` is passed back.
using ProgressListener = void (*)(const ProgressReport& report, void* context);

/// Sets (or, with null, removes) the calling thread's listener; answers the previous one.
ProgressListener set_progress_listener(ProgressListener listener, void* context) noexcept;

/// Called by long loops, a few times a second or more: passes the figures to the thread's
/// listener, if any (nothing else happens without one). The listener may throw Cancelled.
void report_progress(const char* what, const char* unit, uint64_t done, uint64_t total = 0);

}  // namespace symdyn
