// The memory limit of the control group the process runs in (a
// container's, a service's): cgroup v2 memory.max, cgroup v1
// memory.limit_in_bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mounttable.h"
#include "roots.h"

namespace dos::lx {

// The directory of one of the process's cgroups, with its version.
struct CgroupDir {
  bool v2 = false;
  std::string path; // where the host reads its files
};

// The process's memory cgroup directories, nearest first, each parent
// after its child, up to the root of the hierarchy's mount: from the
// lines of /proc/self/cgroup
//   0::/user.slice/app.scope              (v2)
//   4:memory:/docker/3f2a                 (v1, the memory controller)
// and the cgroup mounts of the mount table (type "cgroup2", and "cgroup"
// with the super option "memory"), whose mount root must lead the
// process's path. fsRoot is prefixed to the mount points.
std::vector<CgroupDir> MemoryCgroupDirs(std::string_view procCgroup,
                                        const std::vector<MountEntry> &mounts,
                                        const std::string &fsRoot);

// The limit the process is under and the room it leaves: the smallest
// limit of all levels, and the least of limit less usage over the levels
// that have one (v2 memory.max and memory.current, v1
// memory.limit_in_bytes and memory.usage_in_bytes). "max", and the v1
// value for none (a number from 2^62 on), are no limit.
struct MemoryLimit {
  bool limited = false;
  uint64_t limit = 0;
  uint64_t room = 0;
};
MemoryLimit ReadMemoryLimit(const std::vector<CgroupDir> &dirs);

} // namespace dos::lx
