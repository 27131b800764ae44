// Files replaced whole: the earlier file survives every failure, and nothing is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace symdyn
