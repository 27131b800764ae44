// The memory limits of the control groups this process runs in, for the default budget.
#pragma once

#include <cstdint>
#include <string>

namespace symdyn {

/// The smallest memory limit over the control groups named in `proc_cgroup` (the text of
/// /proc/self/cgroup) and their ancestors up to the root of their hierarchy: "memory.max" of
/// the cgroup v2 hierarchy, "memory.limit_in_bytes" of a cgroup v1 hierarchy with the memory
/// controller. The hierarchies are found in `mountinfo` (the text of /proc/self/mountinfo).
/// "max" and v1's near-2^63 "no limit" count as none; 0 when there is no limit at all.
uint64_t cgroup_memory_limit(const std::string& proc_cgroup, const std::string& mountinfo);

/// cgroup_memory_limit of this process's own files.
uint64_t own_cgroup_memory_limit();

}  // namespace symdyn
