// The thread's progress listener.
#include <symdyn/progress.h>

namespace symdyn {

namespace {

thread_local ProgressListener listener_ = nullptr;
thread_local void* context_ = nullptr;

}  // namespace

// Affects the calling thread only; a null listener turns reports off. The former context is not
// returned, so a caller restoring the previous listener must pass its context again.
ProgressListener set_progress_listener(ProgressListener listener, void* context) noexcept {
  const ProgressListener previous = listener_;
  listener_ = listener;
  context_ = context;
  return previous;
}

void report_progress(const char* what, const char* unit, uint64_t done, uint64_t total) {
  if (listener_ != nullptr) listener_(ProgressReport{what, unit, done, total}, context_);
}

}  // namespace symdyn
