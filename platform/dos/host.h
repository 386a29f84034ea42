// The host behind the control-program calls.
//
// The Dos... entry points check their arguments, then ask the current host
// and lay its answer out in the caller's records. The Linux host answers
// from the machine; tests install a scripted host with exact answers.
// A backend (linux/ for Linux) implements Host and provides DefaultHost.
// Not for the program's own code, which calls only doscalls.h.
#pragma once

#include <cstdint>
#include <string>

#include "doscalls.h"

namespace dos {

// The largest 32-bit unsigned value, which the entry points clamp to.
constexpr uint64_t kMax32 = 0xFFFFFFFFull;

// The drive of the root file system, C:: the boot drive, and the current
// drive of every process.
constexpr ULONG kBootDrive = 3;

// The number of the first file system without a drive letter.
constexpr ULONG kFirstUnlettered = FSA_FIRST_UNLETTERED;

// Allocation data before it is fitted into FSALLOCATE: the entry point
// doubles sectorsPerUnit (and halves the unit counts) until units fits
// 32 bits, so that units x sectors x bytes stays right.
struct FsAlloc {
  uint32_t idFileSystem = 0;
  uint64_t sectorsPerUnit = 0;
  uint64_t units = 0;
  uint64_t unitsAvail = 0;
  uint32_t bytesPerSector = 0;
};

struct FsVolume {
  uint32_t serial = 0;
  std::string label; // trimmed to CCHMAXVOLLABEL by the entry point
};

struct FsAttach {
  uint16_t type = 0;   // FSAT_...
  std::string name;    // device name, "E:"
  std::string fsdName; // driver name, "EXT4"
  std::string fsaData; // attach data: a network drive's remote source
  // When not empty, the record's bytes exactly as they are to be returned,
  // instead of a record built from the fields above (tests of odd records).
  std::string raw;
};

class Host {
public:
  virtual ~Host() = default;

  // One QSV_ index's value, whole (64 bits).
  virtual APIRET SysValue(ULONG index, uint64_t &value) = 0;
  // One DEVINFO_ item's byte.
  virtual APIRET DevConfig(ULONG item, uint8_t &value) = 0;

  // Drives, 1 = A: ... 26 = Z:. DriveAttach also takes the numbers from
  // kFirstUnlettered on: the file systems that got no letter, in the order
  // they would have got one, ERROR_INVALID_DRIVE past the last.
  virtual APIRET DriveAlloc(ULONG drive, FsAlloc &out) = 0;
  virtual APIRET DriveVolume(ULONG drive, FsVolume &out) = 0;
  virtual APIRET DriveAttach(ULONG drive, FsAttach &out) = 0;

  // Files, read-only. The path is as the caller wrote it ("C:\OS2KRNL").
  virtual APIRET FileOpen(const std::string &path, ULONG openFlags, ULONG openMode,
                          HFILE &handle) = 0;
  virtual APIRET FileRead(HFILE handle, void *buf, ULONG cb, ULONG &actual) = 0;
  virtual APIRET FileSeek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos) = 0;
  virtual APIRET FileClose(HFILE handle) = 0;
};

// The host of the machine the program runs on, created on first use:
// provided by the backend that is built for the system.
Host &DefaultHost();

// The host that answers now: the one installed with SetHost, else the
// default host.
Host &CurrentHost();

// Installs a host (nullptr goes back to the default host) and returns the
// one installed before.
Host *SetHost(Host *host);

// The drive number of a drive letter, either case ('C' and 'c' give 3);
// false for anything but A to Z.
inline bool DriveOfLetter(char letter, ULONG &drive) {
  if (letter >= 'a' && letter <= 'z')
    letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z')
    return false;
  drive = static_cast<ULONG>(letter - 'A' + 1);
  return true;
}

} // namespace dos
