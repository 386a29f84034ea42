// The Linux host's parsers and rules: mount-table lines, the choice of
// drives, network types, password masking, udev texts, serials and
// sector geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "dos/linux/drives.h"
#include "dos/linux/errors.h"
#include "dos/linux/mounttable.h"
#include "dos/linux/volumes.h"

namespace {

using dos::MountEntry;

// One mount table line of a mount made on the mount parent.
std::string LineOn(int parent, int id, const std::string &majmin, const std::string &point,
                   const std::string &type, const std::string &source,
                   const std::string &root = "/") {
  // The id comes before the parent in the text, the reverse of the parameter order. LineOn(1, 2,
  // "8:2", "/home", "ext4", "/dev/sda2") gives "2 1 8:2 / /home rw,relatime shared:2 - ext4
  // /dev/sda2 rw". The mount point is put in as it stands, so a caller who wants a blank in it
  // must write \040 itself.
  return std::to_string(id) + " " + std::to_string(parent) + " " + majmin + " " + root + " " +
         point + " rw,relatime shared:" + std::to_string(id) + " - " + type + " " + source +
         " rw\n";
}

// One made on the mount with id 1.
std::string Line(int id, const std::string &majmin, const std::string &point,
                 const std::string &type, const std::string &source,
                 const std::string &root = "/") {
  // A table whose root is Line(1, ...) has a root that names itself as its parent, and one whose
  // root is id 28 has a parent 1 that no line describes. The code under test has to cope with
  // both.
  return LineOn(1, id, majmin, point, type, source, root);
}

TEST(MountInfoLine, ParsesFieldsAndOptionalFields) {
  MountEntry e;
  // Two optional fields, master:1 and shared:7, stand between the options and the lone "-". Their
  // number varies from line to line, so the type and the source can only be found from the
  // separator, not by counting fields from the start.
  ASSERT_TRUE(dos::ParseMountInfoLine("36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 shared:7 - "
                                      "ext3 /dev/root rw,errors=continue\n",
                                      e));
  EXPECT_EQ(e.id, 36);
  EXPECT_EQ(e.parentId, 35);
  EXPECT_EQ(e.major, 98u);
  EXPECT_EQ(e.minor, 0u);
  EXPECT_EQ(e.root, "/mnt1");
  EXPECT_EQ(e.mountPoint, "/mnt/parent");
  EXPECT_EQ(e.options, "rw,noatime");
  EXPECT_EQ(e.fsType, "ext3");
  EXPECT_EQ(e.source, "/dev/root");
  EXPECT_EQ(e.superOptions, "rw,errors=continue");

  // No optional field at all this time, and no newline at the end. The same entry is filled again,
  // so a value left over from the first line would show up here.
  ASSERT_TRUE(dos::ParseMountInfoLine("28 1 254:0 / / rw - ext4 /dev/vda rw", e));
  EXPECT_EQ(e.mountPoint, "/");
  EXPECT_EQ(e.source, "/dev/vda");
}

// An escape is a backslash and exactly three octal digits, standing for one byte. In "\0431" the
// digits 043 make 35, which is '#', and the 1 after them is plain text. "\303\251" gives the bytes
// C3 A9, while a lone E9 is kept although it is not valid UTF-8. Whatever is not a full escape
// stays as written: too few digits, an 8 among them, or a backslash at the end.
TEST(MountInfoLine, DecodesEscapes) {
  struct Row {
    const char *field;
    std::string want;
  } rows[] = {
      {"/mnt/My\\040Disk", "/mnt/My Disk"},
      {"/mnt/tab\\011here", "/mnt/tab\there"},
      {"/mnt/nl\\012here", "/mnt/nl\nhere"},
      {"/mnt/back\\134slash", "/mnt/back\\slash"},
      {"/mnt/hash#1", "/mnt/hash#1"},
      {"/mnt/hash\\0431", "/mnt/hash#1"},
      {"/mnt/\\303\\251t\\303\\251", "/mnt/\xC3\xA9t\xC3\xA9"},
      {"/mnt/latin1\\351", "/mnt/latin1\xE9"},
      {"/mnt/raw\xE9\xFF", "/mnt/raw\xE9\xFF"},
      {"/mnt/short\\04", "/mnt/short\\04"},
      {"/mnt/notoctal\\089", "/mnt/notoctal\\089"},
      {"/mnt/end\\", "/mnt/end\\"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.field);
    MountEntry e;
    std::string line = std::string("40 28 8:1 / ") + r.field + " rw - ext4 /dev/sda1 rw";
    ASSERT_TRUE(dos::ParseMountInfoLine(line, e));
    EXPECT_EQ(e.mountPoint, r.want);
    // The decoder on its own must agree with what the line parser stores, so the parser neither
    // skips the decoding nor does it twice.
    EXPECT_EQ(dos::DecodeMountEscapes(r.field), r.want);
  }
  // a very long mount point
  std::string longName = "/mnt/" + std::string(4000, 'a') + "\\040b";
  MountEntry e;
  // The only escape comes after more than 4000 characters, so a name cut short or decoded only in
  // its first part would fail the comparison.
  ASSERT_TRUE(dos::ParseMountInfoLine("40 28 8:1 / " + longName + " rw - ext4 /dev/sda1 rw", e));
  EXPECT_EQ(e.mountPoint, "/mnt/" + std::string(4000, 'a') + " b");
}

// Each line breaks one rule of the format, and a broken line must be refused as a whole. The last
// one has the right shape, but 99999999999 is above 4294967295, the largest 32-bit number, and
// must not be wrapped into some other device's minor.
TEST(MountInfoLine, RejectsMalformedLines) {
  const char *bad[] = {
      "",
      "garbage",
      "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 ext3 /dev/root rw", // no separator
      "36 35 98-0 /mnt1 /mnt/parent rw - ext3 /dev/root rw",                // no major:minor
      "x 35 98:0 /mnt1 /mnt/parent rw - ext3 /dev/root rw",                 // id not a number
      "36 35 98:0 /mnt1 /mnt/parent rw -",                                  // nothing after it
      "36 35 98:0 /mnt1 /mnt/parent rw - ext3",                             // no source
      "36 35 98:99999999999 / /a rw - ext3 /dev/root rw",                   // minor too large
  };
  for (const char *line : bad) {
    SCOPED_TRACE(line);
    MountEntry e;
    EXPECT_FALSE(dos::ParseMountInfoLine(line, e));
  }
}

// One unreadable line costs only itself. The order of the rest has to survive, because among
// mounts on the same point the later line is the one that is seen, as the SelectDrives tests below
// rely on.
TEST(MountInfo, SkipsBadLinesKeepsOrder) {
  std::string text = Line(1, "8:1", "/", "ext4", "/dev/sda1") + "broken line\n" +
                     Line(2, "8:2", "/home", "ext4", "/dev/sda2");
  std::vector<MountEntry> all = dos::ParseMountInfo(text);
  // An ASSERT, since the lines after it index the vector and would read past its end if an entry
  // were missing.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].mountPoint, "/");
  EXPECT_EQ(all[1].mountPoint, "/home");
}

// Keeps the order of the drives, so comparing the result with a list checks the choice and the
// sorting at once.
std::vector<std::string> Points(const std::vector<dos::DriveMount> &drives) {
  std::vector<std::string> p;
  for (const auto &d : drives)
    p.push_back(d.mount.mountPoint);
  return p;
}

// Seven of these 21 mounts become drives. A /dev source is not enough: the squashfs and erofs
// images on loop devices stay out. For a FUSE type the source decides: fuse.ext4fuse on /dev/sde1
// is a drive, fuse.mergerfs on "disk1:disk2" is not. An overlay away from the root is none either.
TEST(SelectDrives, RootIsFirstOthersSortedPseudoExcluded) {
  std::string text =
      Line(21, "0:21", "/proc", "proc", "proc") + Line(22, "0:22", "/sys", "sysfs", "sysfs") +
      Line(24, "0:6", "/dev", "devtmpfs", "udev") + Line(28, "254:0", "/", "ext4", "/dev/vda") +
      Line(29, "0:26", "/run", "tmpfs", "tmpfs") +
      Line(30, "8:17", "/srv/data", "xfs", "/dev/sdb1") +
      Line(31, "0:30", "/sys/fs/cgroup", "cgroup2", "cgroup2") +
      Line(32, "7:3", "/snap/core/123", "squashfs", "/dev/loop3") +
      Line(33, "7:4", "/tmp/.mount_App", "fuse.AppImage", "App") +
      Line(34, "0:40", "/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse") +
      Line(35, "0:41", "/var/lib/lxcfs", "fuse.lxcfs", "lxcfs") +
      Line(36, "0:42", "/run/user/1000/doc", "fuse.portal", "portal") +
      Line(37, "8:1", "/boot/efi", "vfat", "/dev/sda1") +
      Line(38, "0:43", "/mnt/ram", "ramfs", "ramfs") +
      Line(39, "7:5", "/opt/img", "erofs", "/dev/loop5") +
      Line(40, "0:44", "/var/lib/docker/overlay2/x/merged", "overlay", "overlay") +
      Line(41, "0:45", "/net/server", "nfs4", "server:/export") +
      Line(42, "8:33", "/media/usb\\040stick", "exfat", "/dev/sdc1") +
      Line(43, "0:46", "/mnt/win", "fuseblk", "/dev/sdd1") +
      Line(44, "0:47", "/mnt/fusedisk", "fuse.ext4fuse", "/dev/sde1") +
      Line(45, "0:48", "/mnt/pool", "fuse.mergerfs", "disk1:disk2");
  // fuseblk has an anonymous device number but a block-device source
  std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
  // The root comes first, then the others by the bytes of their decoded mount points, so the stick
  // is listed with a real blank in its name.
  std::vector<std::string> want = {"/",        "/boot/efi",   "/media/usb stick", "/mnt/fusedisk",
                                   "/mnt/win", "/net/server", "/srv/data"};
  EXPECT_EQ(Points(drives), want);
  ASSERT_EQ(drives.size(), want.size());
  // Index 0 is "/", 5 is the nfs4 mount /net/server and 6 is /srv/data on a local disk.
  EXPECT_FALSE(drives[0].network);
  EXPECT_TRUE(drives[5].network);
  EXPECT_FALSE(drives[6].network);
}

// The root is a drive whatever its type, even overlay, which is passed over elsewhere. The btrfs
// mount shows a subvolume ("/@data") rather than the whole file system, and the zfs source is a
// pool name without a device path; both still count.
TEST(SelectDrives, OverlayRootIsStillC) {
  std::string text = Line(1, "0:50", "/", "overlay", "overlay") +
                     Line(2, "0:51", "/data", "btrfs", "/dev/nvme0n1p3", "/@data") +
                     Line(3, "0:52", "/tank", "zfs", "tank");
  std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
  EXPECT_EQ(Points(drives), (std::vector<std::string>{"/", "/data", "/tank"}));
  EXPECT_EQ(drives[0].mount.fsType, "overlay");
}

// Mounts of one disk share a device number, and the one whose root is "/" wins: of the three with
// 8:2, /srv/whole is kept although /srv/bind comes earlier. Two mounts of one network share have
// different numbers (0:60 and 0:61), so there the equal source "srv:/x" marks the repeat and the
// first, /net/a, stays. Eight lines thus give four drives.
TEST(SelectDrives, EachFileSystemOnce) {
  std::string text = Line(1, "8:1", "/", "ext4", "/dev/sda1") +
                     Line(2, "8:1", "/etc/hosts", "ext4", "/dev/sda1", "/var/lib/hosts") + // root's
                     Line(3, "8:2", "/srv/bind", "ext4", "/dev/sda2", "/sub") +
                     Line(4, "8:2", "/srv/whole", "ext4", "/dev/sda2") + // preferred: root "/"
                     Line(5, "8:2", "/srv/again", "ext4", "/dev/sda2", "/sub") +
                     Line(6, "0:60", "/net/a", "nfs", "srv:/x") +
                     Line(7, "0:61", "/net/b", "nfs", "srv:/x") + // same share again
                     Line(8, "0:62", "/net/c", "nfs", "srv:/y");
  std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
  EXPECT_EQ(Points(drives), (std::vector<std::string>{"/", "/net/a", "/net/c", "/srv/whole"}));
}

// The tmpfs hides sda2 and is no drive itself, so /data gives nothing. The later xfs root covers
// the old root with all that was mounted on it, which leaves one drive.
TEST(SelectDrives, MountedOverShowsTheTopMount) {
  std::string text = Line(1, "8:1", "/", "ext4", "/dev/sda1") +
                     Line(2, "8:2", "/data", "ext4", "/dev/sda2") +
                     Line(3, "0:30", "/data", "tmpfs", "tmpfs") + // hides sda2
                     Line(4, "8:3", "/", "xfs", "/dev/sda3");     // a new root on top
  std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].mount.source, "/dev/sda3");
}

// The path alone does not tell whether a mount is covered; the parent id does as well. In the
// first row 40 and 41 are both made on mount 1, so the later /mnt/a hides /mnt/a/b. In the second,
// /mnt/a/b is made on 40, the mount at /mnt/a itself, and can be reached. In the last, 22 has a
// parent that is not in the table, and the later mount made on 21 must not remove it.
TEST(SelectDrives, MountsCoveredFromAboveAreNoDrives) {
  struct Row {
    const char *what;
    std::string table;
    std::vector<std::string> want;
  } rows[] = {
      {"made beneath a point mounted over later",
       Line(1, "8:1", "/", "ext4", "/dev/sda1") +
           Line(40, "8:17", "/mnt/a/b", "ext4", "/dev/sdb1") +
           Line(41, "8:33", "/mnt/a", "xfs", "/dev/sdc1"),
       {"/", "/mnt/a"}},
      {"made on the mount above it",
       Line(1, "8:1", "/", "ext4", "/dev/sda1") + Line(40, "8:33", "/mnt/a", "xfs", "/dev/sdc1") +
           LineOn(40, 41, "8:17", "/mnt/a/b", "ext4", "/dev/sdb1"),
       {"/", "/mnt/a", "/mnt/a/b"}},
      {"beneath a covered mount",
       Line(1, "8:1", "/", "ext4", "/dev/sda1") +
           Line(40, "8:17", "/mnt/a/b", "ext4", "/dev/sdb1") +
           LineOn(40, 41, "8:49", "/mnt/a/b/c", "ext4", "/dev/sdd1") +
           Line(42, "8:33", "/mnt/a", "xfs", "/dev/sdc1"),
       {"/", "/mnt/a"}},
      {"a point mounted over twice: the top mount's children stay, the lower one's go",
       Line(1, "8:1", "/", "ext4", "/dev/sda1") + Line(40, "8:17", "/mnt/a", "ext4", "/dev/sdb1") +
           LineOn(40, 41, "8:65", "/mnt/a/old", "ext4", "/dev/sde1") +
           LineOn(40, 42, "8:33", "/mnt/a", "xfs", "/dev/sdc1") +
           LineOn(42, 43, "8:49", "/mnt/a/new", "ext4", "/dev/sdd1"),
       {"/", "/mnt/a", "/mnt/a/new"}},
      {"a new root on top",
       Line(1, "8:1", "/", "ext4", "/dev/sda1") + Line(2, "8:17", "/data", "ext4", "/dev/sdb1") +
           Line(3, "8:33", "/", "xfs", "/dev/sdc1") +
           LineOn(3, 4, "8:49", "/home", "ext4", "/dev/sdd1"),
       {"/", "/home"}},
      {"a parent the table does not list",
       LineOn(7, 21, "8:1", "/", "ext4", "/dev/sda1") +
           LineOn(9, 22, "8:17", "/mnt/a/b", "ext4", "/dev/sdb1") +
           LineOn(21, 23, "8:33", "/mnt/a", "xfs", "/dev/sdc1"),
       {"/", "/mnt/a", "/mnt/a/b"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Points(dos::SelectDrives(dos::ParseMountInfo(r.table))), r.want);
  }
}

// There are letters for 24 drives; the others come after in the same
// order, to be counted.
TEST(SelectDrives, MoreDrivesThanLetters) {
  // Each disk gets a device number of its own, 8:0 for the root and 8:100 to 8:129 for the rest;
  // equal numbers would be taken for one file system and dropped.
  std::string text = Line(1, "8:0", "/", "ext4", "/dev/sda");
  for (int i = 0; i < 30; ++i) {
    char name[16];
    // i = 0 gives /mnt/d29 and i = 29 gives /mnt/d00. The two digits make the sorting by text
    // agree with the order of the numbers.
    snprintf(name, sizeof name, "/mnt/d%02d", 29 - i); // given in reverse order
    text +=
        Line(10 + i, "8:" + std::to_string(100 + i), name, "ext4", "/dev/sdx" + std::to_string(i));
  }
  std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
  // The root and 30 others: the list is not cut at the last letter. Index 0 is C:, so index 23 is
  // Z:, and seven drives follow without a letter.
  ASSERT_EQ(drives.size(), 31u);
  EXPECT_EQ(drives[1].mount.mountPoint, "/mnt/d00");
  EXPECT_EQ(drives[23].mount.mountPoint, "/mnt/d22"); // Z:
  EXPECT_EQ(drives[24].mount.mountPoint, "/mnt/d23"); // the first without a letter
  EXPECT_EQ(drives[30].mount.mountPoint, "/mnt/d29");
}

// The first drive stands for the root, so a table without one gives an empty list rather than
// moving /home up into its place.
TEST(SelectDrives, NoRootNoDrives) {
  std::string text = Line(2, "8:2", "/home", "ext4", "/dev/sda2");
  EXPECT_TRUE(dos::SelectDrives(dos::ParseMountInfo(text)).empty());
}

// Beneath a network mount or a FUSE one (drive or not), a drive may wait
// for ever for a server or a stopped process; beneath a disk it does not.
TEST(SelectDrives, DrivesBehindARemoteOrFuseMount) {
  struct ROW {
    const char *type;
    const char *source;
    bool fBehind;
  } rows[] = {{"fuse.sshfs", "u@h:/", true},
              {"nfs4", "server:/export", true},
              {"fuseblk", "/dev/sdd1", true},
              {"fuse.fusefat", "/home/u/floppy.img", true},
              {"ext4", "/dev/sdd1", false}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.type);
    // Only /net/usb is made on the mount under test. /network merely starts with the same letters,
    // so a comparison of the path without regard to the "/" after "/net" would wrongly mark it.
    std::string text = Line(1, "8:0", "/", "ext4", "/dev/sda") +
                       Line(2, "0:70", "/net", r.type, r.source) +
                       LineOn(2, 3, "8:16", "/net/usb", "ext4", "/dev/sdb") +
                       Line(4, "8:32", "/network", "ext4", "/dev/sdc");
    std::vector<dos::DriveMount> drives = dos::SelectDrives(dos::ParseMountInfo(text));
    // Searched by its mount point rather than by an index, so the test holds whether or not /net
    // is a drive itself.
    auto usb = std::find_if(drives.begin(), drives.end(), [](const dos::DriveMount &d) {
      return d.mount.mountPoint == "/net/usb";
    });
    ASSERT_NE(usb, drives.end());
    EXPECT_EQ(usb->behindRemoteOrFuse, r.fBehind);
    // The slow mount at /net is not marked either where it is a drive: the flag is about what lies
    // above a drive, not about the drive's own type.
    for (const dos::DriveMount &d : drives) {
      if (d.mount.mountPoint != "/net/usb") {
        EXPECT_FALSE(d.behindRemoteOrFuse) << d.mount.mountPoint;
      }
    }
  }
}

// Names are compared whole and with regard to case: "nfsd" is not nfs, and "NFS" is not known. A
// FUSE type counts by what follows "fuse.", so a bare "fuse" or an empty subtype is local. The
// cluster file systems gfs2 and ocfs2 count as network ones.
TEST(NetworkTypes, Detection) {
  const char *network[] = {"nfs",         "nfs4",  "cifs",      "smb3",          "smbfs",
                           "fuse.sshfs",  "9p",    "ceph",      "glusterfs",     "fuse.glusterfs",
                           "afs",         "ncpfs", "fuse.s3fs", "fuse.rclone",   "lustre",
                           "fuse.davfs2", "gfs2",  "ocfs2",     "fuse.curlftpfs"};
  const char *local[] = {"ext4",    "xfs",        "btrfs",
                         "vfat",    "fuseblk",    "tmpfs",
                         "fuse",    "fuse.lxcfs", "fuse.gvfsd-fuse",
                         "overlay", "squashfs",   "",
                         "nfsd",    "fuse.",      "NFS"};
  for (const char *t : network) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(dos::IsNetworkFsType(t));
  }
  for (const char *t : local) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(dos::IsNetworkFsType(t));
  }
}

// The password runs from the first ':' after the user to the '@' before the host, and the ':' goes
// with it. In "user:p@ss@host:/x" that is the second '@', which gives "user@host:/x". In
// "host:/srv/a@b" the ':' is followed by '/', so it ends a host name and the '@' belongs to the
// path. Sources without a password must come back unchanged, since the text is also what tells one
// share from another.
TEST(MaskSourcePassword, HidesSecrets) {
  struct Row {
    const char *in;
    const char *want;
  } rows[] = {
      {"user:secret@host:/path", "user@host:/path"},
      {"//user:pw@host/share", "//user@host/share"},
      {"sshfs://user:pw@host", "sshfs://user@host"},
      {"smb://DOM;user:pw@host/share", "smb://DOM;user@host/share"},
      {"user:p@ss@host:/x", "user@host:/x"},  // '@' in the password
      {"user:pa:ss@host:/x", "user@host:/x"}, // ':' in the password
      {"user:pa/ss@host:/x", "user@host:/x"}, // '/' in the password
      {"//user:pa/ss@host/share", "//user@host/share"},
      {"user:@host:/x", "user@host:/x"}, // empty password
      {":pw@host:/x", "@host:/x"},
      {"user:pw@[::1]:/x", "user@[::1]:/x"},
      {"https://user:pw@dav.example.com/dir", "https://user@dav.example.com/dir"},
      {"user:secret@host://srv", "user@host://srv"}, // "://" after the host is no scheme
      {"user:se://cret@host:/x", "user@host:/x"},    // nor one in the password
      {"//user:se://cret@host/share", "//user@host/share"},
      // nothing secret
      {"tolv@127.0.0.1:/srv/share", "tolv@127.0.0.1:/srv/share"},
      {"//server/share", "//server/share"},
      {"server:/export", "server:/export"},
      {"[::1]:/export", "[::1]:/export"},
      {"user@[::1]:/x", "user@[::1]:/x"},
      {"//host/share@x", "//host/share@x"},
      {"host:/srv/a@b", "host:/srv/a@b"}, // an '@' in the path
      {"nfs.example.com:/home/bob@corp", "nfs.example.com:/home/bob@corp"},
      {"[::1]:/srv/a@b", "[::1]:/srv/a@b"},
      {"mon1:6789,mon2:6789:/", "mon1:6789,mon2:6789:/"},
      {"/dev/sda1", "/dev/sda1"},
      {"", ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.in);
    std::string out = dos::MaskSourcePassword(r.in);
    EXPECT_EQ(out, r.want);
    // A second check that does not lean on the expected text: where the input holds ":pw@", for
    // example, "pw" may not occur anywhere in the output, so a mistake in the table cannot let a
    // password through.
    for (const char *secret : {"secret", "pw", "p@ss", "pa:ss", "pa/ss", "se://cret"})
      if (std::string(r.in).find(std::string(":") + secret + "@") != std::string::npos) {
        EXPECT_EQ(out.find(secret), std::string::npos);
      }
  }
}

// Each \x with two hex digits becomes one byte, in a single pass: "\x5cx20" gives a backslash
// followed by the plain text x20, and the result is not decoded again into a blank. Incomplete or
// wrong escapes stay as they are.
TEST(Udev, DecodesEncodedText) {
  struct Row {
    const char *in;
    std::string want;
  } rows[] = {
      {"My\\x20Disk", "My Disk"},
      {"TOLVTEST", "TOLVTEST"},
      {"a\\x2fb", "a/b"},
      {"\\x5cx20", "\\x20"},
      {"caf\\xc3\\xa9", "caf\xC3\xA9"},
      {"bad\\xzz", "bad\\xzz"},
      {"cut\\x2", "cut\\x2"},
      {"end\\", "end\\"},
      {"", ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(dos::DecodeUdevString(r.in), r.want);
  }
}

// ID_FS_LABEL is also the beginning of ID_FS_LABEL_ENC, so a name has to match up to the '='. The
// last line has no newline and must still be found.
TEST(Udev, FindsPropertiesOnEnvironmentLines) {
  const std::string record = "S:disk/by-label/My\\x20Disk\n"
                             "E:ID_FS_LABEL=My_Disk\n"
                             "E:ID_FS_LABEL_ENC=My\\x20Disk\n"
                             "E:ID_FS_UUID=1b4e28ba-2fa1-11d2-883f-b9a761bde3fb\n"
                             "E:ID_FS_UUID_ENC=other";
  std::string v;
  ASSERT_TRUE(dos::FindUdevProperty(record, "ID_FS_LABEL", v));
  EXPECT_EQ(v, "My_Disk");
  ASSERT_TRUE(dos::FindUdevProperty(record, "ID_FS_LABEL_ENC", v));
  // The value comes back still encoded; turning \x20 into a blank is left to DecodeUdevString.
  EXPECT_EQ(v, "My\\x20Disk");
  ASSERT_TRUE(dos::FindUdevProperty(record, "ID_FS_UUID", v));
  EXPECT_EQ(v, "1b4e28ba-2fa1-11d2-883f-b9a761bde3fb");
  ASSERT_TRUE(dos::FindUdevProperty(record, "ID_FS_UUID_ENC", v));
  EXPECT_EQ(v, "other");
  // The beginning of a name is not a match, and in the next check neither is the right name on an
  // "S:" line, as only "E:" lines hold properties.
  EXPECT_FALSE(dos::FindUdevProperty(record, "ID_FS", v));
  EXPECT_FALSE(dos::FindUdevProperty("S:ID_FS_TYPE=ext4\n", "ID_FS_TYPE", v));
}

// A long UUID with dashes gives its first eight hex digits, 1b4e28ba. The short form loses its
// dash, so ABCD-1234 becomes ABCD1234, and 16 digits without dashes give the last eight, 89ABCDEF.
// Fewer digits are taken as they are, and text that is empty or not hex gives 0.
TEST(Serial, FromUuid) {
  struct Row {
    const char *uuid;
    uint32_t want;
  } rows[] = {
      {"1b4e28ba-2fa1-11d2-883f-b9a761bde3fb", 0x1B4E28BA},
      {"ABCD-1234", 0xABCD1234},
      {"0123456789ABCDEF", 0x89ABCDEF},
      {"12ab", 0x12AB},
      {"", 0},
      {"xyz-ghi", 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.uuid);
    EXPECT_EQ(dos::SerialFromUuid(r.uuid), r.want);
  }
}

// Sectors per unit times bytes per sector must give back the fragment, or the drive's sizes would
// come out wrong. 4096 with 512-byte sectors is 8 x 512. 1000 is no multiple of 512 and becomes
// one sector of 1000 bytes. 100000 is neither a multiple nor fits in 16 bits, so it is split by
// 32, the largest power of two that divides it: 3125 x 32.
TEST(SectorGeometry, KeepsTheFragmentSize) {
  struct Row {
    uint64_t frag;
    uint32_t sector;
    uint64_t wantSpu;
    uint32_t wantBps;
  } rows[] = {
      {4096, 512, 8, 512},      {4096, 4096, 1, 4096},
      {512, 4096, 1, 512},      // fragment smaller than the sector
      {1000, 512, 1, 1000},     // not a multiple
      {131072, 512, 256, 512},  // large fragment
      {1u << 20, 0, 2048, 512}, // no sector size known
      {100000, 512, 3125, 32},  // not a multiple and too large for 16 bits
      {0, 512, 1, 512},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.frag << " / " << r.sector);
    uint64_t spu = 0;
    uint32_t bps = 0;
    dos::FitSectorGeometry(r.frag, r.sector, spu, bps);
    EXPECT_EQ(spu, r.wantSpu);
    EXPECT_EQ(bps, r.wantBps);
    EXPECT_LE(bps, 65535u);
    // A fragment size of 0 is answered with 1 x 512, so the product cannot equal it and is not
    // compared.
    if (r.frag) {
      EXPECT_EQ(spu * bps, r.frag);
    }
  }
}

// Several errors may share one code: ENOMEDIUM, a drive without a disk, and ENOTCONN, which a FUSE
// mount gives once its process is gone, both become ERROR_NOT_READY. A missing file and a path
// through something that is no directory stay apart.
TEST(Errno, MapsToReturnCodes) {
  struct Row {
    int err;
    APIRET want;
  } rows[] = {{0, NO_ERROR},
              {ENOENT, ERROR_FILE_NOT_FOUND},
              {ENOTDIR, ERROR_PATH_NOT_FOUND},
              {EACCES, ERROR_ACCESS_DENIED},
              {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
              {EBADF, ERROR_INVALID_HANDLE},
              {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
              {ENOTCONN, ERROR_NOT_READY},
              {ENOMEDIUM, ERROR_NOT_READY},
              {EIO, ERROR_READ_FAULT}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.err);
    EXPECT_EQ(dos::ApiretFromErrno(r.err), r.want);
  }
}

} // namespace
