// The volumes behind local drives: the block device and its sector size
// from sys, label, serial and on-disk type from the udev database, the
// /dev/disk links and, where the device can be read, the superblock.
#include "volumes.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "readers.h"

namespace dos {

namespace {

// The -1 lets a caller tell a character that is no hex digit from the digit 0, so it has to be
// tested before the result is used in arithmetic.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

std::string DecodeUdevString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape counts only when all four characters are there: in "a\x20" the backslash is at 1
    // and 1 + 3 is still below the size 5. A text cut off inside an escape is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      int hi = HexValue(text[i + 2]);
      int lo = HexValue(text[i + 3]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips three characters; the loop's own step passes the fourth.
        i += 3;
        continue;
      }
    }
    // Of a malformed escape only the backslash is copied here, and the characters after it are
    // then looked at in their own right.
    out.push_back(text[i]);
  }
  return out;
}

// The first matching line wins. An empty value still counts as found, and value is left untouched
// when the result is false.
bool FindUdevProperty(std::string_view record, std::string_view key, std::string &value) {
  std::string_view line;
  for (size_t pos = 0; lx::NextLine(record, &pos, &line);) {
    // The size test makes the index of the '=' valid. Requiring '=' right after the key keeps
    // ID_FS_LABEL from matching an ID_FS_LABEL_ENC line.
    if (line.size() > 2 + key.size() && line.substr(0, 2) == "E:" &&
        line.substr(2, key.size()) == key && line[2 + key.size()] == '=') {
      value = std::string(line.substr(3 + key.size()));
      return true;
    }
  }
  return false;
}

uint32_t SerialFromUuid(std::string_view uuid) {
  std::string digits;
  for (char c : uuid)
    if (HexValue(c) >= 0)
      digits.push_back(c);
  std::string_view use = digits;
  // The missing dash tells a plain 16-digit serial from other forms: "01D2A3B4C5D6E7F8" gives
  // 0xC5D6E7F8, while a dashed id keeps its first eight digits.
  if (digits.size() == 16 && uuid.find('-') == std::string_view::npos)
    use = use.substr(8); // NTFS: the low half is the serial shown
  else if (use.size() > 8)
    use = use.substr(0, 8);
  uint32_t v = 0;
  // At most eight digits are left, so the value can't overflow 32 bits, and each has already
  // passed HexValue.
  for (char c : use)
    v = v * 16 + static_cast<uint32_t>(HexValue(c));
  return v;
}

void FitSectorGeometry(uint64_t fragmentSize, uint32_t deviceSectorSize, uint64_t &sectorsPerUnit,
                       uint32_t &bytesPerSector) {
  // A zero would make the remainder below divide by zero, and a size above 65535 would break the
  // 16-bit limit on the result.
  if (deviceSectorSize == 0 || deviceSectorSize > 65535)
    deviceSectorSize = 512;
  if (fragmentSize == 0) {
    sectorsPerUnit = 1;
    bytesPerSector = deviceSectorSize;
    return;
  }
  // The usual case: a fragment of 4096 on 512-byte sectors gives 8 sectors of 512.
  if (fragmentSize % deviceSectorSize == 0) {
    sectorsPerUnit = fragmentSize / deviceSectorSize;
    bytesPerSector = deviceSectorSize;
  } else if (fragmentSize <= 65535) {
    // A fragment of 1024 on a device with 4096-byte sectors comes here and becomes one sector of
    // 1024.
    sectorsPerUnit = 1;
    bytesPerSector = static_cast<uint32_t>(fragmentSize);
  } else {
    // Takes the greatest common divisor, which can't exceed the device's sector size and so fits
    // 16 bits. A fragment of 66560 with 4096 gives 1024, hence 65 sectors of 1024.
    uint64_t a = fragmentSize, b = deviceSectorSize;
    while (b != 0) {
      uint64_t t = a % b;
      a = b;
      b = t;
    }
    bytesPerSector = static_cast<uint32_t>(a);
    sectorsPerUnit = fragmentSize / a;
  }
}

namespace lx {

namespace {

// The sys directory of a block device: sys/dev/block/MAJ:MIN.
std::string SysBlockDir(const LinuxRoots &roots, const BlockDevice &dev) {
  return roots.sys + "/dev/block/" + std::to_string(dev.major) + ":" + std::to_string(dev.minor);
}

// The name of a block device ("sda1") from sys/dev/block/MAJ:MIN/uevent
// lines like "DEVNAME=sda1".
std::string DeviceName(const LinuxRoots &roots, const BlockDevice &dev) {
  std::string text;
  if (ReadSmallFile(SysBlockDir(roots, dev) + "/uevent", text, 8192)) {
    size_t p = text.find("DEVNAME=");
    // The hit must begin a line, so that the tail of a longer key isn't taken for the name.
    if (p != std::string::npos && (p == 0 || text[p - 1] == '\n')) {
      size_t e = text.find('\n', p);
      return text.substr(p + 8, e == std::string::npos ? std::string::npos : e - p - 8);
    }
  }
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole text is returned.
  if (!dev.node.empty())
    return dev.node.substr(dev.node.rfind('/') + 1);
  return std::string();
}

// The entry of devDisk/<dir> whose link points at the device named
// name; its name, escapes decoded.
bool DiskLinkFor(const LinuxRoots &roots, const char *dir, const std::string &name,
                 std::string &out) {
  if (name.empty())
    return false;
  std::string path = roots.devDisk + "/" + dir;
  DIR *dd = opendir(path.c_str());
  if (!dd)
    return false;
  bool found = false;
  while (dirent *e = readdir(dd)) {
    if (e->d_name[0] == '.')
      continue;
    char target[PATH_MAX];
    // readlink doesn't terminate its result, so one byte is held back for the zero.
    ssize_t n = readlink((path + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0)
      continue;
    target[n] = '\0';
    const char *slash = strrchr(target, '/');
    // Only the last component is compared, since the links are usually relative, as in
    // "../../sda1".
    if (strcmp(slash ? slash + 1 : target, name.c_str()) == 0) {
      out = DecodeUdevString(e->d_name);
      found = true;
      break;
    }
  }
  closedir(dd);
  return found;
}

// The udev database's record of a block device ("E:KEY=value" lines),
// when it has one.
bool UdevRecord(const LinuxRoots &roots, const BlockDevice &dev, std::string &record) {
  // Major 0 marks a mount with no block device of its own, such as tmpfs, so there is no record to
  // read.
  return dev.major != 0 && ReadSmallFile(roots.udevData + "/b" + std::to_string(dev.major) + ":" +
                                             std::to_string(dev.minor),
                                         record, 65536);
}

} // namespace

// sys/dev/block/MAJ:MIN/queue/logical_block_size, or the disk's for a
// partition.
BlockDevice FindBlockDevice(const LinuxRoots &roots, const MountEntry &mount) {
  BlockDevice dev;
  dev.major = mount.major;
  dev.minor = mount.minor;
  const std::string &src = mount.source;
  struct stat st {};
  // stat follows links, so a /dev/mapper name works too. The node's own number replaces the
  // mount's, which on btrfs is an anonymous one.
  if (src.compare(0, 5, "/dev/") == 0 && stat(src.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
    dev.node = src;
    dev.major = major(st.st_rdev);
    dev.minor = minor(st.st_rdev);
  }
  std::string base = SysBlockDir(roots, dev);
  std::string line;
  // A partition has no queue directory. MAJ:MIN is a link into the device tree, so ".." leads from
  // the partition to its disk.
  if (ReadFirstLine(base + "/queue/logical_block_size", line) ||
      ReadFirstLine(base + "/../queue/logical_block_size", line)) {
    unsigned long v = strtoul(line.c_str(), nullptr, 10);
    // Text without a number parses as 0 and leaves the default of 512.
    if (v > 0 && v <= 65535)
      dev.sectorSize = static_cast<uint32_t>(v);
  }
  return dev;
}

namespace {

// A file-system type as a driver name may show it.
bool PlainFsType(const std::string &v) {
  if (v.empty() || v.size() > 32)
    return false;
  for (char c : v)
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '_' &&
        c != '-' && c != '.')
      return false;
  return true;
}

} // namespace

VolumeFacts LookUpVolume(const LinuxRoots &roots, const BlockDevice &dev, bool fWantType) {
  std::string label, uuid, type;
  // An unwanted type counts as already found, which keeps every later step from looking for it.
  bool haveLabel = false, haveUuid = false, haveType = !fWantType;
  if (dev.major != 0) {
    std::string record;
    if (UdevRecord(roots, dev, record)) {
      std::string v;
      // The encoded form comes first because the plain one has characters replaced, as in
      // "My_Disk" for "My Disk".
      if (FindUdevProperty(record, "ID_FS_LABEL_ENC", v)) {
        label = DecodeUdevString(v);
        haveLabel = true;
      } else if (FindUdevProperty(record, "ID_FS_LABEL", v)) {
        label = v;
        haveLabel = true;
      }
      if (FindUdevProperty(record, "ID_FS_UUID", v)) {
        uuid = v;
        haveUuid = true;
      }
      // A type that PlainFsType refuses leaves haveType false, so the superblock is still asked.
      if (!haveType && FindUdevProperty(record, "ID_FS_TYPE", v) && PlainFsType(v)) {
        type = v;
        haveType = true;
      }
    }
    // The links carry no type, so a missing type alone doesn't cause a directory scan.
    if (!haveLabel || !haveUuid) {
      std::string name = DeviceName(roots, dev);
      if (!haveLabel)
        haveLabel = DiskLinkFor(roots, "by-label", name, label);
      if (!haveUuid)
        haveUuid = DiskLinkFor(roots, "by-uuid", name, uuid);
    }
  }
  if ((!haveLabel || !haveUuid || !haveType) && !dev.node.empty() &&
      access(dev.node.c_str(), R_OK) == 0) {
    if (blkid_probe pr = blkid_new_probe_from_filename(dev.node.c_str())) {
      blkid_probe_enable_superblocks(pr, 1);
      blkid_probe_set_superblocks_flags(pr,
                                        BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
      // Only 0 means one clear result; nothing found, an ambiguous device and an error all leave
      // the fields as they were.
      if (blkid_do_safeprobe(pr) == 0) {
        const char *v = nullptr;
        if (!haveLabel && blkid_probe_lookup_value(pr, "LABEL", &v, nullptr) == 0 && v)
          label = v;
        if (!haveUuid && blkid_probe_lookup_value(pr, "UUID", &v, nullptr) == 0 && v)
          uuid = v;
        if (!haveType && blkid_probe_lookup_value(pr, "TYPE", &v, nullptr) == 0 && v &&
            PlainFsType(v))
          type = v;
      }
      // The looked-up values belong to the probe, so they are copied into strings before it is
      // freed.
      blkid_free_probe(pr);
    }
  }
  VolumeFacts facts;
  facts.volume.label = label;
  facts.volume.serial = SerialFromUuid(uuid);
  facts.fsType = type;
  return facts;
}

} // namespace lx

} // namespace dos
