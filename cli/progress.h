// Progress lines on stderr for long runs: shown only when stderr is a terminal, redrawn at
// most once a second, erased when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <symdyn/progress.h>

namespace symdyn::cli {

class Progress {
 public:
  /// `what` names the run ("classify"), `unit` the items counted ("rules"); `total` 0 means
  /// the total is unknown (no percentage, no time left).
  Progress(std::string what, std::string unit, uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// Records that `done` items are finished (and throws Cancelled once an interrupt arrived);
  /// redraws with the new figures when a second has passed, and puts back at once a line that
  /// `clear` took away.
  void update(uint64_t done);
  /// Makes room for a result line: erases the line when the results go to the same terminal
  /// (with them in a file or a pipe the line stays where it is).
  void clear();
  /// Erases the line (if one was drawn); later updates draw nothing.
  void finish();

  bool enabled() const { return enabled_; }

 private:
  void draw(uint64_t done, double seconds);
  void erase();

  std::string what_;
  std::string unit_;
  uint64_t total_;
  bool enabled_;
  bool results_on_terminal_;
  bool drawn_ = false;
  bool cleared_ = false;  // the line was erased for a result line and is to come back
  std::string line_;      // the text drawn last
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

/// While it lives, the library's progress reports on this thread draw a progress line, made at
/// the first report with the report's names and total (on a terminal only, as `Progress`).
/// Its end erases the line, before the results are written.
class LibraryProgress {
 public:
  LibraryProgress();
  ~LibraryProgress();
  LibraryProgress(const LibraryProgress&) = delete;
  LibraryProgress& operator=(const LibraryProgress&) = delete;

 private:
  static void hear(const ProgressReport& report, void* self);

  std::unique_ptr<Progress> line_;
  std::string what_;
  ProgressListener previous_;
};

/// "1:02:03" for a number of seconds.
std::string format_duration(double seconds);

}  // namespace symdyn::cli
