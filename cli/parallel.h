// Work spread over threads with the results used in order: workers take tasks from a
// generator and compute them side by side; the calling thread consumes the results strictly
// in the generator's order, so the output is the same for any number of threads. Workers run
// at most a window of tasks ahead of the consumer, which bounds the memory held by results.
#pragma once

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace symdyn::cli {

/// How many of `wanted` threads fit in the address space the process may still map (its
/// RLIMIT_AS), leaving half of it for the work: `wanted` without such a limit. A thread takes
/// its stack and the memory arena the allocator reserves for a thread that allocates.
inline unsigned threads_that_fit(unsigned wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  uint64_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const long page = sysconf(_SC_PAGESIZE);
  const uint64_t used = page > 0 ? pages * static_cast<uint64_t>(page) : 0;
  const uint64_t room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
  size_t stack = size_t{8} << 20;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) == 0) {
    (void)pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }
  constexpr uint64_t kArena = uint64_t{64} << 20;
  const uint64_t fit = room / 2 / (stack + kArena);
  return fit < wanted ? static_cast<unsigned>(fit) : wanted;
}

/// Threads made in two steps, so that the work can be sized for the threads the system lets
/// a process make: `start` makes up to `count` threads, each waiting at a gate; `go(keep)`
/// lets threads 0 .. keep-1 run their body and the others end at once. A thread the system
/// refuses (a limit on processes, no address space for its stack) ends the making.
class Crew {
 public:
  Crew() = default;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  ~Crew() {
    go(0);
    join();
  }

  /// Makes up to `count` threads that will run `body(i)` (no more than fit in the address
  /// space, see threads_that_fit); answers how many were made.
  template <class Body>
  unsigned start(unsigned count, Body body) {
    count = threads_that_fit(count);
    fit_ = count;
    for (unsigned i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this, body, i]() mutable {
          {
            std::unique_lock<std::mutex> lock(mutex_);
            gate_.wait(lock, [&] { return open_; });
            if (i >= keep_) return;
          }
          body(i);
        });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    return static_cast<unsigned>(threads_.size());
  }

  /// How many of the `made` threads to let run: all when none was refused, else half, since
  /// a refusal means the process is short of something that the work itself needs too.
  unsigned keep_of(unsigned made) const { return made == fit_ ? made : made / 2; }

  /// Opens the gate: threads 0 .. keep-1 run, the others end. Only the first call counts.
  void go(unsigned keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) return;
    keep_ = keep;
    open_ = true;
    gate_.notify_all();
  }

  void join() {
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable gate_;
  bool open_ = false;
  unsigned keep_ = 0;
  unsigned fit_ = 0;  // the threads asked for that fit in the address space
};

/// The positions [first, first + count) of a work list that one task covers.
struct PositionRun {
  uint64_t first = 0;
  uint64_t count = 0;
};

/// An ordered_parallel `next` that hands out the positions 0 .. total - 1 in consecutive runs
/// of at most `length` (>= 1) positions.
class RunsOf {
 public:
  RunsOf(uint64_t total, uint64_t length) : total_(total), length_(length) {}
  bool operator()(PositionRun& run) {
    if (next_ >= total_) return false;
    run.first = next_;
    run.count = std::min(length_, total_ - next_);
    next_ += run.count;
    return true;
  }

 private:
  uint64_t total_, length_, next_ = 0;
};

/// `next(task)` fills the next task and returns true, or returns false when there are no
/// more; it is called under a lock, one call at a time. `work(task)` computes a Result on any
/// thread and must only touch plain data. `consume(task, result)` runs on the calling thread
/// in the order of `next`. With jobs <= 1 everything runs on the calling thread. An exception
/// from any of them stops the run and is rethrown here once the workers have ended. When the
/// system refuses threads, the work goes on with half of those it made (see Crew), or on the
/// calling thread alone; the results are the same.
template <class Task, class Result, class Next, class Work, class Consume>
void ordered_parallel(unsigned jobs, Next&& next, Work&& work, Consume&& consume) {
  const auto alone = [&] {
    Task task{};
    while (next(task)) {
      Result result = work(task);
      consume(task, std::move(result));
    }
  };
  if (jobs <= 1) return alone();
  const std::size_t window = std::size_t{4} * jobs;
  struct Slot {
    std::optional<Task> task;
    std::optional<Result> result;
  };
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable ready;  // a result arrived, or the run ends
  std::condition_variable space;  // the consumer freed a slot, or the run ends
  uint64_t issued = 0;            // tasks handed out
  uint64_t consumed = 0;          // results taken by the consumer
  bool exhausted = false;
  bool stop = false;
  std::exception_ptr failure;

  const auto fail = [&](std::exception_ptr e) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!failure) failure = std::move(e);
    stop = true;
    ready.notify_all();
    space.notify_all();
  };
  const auto worker = [&]() {
    for (;;) {
      Task task{};
      uint64_t seq = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        space.wait(lock, [&] { return stop || exhausted || issued < consumed + window; });
        if (stop || exhausted) return;
        bool more = false;
        try {
          more = next(task);
        } catch (...) {
          lock.unlock();
          fail(std::current_exception());
          return;
        }
        if (!more) {
          exhausted = true;
          ready.notify_all();
          space.notify_all();
          return;
        }
        seq = issued++;
      }
      try {
        Result result = work(task);
        std::lock_guard<std::mutex> lock(mutex);
        Slot& slot = slots[seq % window];
        slot.task.emplace(std::move(task));
        slot.result.emplace(std::move(result));
        ready.notify_all();
      } catch (...) {
        fail(std::current_exception());
        return;
      }
    }
  };

  Crew crew;
  const unsigned keep = crew.keep_of(crew.start(jobs, [&](unsigned) { worker(); }));
  crew.go(keep);
  if (keep == 0) {
    crew.join();
    return alone();
  }
  try {
    for (;;) {
      std::optional<Task> task;
      std::optional<Result> result;
      {
        std::unique_lock<std::mutex> lock(mutex);
        Slot& slot = slots[consumed % window];
        ready.wait(lock, [&] {
          return stop || slot.result.has_value() || (exhausted && consumed == issued);
        });
        if (stop || !slot.result.has_value()) break;
        task.swap(slot.task);
        result.swap(slot.result);
        ++consumed;
        space.notify_all();
      }
      consume(*task, std::move(*result));
    }
  } catch (...) {
    fail(std::current_exception());
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    space.notify_all();
  }
  crew.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace symdyn::cli
