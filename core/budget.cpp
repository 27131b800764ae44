/*
 * Counts charged bytes for the whole process against one limit, and lets long computations be
 * stopped. Charges end in memory_charge, which throws MemoryBudgetError instead of passing the
 * limit; MemoryCharge and ChargedText resize a charge they hold through it. The limit is the
 * explicit one if set, otherwise a default worked out once from the environment, the cgroup and
 * the physical memory. Cancellation is independent of this: check_cancel looks at a flag shared by
 * all threads, then at the calling thread's own poll.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <symdyn/budget.h>

#include "cgroup.h"

namespace symdyn {

namespace {

std::atomic<uint64_t> in_use{0};
// Zero stands for "not set", so set_memory_limit(0) brings back the cached default.
std::atomic<uint64_t> explicit_limit{0};
std::atomic<bool> cancel_flag{false};
thread_local CancelPoll cancel_poll = nullptr;
thread_local std::chrono::steady_clock::time_point next_poll{};

uint64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return uint64_t{1} << 62;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

uint64_t default_limit() {
  if (const char* env = std::getenv("SYMDYN_MAX_MEMORY")) {
    uint64_t bytes = 0;
    if (parse_size(env, bytes)) return bytes;
    std::fprintf(stderr, "error: %s\n", memory_setting_problem().c_str());
  }
  // A fifth is left for what the budget does not count (the program, the allocator's slack,
  // the page cache that a cgroup charges too), so that the budget's error comes before the
  // out-of-memory killer.
  uint64_t memory = physical_memory();
  const uint64_t group = own_cgroup_memory_limit();
  if (group != 0 && group < memory) memory = group;
  // Dividing first matters: 2^62 * 4 would wrap to 0.
  return memory / 5 * 4;
}

uint64_t saturated_sum(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t cached_default() {
  // Computed at the first use only, so later changes to the environment variable do not move the
  // limit.
  static const uint64_t limit = default_limit();
  return limit;
}

}  // namespace

std::string memory_setting_problem() {
  const char* env = std::getenv("SYMDYN_MAX_MEMORY");
  uint64_t bytes = 0;
  if (env == nullptr || parse_size(env, bytes)) return "";
  return std::string("SYMDYN_MAX_MEMORY: not a size: '") + env +
         "' (expected a size such as 512M or 2G)";
}

std::string budget_message(uint64_t needed, uint64_t limit, const char* setting) {
  return "needs more than " + format_size(needed) + " of memory (limit " + format_size(limit) +
         "; set " + setting + ")";
}

MemoryBudgetError::MemoryBudgetError(uint64_t needed, uint64_t limit)
    : needed_(needed), limit_(limit), message_(budget_message(needed, limit)) {}

uint64_t memory_limit() {
  const uint64_t set = explicit_limit.load(std::memory_order_relaxed);
  return set != 0 ? set : cached_default();
}

void set_memory_limit(uint64_t bytes) {
  explicit_limit.store(bytes, std::memory_order_relaxed);
}

uint64_t memory_in_use() {
  return in_use.load(std::memory_order_relaxed);
}

void memory_charge(uint64_t bytes) {
  if (bytes == 0) return;
  const uint64_t limit = memory_limit();
  uint64_t now = in_use.load(std::memory_order_relaxed);
  for (;;) {
    // Written as a subtraction because now + bytes could wrap; the first test keeps limit - bytes
    // from wrapping in turn. With limit 100 and bytes 30, now = 70 passes and 71 throws.
    if (bytes > limit || now > limit - bytes)
      throw MemoryBudgetError(saturated_sum(now, bytes), limit);
    // A failed exchange reloads `now`, so the limit is tested again and two threads cannot both
    // take the last free bytes.
    if (in_use.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed)) return;
  }
}

void memory_release(uint64_t bytes) noexcept {
  if (bytes != 0) in_use.fetch_sub(bytes, std::memory_order_relaxed);
}

// Reserves nothing: another thread may use up the room before a later memory_charge.
void memory_check(uint64_t bytes) {
  const uint64_t limit = memory_limit();
  const uint64_t now = memory_in_use();
  if (bytes > limit || now > limit - bytes)
    throw MemoryBudgetError(saturated_sum(now, bytes), limit);
}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept {
  if (this != &other) {
    memory_release(bytes_);
    bytes_ = other.bytes_;
    // Leaves a single owner, so the moved bytes are not released twice.
    other.bytes_ = 0;
  }
  return *this;
}

void MemoryCharge::set(uint64_t bytes) {
  if (bytes > bytes_) {
    // Only the growth is charged. If this throws, bytes_ still holds the old amount and matches
    // the global count.
    memory_charge(bytes - bytes_);
  } else {
    memory_release(bytes_ - bytes);
  }
  bytes_ = bytes;
}

std::string format_size(uint64_t bytes) {
  static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  int unit = 0;
  double value = static_cast<double>(bytes);
  while (value >= 1024 && unit < 6) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f" : "%.1f", value);
  std::string shown = text;
  // One decimal, dropped when it rounds to zero: "1.5 KiB", "64 MiB", never "1.0 MiB".
  if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0)
    shown.resize(shown.size() - 2);
  return shown + " " + units[unit];
}

// Leaves `bytes` untouched on failure. "1.5g" gives 1.5 * 1024^3 = 1610612736; a blank before the
// unit is refused.
bool parse_size(const std::string& text, uint64_t& bytes) {
  size_t i = 0;
  double value = 0;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      digits = true;
    }
  }
  if (!digits) return false;
  std::string unit = text.substr(i);
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "MIB" shrinks to "MI", then "M"; the size test keeps a lone "B", which means plain bytes.
  if (unit.size() > 1 && unit.back() == 'B') unit.pop_back();
  if (unit.size() > 1 && unit.back() == 'I') unit.pop_back();
  static const std::string prefixes = "KMGTPE";
  double factor = 1;
  if (unit == "B" || unit.empty()) {
  } else if (unit.size() == 1 && prefixes.find(unit[0]) != std::string::npos) {
    factor = std::pow(1024.0, static_cast<double>(prefixes.find(unit[0]) + 1));
  } else {
    return false;
  }
  const double total = std::floor(value * factor);
  // The upper bound lies just under 2^63, so the cast below is well defined. Zero is refused too.
  if (total < 1 || total >= 9.2e18) return false;
  bytes = static_cast<uint64_t>(total);
  return true;
}

void request_cancel() noexcept {
  cancel_flag.store(true, std::memory_order_relaxed);
}

void clear_cancel() noexcept {
  cancel_flag.store(false, std::memory_order_relaxed);
}

bool cancel_requested() noexcept {
  return cancel_flag.load(std::memory_order_relaxed);
}

void set_cancel_poll(CancelPoll poll) noexcept {
  cancel_poll = poll;
}

void poll_cancel_after(std::chrono::nanoseconds delay) noexcept {
  next_poll = std::chrono::steady_clock::now() + delay;
}

void check_cancel() {
  // Throwing does not reset the flag: every later check throws until clear_cancel.
  if (cancel_flag.load(std::memory_order_relaxed)) throw Cancelled();
  if (cancel_poll == nullptr) return;
  // Polls are rate-limited: asking an interpreter costs far more than a flag.
  const auto now = std::chrono::steady_clock::now();
  if (now < next_poll) return;
  // Set before the call, so the interval holds even if the poll itself throws.
  next_poll = now + std::chrono::milliseconds(20);
  if (cancel_poll()) throw Cancelled();
}

ChargedText::int_type ChargedText::overflow(int_type c) {
  // Nothing to write; the non-eof result reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  append(&ch, 1);
  return c;
}

std::streamsize ChargedText::xsputn(const char* s, std::streamsize n) {
  append(s, static_cast<std::size_t>(n));
  return n;
}

void ChargedText::append(const char* s, std::size_t n) {
  if (text_.size() + n > text_.capacity()) {
    const std::size_t want = std::max(2 * text_.capacity(), text_.size() + n);
    // Charged before the allocation, so a refusal leaves the text as it was. Capacity 100, size 90
    // and n = 20 charge max(200, 110) = 200.
    charge_.set(want);
    text_.reserve(want);
  }
  text_.append(s, n);
}

}  // namespace symdyn
