// The Linux host's system values (DosQuerySysInfo) and device
// configuration (DosDevConfig).
#pragma once

#include <cstdint>
#include <string>

#include "cgroup.h"
#include "dos/doscalls.h"
#include "roots.h"

namespace dos::lx {

// Facts that cannot change while the program runs, read on first use.
struct SysFacts {
  bool haveRelease = false;
  std::string release; // "6.1.0-13-amd64"
  bool haveCpu = false;
  std::string cpuBlock; // the first processor's block of /proc/cpuinfo
};

// Memory figures of /proc/meminfo in bytes, read at most once a second.
struct MemSnapshot {
  bool valid = false;
  int64_t readAtNs = 0;
  bool haveAvailable = false;
  uint64_t total = 0, available = 0, swapFree = 0;
  MemoryLimit limit; // of the process's cgroups, read with the rest
};

struct SysState {
  SysFacts facts;
  MemSnapshot mem;
  // The process's memory cgroups, nearest first; filled by the host from
  // its mount table before the first memory query.
  bool haveCgroups = false;
  std::vector<CgroupDir> cgroups;
};

// The kernel release, "6.1.0-13-amd64", from proc/sys/kernel/osrelease,
// read into f at its first use; false when there is none.
bool KernelRelease(const LinuxRoots &roots, SysFacts &f);

// Whether index is one of the memory figures (which want the cgroups).
bool IsMemoryValue(ULONG index);

APIRET QuerySysValue(const LinuxRoots &roots, SysState &st, ULONG index, uint64_t &value);
APIRET QueryDevConfig(const LinuxRoots &roots, SysState &st, ULONG item, uint8_t &value);

} // namespace dos::lx
