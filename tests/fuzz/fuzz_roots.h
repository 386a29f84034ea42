// A fixture tree for the fuzz targets that go through the real Linux host.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/linux/roots.h"
#include "fixture_tree.h"

// Makes $TMPDIR/tolvane-fuzz-TAG-PID (/tmp without an absolute TMPDIR) with
// empty proc, sys, udev, disk, etc and shm roots, removed at the process's
// exit; call it once per process. With fWithFsRoot the tree also has a
// directory fs that the mount table names as the root file system; without,
// the mount table is the file "mountinfo" of the tree, not yet written.
//
// A crash or a timeout ends libFuzzer with _Exit, which leaves the tree, so
// scripts/fuzz points TMPDIR into a scratch directory of its own.
inline dos::LinuxRoots MakeFixtureRoots(const char *tag, bool fWithFsRoot) {
  static std::string base;
  const char *tmp = getenv("TMPDIR");
  base = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tolvane-fuzz-" + tag + "-" +
         std::to_string(getpid());
  mkdir(base.c_str(), 0700);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  });
  dos::LinuxRoots r = fixture::RootsUnder(base, "fs");
  for (const std::string &dir : {r.proc, r.sys, r.udevData, r.devDisk, r.etc, r.usrLib, r.shm})
    mkdir(dir.c_str(), 0700);
  if (fWithFsRoot) {
    mkdir(r.fsRoot.c_str(), 0700);
    fixture::WriteFile(r.mountinfo, "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/tolv-root rw\n");
  } else {
    r.fsRoot.clear(); // the mount points as they stand
  }
  return r;
}
