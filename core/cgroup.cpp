#include "cgroup.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace symdyn {

namespace {

std::string slurp(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// A mounted hierarchy: where it is mounted and which cgroup its root is.
struct Mount {
  std::string root;
  std::string point;
};

// The mount of the cgroup2 file system (`memory` false), or of the cgroup v1 file system that
// carries the memory controller; empty when there is none. Octal escapes in the paths (a
// blank is \040) are decoded.
Mount find_mount(const std::string& mountinfo, bool memory) {
  const auto decode = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 3 < s.size() &&
          s.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8)));
        i += 3;
      } else {
        out.push_back(s[i]);
      }
    }
    return out;
  };
  std::istringstream lines(mountinfo);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                               std::istream_iterator<std::string>()};
    size_t dash = 0;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash < 5 || dash + 3 >= f.size()) continue;
    const std::string& type = f[dash + 1];
    if (!memory && type == "cgroup2") return {decode(f[3]), decode(f[4])};
    if (memory && type == "cgroup") {
      for (const std::string& option : split(f[dash + 3], ','))
        if (option == "memory") return {decode(f[3]), decode(f[4])};
    }
  }
  return {};
}

// The limit in a file of the hierarchy, or 0 for none (absent, "max", past 2^62).
uint64_t limit_in(const std::string& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text) || text == "max") return 0;
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return 0;
  const uint64_t bytes = std::stoull(text);
  return bytes == 0 || bytes >= (uint64_t{1} << 62) ? 0 : bytes;
}

// The smallest limit in `file` of the cgroup `path` and its ancestors in the hierarchy
// mounted as `mount`.
uint64_t smallest_up(const Mount& mount, std::string path, const char* file) {
  if (mount.point.empty()) return 0;
  // The mount shows the hierarchy from its root; a path outside it (another namespace)
  // leaves the mount's own root, the process's cgroup as seen from inside.
  const std::string root = mount.root == "/" ? "" : mount.root;
  if (!root.empty() && path.compare(0, root.size(), root) == 0) {
    path = path.substr(root.size());
  } else if (!root.empty()) {
    path.clear();
  }
  uint64_t smallest = 0;
  for (;;) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    const uint64_t here = limit_in(mount.point + path + "/" + file);
    if (here != 0 && (smallest == 0 || here < smallest)) smallest = here;
    if (path.empty()) break;
    path.resize(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  }
  return smallest;
}

}  // namespace

uint64_t cgroup_memory_limit(const std::string& proc_cgroup, const std::string& mountinfo) {
  uint64_t smallest = 0;
  const auto take = [&](uint64_t limit) {
    if (limit != 0 && (smallest == 0 || limit < smallest)) smallest = limit;
  };
  std::istringstream lines(proc_cgroup);
  for (std::string line; std::getline(lines, line);) {
    // "ID:CONTROLLERS:PATH"; the path may itself hold colons.
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      take(smallest_up(find_mount(mountinfo, false), path, "memory.max"));
      continue;
    }
    for (const std::string& c : split(controllers, ','))
      if (c == "memory")
        take(smallest_up(find_mount(mountinfo, true), path, "memory.limit_in_bytes"));
  }
  return smallest;
}

uint64_t own_cgroup_memory_limit() {
  return cgroup_memory_limit(slurp("/proc/self/cgroup"), slurp("/proc/self/mountinfo"));
}

}  // namespace symdyn
