// The helper thread that drops the partial results of cancelled calls.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <symdyn/atom.h>

namespace symdyn {

namespace {

// Made once and never destroyed: the detached thread may outlive every static destructor.
struct Releaser {
  std::mutex mutex;
  std::condition_variable wake;  // a batch came, or the queue ran empty
  std::deque<std::vector<UList>> queue;
  bool busy = false;     // the thread is dropping a batch
  bool started = false;  // the thread exists
  bool refused = false;  // the system would not make it

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !queue.empty(); });
      std::vector<UList> batch = std::move(queue.front());
      queue.pop_front();
      busy = true;
      lock.unlock();
      batch.clear();
      // The cells go where the caller's next allocations will find them.
      value_pool.donate_free_cells();
      lock.lock();
      busy = false;
      if (queue.empty()) wake.notify_all();
    }
  }
};

Releaser& releaser() {
  static Releaser* const instance = new Releaser;
  return *instance;
}

}  // namespace

void release_aside(std::vector<UList> values) noexcept {
  Releaser& r = releaser();
  try {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.started && !r.refused) {
      try {
        std::thread([&r] { r.run(); }).detach();
        r.started = true;
      } catch (const std::system_error&) {
        r.refused = true;
      }
    }
    if (r.started) {
      r.queue.push_back(std::move(values));
      r.wake.notify_all();
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  values.clear();  // dropped here, after the lock is gone
}

void release_aside(UList value) noexcept {
  if (value.is_nil()) return;
  std::vector<UList> values;
  try {
    values.push_back(std::move(value));
  } catch (const std::bad_alloc&) {
    return;  // `value` is dropped here
  }
  release_aside(std::move(values));
}

void wait_for_releases() noexcept {
  Releaser& r = releaser();
  std::unique_lock<std::mutex> lock(r.mutex);
  r.wake.wait(lock, [&r] { return r.queue.empty() && !r.busy; });
}

}  // namespace symdyn
