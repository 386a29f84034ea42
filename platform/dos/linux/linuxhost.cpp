// The Linux host: answers the control-program calls from this machine.
// It takes the drives from the mount table once, and asks each of its
// parts for the rest: the system values, the volumes behind local drives,
// the helper for file systems that may not answer, and the files.
#include "linuxhost.h"

#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <array>
#include <cerrno>

#include "drives.h"
#include "errors.h"
#include "files.h"
#include "readers.h"
#include "slowquery.h"
#include "sysvalues.h"
#include "volumes.h"

namespace dos {

namespace {

const size_t kMaxFsdName = 255;
const size_t kMaxAttachData = 1024;

struct DriveInfo {
  bool present = false;
  DriveMount dm;
  std::string path;         // where the host reaches the file system
  bool needsHelper = false; // may wait for the network
  bool haveDevice = false;
  lx::BlockDevice device;
  bool haveFacts = false; // label, serial and type of a local drive's device
  lx::VolumeFacts facts;
};

// A FUSE driver of a disk: "fuseblk" (ntfs-3g, exfat-fuse), or a "fuse."
// type whose source is a device.
bool IsFuseDisk(const MountEntry &m) {
  return IsFuseFsType(m.fsType) && !IsNetworkFsType(m.fsType) &&
         (m.fsType == "fuseblk" || m.source.compare(0, 5, "/dev/") == 0);
}

class LinuxHostImpl : public Host {
public:
  explicit LinuxHostImpl(const LinuxRoots &roots) : roots_(roots) {}

  APIRET SysValue(ULONG index, uint64_t &value) override {
    if (lx::IsMemoryValue(index) && !sys_.haveCgroups) {
      LoadMounts();
      std::string text;
      if (lx::ReadSmallFile(roots_.proc + "/self/cgroup", text, 65536))
        sys_.cgroups = lx::MemoryCgroupDirs(text, cgroupMounts_, roots_.fsRoot);
      sys_.haveCgroups = true;
    }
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
    uint64_t frag = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    FsAlloc a;
    a.idFileSystem = static_cast<uint32_t>(sv.f_fsid & 0xFFFFFFFFu);
    FitSectorGeometry(frag, d->dm.network ? 512 : Device(*d).sectorSize, a.sectorsPerUnit,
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
    if (!d->dm.network) {
      out = Facts(*d).volume;
      return NO_ERROR;
    }
    // A network file system has no label; its serial is the file system
    // id the server gives.
    struct statvfs sv {};
    APIRET rc = Statvfs(*d, sv);
    if (rc != NO_ERROR)
      return rc;
    out = FsVolume();
    out.serial = static_cast<uint32_t>(sv.f_fsid & 0xFFFFFFFFu);
    return NO_ERROR;
  }

  APIRET DriveAttach(ULONG drive, FsAttach &out) override {
    LoadMounts();
    DriveInfo *d = nullptr;
    if (drive >= kFirstUnlettered) {
      // a file system without a letter
      if (drive - kFirstUnlettered < unlettered_.size())
        d = &unlettered_[drive - kFirstUnlettered];
    } else {
      d = Drive(drive);
    }
    if (!d)
      return ERROR_INVALID_DRIVE;
    FsAttach a;
    a.type = d->dm.network ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
    if (drive <= 26)
      a.name = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
    // A FUSE file system is driven by its subtype: "fuse.sshfs" is SSHFS.
    std::string_view type = StripFusePrefix(d->dm.mount.fsType);
    if (type.empty())
      type = d->dm.mount.fsType;
    // A disk driven through FUSE is named by the file system on it, so
    // that NTFS and exFAT disks differ ("fuseblk" names the transport):
    // as the device database or the superblock tells it, which reads the
    // device, not the file system.
    if (IsFuseDisk(d->dm.mount) && !Facts(*d).fsType.empty())
      type = Facts(*d).fsType;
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
    return files_.Open(roots_, sys_.facts, fileDrives_, path, handle);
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
    std::vector<MountEntry> mounts = ParseMountInfo(text);
    for (const MountEntry &m : mounts)
      if (m.fsType == "cgroup" || m.fsType == "cgroup2")
        cgroupMounts_.push_back(m);
    // a helper must not close its copies of files on these before it has
    // answered: closing one may wait for the file system as long
    std::vector<dev_t> slow;
    for (const MountEntry &m : mounts)
      if (MayNotAnswerFsType(m.fsType))
        slow.push_back(makedev(m.major, m.minor));
    slow_.SetSlowDevices(std::move(slow));
    std::vector<DriveMount> sel = SelectDrives(mounts);
    for (size_t i = 0; i < sel.size(); ++i) {
      // C: to Z: in order; the rest have no letter
      DriveInfo &d = i + 2 < 26 ? drives_[i + 2] : unlettered_.emplace_back();
      d.present = true;
      d.dm = sel[i];
      d.path = roots_.fsRoot + d.dm.mount.mountPoint;
      // a FUSE file system (an NTFS disk through ntfs-3g, for one) is
      // asked through a helper too, and so is whatever lies beneath one
      d.needsHelper = d.dm.network || d.dm.behindRemoteOrFuse || IsFuseFsType(d.dm.mount.fsType);
    }
    for (size_t i = 0; i < 26; ++i) {
      fileDrives_[i].present = drives_[i].present;
      fileDrives_[i].mountPoint = drives_[i].path;
      // The boot drive is where the program itself runs from.
      fileDrives_[i].reachable = !drives_[i].needsHelper || i + 1 == kBootDrive;
    }
  }

  // At the first drive query every drive that is asked through a helper
  // gets its helper, all at once: they share one deadline, and a drive
  // that answers in time has its answer whatever drives come before it.
  void StartHelpers() {
    if (helpersStarted_)
      return;
    helpersStarted_ = true;
    std::vector<std::string> paths;
    for (const DriveInfo &d : drives_)
      if (d.present && d.needsHelper)
        paths.push_back(d.path);
    if (!paths.empty())
      slow_.Start(paths);
  }

  // What the device behind a local drive tells of its volume, looked up
  // once.
  const lx::VolumeFacts &Facts(DriveInfo &d) {
    if (!d.haveFacts) {
      d.facts = lx::LookUpVolume(roots_, Device(d), IsFuseDisk(d.dm.mount));
      d.haveFacts = true;
    }
    return d.facts;
  }

  // The block device behind a local drive, looked up once.
  const lx::BlockDevice &Device(DriveInfo &d) {
    if (!d.haveDevice) {
      d.device = lx::FindBlockDevice(roots_, d.dm.mount);
      d.haveDevice = true;
    }
    return d.device;
  }

  DriveInfo *Drive(ULONG drive) {
    LoadMounts();
    StartHelpers();
    if (drive < 1 || drive > 26 || !drives_[drive - 1].present)
      return nullptr;
    return &drives_[drive - 1];
  }

  APIRET Statvfs(DriveInfo &d, struct statvfs &sv) {
    // an answer, a failure the helper told (a dead share's ENOTCONN) and
    // a time-out are each kept by the helper runner: one helper a drive
    APIRET rc = NO_ERROR;
    if (d.needsHelper)
      rc = slow_.Query(d.path, sv);
    else if (statvfs(d.path.c_str(), &sv) != 0)
      rc = ApiretFromErrno(errno);
    return rc;
  }

  LinuxRoots roots_;
  lx::SysState sys_;
  bool loaded_ = false;
  bool helpersStarted_ = false;
  std::array<DriveInfo, 26> drives_;
  std::vector<DriveInfo> unlettered_; // past Z:, in the order they come
  std::vector<lx::DriveRoot> fileDrives_ = std::vector<lx::DriveRoot>(26); // A: to Z: for the files
  std::vector<MountEntry> cgroupMounts_;
  lx::SlowStatvfs slow_;
  lx::FileTable files_;
};

std::unique_ptr<Host> g_linuxHost;

} // namespace

std::unique_ptr<Host> NewLinuxHost(const LinuxRoots &roots) {
  return std::make_unique<LinuxHostImpl>(roots);
}

Host &DefaultHost() {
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
