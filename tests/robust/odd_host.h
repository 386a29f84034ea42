// A Linux host made of files: a temporary tree that stands in for /proc,
// /sys, the mount table, the udev database and /dev/disk, and a directory
// under which every mount point of the fixture's mount table exists.
//
//   tmp/proc/...          roots.proc
//   tmp/sys/...           roots.sys
//   tmp/mountinfo         roots.mountinfo
//   tmp/udev/b8:1         roots.udevData
//   tmp/disk/by-label/... roots.devDisk
//   tmp/etc/...           roots.etc
//   tmp/usrlib/...        roots.usrLib
//   tmp/shm               roots.shm
//   tmp/fs/<mount point>  roots.fsRoot + mount point, for statvfs and files
//
// The tests install it as the Linux host and let every Dos... call go
// through the real entry points to it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dos/linux/linuxhost.h"
#include "info/info.h"

// A table row's description as a test name: letters and digits, the rest
// '_'.
std::string RowName(std::string what);

class OddHost : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A file below the temporary tree (parents made as needed).
  void Write(const std::string &rel, const std::string &content);
  // A directory below the temporary tree, with its parents.
  void MakeDir(const std::string &rel);
  // The mount point's directory below fs/.
  void MakeMountPoint(const std::string &point) { MakeDir("fs" + point); }
  // Removes a part of the tree (a whole root, to make it missing).
  void Remove(const std::string &rel);

  // Installs a fresh Linux host reading from roots.
  void Start();

  std::string Path(const std::string &rel) const { return tmp_.path() + "/" + rel; }

  dos::LinuxRoots roots;

private:
  // A fresh directory under /tmp, removed with its contents at the end.
  struct TempDir {
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    std::string path_;
  };
  TempDir tmp_;
  dos::Host *before_ = nullptr;
};

// One line of the mount table as the kernel writes it: blank, tab, line
// feed and backslash in a field become octal escapes.
std::string MountLine(int id, const std::string &majMin, const std::string &root,
                      const std::string &point, const std::string &type, const std::string &source);
std::string EscapeMountField(const std::string &field);

// Every record of the drive table holds well-formed texts: terminated
// within its field, a name "X:" or "N/A", one of the attach tags (or
// none), attach data only on a remote drive. A: and B: stay empty.
void ExpectCleanDriveTable();

// Reads the drive table afresh (the table zeroed first, as at start-up).
void ReadDriveTable();
