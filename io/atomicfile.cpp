#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <streambuf>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>

namespace symdyn {

namespace {

// The temporary files in progress, for removal from a signal handler or at exit: plain
// atomic slots, since a handler can take no lock. More files at once than slots are still
// removed by their owners, only not by a handler.
constexpr int kSlots = 32;
std::atomic<char*> pending[kSlots];

int remember(const std::string& path) {
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(remove_temporary_files); });
  char* copy = strdup(path.c_str());
  if (copy == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (pending[i].compare_exchange_strong(expected, copy)) return i;
  }
  std::free(copy);
  return -1;
}

void forget(int slot) noexcept {
  if (slot >= 0) std::free(pending[slot].exchange(nullptr));
}

// The directory of a path, with its final slash ("" for a bare name), and the name.
std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Room a temporary's name takes beyond the target's name: "." before it, then "." PID (ten
// digits at most) "." six letters ".tmp".
constexpr size_t kTemporaryExtra = 1 + 1 + 10 + 1 + 6 + 4;

// The part of the target's name that its temporaries carry: the whole name, or as much of it
// as leaves room for the rest within the directory's name limit.
std::string temporary_stem(const std::string& target) {
  const std::string dir = directory_of(target);
  long name_max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  const std::string name = name_of(target);
  const size_t room = static_cast<size_t>(name_max) > kTemporaryExtra
                          ? static_cast<size_t>(name_max) - kTemporaryExtra
                          : 1;
  return name.size() <= room ? name : name.substr(0, room);
}

// The process that made the temporary `entry` of a target with this stem: its process id,
// or 0 when `entry` is no such temporary.
pid_t temporary_owner(const std::string& entry, const std::string& stem) {
  const std::string head = "." + stem + ".";
  constexpr size_t tail = 1 + 6 + 4;  // "." six letters ".tmp"
  if (entry.size() < head.size() + 1 + tail || entry.compare(0, head.size(), head) != 0 ||
      entry.compare(entry.size() - 4, 4, ".tmp") != 0 || entry[entry.size() - tail] != '.') {
    return 0;
  }
  const std::string digits = entry.substr(head.size(), entry.size() - tail - head.size());
  if (digits.empty() || digits.size() > 10 ||
      digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') {
    return 0;
  }
  const long long pid = std::stoll(digits);
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporaries beside `target` that processes now gone left behind (killed before
// they could remove them). A process that still exists, or may exist, keeps its own.
void remove_stale_temporaries(const std::string& target) {
  const std::string dir = directory_of(target);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  const std::string stem = temporary_stem(target);
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(d)) {
    const pid_t owner = temporary_owner(e->d_name, stem);
    if (owner == 0 || owner == self) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    (void)::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

// Creates a fresh temporary file beside `target`, named after it and this process; -1 with
// errno set on failure.
int create_temporary(const std::string& target, mode_t mode, std::string& temp) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(getpid()));
  const std::string stem = temporary_stem(target);
  const std::string pid = std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix.push_back(letters[rng() % (sizeof letters - 1)]);
    temp = directory_of(target) + "." + stem + "." + pid + "." + suffix + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// True when the directory of `target` takes no new file from this process.
bool directory_unwritable(const std::string& target) {
  const std::string dir = directory_of(target);
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0;
}

}  // namespace

// Buffers the text and writes it to the descriptor in large pieces; the first failure (or a
// cancellation request) stops all further writing.
class AtomicFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }

  /// Writes out what is buffered; false when some write failed.
  bool drain() {
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && errnum_ == 0) {
      if (cancel_requested()) {
        errnum_ = EINTR;
        break;
      }
      const ssize_t written = ::write(fd_, p, left);
      if (written < 0) {
        if (errno != EINTR) errnum_ = errno;
        continue;
      }
      p += written;
      left -= static_cast<size_t>(written);
    }
    setp(data_, data_ + sizeof data_);
    return errnum_ == 0;
  }
  int errnum() const { return errnum_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  // A flush after each line only marks the text complete: it goes out when the buffer fills
  // and at commit, not in one system call per line.
  int sync() override { return errnum_ == 0 ? 0 : -1; }

 private:
  int fd_;
  int errnum_ = 0;
  char data_[1 << 16];
};

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() {
  abandon();
}

bool AtomicFile::fail(int errnum) {
  errnum_ = errnum;
  error_ = errnum == EINTR ? "interrupted" : std::strerror(errnum);
  return false;
}

void AtomicFile::close_fd() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AtomicFile::open(const std::string& path, mode_t mode) {
  abandon();
  errnum_ = 0;
  error_.clear();
  unsafe_ = false;
  target_ = path;
  // A link is followed, so that the file it names is replaced and the link stays.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  // A file its owner made read-only is not replaced behind its back.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return fail(errno);
  in_place_ = exists && !S_ISREG(info.st_mode);
  if (!in_place_) {
    remove_stale_temporaries(target_);
    fd_ = create_temporary(target_, exists ? (info.st_mode & 07777) : mode, temp_);
    if (fd_ >= 0) {
      slot_ = remember(temp_);
      if (exists) {
        // The new file takes the old one's place with its owner and group where this
        // process may give them (root, or the owner keeping a group it belongs to), then its
        // permission bits, which the umask narrowed and a change of owner clears in part.
        if (::fchown(fd_, info.st_uid, info.st_gid) != 0)
          (void)::fchown(fd_, static_cast<uid_t>(-1), info.st_gid);
        (void)::fchmod(fd_, info.st_mode & 07777);
      }
    } else if (const int refused = errno;
               exists && (refused == EACCES || refused == EPERM || refused == EROFS) &&
               directory_unwritable(target_)) {
      // Writing the file in place would leave it neither old nor new when the run fails.
      unsafe_ = true;
      errnum_ = refused;
      error_ = "cannot replace " + path + " safely: its directory is not writable";
      return false;
    } else {
      return fail(refused);
    }
  }
  if (in_place_) {
    temp_.clear();
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd_ < 0) return fail(errno);
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
  return true;
}

std::ostream& AtomicFile::stream() {
  return stream_ ? *stream_ : nowhere_;
}

bool AtomicFile::commit() {
  if (fd_ < 0) return fail(EBADF);
  stream_->flush();
  int code = 0;
  if (!buffer_->drain() || !stream_->good())
    code = buffer_->errnum() != 0 ? buffer_->errnum() : EIO;
  if (code == 0 && cancel_requested()) code = EINTR;
  if (code == 0 && !in_place_ && ::fsync(fd_) != 0) code = errno;
  if (::close(fd_) != 0 && code == 0) code = errno;
  fd_ = -1;
  if (code == 0 && !in_place_ && ::rename(temp_.c_str(), target_.c_str()) != 0) code = errno;
  if (code == 0) temp_.clear();
  abandon();
  if (code == EINTR) check_cancel();
  if (code != 0) return fail(code);
  if (!in_place_) {
    // The new name is durable once its directory is.
    const std::string dir_name = directory_of(target_);
    const int dir =
        ::open(dir_name.empty() ? "." : dir_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

void AtomicFile::abandon() noexcept {
  stream_.reset();
  buffer_.reset();
  close_fd();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  forget(slot_);
  slot_ = -1;
}

void remove_temporary_files() noexcept {
  for (auto& slot : pending) {
    if (char* path = slot.load()) ::unlink(path);
  }
}

}  // namespace symdyn
