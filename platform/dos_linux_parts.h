// The pieces of the Linux host, shared between its source files.
#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos_linux.h"

namespace dos::lx {

// The next line of a text from *pPos on, without its '\n'; false at the
// end. A last line without '\n' counts, an empty text has no line.
inline bool NextLine(std::string_view text, size_t *pPos, std::string_view *pLine) {
  if (*pPos >= text.size())
    return false;
  size_t end = text.find('\n', *pPos);
  if (end == std::string_view::npos)
    end = text.size();
  *pLine = text.substr(*pPos, end - *pPos);
  *pPos = end + 1;
  return true;
}

// Reads a whole small file (proc, sys and etc files) into out. On failure
// returns false with errno set.
bool ReadSmallFile(const std::string &path, std::string &out, size_t max = 1 << 20);

// The first line of a small file without its line end.
bool ReadFirstLine(const std::string &path, std::string &out);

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

// statvfs of file systems that may wait for the network, each in a
// short-lived helper process. All such queries of one host share one
// second of waiting; a file system that did not answer in time is not
// asked again.
class NetStatvfs {
public:
  NetStatvfs();
  ~NetStatvfs();
  NetStatvfs(const NetStatvfs &) = delete;
  NetStatvfs &operator=(const NetStatvfs &) = delete;

  // *pfAnswered: the helper gave an answer, a failure included (not a
  // time-out, nor a failure to start it).
  APIRET Query(const std::string &path, struct statvfs &out, bool *pfAnswered = nullptr);
  void ReapFinished();

private:
  int64_t budgetLeftNs_;
  std::vector<pid_t> children_;
  std::vector<std::string> unanswered_;
};

// An open file: a real descriptor, or the bytes of a virtual file.
struct OpenFile {
  bool used = false;
  int fd = -1;
  bool isVirtual = false;
  std::string data;
  uint64_t pos = 0;
};

// Where a drive letter's files live.
struct DriveRoot {
  bool present = false;
  std::string mountPoint;
  bool reachable = true; // false for drives that may wait for the network
};

class FileTable {
public:
  ~FileTable();
  APIRET Open(const LinuxRoots &roots, const std::vector<DriveRoot> &drives,
              const std::string &path, HFILE &handle);
  APIRET Read(HFILE handle, void *buf, ULONG cb, ULONG &actual);
  APIRET Seek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos);
  APIRET Close(HFILE handle);

private:
  OpenFile *Find(HFILE handle);
  std::vector<OpenFile> files_;
};

// The contents of the boot drive's virtual files.
bool BuildKernelFile(const LinuxRoots &roots, std::string &out);
bool BuildSysLevelFile(const LinuxRoots &roots, std::string &out);

int64_t MonotonicNs();

} // namespace dos::lx
