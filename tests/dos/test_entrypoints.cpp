// The entry points: argument checks, and how the host's answers are laid
// out in the caller's records. A small fake host stands behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "dos/host.h"
#include "doscalls.h"

namespace {

// Each override counts itself in calls before it does anything else, so calls == 0 proves that an
// entry point gave its answer without the host. A test sets the answers in the plain fields first
// and reads from the last... fields what was passed down. The three drive queries share driveRc;
// open, read, seek and close share fileRc.
class FakeHost : public dos::Host {
public:
  std::map<ULONG, uint64_t> values;
  // An index listed here returns its code at once, ahead of values, and leaves the value unset.
  std::map<ULONG, APIRET> valueRc;
  uint8_t devByte = 0;
  dos::FsAlloc alloc;
  dos::FsVolume volume;
  dos::FsAttach attach;
  APIRET driveRc = NO_ERROR;
  APIRET fileRc = NO_ERROR;
  int calls = 0;
  ULONG lastDrive = 0;
  std::string lastPath;
  int64_t lastDistance = 0;
  // Starts as no valid seek method, so a test that expects FILE_BEGIN cannot pass unless a seek
  // really reached the host.
  ULONG lastMethod = 99;
  // Wider than the caller's 32-bit position, so that a test can answer with a position that does
  // not fit.
  uint64_t seekAnswer = 0;

  APIRET SysValue(ULONG index, uint64_t &value) override {
    ++calls;
    auto rc = valueRc.find(index);
    if (rc != valueRc.end())
      return rc->second;
    // The default differs for each index (5 answers 500), so a value laid in the wrong place of a
    // range shows at once.
    value = values.count(index) ? values[index] : index * 100;
    return NO_ERROR;
  }
  APIRET DevConfig(ULONG, uint8_t &value) override {
    ++calls;
    value = devByte;
    return NO_ERROR;
  }
  APIRET DriveAlloc(ULONG drive, dos::FsAlloc &out) override {
    ++calls;
    lastDrive = drive;
    // The record is filled even when driveRc is a failure. An entry point that copied it before
    // looking at the code would change the caller's buffer, which the failure test would see.
    out = alloc;
    return driveRc;
  }
  APIRET DriveVolume(ULONG drive, dos::FsVolume &out) override {
    ++calls;
    lastDrive = drive;
    out = volume;
    return driveRc;
  }
  APIRET DriveAttach(ULONG drive, dos::FsAttach &out) override {
    ++calls;
    lastDrive = drive;
    out = attach;
    return driveRc;
  }
  APIRET FileOpen(const std::string &path, ULONG, ULONG, HFILE &handle) override {
    ++calls;
    lastPath = path;
    // Set on failure too, so that the failure test can tell whether the caller's handle is written
    // only after a success.
    handle = 7;
    return fileRc;
  }
  APIRET FileRead(HFILE, void *buf, ULONG cb, ULONG &actual) override {
    ++calls;
    if (fileRc != NO_ERROR)
      return fileRc;
    // A read of 0 bytes may come with a null buffer, and memset must not be given a null pointer
    // even for a length of 0.
    if (cb > 0)
      memset(buf, 'x', cb < 3 ? cb : 3);
    // At most three bytes come back, so a larger request is a short read: 8 asked for, 3 told.
    actual = cb < 3 ? cb : 3;
    return NO_ERROR;
  }
  APIRET FileSeek(HFILE, int64_t distance, ULONG method, uint64_t &newPos) override {
    ++calls;
    lastDistance = distance;
    lastMethod = method;
    newPos = seekAnswer;
    return fileRc;
  }
  APIRET FileClose(HFILE) override {
    ++calls;
    return fileRc;
  }
};

// A new fixture, and with it a new FakeHost with its default answers, is made for each test, so
// nothing set in one test carries over to the next.
class EntryPoints : public ::testing::Test {
protected:
  // SetHost hands back the host that was in place. TearDown must put it back, because the fake is
  // a member of the fixture and is gone once the test ends.
  void SetUp() override { before_ = dos::SetHost(&host); }
  void TearDown() override { dos::SetHost(before_); }
  FakeHost host;

private:
  dos::Host *before_ = nullptr;
};

// One row of the table of refused calls. The call is held as a function so that it runs inside the
// loop, after the host's counter is cleared, and not while the table is built.
struct BadCall {
  const char *what;
  std::function<APIRET()> call;
  APIRET expected;
};

TEST_F(EntryPoints, RejectsBadArgumentsWithoutAskingTheHost) {
  ULONG buf[8];
  BYTE byte = 0;
  FSALLOCATE fa;
  FSINFO fi;
  unsigned char rec[64];
  ULONG len = sizeof rec;
  HFILE hf = 0;
  ULONG action = 0, actual = 0, pos = 0;
  // The lambdas hold the locals above by reference, so the table must not outlive them. The size
  // rows stay just under what is needed: indexes 1 to 3 take four bytes each, so 11 bytes are one
  // short of 12.
  const std::vector<BadCall> table = {
      {"sysinfo null buffer", [&] { return DosQuerySysInfo(1, 1, nullptr, 4); },
       ERROR_INVALID_PARAMETER},
      {"sysinfo index 0", [&] { return DosQuerySysInfo(0, 1, buf, 8); }, ERROR_INVALID_PARAMETER},
      {"sysinfo past last", [&] { return DosQuerySysInfo(1, QSV_MAX + 1, buf, 32); },
       ERROR_INVALID_PARAMETER},
      {"sysinfo start after last", [&] { return DosQuerySysInfo(5, 4, buf, 8); },
       ERROR_INVALID_PARAMETER},
      {"sysinfo 3 bytes", [&] { return DosQuerySysInfo(5, 5, buf, 3); }, ERROR_BUFFER_OVERFLOW},
      {"sysinfo range short", [&] { return DosQuerySysInfo(1, 3, buf, 11); },
       ERROR_BUFFER_OVERFLOW},
      {"devconfig null", [&] { return DosDevConfig(nullptr, DEVINFO_MODEL); },
       ERROR_INVALID_PARAMETER},
      {"devconfig item 7", [&] { return DosDevConfig(&byte, 7); }, ERROR_INVALID_PARAMETER},
      {"fsinfo drive 27", [&] { return DosQueryFSInfo(27, FSIL_ALLOC, &fa, sizeof fa); },
       ERROR_INVALID_DRIVE},
      {"fsinfo level 0", [&] { return DosQueryFSInfo(3, 0, &fa, sizeof fa); }, ERROR_INVALID_LEVEL},
      {"fsinfo level 3", [&] { return DosQueryFSInfo(3, 3, &fa, sizeof fa); }, ERROR_INVALID_LEVEL},
      {"fsinfo null", [&] { return DosQueryFSInfo(3, FSIL_ALLOC, nullptr, 20); },
       ERROR_INVALID_PARAMETER},
      {"fsinfo alloc 19", [&] { return DosQueryFSInfo(3, FSIL_ALLOC, &fa, 19); },
       ERROR_BUFFER_OVERFLOW},
      {"fsinfo volser 27", [&] { return DosQueryFSInfo(3, FSIL_VOLSER, &fi, 27); },
       ERROR_BUFFER_OVERFLOW},
      {"attach null record",
       [&] { return DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, nullptr, &len); },
       ERROR_INVALID_PARAMETER},
      {"attach null length",
       [&] {
         return DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec),
                                 nullptr);
       },
       ERROR_INVALID_PARAMETER},
      {"attach level 4",
       [&] { return DosQueryFSAttach("C:", 0, 4, reinterpret_cast<PFSQBUFFER2>(rec), &len); },
       ERROR_INVALID_LEVEL},
      {"attach by device name",
       [&] {
         // FSAIL_DEVNUMBER is a level that exists but is not served, hence ERROR_NOT_SUPPORTED; a
         // level that does not exist, such as 4 above, gives ERROR_INVALID_LEVEL.
         return DosQueryFSAttach("COM1", 0, FSAIL_DEVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec),
                                 &len);
       },
       ERROR_NOT_SUPPORTED},
      {"attach null name",
       [&] {
         // A null name is an error only where the name chooses the drive; with FSAIL_DRVNUMBER the
         // ordinal does, and the name may be null.
         return DosQueryFSAttach(nullptr, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec),
                                 &len);
       },
       ERROR_INVALID_PARAMETER},
      {"attach name E",
       [&] {
         return DosQueryFSAttach("E", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len);
       },
       ERROR_INVALID_DRIVE},
      {"attach name E:\\",
       [&] {
         // The name must be a letter and a colon with nothing after them: "E:" is accepted
         // elsewhere in these tests, a root path is not.
         return DosQueryFSAttach("E:\\", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec),
                                 &len);
       },
       ERROR_INVALID_DRIVE},
      {"attach name 1:",
       [&] {
         return DosQueryFSAttach("1:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec),
                                 &len);
       },
       ERROR_INVALID_DRIVE},
      {"attach empty name",
       [&] {
         return DosQueryFSAttach("", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len);
       },
       ERROR_INVALID_DRIVE},
      {"attach ordinal 0",
       [&] {
         // Ordinals count from 1 for A:, so 0 is no drive here, whereas DosQueryFSInfo takes 0 as
         // the current drive.
         return DosQueryFSAttach(nullptr, 0, FSAIL_DRVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec),
                                 &len);
       },
       ERROR_INVALID_DRIVE},
      {"open null name", [&] { return DosOpen(nullptr, &hf, &action, 0, 0, 1, 0x1A0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"open null handle",
       [&] { return DosOpen("C:\\X", nullptr, &action, 0, 0, 1, 0x1A0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"open null action", [&] { return DosOpen("C:\\X", &hf, nullptr, 0, 0, 1, 0x1A0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"read handle 0", [&] { return DosRead(0, buf, 4, &actual); }, ERROR_INVALID_HANDLE},
      {"read null count", [&] { return DosRead(7, buf, 4, nullptr); }, ERROR_INVALID_PARAMETER},
      {"read null buffer", [&] { return DosRead(7, nullptr, 4, &actual); },
       ERROR_INVALID_PARAMETER},
      {"seek handle 0", [&] { return DosSetFilePtr(0, 0, FILE_BEGIN, &pos); },
       ERROR_INVALID_HANDLE},
      {"seek method 3", [&] { return DosSetFilePtr(7, 0, 3, &pos); }, ERROR_INVALID_FUNCTION},
      {"seek null position", [&] { return DosSetFilePtr(7, 0, FILE_BEGIN, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"seek before start", [&] { return DosSetFilePtr(7, -1, FILE_BEGIN, &pos); },
       ERROR_NEGATIVE_SEEK},
      {"close handle 0", [&] { return DosClose(0); }, ERROR_INVALID_HANDLE},
  };
  for (const BadCall &row : table) {
    SCOPED_TRACE(row.what);
    // Cleared for each row, so that one row reaching the host does not make the later rows fail as
    // well.
    host.calls = 0;
    EXPECT_EQ(row.call(), row.expected);
    EXPECT_EQ(host.calls, 0);
  }
}

TEST_F(EntryPoints, HostFailuresPassThroughAndLeaveBuffersAlone) {
  // The failing index lies inside the range asked for below, not at its start. The buffer can stay
  // whole only if the values already answered are held back until the last index has succeeded.
  host.valueRc[QSV_MAX_PM_SESSIONS] = ERROR_NOT_SUPPORTED;
  ULONG buf[4] = {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA};
  // one failing index fails the whole range, nothing is written
  EXPECT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_VDM_SESSIONS, buf, sizeof buf),
            ERROR_NOT_SUPPORTED);
  for (ULONG v : buf)
    EXPECT_EQ(v, 0xAAAAAAAAu);

  host.driveRc = ERROR_NOT_READY;
  FSALLOCATE fa;
  memset(&fa, 0x55, sizeof fa);
  EXPECT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  EXPECT_EQ(fa.cUnit, 0x55555555u);
  unsigned char rec[64];
  // The length goes in as the buffer's size and comes out as the record's size; on a failure it
  // must keep what the caller put in.
  ULONG len = sizeof rec;
  EXPECT_EQ(DosQueryFSAttach("E:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            ERROR_NOT_READY);
  EXPECT_EQ(len, sizeof rec);

  host.fileRc = ERROR_FILE_NOT_FOUND;
  // 99 is a mark that the fake never answers: it sets the handle to 7 even when it fails, so 99
  // afterwards means that the entry point did not pass the handle on.
  HFILE hf = 99;
  ULONG action = 99;
  EXPECT_EQ(DosOpen("C:\\NONE", &hf, &action, 0, 0, 1, 0x1A0, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(hf, 99u);
  EXPECT_EQ(action, 99u);
}

// Drive 0 reaches the host as 3, which is C:, while a real number such as 26 goes through
// unchanged. The allocation figures only have to be plausible, since the test looks at the drive
// number alone.
TEST_F(EntryPoints, CurrentDriveIsBootDrive) {
  host.alloc = {1, 8, 10, 5, 512};
  FSALLOCATE fa;
  ASSERT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  EXPECT_EQ(host.lastDrive, 3u);
  ASSERT_EQ(DosQueryFSInfo(26, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  EXPECT_EQ(host.lastDrive, 26u);
}

// A: to Z: by number reach the host as drives 1 to 26.
TEST_F(EntryPoints, AttachByNumberReachesEveryDrive) {
  host.attach.type = FSAT_LOCALDRV;
  host.attach.name = "Z:";
  host.attach.fsdName = "EXT4";
  for (ULONG d : {1u, 3u, 26u}) {
    SCOPED_TRACE(d);
    unsigned char rec[64];
    ULONG len = sizeof rec;
    ASSERT_EQ(
        DosQueryFSAttach(nullptr, d, FSAIL_DRVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec), &len),
        NO_ERROR);
    EXPECT_EQ(host.lastDrive, d);
    // Eight bytes of fixed fields, "Z:" and "EXT4" each with a terminating zero, and nothing at
    // all for the empty attach data: 8 + 3 + 5 = 16.
    EXPECT_EQ(len, 8u + 3 + 5);
  }
}

// 24 GiB of memory and 60 days of running time, asked with 4 and 8 bytes.
TEST_F(EntryPoints, FourByteValuesClampSizesAndWrapTheClock) {
  // This is exactly 6 times 2^32, so its low 32 bits are all zero: a value merely cut to four
  // bytes would read as no memory. Clamped, it reads 4294967295.
  const uint64_t gib24 = 24ull << 30;
  // 5184000000 milliseconds. The clock is not clamped but wraps, so four bytes give 5184000000 -
  // 4294967296 = 889032704.
  const uint64_t days60 = 60ull * 24 * 3600 * 1000;
  host.values[QSV_TOTPHYSMEM] = gib24;
  host.values[QSV_TOTAVAILMEM] = gib24;
  host.values[QSV_MAXSHMEM] = 5;
  host.values[QSV_MS_COUNT] = days60;
  struct Row {
    ULONG index;
    ULONG cb;
    uint64_t expected;
  } rows[] = {
      {QSV_TOTPHYSMEM, 4, 4294967295u},
      {QSV_TOTPHYSMEM, 8, gib24},
      {QSV_TOTPHYSMEM, 64, gib24},
      {QSV_TOTAVAILMEM, 4, 4294967295u},
      {QSV_MAXSHMEM, 4, 5},
      {QSV_MAXSHMEM, 8, 5},
      {QSV_MS_COUNT, 4, days60 % (1ull << 32)},
      {QSV_MS_COUNT, 8, days60},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "index " << r.index << " cb " << r.cb);
    unsigned char buf[64];
    // The fill shows how far the call wrote: the byte just after the value must still be 0xEE.
    memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(DosQuerySysInfo(r.index, r.index, buf, r.cb), NO_ERROR);
    // A single index asked for with eight bytes or more gets the full 64-bit value, and only eight
    // bytes are written however large the buffer is, as the row with 64 shows.
    if (r.cb >= 8) {
      uint64_t v;
      memcpy(&v, buf, 8);
      EXPECT_EQ(v, r.expected);
      EXPECT_EQ(buf[8], 0xEE);
    } else {
      ULONG v;
      memcpy(&v, buf, 4);
      EXPECT_EQ(v, r.expected);
      EXPECT_EQ(buf[4], 0xEE);
    }
  }
}

// With more than one index each value takes four bytes, even though the buffer has room to spare:
// three indexes fill 12 of the 16 bytes, the large total is clamped, and the fourth element stays
// as it was.
TEST_F(EntryPoints, RangeGivesFourBytesPerIndexInOrder) {
  host.values[QSV_TOTPHYSMEM] = 24ull << 30;
  host.values[QSV_TOTRESMEM] = 1000;
  host.values[QSV_TOTAVAILMEM] = 2000;
  ULONG buf[4] = {0, 0, 0, 0xEEEEEEEE};
  ASSERT_EQ(DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTAVAILMEM, buf, sizeof buf), NO_ERROR);
  EXPECT_EQ(buf[0], 4294967295u);
  EXPECT_EQ(buf[1], 1000u);
  EXPECT_EQ(buf[2], 2000u);
  EXPECT_EQ(buf[3], 0xEEEEEEEEu);
}

// The whole range, from the first index to the last one there is, in one
// call: each index is asked once, in order.
TEST_F(EntryPoints, WholeRangeUpToTheLastIndex) {
  // One element more than there are indexes, as a guard behind the last value; the size passed
  // below leaves it out.
  ULONG buf[QSV_MAX + 1];
  buf[QSV_MAX] = 0xEEEEEEEE;
  ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, buf, QSV_MAX * 4), NO_ERROR);
  EXPECT_EQ(host.calls, static_cast<int>(QSV_MAX));
  for (ULONG index = 1; index <= QSV_MAX; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(buf[index - 1], index * 100);
  }
  EXPECT_EQ(buf[QSV_MAX], 0xEEEEEEEEu);
  uint64_t last = 0;
  // Asked for alone, the last index follows the eight-byte rule and fills the whole 64-bit
  // variable.
  ASSERT_EQ(DosQuerySysInfo(QSV_MAX, QSV_MAX, &last, sizeof last), NO_ERROR);
  EXPECT_EQ(last, QSV_MAX * 100u);
}

// Where the unit count exceeds 32 bits, total and free units are halved and the sectors per unit
// doubled until the total fits. 2^34 units of 8 sectors take three steps, giving 2^31 units of 64
// sectors, and 3 * 2^32 free units become 3 * 2^29. A count of 0xFFFFFFFF still fits and is left
// alone. Sector sizes above 65535 are clamped, as the field has 16 bits.
TEST_F(EntryPoints, AllocationUnitsAreScaledToFit32Bits) {
  struct Row {
    uint64_t spu, units, avail;
    uint32_t bps;
    ULONG wantSpu, wantUnits, wantAvail;
    USHORT wantBps;
  } rows[] = {
      {8, 1000, 400, 512, 8, 1000, 400, 512},
      {8, 0xFFFFFFFFull, 7, 512, 8, 0xFFFFFFFFu, 7, 512},
      {1, 1ull << 32, 1ull << 31, 4096, 2, 1u << 31, 1u << 30, 4096},
      {8, 1ull << 34, 3ull << 32, 512, 64, 1u << 31, 3u << 29, 512},
      {1, (1ull << 33) + 3, 5, 512, 4, (1u << 31), 1, 512}, // remainders are halved away
      {8, 100, 200, 512, 8, 100, 100, 512},                 // never more free than total
      {1, 10, 5, 70000, 1, 10, 5, 65535},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "units " << r.units << " spu " << r.spu);
    // The order is file system id, sectors per unit, units, units available, bytes per sector; the
    // id must come through untouched by the scaling.
    host.alloc = {77, r.spu, r.units, r.avail, r.bps};
    FSALLOCATE fa;
    ASSERT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
    EXPECT_EQ(fa.idFileSystem, 77u);
    EXPECT_EQ(fa.cSectorUnit, r.wantSpu);
    EXPECT_EQ(fa.cUnit, r.wantUnits);
    EXPECT_EQ(fa.cUnitAvail, r.wantAvail);
    EXPECT_EQ(fa.cbSector, r.wantBps);
  }
  // a 64 TiB drive keeps its size in bytes
  host.alloc = {0, 8, 16ull << 30, 4ull << 30, 512};
  FSALLOCATE fa;
  ASSERT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  // The cast has to be on the first factor: 64 sectors times 2^31 units is already 2^37 and would
  // wrap to 0 in 32 bits.
  EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cUnit * fa.cbSector, 64ull << 40);
  EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cUnitAvail * fa.cbSector, 16ull << 40);
}

// The limit of twenty counts bytes, not characters. Seven characters of three bytes each make 21,
// so the last one goes entirely and 18 bytes remain; 19 letters followed by a two-byte character
// keep only the 19. A zero byte inside the label ends it.
TEST_F(EntryPoints, VolumeLabelIsCutToTwentyCharacters) {
  struct Row {
    std::string label;
    std::string want;
  } rows[] = {
      {"", ""},
      {"TOLVTEST", "TOLVTEST"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
      {std::string("AB\0CD", 5), "AB"},
      // UTF-8 is cut before the character that would be split
      {"Photos archive 2024\xC3\xA9", "Photos archive 2024"},
      {"Archiv f\xC3\xBCr Bilder 2024", "Archiv f\xC3\xBCr Bilder 2"},
      {"\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA8\xE6\x98\xA0\xE5\x83\x8F\xE3\x81\xAE\xE5\x80\x89",
       "\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA8\xE6\x98\xA0\xE5\x83\x8F\xE3\x81\xAE"},
      // a label in a one-byte code page is cut at the byte
      {"ABCDEFGHIJKLMNOPQRS\x8E\x99\x9A", "ABCDEFGHIJKLMNOPQRS\x8E"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.want);
    host.volume.serial = 0x1B4E28BA;
    host.volume.label = r.label;
    FSINFO fi;
    // Filled with letters so that the comparison below, which reads up to a zero byte, succeeds
    // only if the call writes the terminator itself.
    memset(&fi, 'z', sizeof fi);
    ASSERT_EQ(DosQueryFSInfo(5, FSIL_VOLSER, &fi, sizeof fi), NO_ERROR);
    EXPECT_EQ(fi.ulVSN, 0x1B4E28BAu);
    EXPECT_EQ(fi.vol.cch, r.want.size());
    EXPECT_EQ(std::string(fi.vol.szVolLabel), r.want);
  }
}

// The record is four 16-bit fields (type, then the lengths of name, file system name and attach
// data), followed by the three texts. The lengths leave out the terminating zeros that follow both
// names, so "FUSE.SSHFS" counts 10 but takes 11 bytes; the attach data has no terminator.
TEST_F(EntryPoints, AttachRecordLayoutAndOverflow) {
  host.attach.type = FSAT_REMOTEDRV;
  host.attach.name = "E:";
  host.attach.fsdName = "FUSE.SSHFS";
  host.attach.fsaData = "tolv@127.0.0.1:/srv/share";
  const ULONG size = 8 + 3 + 11 + 25;
  // The size is given because the bytes contain zeros. The literal is split before "E:" because a
  // \x escape takes in every hex digit after it, and E is one.
  std::string want("\x04\x00\x02\x00\x0A\x00\x19\x00"
                   "E:\0FUSE.SSHFS\0tolv@127.0.0.1:/srv/share",
                   size);

  unsigned char rec[2048];
  ULONG len = sizeof rec;
  // The lower-case letter must reach the host as drive 5 too.
  ASSERT_EQ(DosQueryFSAttach("e:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            NO_ERROR);
  EXPECT_EQ(host.lastDrive, 5u);
  EXPECT_EQ(len, size);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec), size), want);

  // exactly the record's size fits, one byte less does not
  len = size;
  ASSERT_EQ(DosQueryFSAttach(nullptr, 5, FSAIL_DRVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            NO_ERROR);
  EXPECT_EQ(len, size);
  // Refilled because the earlier calls left a good record here; an unchanged first byte then shows
  // that the overflow wrote nothing at the record's start.
  memset(rec, 0x5A, sizeof rec);
  len = size - 1;
  EXPECT_EQ(DosQueryFSAttach("E:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(len, size - 1);
  EXPECT_EQ(rec[0], 0x5A);

  // a raw record is returned as it is
  host.attach.raw = std::string("\x03\x00\xFF\xFF", 4);
  len = sizeof rec;
  ASSERT_EQ(DosQueryFSAttach("E:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            NO_ERROR);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec), 4), host.attach.raw);
}

// Two kinds of refusal are kept apart: a well-formed request to create, replace, write or open the
// drive directly gives ERROR_ACCESS_DENIED, while flag or mode values that are not valid give
// ERROR_INVALID_PARAMETER. Creating is refused even when combined with opening an existing file.
TEST_F(EntryPoints, OpenOnlyReadsExistingFiles) {
  struct Row {
    ULONG flags, mode;
    APIRET expected;
  } rows[] = {
      {OPEN_ACTION_OPEN_IF_EXISTS, 0x1A0, NO_ERROR},
      {OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE, NO_ERROR},
      {OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, 0x1A0, ERROR_ACCESS_DENIED},
      {OPEN_ACTION_REPLACE_IF_EXISTS, 0x1A0, ERROR_ACCESS_DENIED},
      {OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, 0x1A0, ERROR_ACCESS_DENIED},
      {OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, 0x1A0, ERROR_ACCESS_DENIED},
      {OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY,
       ERROR_ACCESS_DENIED},
      {OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE,
       ERROR_ACCESS_DENIED},
      {OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_FLAGS_DASD, ERROR_ACCESS_DENIED},
      {0, 0x1A0, ERROR_INVALID_PARAMETER},
      {0x03, 0x1A0, ERROR_INVALID_PARAMETER},
      {0x20, 0x1A0, ERROR_INVALID_PARAMETER},
      {0x101, 0x1A0, ERROR_INVALID_PARAMETER},
      {OPEN_ACTION_OPEN_IF_EXISTS, 0x43, ERROR_INVALID_PARAMETER},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "flags " << r.flags << " mode " << r.mode);
    host.calls = 0;
    HFILE hf = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("C:\\OS2KRNL", &hf, &action, 32768, 0, r.flags, r.mode, nullptr), r.expected);
    // An accepted open asks the host exactly once; a refused one must be turned down before the
    // host hears of it.
    EXPECT_EQ(host.calls, r.expected == NO_ERROR ? 1 : 0);
    if (r.expected == NO_ERROR) {
      EXPECT_EQ(hf, 7u);
      // The host's FileOpen has no action to report, so this value comes from the entry point
      // itself.
      EXPECT_EQ(action, static_cast<ULONG>(FILE_EXISTED));
      EXPECT_EQ(host.lastPath, "C:\\OS2KRNL");
    }
  }
}

TEST_F(EntryPoints, ReadAndSeekPassThrough) {
  char buf[8] = {};
  ULONG actual = 0;
  // A short read is a success: eight bytes are asked for, and the count tells the caller that
  // three came.
  ASSERT_EQ(DosRead(7, buf, sizeof buf, &actual), NO_ERROR);
  EXPECT_EQ(actual, 3u);
  // A null buffer is refused only when there are bytes to read; with a length of 0 the call
  // succeeds.
  ASSERT_EQ(DosRead(7, nullptr, 0, &actual), NO_ERROR);
  EXPECT_EQ(actual, 0u);

  ULONG pos = 0;
  host.seekAnswer = 32751;
  ASSERT_EQ(DosSetFilePtr(7, 32751, FILE_BEGIN, &pos), NO_ERROR);
  EXPECT_EQ(pos, 32751u);
  EXPECT_EQ(host.lastDistance, 32751);
  EXPECT_EQ(host.lastMethod, static_cast<ULONG>(FILE_BEGIN));
  // A negative distance is turned down early only from FILE_BEGIN, where it must lie before the
  // start. From the end it has to reach the host with its sign kept.
  ASSERT_EQ(DosSetFilePtr(7, -5, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(host.lastDistance, -5);
  EXPECT_EQ(host.lastMethod, static_cast<ULONG>(FILE_END));
  // 2^33 does not fit the caller's 32-bit position, so the seek must fail although the host
  // reported success.
  host.seekAnswer = 1ull << 33;
  EXPECT_NE(DosSetFilePtr(7, 0, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(DosClose(7), NO_ERROR);
}

} // namespace
