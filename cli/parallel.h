// Work spread over threads with the results used in order: workers take tasks from a
// generator and compute them side by side; the calling thread consumes the results strictly
// in the generator's order, so the output is the same for any number of threads. Workers run
// at most a window of tasks ahead of the consumer, which bounds the memory held by results.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace symdyn::cli {

/// `next(task)` fills the next task and returns true, or returns false when there are no
/// more; it is called under a lock, one call at a time. `work(task)` computes a Result on any
/// thread and must only touch plain data. `consume(task, result)` runs on the calling thread
/// in the order of `next`. With jobs <= 1 everything runs on the calling thread. An exception
/// from any of them stops the run and is rethrown here once the workers have ended.
template <class Task, class Result, class Next, class Work, class Consume>
void ordered_parallel(unsigned jobs, Next&& next, Work&& work, Consume&& consume) {
  if (jobs <= 1) {
    Task task{};
    while (next(task)) {
      Result result = work(task);
      consume(task, std::move(result));
    }
    return;
  }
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

  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (unsigned i = 0; i < jobs; ++i) threads.emplace_back(worker);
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
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace symdyn::cli
