// The Linux host's system values (DosQuerySysInfo) and device
// configuration (DosDevConfig).
#pragma once

#include <cstdint>
#include <string>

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
};

struct SysState {
  SysFacts facts;
  MemSnapshot mem;
};

APIRET QuerySysValue(const LinuxRoots &roots, SysState &st, ULONG index, uint64_t &value);
APIRET QueryDevConfig(const LinuxRoots &roots, SysState &st, ULONG item, uint8_t &value);

} // namespace dos::lx
