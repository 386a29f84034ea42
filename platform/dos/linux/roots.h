// Where the Linux host reads the machine from, so that a test can point
// it at a prepared directory tree.
#pragma once

#include <string>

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

} // namespace dos
