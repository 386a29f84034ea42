// A whole mount table read by the real Linux host: the input becomes the
// mount table of a host whose other roots (/proc, /sys, udev, /dev/disk)
// are empty directories, and GetDiskInfo fills the drive table from it.
// Mount points are real paths of this machine (statvfs is asked for them).

#include <fstream>

#include "dos/linux/drives.h"
#include "dos/linux/linuxhost.h"
#include "fuzz_check.h"
#include "fuzz_roots.h"

namespace {

// An empty fixture tree, made once per process and removed at its exit.
const dos::LinuxRoots &FixtureRoots() {
  static dos::LinuxRoots roots = MakeFixtureRoots("host", false);
  return roots;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const dos::LinuxRoots &roots = FixtureRoots();
  {
    std::ofstream out(roots.mountinfo, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
  dos::Host *before = dos::SetHost(nullptr);
  dos::LinuxHostWithRoots(roots);

  std::memset(Drv, 0, sizeof Drv);
  GetDiskInfo();
  CheckFreshDriveTable();

  // Letters beyond the drives the table yields have nothing behind them.
  std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
  for (size_t n = 3 + drives.size(); n <= 26; ++n)
    FUZZ_CHECK(std::strcmp(Drv[n - 1].Drv, "N/A") == 0);

  // A drive that could be read shows its mount: the type, the driver
  // (the file-system type in capitals, a FUSE one by its subtype) and, for a network drive, its
  // source without the password.
  for (size_t i = 0; i < drives.size(); ++i) {
    const DRIVE &d = Drv[2 + i];
    const dos::DriveMount &m = drives[i];
    std::string fsd = m.mount.fsType;
    // a FUSE type by its subtype: "fuse.sshfs", "fuseblk.exfat"
    for (const char *prefix : {"fuse.", "fuseblk."})
      if (fsd.size() > strlen(prefix) && fsd.compare(0, strlen(prefix), prefix) == 0) {
        fsd.erase(0, strlen(prefix));
        break;
      }
    for (char &c : fsd)
      c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    std::string remote = m.network ? dos::MaskSourcePassword(m.mount.source) : std::string();
    if (std::strcmp(d.Drv, "N/A") == 0)
      continue;
    FUZZ_CHECK(std::strcmp(d.FS_iType, m.network ? "REMOTE " : "LOCAL  ") == 0);
    FUZZ_CHECK(fsd.substr(0, fsd.find('\0')).substr(0, 20) == d.FS_FSDName);
    FUZZ_CHECK(remote.substr(0, remote.find('\0')).substr(0, 255) == d.FS_FSAData);
  }

  dos::ResetLinuxHost();
  dos::SetHost(before);
  return 0;
}
