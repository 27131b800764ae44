// The memory limits of control groups, read from hierarchies laid out in a scratch directory
// as the kernel lays them out.
#include "../../core/cgroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support.h"

namespace symdyn {
namespace {

namespace fs = std::filesystem;

class CgroupLimit : public test_support::ScratchDir {
 protected:
  // Writes `text` to the file `name` under the scratch directory, making its folders.
  void put(const std::string& name, const std::string& text) const {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << text << "\n";
  }
};

TEST_F(CgroupLimit, TheSmallestLimitOverTheGroupAndItsAncestorsInEitherVersion) {
  // A v2 hierarchy: the process's own group has none, its parent one of 1 GiB.
  put("unified/a/b/memory.max", "max");
  put("unified/a/memory.max", "1073741824");
  // A v1 memory hierarchy: 512 MiB on the group, "no limit" (near 2^63) above it.
  put("mem/x/y/memory.limit_in_bytes", "536870912");
  put("mem/x/memory.limit_in_bytes", "9223372036854771712");
  put("mem/memory.limit_in_bytes", "9223372036854771712");
  const std::string v2 = "30 20 0:26 / " + path("unified") + " rw - cgroup2 cgroup2 rw\n";
  const std::string v1 = "40 36 0:36 / " + path("mem") + " rw,relatime - cgroup cgroup rw,memory\n";
  const std::string other = "41 36 0:37 / " + path("cpu") + " rw - cgroup cgroup rw,cpu,cpuacct\n";
  const uint64_t mib = 1 << 20;
  struct Case {
    std::string cgroup, mountinfo;
    uint64_t limit;
  };
  const std::vector<Case> cases = {
      {"0::/a/b\n", v2, 1024 * mib},
      {"4:memory:/x/y\n0::/\n", v1 + other, 512 * mib},
      {"4:memory:/x/y\n0::/a/b\n", other + v2 + v1, 512 * mib},
      {"4:cpu,memory:/x\n", v1, 0},  // only "no limit" on the way up
      {"0::/a/b\n", v1, 0},          // no v2 hierarchy mounted
      {"4:memory:/x/y\n", v2, 0},    // no v1 memory hierarchy mounted
      {"0::/\n", v2, 0},
      {"", v1 + v2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cgroup_memory_limit(c.cgroup, c.mountinfo), c.limit) << c.cgroup;
}

TEST_F(CgroupLimit, AHierarchyMountedFromTheProcesssOwnGroup) {
  // In a container the mount's root is the group itself, and the mount point holds its files.
  put("mem/memory.limit_in_bytes", "268435456");
  put("my group/memory.max", "134217728");
  const std::string v1 =
      "40 36 0:36 /docker/abc " + path("mem") + " rw - cgroup cgroup rw,memory\n";
  EXPECT_EQ(cgroup_memory_limit("4:memory:/docker/abc\n", v1), 268435456u);
  // A path escaped as the kernel escapes blanks.
  std::string point = path("my group");
  point.replace(point.find(' '), 1, "\\040");
  const std::string v2 = "30 20 0:26 / " + point + " rw - cgroup2 cgroup2 rw\n";
  EXPECT_EQ(cgroup_memory_limit("0::/\n", v2), 134217728u);
  // Garbage in the files counts as no limit.
  put("mem/memory.limit_in_bytes", "lots");
  EXPECT_EQ(cgroup_memory_limit("4:memory:/docker/abc\n", v1), 0u);
}

}  // namespace
}  // namespace symdyn
