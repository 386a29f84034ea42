// The Linux host behind the control-program calls: its roots (so that a
// test can point it at a prepared directory tree), its pure parsers and
// the drive-selection rules. Not for the program's own code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doshost.h"

namespace dos {

// Where the Linux host reads the machine from. Every path the host opens
// starts with one of these.
struct LinuxRoots {
  std::string proc = "/proc";
  std::string sys = "/sys";
  std::string mountinfo = "/proc/self/mountinfo";
  std::string udevData = "/run/udev/data";
  std::string devDisk = "/dev/disk";
  std::string etc = "/etc";
  std::string usrLib = "/usr/lib"; // os-release where etc has none
  std::string shm = "/dev/shm";
  // Prefixed to every mount point when the host reaches into a drive
  // (statvfs, files); empty for the machine's own root.
  std::string fsRoot;
};

// A new, independent Linux host. It reads the mount table on its first
// drive or file query and keeps it for its whole life.
std::unique_ptr<Host> NewLinuxHost(const LinuxRoots &roots = LinuxRoots());

// Replaces the host that LinuxHost() returns by a fresh one reading from
// roots, and returns it.
Host &LinuxHostWithRoots(const LinuxRoots &roots);

// Drops the host that LinuxHost() returns; the next call creates a fresh
// one with the default roots.
void ResetLinuxHost();

// The one place where a Linux errno becomes a return code.
APIRET ApiretFromErrno(int err);

// ---- mount table ----------------------------------------------------------

// One line of the mount table, escapes decoded.
struct MountEntry {
  int id = 0;
  int parentId = 0;
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;       // the directory of the file system mounted here
  std::string mountPoint; // where it is mounted
  std::string options;    // per-mount options
  std::string fsType;     // "ext4", "fuse.sshfs"
  std::string source;     // "/dev/sda1", "user@host:/dir"
  std::string superOptions;
};

// Decodes the kernel's octal escapes of the mount table: a backslash and
// three octal digits stand for one byte ("\040" blank, "\011" tab,
// "\012" line feed, "\134" backslash). A backslash not followed by three
// octal digits stays as it is.
std::string DecodeMountEscapes(std::string_view field);

// Parses one line of /proc/self/mountinfo:
//
//   36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue
//   (1)(2)(3)   (4)   (5)         (6)       (7)     (8) (9)  (10)      (11)
//
// (1) mount id, (2) parent id, (3) major:minor, (4) root, (5) mount point,
// (6) mount options, (7) zero or more optional fields, (8) the separator
// "-", (9) file-system type, (10) source, (11) super options. Fields are
// separated by single blanks; blanks, tabs, line feeds and backslashes
// inside a field are written as octal escapes. Returns false for a line
// that does not have this shape.
bool ParseMountInfoLine(std::string_view line, MountEntry &out);

// All well-formed lines of a mount table text, in table order.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// File-system types that reach another machine over a network
// ("nfs4", "cifs", "fuse.sshfs").
bool IsNetworkFsType(std::string_view fsType);
// A FUSE file system ("fuseblk", "fuse.sshfs"): answered by a process of
// its own, which may be stopped or stuck.
bool IsFuseFsType(std::string_view fsType);
// The file system a FUSE type names by its subtype ("fuse.sshfs" and
// "fuseblk.exfat" give "sshfs" and "exfat"); any other type as it is.
std::string_view StripFusePrefix(std::string_view fsType);

// The drive letters' file systems: drives[0] is C:, drives[1] D: and so
// on, at most 24 (C: to Z:). C: is the root file system; D: onwards are
// the other mounted file systems a user thinks of as drives, sorted by
// mount point, each file system once.
struct DriveMount {
  MountEntry mount;
  bool network = false;
  // The mount point lies beneath the mount point of a network file system
  // or of a FUSE one (answered by a process of its own, which may be
  // stopped), so that even reaching it may wait for ever.
  bool behindRemoteOrFuse = false;
};
std::vector<DriveMount> SelectDrives(const std::vector<MountEntry> &mounts);

// A network source shown without its password: "user:secret@host:/dir"
// gives "user@host:/dir", "//user:pw@host/share" gives
// "//user@host/share", "sshfs://user:pw@host" gives "sshfs://user@host".
std::string MaskSourcePassword(std::string_view source);

// A program's path as the Linux host reads it: "C:\DIR\NAME", "c:/dir/name",
// "\DIR\NAME" (the current drive C:); empty components and "." left out,
// ".." never above the drive's root. Gives the drive (1 is A:) and the
// components as written, or the code for a path that can name no file: a
// bad drive letter, a ':' inside, a name or path too long, the root itself.
APIRET ParseDosPath(const std::string &path, ULONG &drive, std::vector<std::string> &parts);

// How many files the Linux host keeps open at once.
constexpr size_t kMaxOpenFiles = 64;

// Decodes the \xHH escapes of a udev-encoded text (ID_FS_LABEL_ENC and
// the names in /dev/disk/by-label): "My\x20Disk" gives "My Disk".
std::string DecodeUdevString(std::string_view text);

// The value of key in a udev database record (/run/udev/data/bMAJ:MIN):
//
//   S:disk/by-label/My\x20Disk
//   E:ID_FS_LABEL=My_Disk
//   E:ID_FS_LABEL_ENC=My\x20Disk
//   E:ID_FS_UUID=1b4e28ba-2fa1-11d2-883f-b9a761bde3fb
//
// Looks at the "E:" lines; returns false when key is not there.
bool FindUdevProperty(std::string_view record, std::string_view key, std::string &value);

// The 32-bit volume serial of a file system's UUID: its first eight hex
// digits read as a hexadecimal number ("1b4e28ba-2fa1-..." gives
// 0x1B4E28BA, "ABCD-1234" gives 0xABCD1234); of a 16-digit NTFS serial,
// the last eight. Fewer digits give their value; none gives 0.
uint32_t SerialFromUuid(std::string_view uuid);

// Fits a statvfs fragment size and a device's sector size into sectors
// per unit and bytes per sector so that their product stays the
// fragment size and bytes per sector fits 16 bits.
void FitSectorGeometry(uint64_t fragmentSize, uint32_t deviceSectorSize, uint64_t &sectorsPerUnit,
                       uint32_t &bytesPerSector);

} // namespace dos
