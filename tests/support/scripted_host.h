// A control-program host with exact, scripted answers, for tests.
//
// Install it for the length of a test with ScopedHost; every Dos... call
// of the program then goes through the real entry points to this host:
//
//   ScriptedHost host;
//   ScopedHost use(host);
//   host.SetSysValue(QSV_VERSION_MAJOR, 20);          // DosQuerySysInfo
//   host.FailSysValue(QSV_BOOT_DRIVE);                // ... fails
//   host.SetDevConfig(DEVINFO_MODEL, 248);            // DosDevConfig
//   host.AddLocalDrive(3, "SYSTEM", "HPFS", 8, 512, 1000, 400);
//   host.AddRemoteDrive(5, "", "NFS", "server:/export", 8, 512, 100, 50);
//   host.drive(4).allocRc = ERROR_NOT_READY;          // any field by hand
//   host.AddFile("C:\\OS2KRNL", bytes);               // DosOpen/Read/...
//   host.file("C:\\OS2KRNL").failReadAt = 2;          // 2nd read fails
//   host.file("C:\\OS2KRNL").readSizes = {100};       // 1st read is short
//   ... run the code under test ...
//   host.ReadOffsets("C:\\OS2KRNL");                  // {0, 32751, ...}
//
// Anything not scripted fails: a QSV index or DEVINFO item with
// ERROR_INVALID_PARAMETER, a drive with ERROR_INVALID_DRIVE. Files are
// opened as on the Linux host: paths match case-insensitively, with "/" or
// "\", "." and ".." as there; a path that is not scripted fails as it
// would there (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND where a directory
// on the way is missing, ERROR_ACCESS_DENIED for a directory or the root,
// ERROR_INVALID_DRIVE on a drive that is neither C:, scripted, nor holds a
// file), and at most 64 files are open at once. Every call is recorded in
// calls() in the order it came.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/host.h"

class ScriptedHost : public dos::Host {
public:
  // ---- system values and device configuration -----------------------------
  void SetSysValue(ULONG index, uint64_t value);
  void FailSysValue(ULONG index, APIRET rc = ERROR_INVALID_PARAMETER);
  void SetDevConfig(ULONG item, uint8_t value);
  void FailDevConfig(ULONG item, APIRET rc = ERROR_INVALID_PARAMETER);

  // ---- drives (1 = A: ... 26 = Z:; from 27 on, file systems without a
  // letter, which only the attach query answers for) -----------------------
  struct Drive {
    APIRET allocRc = ERROR_INVALID_DRIVE;
    dos::FsAlloc alloc;
    APIRET volumeRc = ERROR_INVALID_DRIVE;
    dos::FsVolume volume;
    APIRET attachRc = ERROR_INVALID_DRIVE;
    dos::FsAttach attach;
  };
  // The drive's script, created (failing every query) on first use.
  Drive &drive(ULONG number);
  // A drive whose three queries succeed, with attach type FSAT_LOCALDRV.
  Drive &AddLocalDrive(ULONG number, const std::string &label, const std::string &fsdName,
                       uint64_t sectorsPerUnit, uint32_t bytesPerSector, uint64_t units,
                       uint64_t unitsAvail, uint32_t serial = 0);
  // The same with attach type FSAT_REMOTEDRV and the remote name as attach data.
  Drive &AddRemoteDrive(ULONG number, const std::string &label, const std::string &fsdName,
                        const std::string &remoteName, uint64_t sectorsPerUnit,
                        uint32_t bytesPerSector, uint64_t units, uint64_t unitsAvail,
                        uint32_t serial = 0);

  // ---- files ---------------------------------------------------------------
  struct File {
    std::string bytes;
    APIRET openRc = NO_ERROR;
    unsigned failReadAt = 0; // the Nth read of one open fails (1 = first); 0 never
    APIRET readRc = ERROR_READ_FAULT;
    unsigned failSeekAt = 0; // the Nth seek of one open fails; 0 never
    APIRET seekRc = ERROR_NEGATIVE_SEEK;
    ULONG maxRead = 0; // each read returns at most this many bytes; 0 no limit
    // The Nth read of one open returns at most readSizes[N - 1] bytes; reads
    // beyond the list are limited by maxRead only.
    std::vector<ULONG> readSizes;
  };
  File &AddFile(const std::string &path, const std::string &bytes);
  File &file(const std::string &path); // must have been added
  void RemoveFile(const std::string &path);

  // ---- the call log --------------------------------------------------------
  enum class Op {
    SysValue,
    DevConfig,
    DriveAlloc,
    DriveVolume,
    DriveAttach,
    Open,
    Read,
    Seek,
    Close
  };
  struct Call {
    explicit Call(Op o) : op(o) {}
    Op op;
    ULONG id = 0;     // QSV index, DEVINFO item, drive number, or file handle
    std::string path; // Open: the path as asked; Read/Seek/Close: the path it was opened by
    ULONG openFlags = 0, openMode = 0; // Open
    int64_t distance = 0;              // Seek
    ULONG method = 0;                  // Seek
    uint64_t offset = 0;               // Read: the position it read from; Seek: the new position
    ULONG cb = 0;                      // Read: the bytes asked for
    ULONG actual = 0;                  // Read: the bytes returned
    APIRET rc = NO_ERROR;
  };
  const std::vector<Call> &calls() const { return log_; }
  void ClearCalls() { log_.clear(); }
  std::vector<Call> CallsOf(Op op) const;
  // The positions from which the successful reads of a file started.
  std::vector<uint64_t> ReadOffsets(const std::string &path) const;
  // The QSV indices (or DEVINFO items, drive numbers) asked for, in order.
  std::vector<ULONG> IdsOf(Op op) const;
  // Handles opened and not yet closed.
  size_t OpenHandles() const { return open_.size(); }

  // ---- dos::Host -----------------------------------------------------------
  APIRET SysValue(ULONG index, uint64_t &value) override;
  APIRET DevConfig(ULONG item, uint8_t &value) override;
  APIRET DriveAlloc(ULONG drive, dos::FsAlloc &out) override;
  APIRET DriveVolume(ULONG drive, dos::FsVolume &out) override;
  APIRET DriveAttach(ULONG drive, dos::FsAttach &out) override;
  APIRET FileOpen(const std::string &path, ULONG openFlags, ULONG openMode, HFILE &handle) override;
  APIRET FileRead(HFILE handle, void *buf, ULONG cb, ULONG &actual) override;
  APIRET FileSeek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos) override;
  APIRET FileClose(HFILE handle) override;

private:
  struct Answer {
    APIRET rc = NO_ERROR;
    uint64_t value = 0;
  };
  struct OpenFile {
    std::string key;
    std::string path; // as opened
    uint64_t pos = 0;
    unsigned reads = 0;
    unsigned seeks = 0;
  };
  // A file's key: "C:\\DIR\\NAME" in capitals, the path read as the Linux
  // host reads it.
  static std::string Key(const std::string &path);
  // Whether some file's key starts with key and a backslash.
  bool AnyFileUnder(const std::string &key) const;
  // Whether key names a drive's root or a directory some file lies in.
  bool IsDirectory(const std::string &key) const;
  // Whether files can be opened on the drive: the boot drive C:, a drive
  // with a script, or one that holds a file.
  bool DriveThere(ULONG number) const;
  // One of a drive's three scripted queries, logged.
  template <class T>
  APIRET DriveQuery(Op op, ULONG number, APIRET Drive::*rc, T Drive::*value, T &out);

  std::map<ULONG, Answer> sys_;
  std::map<ULONG, Answer> dev_;
  std::map<ULONG, Drive> drives_;
  std::map<std::string, File> files_; // by Key(path)
  std::map<HFILE, OpenFile> open_;
  HFILE nextHandle_ = 100;
  std::vector<Call> log_;
};

// Installs a host for its lifetime and puts back the one before.
class ScopedHost {
public:
  explicit ScopedHost(dos::Host &host) : previous_(dos::SetHost(&host)) {}
  ~ScopedHost() { dos::SetHost(previous_); }
  ScopedHost(const ScopedHost &) = delete;
  ScopedHost &operator=(const ScopedHost &) = delete;

private:
  dos::Host *previous_;
};
