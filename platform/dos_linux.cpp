// The Linux host: answers the control-program calls from this machine.
#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "dos_linux_parts.h"

namespace dos {

APIRET ApiretFromErrno(int err) {
  switch (err) {
  case 0:
    return NO_ERROR;
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
  case ELOOP:
  case EXDEV: // the path leaves the drive's file system
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
    return ERROR_ACCESS_DENIED;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case EIO:
    return ERROR_READ_FAULT;
  case EROFS:
    return ERROR_WRITE_PROTECT;
  case ENOMEDIUM:
  case ENOTCONN:
  case ETIMEDOUT:
  case EHOSTDOWN:
  case EHOSTUNREACH:
  case ESTALE:
  case ENODEV:
  case ENXIO:
    return ERROR_NOT_READY;
  case ENETDOWN:
  case ENETUNREACH:
  case ECONNREFUSED:
  case ECONNRESET:
    return ERROR_BAD_NETPATH;
  case ENOSYS:
  case EOPNOTSUPP:
    return ERROR_NOT_SUPPORTED;
  case ETXTBSY:
  case EBUSY:
    return ERROR_SHARING_VIOLATION;
  default:
    return ERROR_INVALID_FUNCTION;
  }
}

namespace {

const size_t kMaxFsdName = 255;
const size_t kMaxAttachData = 1024;

struct DriveInfo {
  bool present = false;
  DriveMount dm;
  std::string path;         // where the host reaches the file system
  bool needsHelper = false; // may wait for the network
  bool haveGeometry = false;
  unsigned devMajor = 0, devMinor = 0;
  std::string devNode;       // "/dev/sda1", or empty
  uint32_t sectorSize = 512; // bytes per device sector
  bool haveVolume = false;
  FsVolume volume;
  bool haveNetAnswer = false;
  APIRET netRc = NO_ERROR; // the answer's result: a failure is kept too
  struct statvfs netAnswer {};
};

class LinuxHostImpl : public Host {
public:
  explicit LinuxHostImpl(const LinuxRoots &roots) : roots_(roots) {}

  APIRET SysValue(ULONG index, uint64_t &value) override {
    return lx::QuerySysValue(roots_, sys_, index, value);
  }
  APIRET DevConfig(ULONG item, uint8_t &value) override {
    return lx::QueryDevConfig(roots_, sys_, item, value);
  }

  APIRET DriveAlloc(ULONG drive, FsAlloc &out) override {
    DriveInfo *d = Drive(drive);
    if (!d)
      return ERROR_INVALID_DRIVE;
    struct statvfs sv {};
    APIRET rc = Statvfs(*d, sv);
    if (rc != NO_ERROR)
      return rc;
    if (!d->dm.network)
      Geometry(*d);
    uint64_t frag = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    FsAlloc a;
    a.idFileSystem = static_cast<uint32_t>(sv.f_fsid & 0xFFFFFFFFu);
    FitSectorGeometry(frag, d->dm.network ? 512 : d->sectorSize, a.sectorsPerUnit,
                      a.bytesPerSector);
    a.units = sv.f_blocks;
    a.unitsAvail = sv.f_bavail;
    out = a;
    return NO_ERROR;
  }

  APIRET DriveVolume(ULONG drive, FsVolume &out) override {
    DriveInfo *d = Drive(drive);
    if (!d)
      return ERROR_INVALID_DRIVE;
    if (d->haveVolume) {
      out = d->volume;
      return NO_ERROR;
    }
    if (d->dm.network) {
      // A network file system has no label; its serial is the file
      // system id the server gives.
      struct statvfs sv {};
      APIRET rc = Statvfs(*d, sv);
      if (rc != NO_ERROR)
        return rc;
      d->volume.serial = static_cast<uint32_t>(sv.f_fsid & 0xFFFFFFFFu);
      d->volume.label.clear();
    } else {
      Geometry(*d);
      LookUpVolume(*d);
    }
    d->haveVolume = true;
    out = d->volume;
    return NO_ERROR;
  }

  APIRET DriveAttach(ULONG drive, FsAttach &out) override {
    DriveInfo *d = Drive(drive);
    if (!d)
      return ERROR_INVALID_DRIVE;
    FsAttach a;
    a.type = d->dm.network ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
    a.name = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
    // A FUSE file system is driven by its subtype: "fuse.sshfs" is SSHFS.
    std::string_view type = StripFusePrefix(d->dm.mount.fsType);
    if (type.empty())
      type = d->dm.mount.fsType;
    // A disk driven through FUSE with no subtype (ntfs-3g and exfat-fuse
    // mount as plain "fuseblk") is named by the file system the device
    // database found on it, so that NTFS and exFAT disks differ.
    std::string onDisk;
    if (type == "fuseblk" && DiskFsType(*d, onDisk))
      type = onDisk;
    for (char c : type)
      a.fsdName.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    if (d->dm.network)
      a.fsaData = MaskSourcePassword(d->dm.mount.source);
    // Names are cut so that the record always fits an attach buffer of
    // 2048 bytes; the password is gone before anything is cut.
    if (a.fsdName.size() > kMaxFsdName)
      a.fsdName.resize(kMaxFsdName);
    if (a.fsaData.size() > kMaxAttachData)
      a.fsaData.resize(kMaxAttachData);
    out = a;
    return NO_ERROR;
  }

  APIRET FileOpen(const std::string &path, ULONG, ULONG, HFILE &handle) override {
    LoadMounts();
    std::vector<lx::DriveRoot> roots(26);
    for (size_t i = 0; i < 26; ++i) {
      roots[i].present = drives_[i].present;
      roots[i].mountPoint = drives_[i].path;
      // The boot drive is where the program itself runs from.
      roots[i].reachable = !drives_[i].needsHelper || i == 2;
    }
    return files_.Open(roots_, roots, path, handle);
  }
  APIRET FileRead(HFILE handle, void *buf, ULONG cb, ULONG &actual) override {
    return files_.Read(handle, buf, cb, actual);
  }
  APIRET FileSeek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos) override {
    return files_.Seek(handle, distance, method, newPos);
  }
  APIRET FileClose(HFILE handle) override { return files_.Close(handle); }

private:
  void LoadMounts() {
    if (loaded_)
      return;
    loaded_ = true;
    std::string text;
    const size_t kMaxTable = 16 << 20;
    if (!lx::ReadSmallFile(roots_.mountinfo, text, kMaxTable))
      return;
    // A table longer than that ends in a cut line, which is dropped.
    if (text.size() >= kMaxTable)
      text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    std::vector<DriveMount> sel = SelectDrives(ParseMountInfo(text));
    for (size_t i = 0; i < sel.size() && i + 2 < 26; ++i) {
      DriveInfo &d = drives_[i + 2];
      d.present = true;
      d.dm = sel[i];
      d.path = roots_.fsRoot + d.dm.mount.mountPoint;
      // a FUSE file system (an NTFS disk through ntfs-3g, for one) is
      // asked through a helper too, and so is whatever lies beneath one
      d.needsHelper = d.dm.network || d.dm.behindRemoteOrFuse || IsFuseFsType(d.dm.mount.fsType);
    }
  }

  DriveInfo *Drive(ULONG drive) {
    LoadMounts();
    if (drive < 1 || drive > 26 || !drives_[drive - 1].present)
      return nullptr;
    return &drives_[drive - 1];
  }

  APIRET Statvfs(DriveInfo &d, struct statvfs &sv) {
    if (d.needsHelper) {
      if (d.haveNetAnswer) {
        sv = d.netAnswer;
        return d.netRc;
      }
      bool fAnswered = false;
      APIRET rc = net_.Query(d.path, sv, &fAnswered);
      // an answer, or a failure the helper told (a dead share's ENOTCONN),
      // costs one helper process only; one that did not answer in time is
      // not asked again by the helper runner itself
      if (fAnswered) {
        d.netAnswer = sv;
        d.netRc = rc;
        d.haveNetAnswer = true;
      }
      return rc;
    }
    if (statvfs(d.path.c_str(), &sv) != 0)
      return ApiretFromErrno(errno);
    return NO_ERROR;
  }

  // The block device behind a local drive and its sector size:
  // sys/dev/block/MAJ:MIN/queue/logical_block_size, or the disk's for a
  // partition.
  void Geometry(DriveInfo &d) {
    if (d.haveGeometry)
      return;
    d.haveGeometry = true;
    d.devMajor = d.dm.mount.major;
    d.devMinor = d.dm.mount.minor;
    const std::string &src = d.dm.mount.source;
    struct stat st {};
    if (src.compare(0, 5, "/dev/") == 0 && stat(src.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
      d.devNode = src;
      d.devMajor = major(st.st_rdev);
      d.devMinor = minor(st.st_rdev);
    }
    std::string base =
        roots_.sys + "/dev/block/" + std::to_string(d.devMajor) + ":" + std::to_string(d.devMinor);
    std::string line;
    if (lx::ReadFirstLine(base + "/queue/logical_block_size", line) ||
        lx::ReadFirstLine(base + "/../queue/logical_block_size", line)) {
      unsigned long v = strtoul(line.c_str(), nullptr, 10);
      if (v > 0 && v <= 65535)
        d.sectorSize = static_cast<uint32_t>(v);
    }
  }

  // The name of a block device ("sda1") from sys/dev/block/MAJ:MIN/uevent
  // lines like "DEVNAME=sda1".
  std::string DeviceName(const DriveInfo &d) {
    std::string text;
    if (lx::ReadSmallFile(roots_.sys + "/dev/block/" + std::to_string(d.devMajor) + ":" +
                              std::to_string(d.devMinor) + "/uevent",
                          text, 8192)) {
      size_t p = text.find("DEVNAME=");
      if (p != std::string::npos && (p == 0 || text[p - 1] == '\n')) {
        size_t e = text.find('\n', p);
        return text.substr(p + 8, e == std::string::npos ? std::string::npos : e - p - 8);
      }
    }
    if (!d.devNode.empty())
      return d.devNode.substr(d.devNode.rfind('/') + 1);
    return std::string();
  }

  // The entry of devDisk/<dir> whose link points at the device named
  // name; its name, escapes decoded.
  bool DiskLinkFor(const char *dir, const std::string &name, std::string &out) {
    if (name.empty())
      return false;
    std::string path = roots_.devDisk + "/" + dir;
    DIR *dd = opendir(path.c_str());
    if (!dd)
      return false;
    bool found = false;
    while (dirent *e = readdir(dd)) {
      if (e->d_name[0] == '.')
        continue;
      char target[PATH_MAX];
      ssize_t n = readlink((path + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0)
        continue;
      target[n] = '\0';
      const char *slash = strrchr(target, '/');
      if (strcmp(slash ? slash + 1 : target, name.c_str()) == 0) {
        out = DecodeUdevString(e->d_name);
        found = true;
        break;
      }
    }
    closedir(dd);
    return found;
  }

  // The udev database's record of a drive's block device ("E:KEY=value"
  // lines), when it has one.
  bool UdevRecord(DriveInfo &d, std::string &record) {
    Geometry(d);
    return d.devMajor != 0 &&
           lx::ReadSmallFile(roots_.udevData + "/b" + std::to_string(d.devMajor) + ":" +
                                 std::to_string(d.devMinor),
                             record, 65536);
  }

  // The file system the device database found on a drive's device
  // (ID_FS_TYPE, "ntfs"), when it names one in letters, digits and "_-.".
  bool DiskFsType(DriveInfo &d, std::string &type) {
    std::string record, v;
    if (!UdevRecord(d, record) || !FindUdevProperty(record, "ID_FS_TYPE", v) || v.empty() ||
        v.size() > 32)
      return false;
    for (char c : v)
      if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') &&
          c != '_' && c != '-' && c != '.')
        return false;
    type = v;
    return true;
  }

  // Label and serial: the udev database, the /dev/disk links, and where
  // the device can be read, the file system's own superblock.
  void LookUpVolume(DriveInfo &d) {
    std::string label, uuid;
    bool haveLabel = false, haveUuid = false;
    if (d.devMajor != 0) {
      std::string record;
      if (UdevRecord(d, record)) {
        std::string v;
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
      }
      if (!haveLabel || !haveUuid) {
        std::string name = DeviceName(d);
        if (!haveLabel)
          haveLabel = DiskLinkFor("by-label", name, label);
        if (!haveUuid)
          haveUuid = DiskLinkFor("by-uuid", name, uuid);
      }
    }
    if ((!haveLabel || !haveUuid) && !d.devNode.empty() && access(d.devNode.c_str(), R_OK) == 0) {
      if (blkid_probe pr = blkid_new_probe_from_filename(d.devNode.c_str())) {
        blkid_probe_enable_superblocks(pr, 1);
        blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
        if (blkid_do_safeprobe(pr) == 0) {
          const char *v = nullptr;
          if (!haveLabel && blkid_probe_lookup_value(pr, "LABEL", &v, nullptr) == 0 && v)
            label = v;
          if (!haveUuid && blkid_probe_lookup_value(pr, "UUID", &v, nullptr) == 0 && v)
            uuid = v;
        }
        blkid_free_probe(pr);
      }
    }
    d.volume.label = label;
    d.volume.serial = SerialFromUuid(uuid);
  }

  LinuxRoots roots_;
  lx::SysState sys_;
  bool loaded_ = false;
  std::array<DriveInfo, 26> drives_;
  lx::NetStatvfs net_;
  lx::FileTable files_;
};

std::unique_ptr<Host> g_linuxHost;

} // namespace

std::unique_ptr<Host> NewLinuxHost(const LinuxRoots &roots) {
  return std::make_unique<LinuxHostImpl>(roots);
}

Host &LinuxHost() {
  if (!g_linuxHost)
    g_linuxHost = NewLinuxHost();
  return *g_linuxHost;
}

Host &LinuxHostWithRoots(const LinuxRoots &roots) {
  g_linuxHost = NewLinuxHost(roots);
  return *g_linuxHost;
}

void ResetLinuxHost() {
  g_linuxHost.reset();
}

} // namespace dos
