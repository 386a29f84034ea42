// The mount table of the Linux host: its lines, and what its file-system
// types tell of a file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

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
// A file system that may not answer: a network or a FUSE one.
bool MayNotAnswerFsType(std::string_view fsType);
// Types that are never drives: kernel interfaces, memory-backed file
// systems, unions of other file systems and packaged read-only images.
bool IsNeverDriveType(std::string_view fsType);
// Disk file systems that may be mounted without a block device as their
// source (a btrfs or zfs dataset names its pool, not a device).
bool IsDiskFsType(std::string_view fsType);
// The file system a FUSE type names by its subtype ("fuse.sshfs" and
// "fuseblk.exfat" give "sshfs" and "exfat"); any other type as it is.
std::string_view StripFusePrefix(std::string_view fsType);

} // namespace dos
