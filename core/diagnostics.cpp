#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include <symdyn/check.h>
#include <symdyn/diagnostics.h>

namespace symdyn {

void print_error(const std::string& message) {
  std::cerr << "error: " << message << std::endl;
}

namespace {

struct ProcessInfo {
  bool owned = false;
  long vsz = 0;  // KiB
  long rss = 0;  // KiB
};

// Reads the effective owner and the memory sizes of a process from its status file.
// Processes without an address space (zombies) report 0 for both sizes.
bool read_status(const std::string& dir, uid_t euid, ProcessInfo& info) {
  std::ifstream in(dir + "/status");
  if (!in) return false;
  std::string line;
  bool seen_uid = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "Uid:") {
      long real = -1, effective = -1;
      fields >> real >> effective;
      info.owned = effective == static_cast<long>(euid);
      seen_uid = true;
    } else if (key == "VmSize:") {
      fields >> info.vsz;
    } else if (key == "VmRSS:") {
      fields >> info.rss;
    }
  }
  return seen_uid;
}

// The command line with its arguments joined by spaces, or "[name]" when it is empty.
std::string read_command(const std::string& dir) {
  std::ifstream in(dir + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::replace(text.begin(), text.end(), '\0', ' ');
  if (!text.empty()) return text;
  std::ifstream comm(dir + "/comm");
  std::string name;
  std::getline(comm, name);
  return "[" + name + "]";
}

std::string user_name(uid_t uid) {
  if (const passwd* pw = getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

std::vector<long> process_ids() {
  std::vector<long> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (*name == '\0' || std::strspn(name, "0123456789") != std::strlen(name)) continue;
    pids.push_back(std::strtol(name, nullptr, 10));
  }
  closedir(proc);
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

void print_memory(const std::string& text) {
  std::cout << "memory: " << std::flush;
  // The process table is read directly, so the search text never reaches a shell or any
  // other program: it is compared as plain bytes.
  const uid_t euid = geteuid();
  const std::string user = user_name(euid);
  for (long pid : process_ids()) {
    const std::string dir = "/proc/" + std::to_string(pid);
    ProcessInfo info;
    if (!read_status(dir, euid, info) || !info.owned) continue;
    const std::string line = user + " " + std::to_string(pid) + " " + read_command(dir);
    if (line.find(text) == std::string::npos) continue;
    std::cout << info.vsz << "  " << info.rss << '\n';
  }
  std::cout << std::flush;
}

int32_t random_in_range(int32_t a, int32_t b) {
  // clang-format off
  SYMDYN_CHECK(a<=b, "int32_t symdyn::random_in_range(int32_t, int32_t)");
  // clang-format on
  // The width is computed in 64 bits: b - a + 1 overflows 32 bits for wide ranges.
  const int64_t width = static_cast<int64_t>(b) - a + 1;
  return static_cast<int32_t>(a + std::rand() % width);
}

void replace_text(std::unique_ptr<char[]>& slot, const char* source) {
  if (source == nullptr) source = "";
  // Copy before releasing: the source may be the very text held in the slot.
  const size_t length = std::strlen(source);
  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), source, length + 1);
  slot = std::move(copy);
}

}  // namespace symdyn
