// Files written in full or not at all: the text goes to a temporary file beside the target,
// which replaces the target only once everything is written and synced. A failed or
// interrupted write leaves the earlier file as it was.
#pragma once

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <string>

namespace symdyn {

/// One output file. A regular file, or a name that does not exist yet, is written through a
/// temporary file ".NAME.PID.XXXXXX.tmp" in the same directory (PID the process id; NAME cut
/// short when the whole would pass the directory's name limit) and renamed over the target
/// by `commit`; anything else (a pipe, a device such as /dev/null) is written in place. An
/// existing file that lies in a directory where no temporary file may be created is not
/// written at all ("cannot replace PATH safely: its directory is not writable"). The file
/// that replaces an existing one is a new inode: it keeps the permission bits, the group
/// and the owner (the owner only where the process may give it, as root may), while other
/// hard links to the old file keep the old contents. A new file gets `mode` less the umask.
/// Before writing, `open` removes the temporaries of the same target whose process no longer
/// exists (left by a process killed while writing). Until `commit` the temporary file is
/// removed by the destructor, by `abandon`, by the process's normal exit and by
/// `remove_temporary_files` (which a signal handler may call).
class AtomicFile {
 public:
  /// Not yet open: `stream()` writes nowhere.
  AtomicFile();
  /// Drops an uncommitted file (as `abandon`).
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Starts writing `path`; false when it cannot be (then `error()` and `errnum()` say why),
  /// as for a file that exists but may not be written.
  bool open(const std::string& path, mode_t mode = 0666);
  /// The stream to write the contents to. Once a write fails, or cancellation is requested
  /// (<symdyn/budget.h>), the stream stops writing and `commit` fails.
  std::ostream& stream();
  /// Writes out the buffered text, syncs the file and renames it over the target. False on
  /// failure, with the temporary file removed and the target untouched. Throws Cancelled
  /// when cancellation was requested meanwhile.
  bool commit();
  /// Drops what was written; the target stays as it was.
  void abandon() noexcept;

  /// The system's reason for the last failure ("No space left on device"), or "".
  const std::string& error() const { return error_; }
  /// The errno of the last failure, or 0.
  int errnum() const { return errnum_; }
  /// True when the target is written in place (not a regular file).
  bool in_place() const { return in_place_; }
  /// True when `open` refused an existing file whose directory is not writable; `error()`
  /// is then the whole message, naming the file.
  bool unsafe() const { return unsafe_; }

 private:
  class Buffer;
  bool fail(int errnum);
  void close_fd() noexcept;

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool in_place_ = false;
  bool unsafe_ = false;
  int slot_ = -1;
  int errnum_ = 0;
  std::string error_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
  std::ostream nowhere_{nullptr};
};

/// Removes every temporary file of an AtomicFile not yet committed or abandoned.
/// Async-signal-safe: for a handler that ends the process at once.
void remove_temporary_files() noexcept;

}  // namespace symdyn
