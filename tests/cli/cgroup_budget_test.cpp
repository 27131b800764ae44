// The default budget inside a memory cgroup: a run that would outgrow the group ends with the
// budget's error, not with the out-of-memory killer. The test makes a group of its own below
// the process's group, when it runs as root and the machine offers the hierarchy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace symdyn::testing_cli {
namespace {

namespace fs = std::filesystem;

// The directory of this process's group in the hierarchy of cgroup version `version` (for
// version 1 the one of the memory controller), or "" when there is none.
std::string own_group(int version) {
  std::string point, root;
  std::istringstream mounts(slurp("/proc/self/mountinfo"));
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream in(line);
    std::vector<std::string> f{std::istream_iterator<std::string>(in), {}};
    size_t dash = 0;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash < 5 || dash + 3 >= f.size()) continue;
    const bool v1_memory =
        f[dash + 1] == "cgroup" && ("," + f[dash + 3] + ",").find(",memory,") != std::string::npos;
    if ((version == 2 && f[dash + 1] == "cgroup2") || (version == 1 && v1_memory)) {
      root = f[3];
      point = f[4];
      break;
    }
  }
  if (point.empty()) return "";
  std::istringstream groups(slurp("/proc/self/cgroup"));
  for (std::string line; std::getline(groups, line);) {
    const auto a = line.find(':');
    const auto b = line.find(':', a + 1);
    const std::string controllers = line.substr(a + 1, b - a - 1);
    const bool match = version == 2
                           ? line.compare(0, a, "0") == 0 && controllers.empty()
                           : ("," + controllers + ",").find(",memory,") != std::string::npos;
    if (!match) continue;
    std::string path = line.substr(b + 1);
    if (root != "/" && path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
    return point + path;
  }
  return "";
}

// Makes a group below `parent` with a memory limit, removed again at the end.
class Group {
 public:
  Group(const std::string& parent, int version, uint64_t bytes)
      : dir_(parent + "/symdyn-budget-" + std::to_string(getpid())) {
    std::error_code ec;
    if (!fs::create_directory(dir_, ec)) {
      dir_.clear();
      return;
    }
    std::ofstream(dir_ + (version == 2 ? "/memory.max" : "/memory.limit_in_bytes")) << bytes;
    const std::string set = slurp(dir_ + (version == 2 ? "/memory.max" : "/memory.limit_in_bytes"));
    if (std::strtoull(set.c_str(), nullptr, 10) != bytes) {
      fs::remove(dir_, ec);
      dir_.clear();
    }
  }
  ~Group() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

void expect_budget_error_in_group(int version) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own memory (shadow, quarantine) is not in the budget";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "not root: no memory cgroup can be made";
  const std::string parent = own_group(version);
  if (parent.empty()) GTEST_SKIP() << "no cgroup v" << version << " memory hierarchy here";
  const uint64_t limit = uint64_t{256} << 20;
  const Group group(parent, version, limit);
  if (group.dir().empty()) GTEST_SKIP() << "cannot make a memory-limited group below " << parent;
  const std::string machine = file_with("cgroup.sa", nth_from_end(22));
  const std::string out = scratch_path("cgroup.dfa");
  const std::string enter = "echo $$ > " + group.dir() + "/cgroup.procs && exec " + kSymdyn;
  // One after the other: the group's memory is shared by its processes.
  const std::vector<std::string> commands = {
      "determinize " + machine + " " + out,
      "semigroup 8 3 1 2 3 4 5 6 7 0  1 0 2 3 4 5 6 7  0 0 2 3 4 5 6 7"};
  for (const std::string& command : commands) {
    const Result r = run_scripts({enter + " " + command})[0];
    // 80% of the group's 256 MiB, and the budget's own error line.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("of memory (limit 204.8 MiB; set --max-memory)"), std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST(CgroupBudget, AVersion1MemoryLimitBoundsTheDefaultBudget) {
  expect_budget_error_in_group(1);
}

TEST(CgroupBudget, AVersion2MemoryLimitBoundsTheDefaultBudget) {
  expect_budget_error_in_group(2);
}

}  // namespace
}  // namespace symdyn::testing_cli
