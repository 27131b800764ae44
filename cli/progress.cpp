/*
 * Keeps one status line on stderr that overwrites itself, and feeds it either from direct calls or
 * from the library's progress reports. An update first lets a pending interrupt stop the run, then
 * either draws new figures or puts back the saved text that a clear took away. Two flags carry the
 * state between calls: whether the line is on screen, and whether it is due back. Finishing resets
 * both and turns drawing off for good, so the destructor can repeat it without effect.
 */
#include "progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <symdyn/budget.h>

namespace symdyn::cli {

std::string format_duration(double seconds) {
  // Converting NaN or infinity to an integer is undefined, so they stop here; draw also passes -1
  // for an unknown time left, which prints as "?".
  if (!std::isfinite(seconds) || seconds < 0) return "?";
  // Rounds to the nearest second: 3723.4 becomes 3723, printed as 1:02:03.
  const auto total = static_cast<uint64_t>(seconds + 0.5);
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                static_cast<unsigned long long>(total / 3600),
                static_cast<unsigned long long>(total / 60 % 60),
                static_cast<unsigned long long>(total % 60));
  return text;
}

LibraryProgress::LibraryProgress()
    : previous_(set_progress_listener(&LibraryProgress::hear, this)) {}

LibraryProgress::~LibraryProgress() {
  set_progress_listener(previous_, nullptr);
  if (line_) line_->finish();
}

void LibraryProgress::hear(const ProgressReport& report, void* self) {
  auto& shown = *static_cast<LibraryProgress*>(self);
  if (!shown.line_)
    shown.line_ = std::make_unique<Progress>(report.what, report.unit, report.total);
  shown.line_->update(report.done);
}

Progress::Progress(std::string what, std::string unit, uint64_t total)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      total_(total),
      enabled_(isatty(STDERR_FILENO) == 1),
      results_on_terminal_(isatty(STDOUT_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

Progress::~Progress() {
  finish();
}

void Progress::update(uint64_t done) {
  // Every long loop reports progress, so this is where an interrupt stops it.
  check_cancel();
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // last_ starts equal to start_, so a run shorter than a second never draws.
  if (now - last_ >= std::chrono::seconds(1)) {
    last_ = now;
    draw(done, std::chrono::duration<double>(now - start_).count());
  } else if (cleared_) {
    // The same figures again: they change at most once a second.
    std::fputs(line_.c_str(), stderr);
    std::fflush(stderr);
    cleared_ = false;
    drawn_ = true;
  }
}

void Progress::draw(uint64_t done, double seconds) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char line[256];
  if (total_ > 0) {
    // With 100 of 400 items done in 50 s the rate is 2/s, so 300 / 2 = 150 s are left, shown as
    // 0:02:30.
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : -1.0;
    std::snprintf(line, sizeof line, "\r%s: %llu/%llu %s (%.1f%%), %.4g/s, %s left\x1b[K",
                  what_.c_str(), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total_), unit_.c_str(),
                  100.0 * static_cast<double>(done) / static_cast<double>(total_), rate,
                  format_duration(left).c_str());
  } else {
    std::snprintf(line, sizeof line, "\r%s: %llu %s, %.4g/s, %s elapsed\x1b[K", what_.c_str(),
                  static_cast<unsigned long long>(done), unit_.c_str(), rate,
                  format_duration(seconds).c_str());
  }
  line_ = line;
  std::fputs(line, stderr);
  std::fflush(stderr);
  drawn_ = true;
  cleared_ = false;
}

void Progress::erase() {
  if (!drawn_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

void Progress::clear() {
  if (!drawn_ || !results_on_terminal_) return;
  erase();
  cleared_ = true;
}

void Progress::finish() {
  erase();
  cleared_ = false;
  enabled_ = false;
}

}  // namespace symdyn::cli
