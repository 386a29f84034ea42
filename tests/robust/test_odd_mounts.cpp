// Odd mount tables through the real Linux host: names that need escapes
// or are no valid UTF-8, very long names, very many mounts, containers.
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dos/linux/drives.h"
#include "odd_host.h"
#include "realhost.h"

namespace {

const std::string kRootLine = MountLine(21, "8:1", "/", "/", "ext4", "/dev/tolv-root");

// A name of about n characters in components short enough for a file
// system (255 at most): "/xxx.../xxx...".
std::string LongPath(size_t n) {
  std::string p;
  while (p.size() < n) {
    size_t part = std::min<size_t>(200, n - p.size() - 1);
    p += "/" + std::string(part, static_cast<char>('a' + (p.size() / 201) % 26));
  }
  return p;
}

std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The driver name shown for a file-system type: upper case, a FUSE file
// system by its subtype.
std::string DriverName(std::string type) {
  if (type.size() > 5 && type.compare(0, 5, "fuse.") == 0)
    type.erase(0, 5);
  return Upper(type);
}

struct NameRow {
  const char *what;
  std::string point;
};

void PrintTo(const NameRow &r, std::ostream *os) {
  *os << r.what;
}

class OddMountPoint : public OddHost, public ::testing::WithParamInterface<NameRow> {};

// The drive behind an oddly named mount point is read like any other:
// its allocation data are those of the directory there.
TEST_P(OddMountPoint, IsADriveWithItsOwnSizes) {
  const NameRow &row = GetParam();
  MakeMountPoint(row.point);
  Write("mountinfo", kRootLine + MountLine(40, "8:17", "/", row.point, "ext4", "/dev/tolv-b1"));
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();

  const DRIVE &d = Drv[3]; // D:
  EXPECT_STREQ(d.Drv, "D:");
  EXPECT_STREQ(d.FS_iType, "LOCAL  ");
  EXPECT_STREQ(d.FS_FSDName, "EXT4");
  EXPECT_STREQ(d.FS_FSAData, "");
  struct statvfs sv {};
  ASSERT_EQ(statvfs((roots.fsRoot + row.point).c_str(), &sv), 0);
  EXPECT_EQ(uint64_t{d.SectorNum} * d.BytesPerSector, sv.f_frsize);
  if (sv.f_blocks <= 0xFFFFFFFFu) {
    EXPECT_EQ(d.UnitNum, sv.f_blocks);
  }
  EXPECT_STREQ(Drv[4].Drv, "N/A"); // E: has nothing behind it
}

INSTANTIATE_TEST_SUITE_P(
    Names, OddMountPoint,
    ::testing::Values(NameRow{"blank", "/media/My Disk"}, NameRow{"tab", "/mnt/a\tb"},
                      NameRow{"hash", "/mnt/#1 disk"}, NameRow{"backslash", "/mnt/back\\slash"},
                      NameRow{"line feed", "/mnt/line\nfeed"},
                      NameRow{"escape look-alike", "/mnt/\\040not a blank"},
                      NameRow{"latin-1", "/mnt/\xe9t\xe9"},
                      NameRow{"broken utf-8", "/mnt/\xff\xfe\xc3"},
                      NameRow{"all of them", "/mnt/ \t#\\\xff\n"},
                      NameRow{"4000 characters", LongPath(4000)}),
    [](const ::testing::TestParamInfo<NameRow> &info) { return RowName(info.param.what); });

struct SourceRow {
  const char *what;
  std::string type;
  std::string source;
  std::string password; // must not show; empty when there is none
};

void PrintTo(const SourceRow &r, std::ostream *os) {
  *os << r.what;
}

class OddRemoteSource : public OddHost, public ::testing::WithParamInterface<SourceRow> {};

// A network drive's attach data is its source without the password, cut to
// the field's 255 characters.
TEST_P(OddRemoteSource, ShowsTheMaskedSourceWithinItsField) {
  const SourceRow &row = GetParam();
  MakeMountPoint("/net/share");
  Write("mountinfo", kRootLine + MountLine(50, "0:55", "/", "/net/share", row.type, row.source));
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();

  const DRIVE &d = Drv[3];
  ASSERT_STREQ(d.Drv, "D:");
  EXPECT_STREQ(d.FS_iType, "REMOTE ");
  EXPECT_EQ(d.FS_FSDName, DriverName(row.type).substr(0, 20));
  std::string masked = dos::MaskSourcePassword(row.source);
  EXPECT_EQ(d.FS_FSAData, masked.substr(0, 255));
  if (!row.password.empty()) {
    EXPECT_EQ(std::string(d.FS_FSAData).find(row.password), std::string::npos) << d.FS_FSAData;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, OddRemoteSource,
    ::testing::Values(
        SourceRow{"sshfs blanks", "fuse.sshfs", "alice:pa ss@files:/home/alice/My Files", "pa ss"},
        SourceRow{"cifs hash backslash", "cifs", "//bob:p#w\\d@server/Public\tDocs", "p#w\\d"},
        SourceRow{"nfs no password", "nfs4", "nas.example.org:/export/a b#c", ""},
        SourceRow{"not utf-8", "fuse.sshfs", "\xe9ve:s\xff\xfe@h\xf4te:/\xe9t\xe9", "s\xff\xfe"},
        SourceRow{"4000 characters", "fuse.sshfs", "carol:hunter2@host:" + LongPath(4000 - 19),
                  "hunter2"},
        SourceRow{"davfs url", "davfs", "https://erin:t0ps3cret@dav.example.com/remote.php/dav/",
                  "t0ps3cret"}),
    [](const ::testing::TestParamInfo<SourceRow> &info) { return RowName(info.param.what); });

// 2000 mounts of which 40 are disks: the letters stop at Z:, and D: to Z:
// are the first 23 disks by mount point.
TEST_F(OddHost, TwoThousandMountsFillCToZ) {
  std::string table = kRootLine;
  int id = 100;
  for (int i = 0; i < 40; ++i) {
    char point[32], source[32], majMin[16], record[64];
    std::snprintf(point, sizeof point, "/vol/d%02d", 39 - i); // table order is not letter order
    std::snprintf(source, sizeof source, "/dev/tolv-d%02d", 39 - i);
    std::snprintf(majMin, sizeof majMin, "8:%d", 100 + 39 - i);
    table += MountLine(id++, majMin, "/", point, "ext4", source);
    MakeMountPoint(point);
    std::snprintf(record, sizeof record, "E:ID_FS_LABEL_ENC=VOL\\x20%02d\n", 39 - i);
    Write(std::string("udev/b") + majMin, record);
    for (int k = 0; k < 49; ++k) { // 1959 mounts that are no drives
      int n = i * 49 + k;
      if (n >= 1959)
        break;
      static const char *const kTypes[] = {"tmpfs",   "proc",   "cgroup2", "squashfs",
                                           "overlay", "devpts", "mqueue"};
      const char *type = kTypes[n % 7];
      table += MountLine(id++, "0:" + std::to_string(200 + n), "/",
                         "/run/c" + std::to_string(n) + "/" + type, type, type);
    }
  }
  ASSERT_EQ(std::count(table.begin(), table.end(), '\n'), 2000);
  Write("mountinfo", table);
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();

  EXPECT_STREQ(Drv[2].Drv, "C:");
  for (int n = 4; n <= 26; ++n) {
    const DRIVE &d = Drv[n - 1];
    SCOPED_TRACE(std::string("drive ") + static_cast<char>('A' + n - 1));
    char label[16];
    std::snprintf(label, sizeof label, "VOL %02d", n - 4);
    EXPECT_EQ(d.Drv, std::string(1, static_cast<char>('A' + n - 1)) + ":");
    EXPECT_STREQ(d.VolumeLabel, label);
    EXPECT_STREQ(d.FS_iType, "LOCAL  ");
    EXPECT_STREQ(d.FS_FSDName, "EXT4");
  }
}

// A container: an overlay root, the host's disk bind-mounted at a few
// files and a volume, no udev and no /dev/disk.
TEST_F(OddHost, ContainerWithOverlayRootAndNoUdev) {
  Remove("udev");
  Remove("disk");
  const std::string dev = "/dev/tolv-vda2"; // the host's device, not in the container
  std::string table =
      MountLine(500, "0:120", "/", "/", "overlay", "overlay") +
      MountLine(501, "0:123", "/", "/proc", "proc", "proc") +
      MountLine(502, "0:124", "/", "/dev", "tmpfs", "tmpfs") +
      MountLine(503, "0:125", "/", "/dev/pts", "devpts", "devpts") +
      MountLine(504, "0:126", "/", "/sys", "sysfs", "sysfs") +
      MountLine(505, "0:27", "/", "/sys/fs/cgroup", "cgroup2", "cgroup") +
      MountLine(506, "0:127", "/", "/dev/shm", "tmpfs", "shm") +
      MountLine(507, "254:2", "/var/lib/docker/containers/ab12/resolv.conf", "/etc/resolv.conf",
                "ext4", dev) +
      MountLine(508, "254:2", "/var/lib/docker/containers/ab12/hostname", "/etc/hostname", "ext4",
                dev) +
      MountLine(509, "254:2", "/var/lib/docker/containers/ab12/hosts", "/etc/hosts", "ext4", dev) +
      MountLine(510, "254:2", "/var/lib/docker/volumes/data/_data", "/data", "ext4", dev);
  Write("mountinfo", table);
  for (const char *f : {"fs/etc/resolv.conf", "fs/etc/hostname", "fs/etc/hosts"})
    Write(f, "127.0.0.1 localhost\n");
  MakeMountPoint("/data");
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();

  EXPECT_STREQ(Drv[2].Drv, "C:");
  EXPECT_STREQ(Drv[2].FS_iType, "LOCAL  ");
  EXPECT_STREQ(Drv[2].FS_FSDName, "OVERLAY");
  EXPECT_STREQ(Drv[2].VolumeLabel, "");
  EXPECT_GT(Drv[2].UnitNum, 0u);
  // The host's disk is one drive, however often it is mounted.
  EXPECT_STREQ(Drv[3].Drv, "D:");
  EXPECT_STREQ(Drv[3].FS_FSDName, "EXT4");
  EXPECT_STREQ(Drv[3].VolumeLabel, "");
  EXPECT_EQ(Drv[3].VolumeSerialNum, 0u);
  for (int n = 5; n <= 26; ++n)
    EXPECT_STREQ(Drv[n - 1].Drv, "N/A") << static_cast<char>('A' + n - 1);
}

// A mount table that cannot be read, is empty, or has no root: no drive
// at all, every letter "N/A".
TEST_F(OddHost, UnreadableOrRootlessMountTableGivesNoDrives) {
  const std::string tables[] = {
      std::string(), "garbage\n\n\t\n- - - -\n",
      MountLine(40, "8:17", "/", "/data", "ext4", "/dev/tolv-b1"), // no "/"
  };
  for (size_t i = 0; i < std::size(tables) + 1; ++i) {
    SCOPED_TRACE("table " + std::to_string(i));
    if (i < std::size(tables))
      Write("mountinfo", tables[i]);
    else
      Remove("mountinfo");
    Start();
    ReadDriveTable();
    ExpectCleanDriveTable();
    for (int n = 3; n <= 26; ++n)
      EXPECT_STREQ(Drv[n - 1].Drv, "N/A") << static_cast<char>('A' + n - 1);
  }
}

// A mount point that is gone (removed after mounting, or never there in
// this tree): the drive reads "N/A", the others are not disturbed.
TEST_F(OddHost, VanishedMountPointIsNotADrive) {
  MakeMountPoint("/b");
  Write("mountinfo", kRootLine + MountLine(40, "8:17", "/", "/a", "ext4", "/dev/tolv-a") +
                         MountLine(41, "8:18", "/", "/b", "xfs", "/dev/tolv-b"));
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();
  EXPECT_STREQ(Drv[3].Drv, "N/A");
  EXPECT_STREQ(Drv[4].Drv, "E:");
  EXPECT_STREQ(Drv[4].FS_FSDName, "XFS");
}

// A mount table longer than the host reads (16 MiB): the line the limit
// cuts through is no mount, so no drive shows a cut name.
TEST_F(OddHost, LineCutByTheReadLimitIsNoDrive) {
  const size_t kLimit = 16u << 20;
  MakeMountPoint("/net/share");
  std::string table = kRootLine;
  int id = 100;
  const std::string last = MountLine(9000000, "0:61", "/", "/net/share", "fuse.sshfs",
                                     "alice@files:/srv/projects/2026/a-long-directory-name");
  // Fill so that the limit falls in the middle of the last line's source.
  const size_t target = kLimit - (last.find("alice@") + 10);
  auto filler = [&](const std::string &name) {
    return MountLine(id, "0:99", "/", "/run/" + name, "tmpfs", "tmpfs");
  };
  const std::string longName(4000, 'q'); // few long lines keep the table quick to read
  while (table.size() + 2 * filler(longName).size() < target) {
    table += filler(std::to_string(id) + longName);
    ++id;
  }
  size_t base = filler("").size();
  table += filler(std::string(target - table.size() - base, 'p'));
  size_t cut = kLimit - table.size();
  ASSERT_GT(cut, last.find("alice@")); // the limit falls inside the source
  ASSERT_LT(cut, last.size() - 4);
  table += last;
  Write("mountinfo", table);
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();
  for (int n = 4; n <= 26; ++n) {
    SCOPED_TRACE(std::string("drive ") + static_cast<char>('A' + n - 1));
    if (std::strcmp(Drv[n - 1].Drv, "N/A") != 0) {
      EXPECT_STREQ(Drv[n - 1].FS_FSAData, "alice@files:/srv/projects/2026/a-long-directory-name");
    }
  }
}

} // namespace

// Two mounts on one mount point: the top one is the one stacked on the
// other (the other is its parent), whatever their order in the table. The
// table is in mount-id order, so a mount moved on top of a newer one comes
// first.
TEST_F(OddHost, TopMountIsTheOneStackedOnTheOther) {
  MakeMountPoint("/mnt/x");
  struct ROW {
    const char *name, *table;
  } rows[] = {
      {"top listed first", "40 50 8:17 / /mnt/x rw - ext4 /dev/tolv-top rw\n"
                           "50 21 8:33 / /mnt/x rw - xfs /dev/tolv-under rw\n"},
      {"top listed last", "50 21 8:33 / /mnt/x rw - xfs /dev/tolv-under rw\n"
                          "60 50 8:17 / /mnt/x rw - ext4 /dev/tolv-top rw\n"},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    Write("mountinfo", kRootLine + r.table);
    Start();
    ReadDriveTable();
    ExpectCleanDriveTable();
    EXPECT_STREQ(Drv[3].Drv, "D:");
    EXPECT_STREQ(Drv[3].FS_FSDName, "EXT4");
    EXPECT_STREQ(Drv[4].Drv, "N/A"); // the hidden mount is no second drive
    dos::ResetLinuxHost();
  }
}

// A local disk mounted beneath a network mount keeps the label and serial
// the device database gives; reading them never touches the file system.
TEST_F(OddHost, LocalDiskBeneathANetworkMountKeepsItsLabel) {
  MakeMountPoint("/net/disk");
  Write("mountinfo", kRootLine + "30 21 0:55 / /net rw - nfs4 server:/export rw\n"
                                 "31 30 8:17 / /net/disk rw - ext4 /dev/tolv-sdb1 rw\n");
  Write("udev/b8:17", "E:ID_FS_LABEL=BACKUP\nE:ID_FS_LABEL_ENC=BACKUP\n"
                      "E:ID_FS_UUID=1b4e28ba-2fa1-11d2-883f-b9a761bde3fb\n");
  Start();
  FSINFO fi{};
  ASSERT_EQ(DosQueryFSInfo(5, FSIL_VOLSER, &fi, sizeof fi), (APIRET)NO_ERROR); // E:
  EXPECT_STREQ(fi.vol.szVolLabel, "BACKUP");
  EXPECT_EQ(fi.ulVSN, 0x1B4E28BAu);
}

// The start-up reads the drive table twice, with network drives that
// answer; each helper that asked one of them has been waited for when the
// answer is in.
TEST_F(OddHost, NetworkHelpersAreAllWaitedFor) {
  std::string table = kRootLine;
  for (int i = 0; i < 4; ++i) {
    std::string point = "/net/s" + std::to_string(i);
    MakeMountPoint(point);
    table += MountLine(30 + i, "0:" + std::to_string(55 + i), "/", point, "nfs4",
                       "srv:/e" + std::to_string(i));
  }
  Write("mountinfo", table);
  Start();
  ReadDriveTable();
  GetDiskInfo();
  for (int i = 0; i < 4; ++i)
    ASSERT_STREQ(Drv[3 + i].FS_iType, "REMOTE ") << i;
  EXPECT_EQ(realhost::ChildPids().size(), 0u);
}

// A network drive's answer is kept for the host's life, a failure the
// helper told as well: the drive is asked once, however often its sizes
// are queried. Every helper is started at the first drive query.
TEST_F(OddHost, NetworkDriveFailureIsKeptLikeAnAnswer) {
  MakeMountPoint("/net/here"); // D: is not there when its helper asks
  Write("mountinfo", kRootLine + MountLine(30, "0:55", "/", "/net/gone", "nfs4", "srv:/gone") +
                         MountLine(31, "0:56", "/", "/net/here", "nfs4", "srv:/here"));
  Start();
  FSALLOCATE fa{};
  ASSERT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &fa, sizeof fa), (APIRET)NO_ERROR); // E:
  APIRET first = DosQueryFSInfo(4, FSIL_ALLOC, &fa, sizeof fa);
  EXPECT_NE(first, (APIRET)NO_ERROR);
  MakeMountPoint("/net/gone");
  EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &fa, sizeof fa), first) << "asked again";
}

// The result of opening FILE.TXT in the root of a drive (closed again).
APIRET OpenFileTxt(ULONG drive) {
  std::string file = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\FILE.TXT";
  HFILE hf = 0;
  ULONG action = 0;
  APIRET rc = DosOpen(file.c_str(), &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, 0x40, nullptr);
  if (rc == NO_ERROR)
    DosClose(hf);
  return rc;
}

// The file-system driver a drive's attach record names.
std::string FsdName(ULONG drive) {
  unsigned char rec[2048];
  ULONG len = sizeof rec;
  if (DosQueryFSAttach(nullptr, drive, FSAIL_DRVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec), &len) !=
      NO_ERROR)
    return "<none>";
  USHORT f[4];
  memcpy(f, rec, sizeof f);
  return std::string(reinterpret_cast<const char *>(rec) + 8 + f[1] + 1, f[2]);
}

// A FUSE file system is answered by a process of its own, which may be
// stopped or stuck (ntfs-3g on a failing disk): it is asked like a network
// drive, through a helper within the shared time, and its files are not
// opened; a disk file system is asked directly. A FUSE driver is named by
// its subtype; a plain "fuseblk" (ntfs-3g and exfat-fuse mount so) by the
// file system the device database found on the disk.
TEST_F(OddHost, FuseDrivesAreAskedThroughAHelper) {
  struct ROW {
    const char *type;
    const char *udev; // the disk's device database record
    bool fHelper;
    const char *fsd;
  } rows[] = {{"fuseblk", "", true, "FUSEBLK"},
              {"fuseblk", "E:ID_FS_TYPE=ntfs\n", true, "NTFS"},
              {"fuseblk", "E:ID_FS_USAGE=filesystem\nE:ID_FS_TYPE=exfat\n", true, "EXFAT"},
              {"fuseblk", "E:ID_FS_TYPE=nt fs/../x\n", true, "FUSEBLK"},
              {"fuse.ntfs-3g", "E:ID_FS_TYPE=ntfs\n", true, "NTFS"},
              {"fuse.ntfs-3g", "", true, "NTFS-3G"},
              {"fuseblk.exfat", "", true, "EXFAT"},
              {"ntfs3", "E:ID_FS_TYPE=ntfs\n", false, "NTFS3"}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.udev);
    MakeMountPoint("/mnt/win");
    Write("fs/mnt/win/file.txt", "x");
    Remove("udev/b8:17");
    if (*r.udev)
      Write("udev/b8:17", r.udev);
    Write("mountinfo",
          kRootLine + MountLine(40, "8:17", "/", "/mnt/win", r.type, "/dev/tolv-sdb1"));
    Start();
    FSALLOCATE fa{};
    EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &fa, sizeof fa), (APIRET)NO_ERROR);
    EXPECT_EQ(FsdName(4), r.fsd);
    // its files are not opened when it is asked through a helper
    EXPECT_EQ(OpenFileTxt(4), r.fHelper ? (APIRET)ERROR_NOT_READY : (APIRET)NO_ERROR);
    dos::ResetLinuxHost();
  }
}

// A drive's file-system driver is its type in capitals, every letter of
// it, digits and signs kept as they are.
TEST_F(OddHost, DriverIsNamedByTheTypeInCapitals) {
  struct ROW {
    const char *type;
    const char *source;
    const char *fsd;
  } rows[] = {{"zfs", "tank/home", "ZFS"},
              {"btrfs", "/dev/tolv-sdb1", "BTRFS"},
              {"bcachefs", "/dev/tolv-sdb1:/dev/tolv-sdc1", "BCACHEFS"},
              {"fuse.juicefs", "redis://cache:6379/1", "JUICEFS"},
              {"9p2000.L", "hostshare", "9P2000.L"}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.type);
    MakeMountPoint("/mnt/d");
    Write("mountinfo", kRootLine + MountLine(40, "0:60", "/", "/mnt/d", r.type, r.source));
    Start();
    EXPECT_EQ(FsdName(4), r.fsd);
    dos::ResetLinuxHost();
  }
}

// Reaching a disk mounted beneath a FUSE file system goes through that
// file system's process: beneath a stopped one (a FUSE driver of an image
// file, which is no drive itself, or of an NTFS disk) the disk is asked
// through a helper, and its files are not opened. Beneath a disk it is
// asked directly.
TEST_F(OddHost, DiskBeneathAFuseMountIsAskedThroughAHelper) {
  struct ROW {
    const char *type;
    const char *source;
    ULONG inner; // the drive of /mnt/f/inner
    bool fHelper;
  } rows[] = {{"fuse.fusefat", "/home/u/floppy.img", 4, true},
              {"fuseblk", "/dev/tolv-sdc1", 5, true},
              {"ext4", "/dev/tolv-sdc1", 5, false}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.type);
    MakeMountPoint("/mnt/f/inner");
    Write("fs/mnt/f/inner/file.txt", "x");
    Write("mountinfo", kRootLine + "30 21 8:33 / /mnt/f rw - " + r.type + " " + r.source +
                           " rw\n"
                           "31 30 8:17 / /mnt/f/inner rw - ext4 /dev/tolv-sdb1 rw\n");
    Start();
    const ULONG inner = r.inner;
    ASSERT_EQ(FsdName(inner), "EXT4");
    FSALLOCATE fa{};
    EXPECT_EQ(DosQueryFSInfo(inner, FSIL_ALLOC, &fa, sizeof fa), (APIRET)NO_ERROR);
    EXPECT_EQ(OpenFileTxt(inner), r.fHelper ? (APIRET)ERROR_NOT_READY : (APIRET)NO_ERROR);
    dos::ResetLinuxHost();
  }
}

// Mounts beside and beneath each other, each on the mount that holds its
// mount point: every one is a drive, lettered in the order of the mount
// points, whether a name is another one's start ("/data", "/data2"),
// sorts before a '/' ("/a b" and "/a/x") or follows a deep chain ("/b"
// after "/a/x/y").
TEST_F(OddHost, NeighbouringMountPointsAreAllDrives) {
  struct ROW {
    int id, parent;
    const char *point;
  } rows[] = {{30, 21, "/a"}, {31, 30, "/a/x"},  {32, 31, "/a/x/y"}, {33, 21, "/a b"},
              {34, 21, "/b"}, {35, 21, "/data"}, {36, 21, "/data2"}, {37, 35, "/data/in"}};
  std::string table = kRootLine;
  for (const ROW &r : rows) {
    const std::string majMin = "8:" + std::to_string(r.id);
    table += std::to_string(r.id) + " " + std::to_string(r.parent) + " " + majMin + " / " +
             EscapeMountField(r.point) + " rw - ext4 /dev/tolv-" + std::to_string(r.id) + " rw\n";
    MakeMountPoint(r.point);
    Write("udev/b" + majMin, "E:ID_FS_LABEL_ENC=VOL" + std::to_string(r.id) + "\n");
  }
  Write("mountinfo", table);
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();
  // D: onwards, in the order of the mount points
  const int want[] = {30 /* /a */, 33 /* /a b */,  31 /* /a/x */,     32 /* /a/x/y */,
                      34 /* /b */, 35 /* /data */, 37 /* /data/in */, 36 /* /data2 */};
  for (size_t i = 0; i < std::size(want); ++i) {
    const DRIVE &d = Drv[3 + i];
    SCOPED_TRACE(std::string("drive ") + static_cast<char>('D' + i));
    EXPECT_EQ(d.Drv, std::string(1, static_cast<char>('D' + i)) + ":");
    EXPECT_EQ(d.VolumeLabel, "VOL" + std::to_string(want[i]));
  }
  EXPECT_STREQ(Drv[3 + std::size(want)].Drv, "N/A");
}

// A network drive's figures are the ones its server gives for the share,
// read through the helper: the units, the units free to the user (not
// those kept for the administrator) and, as its serial, the file system id.
// C: may be a network drive too (a diskless machine's root); D: is one
// beneath a local root.
TEST_F(OddHost, NetworkDriveShowsTheSharesOwnFigures) {
  struct ROW {
    const char *what;
    std::string table;
    int drive; // index into Drv
    std::string point;
    const char *source;
  } rows[] = {
      {"share beneath a disk",
       kRootLine + MountLine(30, "0:55", "/", "/net/share", "nfs4", "srv:/share"), 3, "/net/share",
       "srv:/share"},
      {"network root", MountLine(21, "0:40", "/", "/", "nfs4", "srv:/export/root"), 2, "/",
       "srv:/export/root"},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.what);
    MakeMountPoint(r.point);
    Write("mountinfo", r.table);
    Start();
    ReadDriveTable();
    ExpectCleanDriveTable();

    const DRIVE &d = Drv[r.drive];
    EXPECT_STREQ(d.FS_iType, "REMOTE ");
    EXPECT_STREQ(d.FS_FSDName, "NFS4");
    EXPECT_STREQ(d.FS_FSAData, r.source);
    struct statvfs sv {};
    ASSERT_EQ(statvfs((roots.fsRoot + r.point).c_str(), &sv), 0);
    EXPECT_EQ(uint64_t{d.SectorNum} * d.BytesPerSector, sv.f_frsize);
    EXPECT_EQ(d.VolumeSerialNum, static_cast<uint32_t>(sv.f_fsid & 0xFFFFFFFFu));
    if (sv.f_blocks <= 0xFFFFFFFFu) {
      EXPECT_EQ(d.UnitNum, sv.f_blocks);
      // other programs may write meanwhile: the figure is near what the
      // user may still use, away from what the administrator also could
      uint64_t avail = d.UnitAvail;
      uint64_t toUser = avail > sv.f_bavail ? avail - sv.f_bavail : sv.f_bavail - avail;
      uint64_t toAll = avail > sv.f_bfree ? avail - sv.f_bfree : sv.f_bfree - avail;
      EXPECT_LE(toUser, toAll) << "free " << avail << ", the user's " << sv.f_bavail << ", all "
                               << sv.f_bfree;
    }
    dos::ResetLinuxHost();
  }
}

// A drive that cannot be asked fails with the code of the reason, the same
// whether the helper asked it (a network drive) or the host itself (a
// disk): a mount point that is gone, one behind a file, one whose name is
// too long for the system.
TEST_F(OddHost, DriveThatCannotBeAskedTellsWhy) {
  struct ROW {
    const char *what;
    std::string point;
    APIRET rc;
  } rows[] = {{"gone", "/mnt/gone", ERROR_FILE_NOT_FOUND},
              {"behind a file", "/mnt/file/share", ERROR_PATH_NOT_FOUND},
              {"name too long", "/mnt/" + std::string(300, 'n'), ERROR_FILENAME_EXCED_RANGE}};
  Write("fs/mnt/file", "not a directory\n");
  for (const ROW &r : rows) {
    for (const char *type : {"nfs4", "ext4"}) {
      SCOPED_TRACE(std::string(r.what) + ", " + type);
      Write("mountinfo", kRootLine + MountLine(40, "0:55", "/", r.point, type, "srv:/share"));
      Start();
      FSALLOCATE fa{};
      EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &fa, sizeof fa), r.rc);
      dos::ResetLinuxHost();
    }
  }
}
