// The memory budget: structures that grow with the input charge their bytes here, so a run
// that would exceed the machine ends with one clear error instead of the out-of-memory killer.
// Long computations also poll a cancellation flag here at their outer loops.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <streambuf>
#include <string>

namespace symdyn {

/// The budget's error text: "needs more than NEEDED of memory (limit LIMIT; set SETTING)",
/// where SETTING names how the user raises the limit.
std::string budget_message(uint64_t needed, uint64_t limit, const char* setting = "--max-memory");

/// Thrown when a charge would take the bytes in use past the limit. `what()` is
/// budget_message(needed, limit).
class MemoryBudgetError : public std::bad_alloc {
 public:
  MemoryBudgetError(uint64_t needed, uint64_t limit);
  const char* what() const noexcept override { return message_.c_str(); }
  uint64_t needed() const { return needed_; }
  uint64_t limit() const { return limit_; }

 private:
  uint64_t needed_, limit_;
  std::string message_;
};

/// The limit in bytes: set_memory_limit's value, else SYMDYN_MAX_MEMORY (read once), else 80%
/// of the smallest of the physical memory and the memory limits of the process's own control
/// groups and their ancestors (cgroup v2 "memory.max", cgroup v1 "memory.limit_in_bytes").
uint64_t memory_limit();

/// "" when SYMDYN_MAX_MEMORY is unset or a size that parse_size takes, else "SYMDYN_MAX_MEMORY:
/// not a size: 'TEXT' (expected a size such as 512M or 2G)" (an empty text and 0 included):
/// for front ends that refuse to start with it. The library itself then writes this as an
/// "error: " line when it first needs the limit, and uses the default.
std::string memory_setting_problem();

/// Sets the limit (0 restores the default of memory_limit()). Thread-safe.
void set_memory_limit(uint64_t bytes);

/// The bytes charged now (all threads).
uint64_t memory_in_use();

/// Charges `bytes`; throws MemoryBudgetError (charging nothing) when in use + bytes would pass
/// the limit. Thread-safe.
void memory_charge(uint64_t bytes);

/// Returns `bytes` charged earlier.
void memory_release(uint64_t bytes) noexcept;

/// Throws MemoryBudgetError when a structure of `bytes` would not fit beside what is in use;
/// charges nothing. For sizes known before allocating.
void memory_check(uint64_t bytes);

/// Charges held by one object: grow() charges the difference to a new total, the destructor
/// releases everything. Cheap to call on every growth step of a vector.
class MemoryCharge {
 public:
  MemoryCharge() = default;
  explicit MemoryCharge(uint64_t bytes) { set(bytes); }
  MemoryCharge(const MemoryCharge&) = delete;
  MemoryCharge& operator=(const MemoryCharge&) = delete;
  MemoryCharge(MemoryCharge&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
  MemoryCharge& operator=(MemoryCharge&& other) noexcept;
  ~MemoryCharge() { memory_release(bytes_); }

  /// Makes the charge `bytes` in total (charging or releasing the difference).
  void set(uint64_t bytes);
  /// Adds `bytes` to the charge.
  void add(uint64_t bytes) { set(bytes_ + bytes); }
  uint64_t bytes() const { return bytes_; }

 private:
  uint64_t bytes_ = 0;
};

/// Text that charges the budget as it grows, for writers that return what they write as a
/// whole (printed forms, file forms, drawings). Writes past the limit throw MemoryBudgetError;
/// an ostream on it passes that on only with badbit in its exceptions().
class ChargedText : public std::streambuf {
 public:
  /// The text written so far; the charge stays until this object goes.
  std::string take() { return std::move(text_); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void append(const char* s, std::size_t n);
  std::string text_;
  MemoryCharge charge_;
};

/// A size in bytes as text: "512 B", "1.5 KiB", "64 MiB", "2.3 GiB" (binary units, one
/// decimal unless whole).
std::string format_size(uint64_t bytes);

/// Parses "123", "64K", "100M", "1.5G", "2T" (binary units; an optional "B", "iB" suffix,
/// any case). Returns false for anything else, for 0, and for sizes past 2^63.
bool parse_size(const std::string& text, uint64_t& bytes);

/// Thrown by check_cancel() once cancellation was requested.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

/// Asks every running computation to stop at its next check (async-signal-safe).
void request_cancel() noexcept;

/// Clears a request, before the next computation.
void clear_cancel() noexcept;

/// True once request_cancel() was called and not cleared.
bool cancel_requested() noexcept;

/// A function polled by check_cancel() on the calling thread (for instance one that asks an
/// interpreter whether a signal arrived); it returns true to cancel. Null removes it.
using CancelPoll = bool (*)();
void set_cancel_poll(CancelPoll poll) noexcept;

/// Makes this thread's next poll due `delay` from now (polls otherwise come 20 ms apart): for
/// a front end that hears from every call that lasts, and from no shorter one.
void poll_cancel_after(std::chrono::nanoseconds delay) noexcept;

/// Throws Cancelled when cancellation was requested or the thread's poll says so. Called at
/// the outer loops of long computations; cheap enough for once per step.
void check_cancel();

}  // namespace symdyn
