// The Linux host's parsers: the mount table, the choice of drives, the
// masking of network sources and the udev database.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "dos_linux.h"
#include "dos_linux_parts.h"

namespace dos {

namespace {

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// Splits at single blanks (the mount table never has two in a row).
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos)
      end = line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

bool ParseInt(std::string_view s, unsigned long max, unsigned long &out) {
  if (s.empty() || s.size() > 10)
    return false;
  unsigned long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9')
      return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  if (v > max)
    return false;
  out = v;
  return true;
}

// Types that are never drives: kernel interfaces, memory-backed file
// systems, unions of other file systems and packaged read-only images.
bool IsNeverDrive(std::string_view t) {
  static const char *const kTypes[] = {
      "proc",        "sysfs",   "tmpfs",    "ramfs",      "devtmpfs",   "devpts",     "cgroup",
      "cgroup2",     "overlay", "squashfs", "erofs",      "cramfs",     "securityfs", "debugfs",
      "tracefs",     "pstore",  "bpf",      "mqueue",     "hugetlbfs",  "configfs",   "fusectl",
      "binfmt_misc", "autofs",  "efivarfs", "nsfs",       "rpc_pipefs", "nfsd",       "selinuxfs",
      "sockfs",      "pipefs",  "aufs",     "unionfs",    "shiftfs",    "rootfs",     "devfs",
      "usbfs",       "xenfs",   "zonefs",   "apparmorfs", "smackfs",    "ipathfs",    "resctrl",
      "fuse",        "none",
  };
  for (const char *k : kTypes)
    if (t == k)
      return true;
  return false;
}

// Disk file systems that may be mounted without a block device as their
// source (a btrfs or zfs dataset names its pool, not a device).
bool IsDiskFsType(std::string_view t) {
  static const char *const kTypes[] = {
      "btrfs", "zfs",     "bcachefs", "xfs",      "ext2",    "ext3",  "ext4",
      "f2fs",  "jfs",     "nilfs2",   "reiserfs", "vfat",    "exfat", "ntfs",
      "ntfs3", "fuseblk", "hfs",      "hfsplus",  "iso9660", "udf",   "apfs"};
  for (const char *k : kTypes)
    if (t == k)
      return true;
  return false;
}

// Mount point b lies strictly beneath mount point a.
bool IsBeneath(const std::string &a, const std::string &b) {
  if (a == "/")
    return b.size() > 1 && b[0] == '/';
  return b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/';
}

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

std::string DecodeMountEscapes(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      int v = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      if (v <= 255) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool ParseMountInfoLine(std::string_view line, MountEntry &out) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  std::vector<std::string_view> f = SplitBlanks(line);
  // at least: id parent maj:min root mountpoint options - type source superopts
  if (f.size() < 10)
    return false;
  size_t sep = 0;
  for (size_t i = 6; i < f.size(); ++i) {
    if (f[i] == "-") {
      sep = i;
      break;
    }
  }
  if (sep == 0 || sep + 2 >= f.size())
    return false;
  MountEntry e;
  unsigned long v = 0;
  if (!ParseInt(f[0], 0x7fffffff, v))
    return false;
  e.id = static_cast<int>(v);
  if (!ParseInt(f[1], 0x7fffffff, v))
    return false;
  e.parentId = static_cast<int>(v);
  size_t colon = f[2].find(':');
  if (colon == std::string_view::npos)
    return false;
  if (!ParseInt(f[2].substr(0, colon), 0xffffffffUL, v))
    return false;
  e.major = static_cast<unsigned>(v);
  if (!ParseInt(f[2].substr(colon + 1), 0xffffffffUL, v))
    return false;
  e.minor = static_cast<unsigned>(v);
  if (f[3].empty() || f[4].empty() || f[sep + 1].empty())
    return false;
  e.root = DecodeMountEscapes(f[3]);
  e.mountPoint = DecodeMountEscapes(f[4]);
  e.options = DecodeMountEscapes(f[5]);
  e.fsType = DecodeMountEscapes(f[sep + 1]);
  e.source = DecodeMountEscapes(f[sep + 2]);
  // super options are the rest; nothing after them is defined
  e.superOptions = sep + 3 < f.size() ? DecodeMountEscapes(f[sep + 3]) : std::string();
  out = std::move(e);
  return true;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> all;
  std::string_view line;
  for (size_t pos = 0; lx::NextLine(text, &pos, &line);) {
    MountEntry e;
    if (ParseMountInfoLine(line, e))
      all.push_back(std::move(e));
  }
  return all;
}

std::string_view StripFusePrefix(std::string_view type) {
  if (type.substr(0, 5) == "fuse.")
    return type.substr(5);
  if (type.substr(0, 8) == "fuseblk.")
    return type.substr(8);
  return type;
}

bool IsNetworkFsType(std::string_view fsType) {
  // The types that util-linux (mnt_fstype_is_netfs) and systemd
  // (fstype_is_network) treat as network file systems, and the common
  // FUSE clients of remote storage.
  static const char *const kTypes[] = {
      "nfs",       "nfs3",      "nfs4",    "cifs",     "smb2",     "smb3",    "smbfs",
      "sshfs",     "9p",        "9p2000",  "9p2000.L", "9p2000.u", "ceph",    "ceph-fuse",
      "glusterfs", "afs",       "kafs",    "ncpfs",    "ncp",      "lustre",  "gfs",
      "gfs2",      "ocfs2",     "gpfs",    "pvfs2",    "orangefs", "beegfs",  "davfs",
      "davfs2",    "curlftpfs", "s3fs",    "rclone",   "gcsfuse",  "goofys",  "httpdirfs",
      "smbnetfs",  "coda",      "moosefs", "mfs",      "cvmfs2",   "juicefs",
  };
  std::string_view t = StripFusePrefix(fsType);
  for (const char *k : kTypes)
    if (t == k)
      return true;
  return false;
}

bool IsFuseFsType(std::string_view fsType) {
  return fsType == "fuse" || fsType == "fuseblk" || StripFusePrefix(fsType).size() != fsType.size();
}

std::vector<DriveMount> SelectDrives(const std::vector<MountEntry> &mounts) {
  std::vector<DriveMount> drives;
  // A mount point mounted over again shows only its last (top) mount.
  // The top one is the mount that no other mount at the same point is
  // stacked on (has as its parent); the table order is no guide (it is
  // mount-id order since Linux 6.8). Among several such, the last.
  std::map<std::string, std::vector<size_t>> at;
  for (size_t i = 0; i < mounts.size(); ++i)
    at[mounts[i].mountPoint].push_back(i);
  std::map<std::string, size_t> top;
  for (const auto &[point, list] : at) {
    size_t pick = list.back();
    for (size_t i : list) {
      bool covered = false;
      for (size_t j : list)
        if (j != i && mounts[j].parentId == mounts[i].id)
          covered = true;
      if (!covered)
        pick = i;
    }
    top[point] = pick;
  }

  auto rootIt = top.find("/");
  if (rootIt == top.end())
    return drives;

  // A mount is reached through the mount that holds its mount point's
  // directory: the reached top mount of the nearest point above it. One
  // made on another mount (its parent) that a later mount above has since
  // covered can no longer be reached, nor can anything beneath it; a
  // statvfs of its path would answer for the covering file system.
  // Parents that are not in the table (the root's) prove nothing. In path
  // order (a '/' before any other character) everything beneath a point
  // follows it at once, so the reached points above the one at hand are a
  // stack.
  std::map<int, size_t> byId;
  for (size_t i = 0; i < mounts.size(); ++i)
    byId.emplace(mounts[i].id, i);
  std::vector<std::pair<std::string, size_t>> inPathOrder(top.begin(), top.end());
  std::sort(inPathOrder.begin(), inPathOrder.end(), [](const auto &a, const auto &b) {
    return std::lexicographical_compare(
        a.first.begin(), a.first.end(), b.first.begin(), b.first.end(), [](char x, char y) {
          return (x == '/' ? 0 : static_cast<unsigned char>(x) + 1) <
                 (y == '/' ? 0 : static_cast<unsigned char>(y) + 1);
        });
  });
  std::map<std::string, size_t> reached;
  std::vector<const std::pair<std::string, size_t> *> above;
  for (const auto &entry : inPathOrder) {
    const std::string &point = entry.first;
    if (point.empty() || point[0] != '/')
      continue;
    while (!above.empty() && !IsBeneath(above.back()->first, point))
      above.pop_back();
    // the bottom of the stack at this point is the one made on the holder
    size_t base = entry.second;
    for (size_t steps = at[point].size(); steps > 0; --steps) {
      auto p = byId.find(mounts[base].parentId);
      if (p == byId.end() || p->second == base || mounts[p->second].mountPoint != point)
        break;
      base = p->second;
    }
    int parentId = mounts[base].parentId;
    if (!above.empty() && byId.count(parentId) && parentId != mounts[above.back()->second].id)
      continue;
    reached[point] = entry.second;
    above.push_back(&entry);
  }
  top.swap(reached);
  const MountEntry &root = mounts[rootIt->second];

  // Every reachable mount counts here, drives or not: a FUSE file system
  // on an image file is no drive, but a stopped one holds up whatever is
  // mounted beneath it as much as a stopped server does.
  std::vector<std::string> unsurePoints;
  for (const auto &[point, index] : top)
    if (IsNetworkFsType(mounts[index].fsType) || IsFuseFsType(mounts[index].fsType))
      unsurePoints.push_back(point);
  auto behindRemoteOrFuse = [&](const std::string &point) {
    for (const std::string &n : unsurePoints)
      if (IsBeneath(n, point))
        return true;
    return false;
  };

  DriveMount c;
  c.mount = root;
  c.network = IsNetworkFsType(root.fsType);
  drives.push_back(c);

  // Candidates, one per file system: local ones by device number,
  // network ones by type and source. A file system also mounted as the
  // root is the root's.
  auto keyOf = [](const MountEntry &m) {
    if (IsNetworkFsType(m.fsType))
      return "n:" + m.fsType + "\n" + m.source;
    return "d:" + std::to_string(m.major) + ":" + std::to_string(m.minor);
  };
  std::map<std::string, size_t> chosen; // key -> index into mounts
  const std::string rootKey = keyOf(root);
  for (const auto &[point, index] : top) {
    const MountEntry &m = mounts[index];
    if (point == "/" || point.empty() || point[0] != '/')
      continue;
    bool network = IsNetworkFsType(m.fsType);
    if (!network) {
      std::string_view t = m.fsType;
      if (IsNeverDrive(t))
        continue;
      bool devSource = m.source.compare(0, 5, "/dev/") == 0;
      // FUSE file systems are drives only as drivers of a disk
      if (t.substr(0, 5) == "fuse." || t.substr(0, 8) == "fuseblk.") {
        if (!devSource)
          continue;
      } else if (!(devSource && m.major != 0) && !IsDiskFsType(t)) {
        continue;
      }
    }
    std::string key = keyOf(m);
    if (key == rootKey)
      continue;
    auto it = chosen.find(key);
    if (it == chosen.end()) {
      chosen[key] = index;
    } else {
      // Keep the mount of the whole file system; among equals the first
      // by mount point (the map's order).
      const MountEntry &kept = mounts[it->second];
      if (kept.root != "/" && m.root == "/")
        it->second = index;
    }
  }

  std::vector<size_t> order;
  for (const auto &[key, index] : chosen)
    order.push_back(index);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return mounts[a].mountPoint < mounts[b].mountPoint; });
  for (size_t index : order) {
    if (drives.size() >= 24) // C: to Z:
      break;
    DriveMount d;
    d.mount = mounts[index];
    d.network = IsNetworkFsType(d.mount.fsType);
    d.behindRemoteOrFuse = behindRemoteOrFuse(d.mount.mountPoint);
    drives.push_back(d);
  }
  return drives;
}

std::string MaskSourcePassword(std::string_view source) {
  std::string s(source);
  // Where the authority starts: after "scheme://" or a leading "//".
  // A scheme is a letter and letters, digits, '+', '-' or '.': a "://"
  // after a ':' or an '@' is part of a password or a path.
  size_t start = 0;
  size_t scheme = s.find("://");
  if (scheme != std::string::npos && scheme > 0 && std::isalpha(static_cast<unsigned char>(s[0])) &&
      s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") ==
          scheme)
    start = scheme + 3;
  else if (s.compare(0, 2, "//") == 0)
    start = 2;

  // The user information ends at the last '@' before the first '/' of
  // the rest; a password holding a '/' is found by the first '@' after
  // a ':' that comes before any '/'. A ':' right before a '/' ends a host
  // name ("host:/srv/a@b" is a path), and a bracketed address holds no
  // user information, so neither starts a password.
  size_t slash = s.find('/', start);
  size_t limit = slash == std::string::npos ? s.size() : slash;
  size_t at = std::string::npos;
  for (size_t i = start; i < limit; ++i)
    if (s[i] == '@')
      at = i;
  if (at == std::string::npos) {
    size_t firstAt = s.find('@', start);
    size_t colon = s.find(':', start);
    if (firstAt != std::string::npos && colon != std::string::npos && colon < firstAt &&
        (slash == std::string::npos || colon < slash) && s[start] != '[' &&
        (colon + 1 >= s.size() || s[colon + 1] != '/'))
      at = firstAt;
  }
  if (at == std::string::npos)
    return s;
  size_t colon = s.find(':', start);
  if (colon == std::string::npos || colon > at)
    return s;
  return s.substr(0, colon) + s.substr(at);
}

std::string DecodeUdevString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      int hi = HexValue(text[i + 2]);
      int lo = HexValue(text[i + 3]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool FindUdevProperty(std::string_view record, std::string_view key, std::string &value) {
  std::string_view line;
  for (size_t pos = 0; lx::NextLine(record, &pos, &line);) {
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
  if (digits.size() == 16 && uuid.find('-') == std::string_view::npos)
    use = use.substr(8); // NTFS: the low half is the serial shown
  else if (use.size() > 8)
    use = use.substr(0, 8);
  uint32_t v = 0;
  for (char c : use)
    v = v * 16 + static_cast<uint32_t>(HexValue(c));
  return v;
}

void FitSectorGeometry(uint64_t fragmentSize, uint32_t deviceSectorSize, uint64_t &sectorsPerUnit,
                       uint32_t &bytesPerSector) {
  if (deviceSectorSize == 0 || deviceSectorSize > 65535)
    deviceSectorSize = 512;
  if (fragmentSize == 0) {
    sectorsPerUnit = 1;
    bytesPerSector = deviceSectorSize;
    return;
  }
  if (fragmentSize % deviceSectorSize == 0) {
    sectorsPerUnit = fragmentSize / deviceSectorSize;
    bytesPerSector = deviceSectorSize;
  } else if (fragmentSize <= 65535) {
    sectorsPerUnit = 1;
    bytesPerSector = static_cast<uint32_t>(fragmentSize);
  } else {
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

} // namespace dos
