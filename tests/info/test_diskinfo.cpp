// GetDiskInfo: the walk over C: to Z:, the "N/A" marking, the attach type
// tags and the copies of the driver name and attach data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info_fixture.h"

namespace {

// An attach record laid out byte by byte, with the counts as given.
std::string Record(uint16_t type, uint16_t cbName, uint16_t cbFSD, uint16_t cbData,
                   const std::string &tail) {
  std::string r(8, '\0');
  std::memcpy(&r[0], &type, 2);
  std::memcpy(&r[2], &cbName, 2);
  std::memcpy(&r[4], &cbFSD, 2);
  std::memcpy(&r[6], &cbData, 2);
  return r + tail;
}

const std::string Z(1, '\0');

class DiskInfoTest : public InfoTest {};

TEST_F(DiskInfoTest, OnlyCToZAreQueriedAndStoredByNumber) {
  host.AddLocalDrive(1, "FLOPPY", "FAT", 1, 512, 2880, 100);
  host.AddLocalDrive(2, "FLOPPY", "FAT", 1, 512, 2880, 100);
  host.AddLocalDrive(3, "SYSTEM", "EXT4", 8, 512, 1000, 400, 0x12345678);
  host.AddRemoteDrive(26, "", "NFS", "server:/export", 8, 512, 100, 50);
  GetDiskInfo();

  std::vector<ULONG> expected;
  for (ULONG n = 3; n <= 26; n++)
    expected.push_back(n);
  EXPECT_EQ(host.IdsOf(ScriptedHost::Op::DriveAlloc), expected);
  EXPECT_EQ(host.IdsOf(ScriptedHost::Op::DriveVolume), (std::vector<ULONG>{3, 26}));
  // and the file systems without a letter, from 27 until the first that
  // is not there
  EXPECT_EQ(host.IdsOf(ScriptedHost::Op::DriveAttach), (std::vector<ULONG>{3, 26, 27}));

  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(Drv[i].Drv, "");
    EXPECT_STREQ(Drv[i].FS_iType, "");
    EXPECT_EQ(Drv[i].UnitNum, 0u);
  }
  const DRIVE &c = Drv[2];
  EXPECT_STREQ(c.Drv, "C:");
  EXPECT_STREQ(c.VolumeLabel, "SYSTEM");
  EXPECT_EQ(c.VolumeSerialNum, 0x12345678u);
  EXPECT_STREQ(c.FS_iType, "LOCAL  ");
  EXPECT_STREQ(c.FS_FSDName, "EXT4");
  EXPECT_STREQ(c.FS_FSAData, "");
  EXPECT_EQ(c.SectorNum, 8u);
  EXPECT_EQ(c.BytesPerSector, 512u);
  EXPECT_EQ(c.UnitNum, 1000u);
  EXPECT_EQ(c.UnitAvail, 400u);

  const DRIVE &z = Drv[25];
  EXPECT_STREQ(z.Drv, "Z:");
  EXPECT_STREQ(z.FS_iType, "REMOTE ");
  EXPECT_STREQ(z.FS_FSDName, "NFS");
  EXPECT_STREQ(z.FS_FSAData, "server:/export");

  for (int i = 3; i < 25; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(Drv[i].Drv, "N/A");
  }
}

TEST_F(DiskInfoTest, AttachTypeTags) {
  struct Case {
    uint16_t type;
    const char *tag;
    const char *data; // FS_FSAData after the call
  };
  const std::vector<Case> cases = {
      {FSAT_CHARDEV, "CHAR   ", ""},
      {FSAT_PSEUDODEV, "DEV    ", ""},
      {FSAT_LOCALDRV, "LOCAL  ", ""},
      {FSAT_REMOTEDRV, "REMOTE ", "host:/srv"},
      {5, "unknown", ""},
      {0, "unknown", ""},
      {0xFFFF, "unknown", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    host.AddLocalDrive(4, "DATA", "EXT4", 8, 512, 10, 5);
    host.drive(4).attach.type = c.type;
    host.drive(4).attach.fsaData = "host:/srv";
    std::strcpy(Drv[3].FS_FSAData, "old");
    GetDiskInfo();
    EXPECT_STREQ(Drv[3].FS_iType, c.tag);
    EXPECT_STREQ(Drv[3].FS_FSDName, "EXT4");
    EXPECT_STREQ(Drv[3].FS_FSAData, c.data);
  }
}

// Texts are copied within their fields' capacities whatever the counts say.
TEST_F(DiskInfoTest, LongNamesAreCutToCapacity) {
  const std::string longFsd(30, 'F');
  const std::string longData(300, 'd');
  const std::string longLabel(25, 'L');
  host.AddRemoteDrive(5, longLabel, longFsd, longData, 8, 512, 10, 5);
  host.AddRemoteDrive(6, "", std::string(20, 'G'), std::string(255, 'e'), 8, 512, 10, 5);
  std::memset(Drv[4].FS_FSDName, '#', sizeof Drv[4].FS_FSDName);
  std::memset(Drv[4].FS_FSAData, '#', sizeof Drv[4].FS_FSAData);
  std::memset(Drv[4].VolumeLabel, '#', sizeof Drv[4].VolumeLabel);
  GetDiskInfo();
  EXPECT_EQ(std::string(Drv[4].FS_FSDName), longFsd.substr(0, 20));
  EXPECT_EQ(std::string(Drv[4].FS_FSAData), longData.substr(0, 255));
  EXPECT_EQ(std::string(Drv[4].VolumeLabel), longLabel.substr(0, 20));
  // Exactly at capacity: whole.
  EXPECT_EQ(std::string(Drv[5].FS_FSDName), std::string(20, 'G'));
  EXPECT_EQ(std::string(Drv[5].FS_FSAData), std::string(255, 'e'));
}

// Records built by hand. A record whose counts reach past its end is
// treated as a failed attach query: the attach fields keep what they held.
TEST_F(DiskInfoTest, RawRecords) {
  struct Case {
    const char *name;
    std::string raw;
    const char *tag, *fsd, *data; // the attach fields after the call
  };
  const char *kOld = "old";
  const std::vector<Case> cases = {
      {"well-formed remote", Record(4, 2, 3, 5, "E:" + Z + "NFS" + Z + "a:/b1"), "REMOTE ", "NFS",
       "a:/b1"},
      {"attach data up to the zero byte",
       Record(4, 2, 3, 6, "E:" + Z + "NFS" + Z + "a:" + Z + "xyz"), "REMOTE ", "NFS", "a:"},
      {"driver name up to the zero byte", Record(3, 2, 6, 0, "E:" + Z + "EX" + Z + "T4Q" + Z),
       "LOCAL  ", "EX", ""},
      {"driver name ends at its count", Record(3, 2, 3, 0, "E:" + Z + "EXT4" + Z), "LOCAL  ", "EXT",
       ""},
      {"empty names", Record(4, 0, 0, 0, Z + Z), "REMOTE ", "", ""},
      {"header only", Record(3, 0, 0, 0, ""), kOld, kOld, kOld},
      {"shorter than the header", std::string("\x03\x00\x02", 3), kOld, kOld, kOld},
      {"device name count past the end", Record(3, 40, 4, 0, "E:" + Z + "EXT4" + Z), kOld, kOld,
       kOld},
      {"driver name count past the end", Record(3, 2, 40, 0, "E:" + Z + "EXT4" + Z), kOld, kOld,
       kOld},
      {"attach data count past the end", Record(4, 2, 3, 200, "E:" + Z + "NFS" + Z + "a:/b"), kOld,
       kOld, kOld},
      {"largest counts", Record(4, 0xFFFF, 0xFFFF, 0xFFFF, "E:" + Z + "NFS" + Z), kOld, kOld, kOld},
      {"attach data count past the end of a local record is not trusted either",
       Record(3, 2, 4, 100, "E:" + Z + "EXT4" + Z), kOld, kOld, kOld},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.AddLocalDrive(3, "SYS", "unused", 8, 512, 10, 5);
    host.drive(3).attach.raw = c.raw;
    std::strcpy(Drv[2].FS_iType, kOld);
    std::strcpy(Drv[2].FS_FSDName, kOld);
    std::strcpy(Drv[2].FS_FSAData, kOld);
    GetDiskInfo();
    EXPECT_STREQ(Drv[2].Drv, "C:");
    EXPECT_STREQ(Drv[2].VolumeLabel, "SYS");
    EXPECT_STREQ(Drv[2].FS_iType, c.tag);
    EXPECT_STREQ(Drv[2].FS_FSDName, c.fsd);
    EXPECT_STREQ(Drv[2].FS_FSAData, c.data);
  }
}

// A letter without a drive reads "N/A" and keeps its other fields. A drive
// that is there but does not answer keeps its name and what the failed
// query would have written, learns its attach fields, and tells why in
// QueryRc.
TEST_F(DiskInfoTest, FailedQueriesMarkNAOrTellWhy) {
  struct Case {
    const char *name;
    APIRET allocRc, volumeRc, attachRc;
    const char *drv;
    ULONG units;       // after the second call
    const char *label; // after the second call
    const char *tag;   // after the second call
    const char *data;  // after the second call
    ULONG queryRc;
  } const cases[] = {
      {"all answer", NO_ERROR, NO_ERROR, NO_ERROR, "D:", 20, "NEW", "REMOTE ", "srv:/x", NO_ERROR},
      {"no drive", ERROR_INVALID_DRIVE, NO_ERROR, NO_ERROR, "N/A", 10, "OLD", "LOCAL  ", "", 0},
      {"no drive by its volume", NO_ERROR, ERROR_INVALID_DRIVE, NO_ERROR, "N/A", 10, "OLD",
       "LOCAL  ", "", 0},
      {"no answer", ERROR_NOT_READY, ERROR_NOT_READY, NO_ERROR, "D:", 10, "OLD", "REMOTE ",
       "srv:/x", ERROR_NOT_READY},
      {"no access, label known", ERROR_ACCESS_DENIED, NO_ERROR, NO_ERROR, "D:", 10, "NEW",
       "REMOTE ", "srv:/x", ERROR_ACCESS_DENIED},
      {"volume fails", NO_ERROR, ERROR_NOT_READY, NO_ERROR, "D:", 20, "OLD", "REMOTE ", "srv:/x",
       ERROR_NOT_READY},
      {"attach fails: the type stays", NO_ERROR, NO_ERROR, ERROR_BAD_NETPATH, "D:", 20, "NEW",
       "LOCAL  ", "", NO_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(Drv, 0, sizeof Drv);
    host.AddLocalDrive(4, "OLD", "EXT4", 8, 512, 10, 5, 1);
    GetDiskInfo();
    ASSERT_STREQ(Drv[3].Drv, "D:");
    ASSERT_EQ(Drv[3].QueryRc, 0u);

    host.AddRemoteDrive(4, "NEW", "NFS", "srv:/x", 4, 1024, 20, 6, 2);
    host.drive(4).allocRc = c.allocRc;
    host.drive(4).volumeRc = c.volumeRc;
    host.drive(4).attachRc = c.attachRc;
    GetDiskInfo();
    EXPECT_STREQ(Drv[3].Drv, c.drv);
    EXPECT_EQ(Drv[3].UnitNum, c.units);
    EXPECT_STREQ(Drv[3].VolumeLabel, c.label);
    EXPECT_STREQ(Drv[3].FS_iType, c.tag);
    EXPECT_STREQ(Drv[3].FS_FSAData, c.data);
    EXPECT_EQ(Drv[3].QueryRc, c.queryRc);
  }
}

// The file systems that got no letter are counted by the type their
// attach records give; a record too short for its type counts as neither.
TEST_F(DiskInfoTest, FileSystemsWithoutALetterAreCountedByType) {
  host.AddLocalDrive(3, "SYS", "EXT4", 8, 512, 10, 5);
  host.AddLocalDrive(27, "", "EXT4", 8, 512, 10, 5);
  host.AddRemoteDrive(28, "", "NFS", "srv:/a", 8, 512, 10, 5);
  host.AddLocalDrive(29, "", "XFS", 8, 512, 10, 5);
  host.AddLocalDrive(30, "", "", 8, 512, 10, 5).attach.raw = std::string("\x03", 1);
  host.AddLocalDrive(31, "", "", 8, 512, 10, 5).attach.type = FSAT_PSEUDODEV;
  host.AddLocalDrive(33, "", "EXT4", 8, 512, 10, 5); // after a gap: not asked
  NoLetter.Local = NoLetter.Remote = 99;
  GetDiskInfo();
  EXPECT_EQ(NoLetter.Local, 2u);
  EXPECT_EQ(NoLetter.Remote, 1u);
  std::vector<ULONG> asked = host.IdsOf(ScriptedHost::Op::DriveAttach);
  EXPECT_EQ(std::vector<ULONG>(asked.begin() + 1, asked.end()),
            (std::vector<ULONG>{27, 28, 29, 30, 31, 32}));

  // none: both counts are 0 again
  for (ULONG n = 27; n <= 33; n++)
    host.drive(n).attachRc = ERROR_INVALID_DRIVE;
  GetDiskInfo();
  EXPECT_EQ(NoLetter.Local, 0u);
  EXPECT_EQ(NoLetter.Remote, 0u);
}

TEST_F(DiskInfoTest, FirstCallWithFailingAttachLeavesTypeEmpty) {
  host.AddLocalDrive(3, "SYSTEM", "EXT4", 8, 512, 1000, 400);
  host.drive(3).attachRc = ERROR_NOT_SUPPORTED;
  GetDiskInfo();
  EXPECT_STREQ(Drv[2].Drv, "C:");
  EXPECT_EQ(Drv[2].UnitNum, 1000u);
  EXPECT_STREQ(Drv[2].FS_iType, "");
  EXPECT_STREQ(Drv[2].FS_FSDName, "");
}

TEST_F(DiskInfoTest, SecondCallOverwrites) {
  host.AddRemoteDrive(3, "NET", "SMB", "//srv/share", 1, 4096, 100, 50);
  host.drive(3).volume.label = "A-LONGER-LABEL";
  GetDiskInfo();
  EXPECT_STREQ(Drv[2].FS_FSAData, "//srv/share");

  host.AddLocalDrive(3, "SYS", "EXT4", 8, 512, 10, 5);
  GetDiskInfo();
  EXPECT_STREQ(Drv[2].Drv, "C:");
  EXPECT_STREQ(Drv[2].VolumeLabel, "SYS");
  EXPECT_STREQ(Drv[2].FS_iType, "LOCAL  ");
  EXPECT_STREQ(Drv[2].FS_FSDName, "EXT4");
  EXPECT_STREQ(Drv[2].FS_FSAData, "");
  EXPECT_EQ(Drv[2].SectorNum, 8u);
  EXPECT_EQ(Drv[2].BytesPerSector, 512u);

  // A drive that was there and is gone reads "N/A" again.
  host.drive(3).allocRc = ERROR_INVALID_DRIVE;
  GetDiskInfo();
  EXPECT_STREQ(Drv[2].Drv, "N/A");
}

// Sizes are kept as 32-bit fields whose double product gives the size.
TEST_F(DiskInfoTest, SizeFields) {
  struct Case {
    uint64_t spu;
    uint32_t bps;
    uint64_t units, avail;
    double totalBytes, availBytes;
  };
  const std::vector<Case> cases = {
      {8, 512, 2000000, 1000000, 8192000000.0, 4096000000.0},
      {4, 512, 100, 0, 204800.0, 0.0},
      {1, 65535, 3, 3, 196605.0, 196605.0}, // 16-bit sector size widened without sign
      {8, 4096, 1ull << 33, 1ull << 32, 8.0 * 4096 * 8589934592.0, 8.0 * 4096 * 4294967296.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.units);
    host.AddLocalDrive(3, "", "EXT4", c.spu, c.bps, c.units, c.avail);
    GetDiskInfo();
    const DRIVE &d = Drv[2];
    EXPECT_EQ(d.BytesPerSector, c.bps);
    EXPECT_DOUBLE_EQ((double)d.SectorNum * d.BytesPerSector * d.UnitNum, c.totalBytes);
    EXPECT_DOUBLE_EQ((double)d.SectorNum * d.BytesPerSector * d.UnitAvail, c.availBytes);
  }
}

} // namespace
