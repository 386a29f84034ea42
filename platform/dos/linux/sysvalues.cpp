// The Linux host's system values and device configuration.
#include "sysvalues.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "clock.h"
#include "dos/host.h"
#include "errors.h"
#include "readers.h"

namespace dos::lx {

bool KernelRelease(const LinuxRoots &roots, SysFacts &f) {
  if (!f.haveRelease) {
    if (!ReadFirstLine(roots.proc + "/sys/kernel/osrelease", f.release) || f.release.empty())
      return false;
    f.haveRelease = true;
  }
  return true;
}

namespace {

// The numbers of a release "MAJOR.MINOR.PATCH[-extra]"; missing parts
// are 0. Returns false when it does not start with a digit.
bool ReleaseNumbers(const std::string &r, uint64_t n[3]) {
  n[0] = n[1] = n[2] = 0;
  size_t i = 0;
  if (r.empty() || r[0] < '0' || r[0] > '9')
    return false;
  for (int part = 0; part < 3; ++part) {
    uint64_t v = 0;
    size_t digits = 0;
    while (i < r.size() && r[i] >= '0' && r[i] <= '9' && digits < 9) {
      v = v * 10 + static_cast<uint64_t>(r[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0)
      break;
    n[part] = v;
    if (i >= r.size() || r[i] != '.')
      break;
    ++i;
  }
  return true;
}

// A line "Key:   1234 kB" of /proc/meminfo or /proc/self/status: the key
// and the size in bytes.
bool KbLine(std::string_view view, std::string &key, uint64_t &bytes);

// Hands each such line of text to take(key, bytes); other lines are passed
// over.
template <class F> void EachKbLine(std::string_view text, F &&take) {
  std::string_view view;
  std::string key;
  uint64_t bytes = 0;
  for (size_t pos = 0; NextLine(text, &pos, &view);)
    if (KbLine(view, key, bytes))
      take(key, bytes);
}

bool KbLine(std::string_view view, std::string &key, uint64_t &bytes) {
  std::string line(view); // strtoull below needs the end of the line
  size_t colon = line.find(':');
  if (colon == std::string::npos)
    return false;
  const char *p = line.c_str() + colon + 1;
  char *e = nullptr;
  errno = 0;
  unsigned long long kb = strtoull(p, &e, 10);
  if (e == p || errno != 0 || memchr(p, '-', static_cast<size_t>(e - p)))
    return false;
  key = line.substr(0, colon);
  bytes = kb > (UINT64_MAX >> 10) ? UINT64_MAX : static_cast<uint64_t>(kb) << 10;
  return true;
}

// The program's own address space and data segment (VmSize, VmData) from
// /proc/self/status, lines of the form
//   VmSize:	  155000 kB
//   VmData:	   40000 kB
// Either is 0 when the file does not give it.
void OwnMemory(const LinuxRoots &roots, uint64_t &vmSize, uint64_t &vmData) {
  vmSize = vmData = 0;
  std::string text;
  if (!ReadSmallFile(roots.proc + "/self/status", text, 65536))
    return;
  EachKbLine(text, [&](const std::string &key, uint64_t bytes) {
    if (key == "VmSize")
      vmSize = bytes;
    else if (key == "VmData")
      vmData = bytes;
  });
}

// /proc/meminfo, lines of the form
//   MemTotal:       16314888 kB
//   MemAvailable:    9876543 kB
bool Meminfo(const LinuxRoots &roots, SysState &st) {
  MemSnapshot &m = st.mem;
  int64_t now = MonotonicNs();
  if (m.valid && now - m.readAtNs < 1000000000)
    return true;
  std::string text;
  if (!ReadSmallFile(roots.proc + "/meminfo", text, 65536))
    return false;
  bool haveTotal = false, haveAvail = false, haveSwap = false;
  uint64_t total = 0, avail = 0, swapFree = 0, memFree = 0, buffers = 0, cached = 0;
  EachKbLine(text, [&](const std::string &key, uint64_t bytes) {
    if (key == "MemTotal") {
      total = bytes;
      haveTotal = true;
    } else if (key == "MemAvailable") {
      avail = bytes;
      haveAvail = true;
    } else if (key == "SwapFree") {
      swapFree = bytes;
      haveSwap = true;
    } else if (key == "MemFree") {
      memFree = bytes;
    } else if (key == "Buffers") {
      buffers = bytes;
    } else if (key == "Cached") {
      cached = bytes;
    }
  });
  if (!haveTotal) {
    errno = EINVAL;
    return false;
  }
  m.total = total;
  m.haveAvailable = true;
  // Kernels before 3.14 have no MemAvailable: free plus page cache.
  m.available = haveAvail ? avail : memFree + buffers + cached;
  if (m.available > total)
    m.available = total;
  m.swapFree = haveSwap ? swapFree : 0;
  m.limit = ReadMemoryLimit(st.cgroups);
  m.valid = true;
  m.readAtNs = now;
  return true;
}

uint64_t Rounded(uint64_t ns, uint64_t unitNs) {
  return (ns + unitNs / 2) / unitNs;
}

bool TickNs(uint64_t &ns) {
  timespec ts{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &ts) != 0)
    return false;
  ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
  return ns > 0;
}

uint64_t SatAdd(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The first processor's block of /proc/cpuinfo (up to its blank line).
bool CpuBlock(const LinuxRoots &roots, SysFacts &f) {
  if (!f.haveCpu) {
    std::string text;
    if (!ReadSmallFile(roots.proc + "/cpuinfo", text, 65536, "\n\n"))
      return false;
    size_t blank = text.find("\n\n");
    f.cpuBlock = text.substr(0, blank);
    f.haveCpu = true;
  }
  return true;
}

// The value of a key in a cpuinfo block, lines of the form
//   cpu family	: 6
//   model		: 85
//   fpu		: yes
bool CpuField(const std::string &block, const char *key, std::string &value) {
  size_t klen = strlen(key);
  std::string_view line;
  for (size_t pos = 0; NextLine(block, &pos, &line);) {
    if (line.compare(0, klen, key) != 0)
      continue;
    size_t i = klen;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i >= line.size() || line[i] != ':')
      continue;
    ++i;
    while (i < line.size() && line[i] == ' ')
      ++i;
    value = std::string(line.substr(i));
    return true;
  }
  return false;
}

bool CpuNumber(const std::string &block, const char *key, uint8_t &byte) {
  std::string v;
  if (!CpuField(block, key, v) || v.empty())
    return false;
  char *e = nullptr;
  errno = 0;
  unsigned long n = strtoul(v.c_str(), &e, 0); // "6", "0x41"
  if (e == v.c_str() || errno != 0)
    return false;
  byte = static_cast<uint8_t>(n & 0xFF);
  return true;
}

bool HasWord(const std::string &list, const char *word) {
  size_t wl = strlen(word);
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ')
      ++i;
    size_t j = list.find(' ', i);
    if (j == std::string::npos)
      j = list.size();
    if (j - i == wl && list.compare(i, wl, word) == 0)
      return true;
    i = j;
  }
  return false;
}

// Counts a directory's entries whose names are prefix and more and pass
// keep. A missing directory counts 0.
template <class Keep> int CountEntries(const std::string &dir, const char *prefix, Keep keep) {
  DIR *d = opendir(dir.c_str());
  if (!d)
    return 0;
  int n = 0;
  size_t pl = strlen(prefix);
  while (dirent *e = readdir(d)) {
    if (strncmp(e->d_name, prefix, pl) == 0 && e->d_name[pl] != '\0' && keep(e->d_name))
      ++n;
  }
  closedir(d);
  return n;
}

uint8_t CountByte(int n) {
  return static_cast<uint8_t>(n > 255 ? 255 : n);
}

} // namespace

bool IsMemoryValue(ULONG index) {
  return index >= QSV_TOTPHYSMEM && index <= QSV_MAXSHMEM;
}

APIRET QuerySysValue(const LinuxRoots &roots, SysState &st, ULONG index, uint64_t &value) {
  switch (index) {
  case QSV_MAX_PATH_LENGTH:
  case QSV_MAX_COMP_LENGTH: {
    errno = 0;
    long v = pathconf("/", index == QSV_MAX_PATH_LENGTH ? _PC_PATH_MAX : _PC_NAME_MAX);
    if (v <= 0)
      return errno ? ApiretFromErrno(errno) : ERROR_NOT_SUPPORTED;
    value = static_cast<uint64_t>(v);
    return NO_ERROR;
  }
  case QSV_MAX_TEXT_SESSIONS: {
    // terminal sessions: the number of pseudo terminals the kernel allows
    if (!ReadNumberFile(roots.proc + "/sys/kernel/pty/max", value))
      return ApiretFromErrno(errno ? errno : EINVAL);
    return NO_ERROR;
  }
  case QSV_MAX_PM_SESSIONS:
  case QSV_MAX_VDM_SESSIONS:
    return ERROR_NOT_SUPPORTED;
  case QSV_BOOT_DRIVE:
    value = kBootDrive;
    return NO_ERROR;
  case QSV_DYN_PRI_VARIATION: {
    int policy = sched_getscheduler(0);
    if (policy < 0)
      return ApiretFromErrno(errno);
    policy &= ~SCHED_RESET_ON_FORK;
    // the real-time classes, and the deadline class above them, keep
    // their priority whatever the thread does
    value = (policy == SCHED_FIFO || policy == SCHED_RR || policy == SCHED_DEADLINE) ? 0 : 1;
    return NO_ERROR;
  }
  case QSV_MAX_WAIT: {
    // Real-time throttling lets ordinary threads run at least once per
    // real-time period however busy the real-time threads are.
    uint64_t period = 0;
    std::string runtime;
    if (!ReadNumberFile(roots.proc + "/sys/kernel/sched_rt_period_us", period))
      return ApiretFromErrno(errno ? errno : EINVAL);
    if (!ReadFirstLine(roots.proc + "/sys/kernel/sched_rt_runtime_us", runtime))
      return ApiretFromErrno(errno);
    if (runtime == "-1" || period == 0) // no throttling: no bound on the wait
      return ERROR_NOT_SUPPORTED;
    value = (period + 999999) / 1000000; // whole seconds, at least 1
    return NO_ERROR;
  }
  case QSV_MIN_SLICE: {
    uint64_t ns = 0;
    if (ReadNumberFile(roots.sys + "/kernel/debug/sched/base_slice_ns", ns) ||
        ReadNumberFile(roots.proc + "/sys/kernel/sched_min_granularity_ns", ns)) {
      value = Rounded(ns, 1000000);
      if (value == 0)
        value = 1;
      return NO_ERROR;
    }
    timespec ts{};
    if (sched_rr_get_interval(0, &ts) == 0 && (ts.tv_sec > 0 || ts.tv_nsec > 0)) {
      value = Rounded(static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + ts.tv_nsec, 1000000);
      if (value == 0)
        value = 1;
      return NO_ERROR;
    }
    // Without those, a thread runs at least until the next scheduler tick.
    if (!TickNs(ns))
      return ERROR_NOT_SUPPORTED;
    value = Rounded(ns, 1000000);
    if (value == 0)
      value = 1;
    return NO_ERROR;
  }
  case QSV_MAX_SLICE: {
    if (!ReadNumberFile(roots.proc + "/sys/kernel/sched_rr_timeslice_ms", value))
      return ApiretFromErrno(errno ? errno : EINVAL);
    return NO_ERROR;
  }
  case QSV_PAGE_SIZE: {
    long v = sysconf(_SC_PAGESIZE);
    if (v <= 0)
      return ERROR_NOT_SUPPORTED;
    value = static_cast<uint64_t>(v);
    return NO_ERROR;
  }
  case QSV_VERSION_MAJOR:
  case QSV_VERSION_MINOR:
  case QSV_VERSION_REVISION: {
    uint64_t n[3];
    if (!KernelRelease(roots, st.facts))
      return ApiretFromErrno(errno ? errno : EINVAL);
    if (!ReleaseNumbers(st.facts.release, n))
      return ERROR_INVALID_DATA;
    if (index == QSV_VERSION_MAJOR)
      value = n[0] * 10; // shown as major / 10 . major % 10
    else if (index == QSV_VERSION_MINOR)
      value = n[1];
    else
      value = n[2];
    return NO_ERROR;
  }
  case QSV_MS_COUNT: {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
      return ApiretFromErrno(errno);
    value =
        static_cast<uint64_t>(ts.tv_sec) * 1000ull + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    return NO_ERROR;
  }
  case QSV_TIME_LOW:
  case QSV_TIME_HIGH: {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
      return ApiretFromErrno(errno);
    uint64_t secs = static_cast<uint64_t>(ts.tv_sec);
    value = index == QSV_TIME_LOW ? (secs & 0xFFFFFFFFull) : (secs >> 32);
    return NO_ERROR;
  }
  case QSV_TOTPHYSMEM:
  case QSV_TOTRESMEM:
  case QSV_TOTAVAILMEM:
  case QSV_MAXPRMEM:
  case QSV_MAXSHMEM: {
    if (!Meminfo(roots, st))
      return ApiretFromErrno(errno ? errno : EINVAL);
    const MemSnapshot &m = st.mem;
    uint64_t availAll = SatAdd(m.available, m.swapFree);
    // Under a cgroup limit no process of the group gets more than the
    // limit leaves, and the limit is all the memory there is for it.
    if (m.limit.limited && m.limit.room < availAll)
      availAll = m.limit.room;
    if (index == QSV_TOTPHYSMEM) {
      value = m.limit.limited && m.limit.limit < m.total ? m.limit.limit : m.total;
    } else if (index == QSV_TOTRESMEM) {
      value = m.total - m.available; // available never exceeds total
    } else if (index == QSV_TOTAVAILMEM) {
      value = availAll;
    } else if (index == QSV_MAXPRMEM) {
      // What this process can still get: the memory available, and under a
      // limit on the address space or the data segment what the limit
      // leaves beside what the process already has.
      value = availAll;
      uint64_t vmSize = 0, vmData = 0;
      bool fOwnRead = false;
      const struct {
        int which;
        const uint64_t *pUsed;
      } limits[] = {{RLIMIT_AS, &vmSize}, {RLIMIT_DATA, &vmData}};
      for (const auto &l : limits) {
        rlimit rl{};
        if (getrlimit(l.which, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
          continue;
        if (!fOwnRead) {
          OwnMemory(roots, vmSize, vmData);
          fOwnRead = true;
        }
        uint64_t left = rl.rlim_cur > *l.pUsed ? rl.rlim_cur - *l.pUsed : 0;
        if (left < value)
          value = left;
      }
    } else {
      // shared memory lives in the tmpfs of /dev/shm
      struct statvfs sv {};
      if (statvfs(roots.shm.c_str(), &sv) == 0) {
        uint64_t frag = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
        uint64_t bytes = static_cast<uint64_t>(sv.f_bavail);
        value = frag != 0 && bytes > UINT64_MAX / frag ? UINT64_MAX : bytes * frag;
      } else {
        uint64_t shmmax = 0;
        if (!ReadNumberFile(roots.proc + "/sys/kernel/shmmax", shmmax))
          return ApiretFromErrno(errno ? errno : EINVAL);
        value = shmmax;
      }
      if (value > availAll)
        value = availAll;
    }
    return NO_ERROR;
  }
  case QSV_TIMER_INTERVAL: {
    uint64_t ns = 0;
    if (!TickNs(ns))
      return ERROR_NOT_SUPPORTED;
    value = Rounded(ns, 100000); // tenths of a millisecond
    return NO_ERROR;
  }
  default:
    return ERROR_INVALID_PARAMETER;
  }
}

APIRET QueryDevConfig(const LinuxRoots &roots, SysState &st, ULONG item, uint8_t &value) {
  switch (item) {
  case DEVINFO_PRINTER: {
    // parallel ports as the parport driver lists them
    int n = CountEntries(roots.sys + "/bus/parport/devices", "parport",
                         [](const char *) { return true; });
    if (n == 0)
      n = CountEntries(roots.sys + "/class/parport", "parport", [](const char *) { return true; });
    value = CountByte(n);
    return NO_ERROR;
  }
  case DEVINFO_RS232: {
    // serial ports with a real UART behind them (the serial core's
    // "type" is 0 for a port without hardware), and USB serial adapters
    const std::string ttyDir = roots.sys + "/class/tty";
    auto uart = [&](const char *name) {
      uint64_t type = 0;
      return ReadNumberFile(ttyDir + "/" + name + "/type", type) && type != 0;
    };
    auto port = [&](const char *name) {
      auto is = [&](const char *prefix) {
        size_t pl = strlen(prefix);
        return strncmp(name, prefix, pl) == 0 && name[pl] >= '0' && name[pl] <= '9';
      };
      if (is("ttyUSB") || is("ttyACM"))
        return true;
      return (is("ttyS") || is("ttyAMA")) && uart(name);
    };
    int n = CountEntries(ttyDir, "tty", port);
    value = CountByte(n);
    return NO_ERROR;
  }
  case DEVINFO_FLOPPY: {
    int n = CountEntries(roots.sys + "/block", "fd",
                         [](const char *name) { return name[2] >= '0' && name[2] <= '9'; });
    value = CountByte(n);
    return NO_ERROR;
  }
  case DEVINFO_COPROCESSOR:
  case DEVINFO_SUBMODEL:
  case DEVINFO_MODEL: {
    if (!CpuBlock(roots, st.facts))
      return ApiretFromErrno(errno);
    const std::string &b = st.facts.cpuBlock;
    if (item == DEVINFO_COPROCESSOR) {
      std::string v;
      if (CpuField(b, "fpu", v)) { // x86: "fpu : yes"
        value = v == "yes" ? 1 : 0;
        return NO_ERROR;
      }
      if (CpuField(b, "Features", v) || CpuField(b, "flags", v)) { // ARM: "fp", "vfp"
        value = HasWord(v, "fp") || HasWord(v, "vfp") || HasWord(v, "fpu") ? 1 : 0;
        return NO_ERROR;
      }
      return ERROR_NOT_SUPPORTED;
    }
    if (item == DEVINFO_MODEL) {
      if (CpuNumber(b, "cpu family", value) || CpuNumber(b, "CPU implementer", value))
        return NO_ERROR;
      return ERROR_NOT_SUPPORTED;
    }
    if (CpuNumber(b, "model", value) || CpuNumber(b, "CPU part", value))
      return NO_ERROR;
    return ERROR_NOT_SUPPORTED;
  }
  case DEVINFO_ADAPTER: {
    // a graphics card (DRM) or frame buffer: a colour display
    auto any = [](const char *) { return true; };
    if (CountEntries(roots.sys + "/class/drm", "card", any) > 0 ||
        CountEntries(roots.sys + "/class/graphics", "fb", any) > 0) {
      value = 1;
      return NO_ERROR;
    }
    return ERROR_NOT_SUPPORTED;
  }
  default:
    return ERROR_INVALID_PARAMETER;
  }
}

} // namespace dos::lx
