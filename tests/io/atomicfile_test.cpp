// Files replaced whole: the earlier file survives every failure, and nothing is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>
#include <symdyn/ioatom.h>
#include <symdyn/values.h>

#include "io_fixtures.h"

namespace symdyn {
namespace {

using io_test::slurp;

class AtomicFileTest : public io_test::ScratchDir {
 protected:
  // The names in the directory, so that a temporary file left behind shows.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void write_file(const std::string& name, const std::string& text) const {
    std::ofstream(path(name)) << text;
  }
};

// Writes fail past this many bytes, as on a full disk: the file size limit, with the signal
// it raises ignored, makes write() fail with EFBIG on a real regular file.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST_F(AtomicFileTest, CommitReplacesTheFileAndKeepsItsMode) {
  write_file("out.txt", "old");
  chmod(path("out.txt").c_str(), 0640);
  AtomicFile file;
  ASSERT_TRUE(file.open(path("out.txt")));
  EXPECT_FALSE(file.in_place());
  file.stream() << "new text\n";
  EXPECT_EQ(slurp(path("out.txt")), "old");  // nothing visible before the commit
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(slurp(path("out.txt")), "new text\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  struct stat info {};
  stat(path("out.txt").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A new file gets the mode asked for, less the umask; a link stays a link to the new text.
  const mode_t mask = umask(022);
  AtomicFile fresh;
  ASSERT_TRUE(fresh.open(path("new.txt"), 0666));
  fresh.stream() << "x";
  ASSERT_TRUE(fresh.commit());
  umask(mask);
  stat(path("new.txt").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  std::filesystem::create_symlink("out.txt", path("link.txt"));
  AtomicFile through_link;
  ASSERT_TRUE(through_link.open(path("link.txt")));
  through_link.stream() << "via link";
  ASSERT_TRUE(through_link.commit());
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.txt")));
  EXPECT_EQ(slurp(path("out.txt")), "via link");
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
  write_file("out.txt", "the good result\n");
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(path("out.txt")));
    FileSizeLimit limit(4096);
    file.stream() << std::string(100000, 'x');
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.errnum(), EFBIG);
    EXPECT_EQ(file.error(), "File too large");
  }
  EXPECT_EQ(slurp(path("out.txt")), "the good result\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});

  // write_atom names the cause and leaves the earlier file too.
  SA big(3, 1);
  for (int i = 0; i < 20000; ++i) big.transitions.push_back({0, 0, 1});
  {
    FileSizeLimit limit(4096);
    ::testing::internal::CaptureStderr();
    write_atom(UList(new SAAtom(big)), UList(path("out.txt")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: write_atom: cannot write " + path("out.txt") + ": File too large\n");
  }
  EXPECT_EQ(slurp(path("out.txt")), "the good result\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFileTest, AbandonedOrInterruptedWritesLeaveNothing) {
  write_file("out.txt", "old");
  {
    AtomicFile dropped;  // the destructor drops an uncommitted file
    ASSERT_TRUE(dropped.open(path("out.txt")));
    dropped.stream() << "half";
    EXPECT_EQ(names().size(), 2u);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  {
    // What a signal handler does before it ends the process.
    AtomicFile pending;
    ASSERT_TRUE(pending.open(path("out.txt")));
    remove_temporary_files();
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  }
  AtomicFile cancelled;
  ASSERT_TRUE(cancelled.open(path("out.txt")));
  cancelled.stream() << std::string(1 << 17, 'y');
  request_cancel();
  EXPECT_THROW(cancelled.commit(), Cancelled);
  clear_cancel();
  EXPECT_EQ(slurp(path("out.txt")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFileTest, DevicesAreWrittenInPlaceAndOpenFailuresSayWhy) {
  AtomicFile null_device;
  ASSERT_TRUE(null_device.open("/dev/null"));
  EXPECT_TRUE(null_device.in_place());
  null_device.stream() << "gone";
  EXPECT_TRUE(null_device.commit());
  if (access("/dev/full", W_OK) == 0) {
    AtomicFile full;
    ASSERT_TRUE(full.open("/dev/full"));
    full.stream() << "x";
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(full.error(), "No space left on device");
  }
  AtomicFile nowhere;
  EXPECT_FALSE(nowhere.open(path("no-such-dir/out.txt")));
  EXPECT_EQ(nowhere.error(), "No such file or directory");
}

// The process id of a process that has ended (and been reaped): no process has it now.
pid_t dead_pid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(AtomicFileTest, TheNewFileKeepsOwnerGroupAndModeAndIsANewInode) {
  write_file("out.txt", "old");
  std::filesystem::create_hard_link(path("out.txt"), path("link.txt"));
  const bool root = geteuid() == 0;
  // As root, the file of another user: the replacement must stay that user's.
  if (root) {
    ASSERT_EQ(chown(path("out.txt").c_str(), 12345, 23456), 0);
  }
  chmod(path("out.txt").c_str(), root ? 02640 : 0640);
  struct stat before {};
  stat(path("out.txt").c_str(), &before);
  AtomicFile file;
  ASSERT_TRUE(file.open(path("out.txt")));
  file.stream() << "new";
  ASSERT_TRUE(file.commit());
  struct stat after {};
  stat(path("out.txt").c_str(), &after);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(slurp(path("out.txt")), "new");
  EXPECT_EQ(slurp(path("link.txt")), "old");  // another link keeps the old inode
  if (!root) GTEST_SKIP() << "not root: a file of another owner cannot be made here";
}

// Runs `body` in a child process, as an unprivileged user when this process is root, and
// answers its exit status.
template <typename Body>
int as_unprivileged(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(AtomicFileTest, AFileInADirectoryThatIsNotWritableIsRefusedUntouched) {
  // A directory its user cannot write, holding a file its user can.
  const std::string dir = path("locked");
  std::filesystem::create_directory(dir);
  const std::string out = dir + "/out.txt";
  std::ofstream(out) << "the old result\n";
  chmod(out.c_str(), 0666);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
  }
  chmod(dir.c_str(), 0555);
  chmod(dir_.c_str(), 0711);  // the unprivileged user passes through the scratch directory
  const int status = as_unprivileged([&] {
    if (access(out.c_str(), W_OK) != 0 || access(dir.c_str(), W_OK) == 0) return 2;
    AtomicFile file;
    if (file.open(out)) return 3;
    if (!file.unsafe()) return 4;
    if (file.error() != "cannot replace " + out + " safely: its directory is not writable")
      return 5;
    // write_atom says so on its "cannot open" line.
    ::testing::internal::CaptureStderr();
    write_atom(UList(new CAAtom(CA(3, 2, 110))), UList(out));
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (said != "write_atom:  cannot open " + out + " (cannot replace " + out +
                    " safely: its directory is not writable)\n")
      return 6;
    return 0;
  });
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp(out), "the old result\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(AtomicFileTest, TemporariesOfProcessesThatAreGoneAreRemoved) {
  const std::string dead = std::to_string(dead_pid());
  const std::string alive = std::to_string(getppid());
  write_file("out.txt", "old");
  const std::vector<std::string> stale = {".out.txt." + dead + ".aB3xYz.tmp"};
  const std::vector<std::string> kept = {
      ".out.txt." + alive + ".aB3xYz.tmp",   // its process still runs
      ".other.txt." + dead + ".aB3xYz.tmp",  // another target's
      ".out.txt.aB3xYz.tmp",                 // no process id: whose it is, is unknown
      ".out.txt.0" + dead + ".aB3xYz.tmp",   // not a process id as written
      ".out.txt." + dead + ".aB3xY.tmp",     // not six letters
      "out.txt." + dead + ".aB3xYz.tmp",
  };
  for (const auto& n : stale) write_file(n, "half");
  for (const auto& n : kept) write_file(n, "half");
  AtomicFile file;
  ASSERT_TRUE(file.open(path("out.txt")));
  // Its own temporary carries its process id.
  std::vector<std::string> during = names();
  EXPECT_EQ(std::count_if(during.begin(), during.end(),
                          [](const std::string& n) {
                            return n.rfind(".out.txt." + std::to_string(getpid()) + ".", 0) == 0;
                          }),
            1);
  file.stream() << "new";
  ASSERT_TRUE(file.commit());
  std::vector<std::string> want = kept;
  want.push_back("out.txt");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names(), want);
}

TEST_F(AtomicFileTest, NamesUpToTheLimitAreWrittenWithShortenedTemporaries) {
  const long name_max = pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 30);
  const std::string dead = std::to_string(dead_pid());
  for (long length : {name_max - 30, name_max - 11, name_max - 1, name_max}) {
    const std::string name(static_cast<size_t>(length), 'n');
    write_file(name, "old");
    // A temporary left by a killed writer of the same long name, shortened the same way.
    const std::string stem = name.substr(0, std::min<size_t>(name.size(), name_max - 23));
    write_file("." + stem + "." + dead + ".aB3xYz.tmp", "half");
    AtomicFile file;
    ASSERT_TRUE(file.open(path(name))) << length << ": " << file.error();
    file.stream() << "new";
    ASSERT_TRUE(file.commit()) << length << ": " << file.error();
    EXPECT_EQ(slurp(path(name)), "new");
    EXPECT_EQ(names(), std::vector<std::string>{name}) << length;
    std::filesystem::remove(path(name));
  }
}

}  // namespace
}  // namespace symdyn
