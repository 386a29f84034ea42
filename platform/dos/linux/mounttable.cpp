// The mount table and what its file-system types tell.
#include "mounttable.h"

#include "readers.h"

namespace dos {

namespace {

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// Splits at single blanks (the mount table never has two in a row).
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // The bound is <= so that the text after the last blank always makes a field, even an empty one:
  // "a " gives "a" and "", and an empty line gives one empty field. After the last field start is
  // size() + 1, which ends the loop.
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
  // Ten digits are enough for 4294967295, the largest maximum passed in here. Leading zeros count
  // towards the ten. On any failure out keeps its old value.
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

// Whether t is one of the names of a table.
template <size_t N> bool InTable(std::string_view t, const char *const (&table)[N]) {
  for (const char *k : table)
    if (t == k)
      return true;
  return false;
}

} // namespace

std::string DecodeMountEscapes(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // The test i + 3 < size() lets an escape end exactly at the end of the field, while a shorter
    // tail is copied as it stands. "\134" gives 1 * 64 + 3 * 8 + 4 = 92, the backslash.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      int v = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      // Three octal digits reach 511, more than a byte holds, so "\777" is copied through
      // unchanged.
      if (v <= 255) {
        out.push_back(static_cast<char>(v));
        // Together with the loop's own step this passes all four characters. A decoded backslash
        // is therefore not read again as the start of an escape: "\134040" becomes a backslash
        // followed by the text "040".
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
  // The optional fields vary in number, so everything behind them is found relative to the
  // separator. The search starts after the six fixed fields, so a "-" among those is not taken for
  // it, and sep == 0 can mean that none was found. In the header's sample line sep is 7, the type
  // f[8] and the source f[9].
  for (size_t i = 6; i < f.size(); ++i) {
    if (f[i] == "-") {
      sep = i;
      break;
    }
  }
  if (sep == 0 || sep + 2 >= f.size())
    return false;
  // Filled aside and moved to out only at the end, so a rejected line leaves the caller's entry
  // untouched.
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
  // Decoding has to come after the split: a mount point holding "\040" would otherwise break into
  // two fields and shift the ones behind it.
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
    // A malformed line is skipped and does not stop the ones after it.
    if (ParseMountInfoLine(line, e))
      all.push_back(std::move(e));
  }
  return all;
}

// The result is a view into the argument's characters, so it must not outlive them. A plain
// "fuseblk" has no dot and comes back whole.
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
  static const char *const kNetwork[] = {
      "nfs",       "nfs3",      "nfs4",    "cifs",     "smb2",     "smb3",    "smbfs",
      "sshfs",     "9p",        "9p2000",  "9p2000.L", "9p2000.u", "ceph",    "ceph-fuse",
      "glusterfs", "afs",       "kafs",    "ncpfs",    "ncp",      "lustre",  "gfs",
      "gfs2",      "ocfs2",     "gpfs",    "pvfs2",    "orangefs", "beegfs",  "davfs",
      "davfs2",    "curlftpfs", "s3fs",    "rclone",   "gcsfuse",  "goofys",  "httpdirfs",
      "smbnetfs",  "coda",      "moosefs", "mfs",      "cvmfs2",   "juicefs",
  };
  // The prefix goes first, so "sshfs" and "fuse.sshfs" meet the same entry. The match is exact,
  // which is why each variant such as "nfs4" needs its own.
  return InTable(StripFusePrefix(fsType), kNetwork);
}

bool IsFuseFsType(std::string_view fsType) {
  // A changed length means that a prefix was taken off: "fuse.sshfs" has 10 characters, "sshfs" 5.
  return fsType == "fuse" || fsType == "fuseblk" || StripFusePrefix(fsType).size() != fsType.size();
}

bool MayNotAnswerFsType(std::string_view fsType) {
  return IsNetworkFsType(fsType) || IsFuseFsType(fsType);
}

bool IsNeverDriveType(std::string_view t) {
  static const char *const kNever[] = {
      "proc",        "sysfs",   "tmpfs",    "ramfs",      "devtmpfs",   "devpts",     "cgroup",
      "cgroup2",     "overlay", "squashfs", "erofs",      "cramfs",     "securityfs", "debugfs",
      "tracefs",     "pstore",  "bpf",      "mqueue",     "hugetlbfs",  "configfs",   "fusectl",
      "binfmt_misc", "autofs",  "efivarfs", "nsfs",       "rpc_pipefs", "nfsd",       "selinuxfs",
      "sockfs",      "pipefs",  "aufs",     "unionfs",    "shiftfs",    "rootfs",     "devfs",
      "usbfs",       "xenfs",   "zonefs",   "apparmorfs", "smackfs",    "ipathfs",    "resctrl",
      "fuse",        "none",
  };
  // Compared without stripping, so bare "fuse" is refused here but "fuse.sshfs" is not.
  return InTable(t, kNever);
}

bool IsDiskFsType(std::string_view t) {
  static const char *const kDisk[] = {
      "btrfs", "zfs",     "bcachefs", "xfs",      "ext2",    "ext3",  "ext4",
      "f2fs",  "jfs",     "nilfs2",   "reiserfs", "vfat",    "exfat", "ntfs",
      "ntfs3", "fuseblk", "hfs",      "hfsplus",  "iso9660", "udf",   "apfs"};
  return InTable(t, kDisk);
}

} // namespace dos
