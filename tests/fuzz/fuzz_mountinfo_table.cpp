// A whole mount table: parsed, then the drives chosen from it.
#include <set>

#include "dos/linux/drives.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<dos::MountEntry> mounts = dos::ParseMountInfo(text);

  size_t lines = 0;
  for (char c : text)
    lines += c == '\n';
  FUZZ_CHECK(mounts.size() <= lines + 1);

  std::vector<dos::DriveMount> drives = dos::SelectDrives(mounts);
  FUZZ_CHECK(drives.size() <= mounts.size()); // the first 24 get C: to Z:
  if (drives.empty())
    return 0;
  FUZZ_CHECK(drives[0].mount.mountPoint == "/");

  std::set<std::string> points;
  for (size_t i = 0; i < drives.size(); ++i) {
    const dos::DriveMount &d = drives[i];
    FUZZ_CHECK(points.insert(d.mount.mountPoint).second); // each mount point once
    FUZZ_CHECK(d.network == dos::IsNetworkFsType(d.mount.fsType));
    bool listed = false;
    for (const dos::MountEntry &m : mounts)
      listed = listed || (m.mountPoint == d.mount.mountPoint && m.source == d.mount.source &&
                          m.fsType == d.mount.fsType && m.id == d.mount.id);
    FUZZ_CHECK(listed);
    if (i >= 2)
      FUZZ_CHECK(drives[i - 1].mount.mountPoint < d.mount.mountPoint);
    if (i >= 1)
      FUZZ_CHECK(!d.mount.mountPoint.empty() && d.mount.mountPoint[0] == '/');
  }
  return 0;
}
