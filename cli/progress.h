// Progress lines on stderr for long runs: shown only when stderr is a terminal, redrawn at
// most once a second, erased when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace symdyn::cli {

class Progress {
 public:
  /// `what` names the run ("classify"), `unit` the items counted ("rules"); `total` 0 means
  /// the total is unknown (no percentage, no time left).
  Progress(std::string what, std::string unit, uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// Records that `done` items are finished; redraws when a second has passed.
  void update(uint64_t done);
  /// Erases the line (if one was drawn) so that a result line can take its place; the next
  /// update draws it again.
  void clear();
  /// Erases the line (if one was drawn); later updates draw nothing.
  void finish();

  bool enabled() const { return enabled_; }

 private:
  void draw(uint64_t done, double seconds);

  std::string what_;
  std::string unit_;
  uint64_t total_;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

/// "1:02:03" for a number of seconds.
std::string format_duration(double seconds);

}  // namespace symdyn::cli
