// Odd system files through the real Linux host: /proc/meminfo without
// MemAvailable or with impossible figures, a missing /sys or /proc, and
// odd kernel releases, kernel files and distribution versions for the two
// boot-drive probes.
#include <sys/statvfs.h>

#include <cctype>
#include <cstring>

#include "odd_host.h"

namespace {

// One memory size of DosQuerySysInfo, read whole.
APIRET QueryBytes(ULONG index, uint64_t &bytes) {
  // Naming the same index as first and last asks for one value alone. The eight-byte buffer lets
  // the host answer in full; with a four-byte buffer the same query stops at 4294967295.
  return DosQuerySysInfo(index, index, &bytes, sizeof bytes);
}

// One case of the meminfo table. When ok is false the three figures are never looked at, so such
// rows simply carry zeros.
struct MemRow {
  const char *what;
  std::string meminfo; // the file; none at all when "-"
  bool ok;
  // in kB, when ok
  uint64_t total, resident, available; // available counts free swap too
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure, instead of dumping the bytes of the struct.
void PrintTo(const MemRow &r, std::ostream *os) {
  *os << r.what;
}

class OddMeminfo : public OddHost, public ::testing::WithParamInterface<MemRow> {};

// Each size is checked twice, through DosQuerySysInfo and through the Mem fields that GetProcInfo
// fills, so both ways of asking must agree on the same file.
TEST_P(OddMeminfo, GivesConsistentSizesOrFails) {
  const MemRow &row = GetParam();
  // An empty text still creates the file, with nothing in it; "-" is the mark that leaves it out.
  // Both cases have to fail, but they reach the host differently.
  if (row.meminfo != "-")
    Write("proc/meminfo", row.meminfo);
  Start();

  uint64_t total = 0, resident = 0, available = 0;
  APIRET rcTotal = QueryBytes(QSV_TOTPHYSMEM, total);
  APIRET rcResident = QueryBytes(QSV_TOTRESMEM, resident);
  APIRET rcAvailable = QueryBytes(QSV_TOTAVAILMEM, available);
  GetProcInfo();

  // One missing basis fails all three sizes. The row "no MemTotal" does give MemAvailable as 50
  // kB, and the available size must still be refused.
  if (!row.ok) {
    EXPECT_NE(rcTotal, NO_ERROR);
    EXPECT_NE(rcResident, NO_ERROR);
    EXPECT_NE(rcAvailable, NO_ERROR);
    // The fields keep what they held.
    EXPECT_EQ(Mem.TotPhysMem, 0.0);
    EXPECT_EQ(Mem.TotResMem, 0.0);
    EXPECT_EQ(Mem.AllProcMem, 0.0);
    return;
  }
  ASSERT_EQ(rcTotal, NO_ERROR);
  ASSERT_EQ(rcResident, NO_ERROR);
  ASSERT_EQ(rcAvailable, NO_ERROR);
  // The query answers in bytes and the file counts in kB: 2048 kB must come back as 2097152. The
  // Mem fields below stay in kB, so they are compared without the factor.
  EXPECT_EQ(total, row.total * 1024);
  EXPECT_EQ(resident, row.resident * 1024);
  EXPECT_EQ(available, row.available * 1024);
  EXPECT_LE(resident, total); // never a wrapped difference
  EXPECT_EQ(Mem.TotPhysMem, static_cast<double>(row.total));
  EXPECT_EQ(Mem.TotResMem, static_cast<double>(row.resident));
  EXPECT_EQ(Mem.AllProcMem, static_cast<double>(row.available));
}

// The expected figures follow from the file. Available is MemAvailable, held to MemTotal at most,
// plus SwapFree; resident is MemTotal less that capped figure, before swap is added. "complete"
// gives 8000000 + 500 = 8000500 and 16000000 - 8000000 = 8000000. Without MemAvailable the sum
// 1000000 + 500000 + 2000000 = 3500000 takes its place. In "free and cache above MemTotal" 800 +
// 900 = 1700 is cut to 1000, which leaves 0 resident.
INSTANTIATE_TEST_SUITE_P(
    Files, OddMeminfo,
    ::testing::Values(
        MemRow{"complete",
               "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
               "MemAvailable:    8000000 kB\nBuffers:              10 kB\nCached:               20 "
               "kB\n"
               "SwapTotal:        1000 kB\nSwapFree:           500 kB\n",
               true, 16000000, 8000000, 8000500},
        // kernels before 3.14: free memory plus buffers and page cache
        MemRow{"no MemAvailable",
               "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
               "Buffers:          500000 kB\nCached:          2000000 kB\nSwapFree:              0 "
               "kB\n",
               true, 16000000, 12500000, 3500000},
        MemRow{"MemAvailable above MemTotal",
               "MemTotal:        1000000 kB\nMemAvailable:    2000000 kB\nSwapFree:            100 "
               "kB\n",
               true, 1000000, 0, 1000100},
        MemRow{"free and cache above MemTotal",
               "MemTotal: 1000 kB\nMemFree: 800 kB\nCached: 900 kB\n", true, 1000, 0, 1000},
        MemRow{"no swap lines", "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n", true, 2048, 1024,
               1024},
        MemRow{"no MemTotal", "MemFree: 100 kB\nMemAvailable: 50 kB\n", false, 0, 0, 0},
        MemRow{"empty", "", false, 0, 0, 0},
        MemRow{"garbage", std::string("MemTotal: lots kB\n\x01\xff:\n:::\n\n"), false, 0, 0, 0},
        MemRow{"missing", "-", false, 0, 0, 0}),
    [](const ::testing::TestParamInfo<MemRow> &info) { return RowName(info.param.what); });

// Sizes beyond 32 bits are clamped in a 4-byte answer, whole in an 8-byte one.
TEST_F(OddHost, MemoryAbove4GiBClampsInFourBytes) {
  Write("proc/meminfo", "MemTotal: 67108864 kB\nMemAvailable: 33554432 kB\n");
  Start();
  ULONG four = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &four, sizeof four), NO_ERROR);
  // The total is 64 GiB, an exact multiple of 2^32, so plain truncation would give 0 here. Only a
  // real clamp gives the largest 32-bit value.
  EXPECT_EQ(four, 4294967295u);
  uint64_t eight = 0;
  ASSERT_EQ(QueryBytes(QSV_TOTPHYSMEM, eight), NO_ERROR);
  EXPECT_EQ(eight, 68719476736u);
}

// Without /sys: no ports and no floppies are counted, the drives still
// read (with 512-byte sectors), the rest of the system page is filled.
TEST_F(OddHost, MissingSys) {
  Remove("sys");
  Write("proc/meminfo", "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n");
  Write("proc/sys/kernel/osrelease", "6.1.0-tolv\n");
  MakeMountPoint("/data");
  Write("mountinfo", MountLine(21, "8:1", "/", "/", "ext4", "/dev/tolv-root") +
                         MountLine(40, "8:17", "/", "/data", "xfs", "/dev/tolv-b1"));
  Start();

  for (ULONG item : {DEVINFO_PRINTER, DEVINFO_RS232, DEVINFO_FLOPPY}) {
    SCOPED_TRACE("item " + std::to_string(item));
    // The odd start value shows that the call really stored a zero and did not just return
    // NO_ERROR.
    BYTE value = 0xEE;
    EXPECT_EQ(DosDevConfig(&value, item), NO_ERROR);
    EXPECT_EQ(value, 0);
  }
  BYTE adapter = 0xEE;
  EXPECT_NE(DosDevConfig(&adapter, DEVINFO_ADAPTER), NO_ERROR);
  EXPECT_EQ(adapter, 0xEE); // untouched on failure

  ReadDriveTable();
  ExpectCleanDriveTable();
  // The table is indexed by drive letter counted from A, so entry 3 is D:, the second mount of the
  // list above; entry 2 is C:, the root.
  ASSERT_STREQ(Drv[3].Drv, "D:");
  EXPECT_EQ(Drv[3].BytesPerSector, 512u);
  struct statvfs sv {};
  // The expected unit size is asked of the directory that stands for /data, because it depends on
  // the file system the tests run on. With f_frsize 4096 the drive must show 8 sectors of 512
  // bytes.
  ASSERT_EQ(statvfs((roots.fsRoot + "/data").c_str(), &sv), 0);
  EXPECT_EQ(uint64_t{Drv[3].SectorNum} * Drv[3].BytesPerSector, sv.f_frsize);

  GetSysInfo();
  EXPECT_EQ(Sys.NumPrinters, 0);
  EXPECT_EQ(Sys.NumSerialPorts, 0);
  EXPECT_EQ(Sys.NumDiskDrives, 0);
  EXPECT_STREQ(Sys.KernelRev, "6.1.0-tolv");
  // Release 6.1.0 puts its major number 6 in OSVer1 and its minor number 1 in OSVer3, while OSVer2
  // is 0.
  EXPECT_EQ(Sys.OSVer1, 6u);
  EXPECT_EQ(Sys.OSVer2, 0u);
  EXPECT_EQ(Sys.OSVer3, 1u);
}

// Without /proc: the version, the memory and the kernel revision are not
// known and stay as they were; what comes from elsewhere is still there.
TEST_F(OddHost, MissingProc) {
  Remove("proc");
  Write("etc/debian_version", "12.4\n");
  // The mount table is a file of its own beside proc in the tree, so the drives and the startup
  // letter can still be found after proc has been removed.
  Write("mountinfo", MountLine(21, "8:1", "/", "/", "ext4", "/dev/tolv-root"));
  Start();

  ULONG v = 0;
  EXPECT_NE(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MAJOR, &v, sizeof v), NO_ERROR);
  GetSysInfo();
  GetProcInfo();
  EXPECT_EQ(Sys.OSVer1, 0u);
  EXPECT_STREQ(Sys.KernelRev, "not determined\n");
  EXPECT_STREQ(Sys.CSDLevel, "12.4");
  EXPECT_EQ(Sys.StartupDrv, 'C');
  EXPECT_EQ(Mem.TotPhysMem, 0.0);
  ReadDriveTable();
  ExpectCleanDriveTable();
  EXPECT_STREQ(Drv[2].Drv, "C:");
}

// One case for the kernel probe. krnlBytes counts only when krnlName is given, since no file is
// written without a name.
struct KernelRow {
  const char *what;
  std::string osrelease; // proc/sys/kernel/osrelease; none when "-"
  std::string krnlName;  // a real kernel file in the boot drive's root; none when empty
  std::string krnlBytes;
  std::string want; // KernelRev
};

void PrintTo(const KernelRow &r, std::ostream *os) {
  *os << r.what;
}

class OddKernelFile : public OddHost, public ::testing::WithParamInterface<KernelRow> {};

TEST_P(OddKernelFile, GivesAShortTextOrNotDetermined) {
  const KernelRow &row = GetParam();
  if (row.osrelease != "-")
    Write("proc/sys/kernel/osrelease", row.osrelease);
  if (!row.krnlName.empty())
    Write("fs/" + row.krnlName, row.krnlBytes);
  Write("mountinfo", MountLine(21, "8:1", "/", "/", "ext4", "/dev/tolv-root"));
  Start();

  CHAR rev[40];
  // The fill holds no zero byte, so the memchr below finds a terminator only if the probe wrote
  // one. That check must come before the std::string is built, which would otherwise read past the
  // array.
  std::memset(rev, 0x55, sizeof rev);
  GetKernelRev(rev, "C");
  ASSERT_NE(std::memchr(rev, 0, sizeof rev), nullptr);
  EXPECT_EQ(std::string(rev), row.want);
}

// Makes repeatable filler of the characters 33 to 122, starting '!', 'z', 'y'. It has neither
// blanks nor zero bytes, so the text "Internal revision " can never turn up in it by chance.
std::string Noise(size_t n) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(33 + (i * 7919) % 90);
  return s;
}

// At most 15 characters are wanted. "6.8.0-49-generic" has 16 and falls back to "6.8.0-49", while
// a run of 4000 equal letters has no part to end at and is cut at 15. A kernel file takes
// precedence over the release, even when it lacks the tag. The 18-character tag after 32758 bytes
// of noise lies across offset 32768, ten bytes before it and eight after. What follows the tag is
// taken as it stands, so "14.104a" comes with its CR, LF and six bytes of noise.
INSTANTIATE_TEST_SUITE_P(
    Kernels, OddKernelFile,
    ::testing::Values(KernelRow{"release", "6.1.0-13-amd64\n", "", "", "6.1.0-13-amd64"},
                      // longer than 15: cut after a whole part, never inside one
                      KernelRow{"ubuntu", "6.8.0-49-generic\n", "", "", "6.8.0-49"},
                      KernelRow{"fedora", "6.11.4-301.fc41.x86_64\n", "", "", "6.11.4-301.fc41"},
                      KernelRow{"sixteen", "6.18.44-fc-v3296\n", "", "", "6.18.44-fc"},
                      KernelRow{"exactly fifteen", "5.15.0-1034-aws\n", "", "", "5.15.0-1034-aws"},
                      KernelRow{"4000 characters", std::string(4000, 'r') + "\n", "", "",
                                std::string(15, 'r')},
                      KernelRow{"not utf-8", "6.1\xff\xfe-\xe9\n", "", "", "6.1\xff\xfe-\xe9"},
                      KernelRow{"empty release", "", "", "", "not determined\n"},
                      KernelRow{"no release", "-", "", "", "not determined\n"},
                      KernelRow{"real file, tag across chunks", "-", "OS2KRNL",
                                Noise(32758) + "Internal revision ABCDEFGHIJKLMNOPQ" + Noise(100),
                                "ABCDEFGHIJKLMNO"},
                      KernelRow{"real file, lower-case name", "6.1.0\n", "os2krnl",
                                Noise(10) + "Internal revision 14.104a\r\n" + Noise(10),
                                "14.104a\r\n" + Noise(6)},
                      KernelRow{"real file without tag", "6.1.0\n", "OS2KRNL", Noise(100000),
                                "not determined\n"}),
    [](const ::testing::TestParamInfo<KernelRow> &info) { return RowName(info.param.what); });

// One case for the distribution version. The last field has a default so that rows without a file
// in usrlib can leave it out.
struct LevelRow {
  const char *what;
  std::string debianVersion; // none when "-"
  std::string osRelease;     // none when "-"
  std::string want;          // CSDLevel
  std::string usrLibOsRelease = "-";
};

void PrintTo(const LevelRow &r, std::ostream *os) {
  *os << r.what;
}

class OddSysLevel : public OddHost, public ::testing::WithParamInterface<LevelRow> {};

// The rows fix which source wins. A numbered debian_version goes before VERSION_ID when ID is
// debian or absent, but another ID, such as linuxmint, makes VERSION_ID win. A name like
// trixie/sid gives way to a VERSION_ID and is used, up to its slash, when there is none.
TEST_P(OddSysLevel, GivesAtMostSevenCharacters) {
  const LevelRow &row = GetParam();
  if (row.debianVersion != "-")
    Write("etc/debian_version", row.debianVersion);
  if (row.osRelease != "-")
    Write("etc/os-release", row.osRelease);
  if (row.usrLibOsRelease != "-")
    Write("usrlib/os-release", row.usrLibOsRelease);
  Write("mountinfo", MountLine(21, "8:1", "/", "/", "ext4", "/dev/tolv-root"));
  Start();

  CHAR level[40];
  std::memset(level, 0x55, sizeof level);
  GetCSDLevel(level, "C");
  ASSERT_NE(std::memchr(level, 0, sizeof level), nullptr);
  EXPECT_EQ(std::string(level), row.want);
}

// Seven characters is the limit. "2024.04.1" ends after a whole part as "2024.04", and "bookworm"
// is simply cut to "bookwor". Eight digits that form a date lose their century, so 20240101
// becomes 240101; 20241399 has no month 13, and as a number is never shortened, nothing remains to
// show. Quotes and backslashes follow shell rules, and the last assignment that starts its line
// counts.
INSTANTIATE_TEST_SUITE_P(
    Versions, OddSysLevel,
    ::testing::Values(
        LevelRow{"debian", "12.4\n", "-", "12.4"},
        LevelRow{"testing", "bookworm/sid\n", "-", "bookwor"},
        LevelRow{"unstable", "trixie/sid\n", "PRETTY_NAME=\"Debian GNU/Linux\"\n", "trixie"},
        LevelRow{"ubuntu", "trixie/sid\n", "NAME=\"Ubuntu\"\nVERSION_ID=\"24.04\"\n", "24.04"},
        LevelRow{"point release first", "12.4\n", "ID=debian\nVERSION_ID=\"12\"\n", "12.4"},
        LevelRow{"point release, no ID", "12.4\n", "VERSION_ID=\"12\"\n", "12.4"},
        LevelRow{"derivative on a point release", "12.4\n",
                 "ID=linuxmint\nID_LIKE=debian\nVERSION_ID=\"6\"\n", "6"},
        LevelRow{"cut after a part", "-", "VERSION_ID=\"2024.04.1\"\n", "2024.04"},
        LevelRow{"CRLF line ends", "-", "NAME=\"X\"\r\nVERSION_ID=\"24.04\"\r\n", "24.04"},
        LevelRow{"bare CRLF", "-", "VERSION_ID=41\r\n", "41"},
        LevelRow{"escapes in double quotes", "-", "VERSION_ID=\"1\\\"2\\\\\"\n", "1\"2\\"},
        LevelRow{"other backslashes stay", "-", "VERSION_ID=\"1\\a\"\n", "1\\a"},
        LevelRow{"single quotes keep backslashes", "-", "VERSION_ID='1\\2'\n", "1\\2"},
        LevelRow{"bare escape", "-", "VERSION_ID=1\\ 2\n", "1 2"},
        LevelRow{"comments, blanks, the last one", "-",
                 "# VERSION_ID=9\n  VERSION_ID=7\nVERSION_ID=8 \n", "8"},
        LevelRow{"rolling date", "-", "VERSION_ID=\"20240101\"\n", "240101"},
        LevelRow{"date and more", "-", "VERSION_ID=20240101p2\n", "240101"},
        LevelRow{"not a date: no number is cut", "-", "VERSION_ID=20241399\n", "not determined\n"},
        LevelRow{"a word before a long number", "-", "VERSION_ID=r123456789\n", "r"},
        LevelRow{"os-release in /usr/lib", "-", "-", "40", "VERSION_ID=40\n"},
        LevelRow{"/etc before /usr/lib", "-", "VERSION_ID=41\n", "41", "VERSION_ID=40\n"},
        LevelRow{"os-release only", "-", "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\n", "22.04"},
        LevelRow{"not utf-8",
                 "\xff\xfe"
                 "12\n",
                 "-",
                 "\xff\xfe"
                 "12"},
        LevelRow{"4000 characters", std::string(4000, 'v'), "-", std::string(7, 'v')},
        LevelRow{"neither", "-", "-", "not determined\n"},
        LevelRow{"empty both", "", "VERSION_ID=\n", "not determined\n"}),
    [](const ::testing::TestParamInfo<LevelRow> &info) { return RowName(info.param.what); });

} // namespace
