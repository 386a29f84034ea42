// The Linux host's files: "X:\DIR\NAME" beneath a drive's mount point,
// matched without regard to case, read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/host.h"
#include "roots.h"
#include "sysvalues.h"

namespace dos {

// A program's path as the Linux host reads it: "C:\DIR\NAME", "c:/dir/name",
// "\DIR\NAME" (the current drive C:); empty components and "." left out,
// ".." never above the drive's root. Gives the drive (1 is A:) and the
// components as written, or the code for a path that can name no file: a
// bad drive letter, a ':' inside, a name or path too long, the root itself.
APIRET ParseDosPath(const std::string &path, ULONG &drive, std::vector<std::string> &parts);

// How many files the Linux host keeps open at once.
constexpr size_t kMaxOpenFiles = 64;

namespace lx {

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
  // facts: the host's, for the kernel file's revision
  APIRET Open(const LinuxRoots &roots, SysFacts &facts, const std::vector<DriveRoot> &drives,
              const std::string &path, HFILE &handle);
  APIRET Read(HFILE handle, void *buf, ULONG cb, ULONG &actual);
  APIRET Seek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos);
  APIRET Close(HFILE handle);

private:
  OpenFile *Find(HFILE handle);
  std::vector<OpenFile> files_;
};

} // namespace lx

} // namespace dos
