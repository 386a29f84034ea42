// The four page fillers, run by the real page procedures in dialogs built
// from the real templates by the window layer, with exact answers from a
// scripted control-program host. Each case reads the controls back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "info/info.h"
#include "pages/pages.h"
#include "pm/qt/notebook.h"
#include "pm/qt/text.h"
#include "pm/qt/windows.h"
#include "pm_session.h"
#include "scripted_host.h"

namespace {

// Expected texts by control id. A list rather than a map, so the same id may stand twice and both
// entries are then checked.
typedef std::vector<std::pair<ULONG, std::string>> Texts;

// Ties a page's dialog procedure to the id of the template it is loaded with; the two must belong
// together.
struct PageRun {
  PFNWP pfnwp;
  ULONG idDlg;
};
// Entry 0 is a dummy so that the page number itself is the index. WithPage does not check the
// range, so n has to be 1 to 4.
const PageRun kRun[5] = {
    {nullptr, 0}, {wpPage1, 1000}, {wpPage2, 2000}, {wpPage3, 3000}, {wpPage4, 4000}};

// Loads page n with the host's answers and hands the dialog to check. The
// records start zeroed, as at program start, unless afterPage says that
// they hold what an earlier page left there.
void WithPage(int n, ScriptedHost &host, const std::function<void(HWND)> &check,
              bool afterPage = false) {
  TestHab();
  // These records are globals that outlive a test. Without the clearing, a field whose query fails
  // could show a value from an earlier case, and the outcome would depend on the order of the
  // tests.
  if (!afterPage) {
    memset(&Sys, 0, sizeof Sys);
    memset(&Mem, 0, sizeof Mem);
    memset(Drv, 0, sizeof Drv);
  }
  // The host must be in place before WinLoadDlg, because the page asks its questions while the
  // dialog loads. It stays in use until the function returns, after the dialog is destroyed.
  ScopedHost use(host);
  HWND hwndDlg =
      WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, kRun[n].pfnwp, NULLHANDLE, kRun[n].idDlg, NULL);
  // A fatal assertion leaves just this function, not the test that called it, so the test goes on
  // without check having run.
  ASSERT_NE(hwndDlg, NULLHANDLE);
  // The dialog exists only during this call, so the controls have to be read in here. A fatal
  // assertion inside check returns from check alone, and the dialog is still destroyed below.
  check(hwndDlg);
  WinDestroyWindow(hwndDlg);
}

// Compares just the controls listed in want; a wrong text elsewhere on the page goes unnoticed. It
// carries on after a mismatch, so one run reports all the wrong cells of a case.
void ExpectTexts(HWND hwndDlg, const Texts &want) {
  for (const auto &[id, text] : want)
    EXPECT_EQ(ItemText(hwndDlg, id), text) << "control " << id;
}

// One table entry. The script sets up the host before the page loads, and want holds what the
// controls must read afterwards.
struct Case {
  const char *name;
  std::function<void(ScriptedHost &)> script;
  Texts want;
};

// googletest uses this to print the parameter of a failed test; without it the struct would appear
// as a dump of bytes.
std::ostream &operator<<(std::ostream &os, const Case &c) {
  return os << c.name;
}
// The name becomes the last part of the test's name, as in Cases/SystemPage.Formats/Version2_010.
// googletest therefore needs the names in a table to be unique and made of letters, digits and
// underscores.
std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
  return info.param.name;
}

// ---- System page ------------------------------------------------------------

void Version(ScriptedHost &h, uint64_t major, uint64_t minor, uint64_t rev) {
  // The major number is ten times the version. The page writes its tens, a point, its last digit
  // and then the minor number: 20 and 10 give "2.010", 45 and 14 give "4.514".
  h.SetSysValue(QSV_VERSION_MAJOR, major);
  h.SetSysValue(QSV_VERSION_MINOR, minor);
  h.SetSysValue(QSV_VERSION_REVISION, rev);
}

// The running time is milliseconds divided by 60000, with two decimals in at least seven columns:
// 90000 gives "   1.50". The largest 32-bit count gives 71582.79, which takes eight columns and
// must not be cut; read as signed, it would be -1 and come out near zero.
const Case kSystemCases[] = {
    {"Version2_010", [](ScriptedHost &h) { Version(h, 20, 10, 0); }, {{1005, "2.010, Rev. 0"}}},
    {"Version2_00", [](ScriptedHost &h) { Version(h, 20, 0, 0); }, {{1005, "2.00, Rev. 0"}}},
    {"Version4_5_14", [](ScriptedHost &h) { Version(h, 45, 14, 3); }, {{1005, "4.514, Rev. 3"}}},
    {"RunningTime90s",
     [](ScriptedHost &h) { h.SetSysValue(QSV_MS_COUNT, 90000); },
     {{1012, "   1.50"}}},
    {"RunningTimeUnsignedMax",
     [](ScriptedHost &h) { h.SetSysValue(QSV_MS_COUNT, 4294967295u); },
     {{1012, "71582.79"}}},
    {"RunningTimeZero",
     [](ScriptedHost &h) { h.SetSysValue(QSV_MS_COUNT, 0); },
     {{1012, "   0.00"}}},
    {"BootDriveC", [](ScriptedHost &h) { h.SetSysValue(QSV_BOOT_DRIVE, 3); }, {{1014, "C:"}}},
    {"ProbesFail",
     [](ScriptedHost &h) { h.SetSysValue(QSV_BOOT_DRIVE, 3); },
     {{1007, "not determined\n"}, {1009, "not determined\n"}}},
    // The service level and the kernel revision each in their own field.
    {"ProbedFilesOnTheBootDrive",
     [](ScriptedHost &h) {
       // Drives are numbered from 1 for A:, so 4 is D:. Both files lie on that drive, so a probe
       // with a fixed letter would not find them.
       h.SetSysValue(QSV_BOOT_DRIVE, 4);
       // The service level starts at offset 42, after the 8 letters of SYSLEVEL and 34 dots. The
       // dots on both sides show up in the field if the page reads from the wrong place or reads
       // too much.
       h.AddFile("D:\\OS2\\INSTALL\\SYSLEVEL.OS2",
                 "SYSLEVEL" + std::string(34, '.') + "XR04000" + std::string(20, '.'));
       // The field shows what follows "Internal revision ", not the whole line.
       h.AddFile("D:\\OS2KRNL", "Internal revision 14.104a_W4");
     },
     {{1014, "D:"}, {1007, "XR04000"}, {1009, "14.104a_W4"}}},
    {"CoprocessorInstalled",
     [](ScriptedHost &h) { h.SetDevConfig(DEVINFO_COPROCESSOR, 1); },
     {{1017, "installed"}}},
    {"CoprocessorAbsent",
     [](ScriptedHost &h) { h.SetDevConfig(DEVINFO_COPROCESSOR, 0); },
     {{1017, "not installed"}}},
    {"CoprocessorQueryFails", [](ScriptedHost &) {}, {{1017, "not installed"}}},
    {"Model",
     [](ScriptedHost &h) {
       // Model and submodel are shown in hexadecimal: 248 is F8 and 11 is 0B, the latter with its
       // leading zero.
       h.SetDevConfig(DEVINFO_MODEL, 248);
       h.SetDevConfig(DEVINFO_SUBMODEL, 11);
     },
     {{1024, "F8 0B"}}},
    {"ModelZero",
     [](ScriptedHost &h) {
       // Zero still takes two digits for each number.
       h.SetDevConfig(DEVINFO_MODEL, 0);
       h.SetDevConfig(DEVINFO_SUBMODEL, 0);
     },
     {{1024, "00 00"}}},
    {"Ports",
     [](ScriptedHost &h) {
       // Three different counts, so that two fields filled from each other's query would show.
       h.SetDevConfig(DEVINFO_RS232, 2);
       h.SetDevConfig(DEVINFO_PRINTER, 1);
       h.SetDevConfig(DEVINFO_FLOPPY, 0);
     },
     {{1015, "2"}, {1025, "1"}, {1021, "0"}}},
    {"PortsWidenedWithoutSign",
     [](ScriptedHost &h) {
       // All three values have the top bit of a byte set. Widened as signed bytes they would read
       // -1, -128 and -56.
       h.SetDevConfig(DEVINFO_RS232, 255);
       h.SetDevConfig(DEVINFO_PRINTER, 128);
       h.SetDevConfig(DEVINFO_FLOPPY, 200);
     },
     {{1015, "255"}, {1025, "128"}, {1021, "200"}}},
};

class SystemPage : public ::testing::TestWithParam<Case> {};
TEST_P(SystemPage, Formats) {
  ScriptedHost host;
  // The script has to run before WithPage, since the page puts its queries to the host during
  // loading.
  GetParam().script(host);
  WithPage(1, host, [](HWND d) { ExpectTexts(d, GetParam().want); });
}
INSTANTIATE_TEST_SUITE_P(Cases, SystemPage, ::testing::ValuesIn(kSystemCases), CaseName);

// Every field is replaced by the filler, even when every query fails.
TEST(SystemPageAll, NoFieldKeepsItsName) {
  // Nothing is scripted, so the page gets no answer it could use.
  ScriptedHost host;
  WithPage(1, host, [](HWND d) {
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the text still begins with the placeholder's prefix.
    for (ULONG id : {1005, 1007, 1009, 1012, 1014, 1017, 1015, 1021, 1024, 1025})
      EXPECT_EQ(ItemText(d, id).rfind("IDT_", 0), std::string::npos) << id;
    // A major number of 0 gives "0." and "0", and the minor number adds the last 0.
    EXPECT_EQ(ItemText(d, 1005), "0.00, Rev. 0");
    EXPECT_EQ(ItemText(d, 1014), ""); // no boot letter: "%c:" of a zero byte
  });
}

// ---- Memory & Process page --------------------------------------------------

const Case kMemoryCases[] = {
    {"TimerInterval31",
     [](ScriptedHost &h) { h.SetSysValue(QSV_TIMER_INTERVAL, 310); },
     {{2013, "31.0 ms"}}},
    {"TimerInterval3_2",
     [](ScriptedHost &h) { h.SetSysValue(QSV_TIMER_INTERVAL, 32); },
     {{2013, " 3.2 ms"}}},
    {"PageSize4K",
     [](ScriptedHost &h) { h.SetSysValue(QSV_PAGE_SIZE, 4096); },
     {{2019, "         4 KB"}}},
    {"PhysicalRoundsHalfUp",
     [](ScriptedHost &h) { h.SetSysValue(QSV_TOTPHYSMEM, 16776704); },
     {{2015, "     16384 KB"}}},
    {"Physical24GiB",
     [](ScriptedHost &h) { h.SetSysValue(QSV_TOTPHYSMEM, 24ull * 1024 * 1024 * 1024); },
     {{2015, "  25165824 KB"}}},
    {"SharedUnsignedMax",
     [](ScriptedHost &h) { h.SetSysValue(QSV_MAXSHMEM, 4294967295u); },
     {{2026, "   4194304 KB"}}},
    {"PublicPrivateResident",
     [](ScriptedHost &h) {
       // Whole multiples of 1024, so rounding plays no part here. The three amounts differ, which
       // shows up swapped fields.
       h.SetSysValue(QSV_TOTAVAILMEM, 1024 * 1000);
       h.SetSysValue(QSV_MAXPRMEM, 1024 * 2000);
       h.SetSysValue(QSV_TOTRESMEM, 1024 * 3000);
     },
     {{2024, "      1000 KB"}, {2025, "      2000 KB"}, {2017, "      3000 KB"}}},
    // A half kilobyte rounds up and less than a half rounds down. The whole
    // parts are odd, as printf takes a tie to the even neighbour.
    {"PublicPrivateResidentRoundHalfUp",
     [](ScriptedHost &h) {
       // Cutting the fraction off would give 1001 here, so the expected 1002 proves the rounding.
       h.SetSysValue(QSV_TOTAVAILMEM, 1024 * 1001 + 512); // 1001.5 KB
       h.SetSysValue(QSV_MAXPRMEM, 1024 * 2001 + 512);    // 2001.5 KB
       h.SetSysValue(QSV_TOTRESMEM, 1024 * 3001 + 512);   // 3001.5 KB
     },
     {{2024, "      1002 KB"}, {2025, "      2002 KB"}, {2017, "      3002 KB"}}},
    {"PublicPrivateResidentBelowHalfRoundDown",
     [](ScriptedHost &h) {
       // Ten bytes short of the half, which shows up rounding that always goes upwards.
       h.SetSysValue(QSV_TOTAVAILMEM, 1024 * 1001 + 502); // 1001.49 KB
       h.SetSysValue(QSV_MAXPRMEM, 1024 * 2001 + 502);    // 2001.49 KB
       h.SetSysValue(QSV_TOTRESMEM, 1024 * 3001 + 502);   // 3001.49 KB
     },
     {{2024, "      1001 KB"}, {2025, "      2001 KB"}, {2017, "      3001 KB"}}},
    {"TimeSlice",
     [](ScriptedHost &h) {
       // The slices are taken as whole milliseconds, unlike the timer interval above, which comes
       // in tenths: 310 there reads 31.0 ms.
       h.SetSysValue(QSV_MIN_SLICE, 32);
       h.SetSysValue(QSV_MAX_SLICE, 248);
     },
     {{2011, "32 ms to 248 ms"}}},
    {"MaxWait", [](ScriptedHost &h) { h.SetSysValue(QSV_MAX_WAIT, 3); }, {{2010, "3 s"}}},
    {"Sessions",
     [](ScriptedHost &h) {
       // Different limits again, so that a mix-up of text, PM and VDM sessions is seen.
       h.SetSysValue(QSV_MAX_TEXT_SESSIONS, 16);
       h.SetSysValue(QSV_MAX_PM_SESSIONS, 12);
       h.SetSysValue(QSV_MAX_VDM_SESSIONS, 240);
     },
     {{2004, "16"}, {2027, "12"}, {2029, "240"}}},
    {"PriorityAbsolute",
     [](ScriptedHost &h) { h.SetSysValue(QSV_DYN_PRI_VARIATION, 0); },
     {{2009, "ABSOLUTE"}}},
    {"PriorityDynamic",
     [](ScriptedHost &h) { h.SetSysValue(QSV_DYN_PRI_VARIATION, 1); },
     {{2009, "DYNAMIC"}}},
    {"EverythingFails",
     [](ScriptedHost &) {},
     {{2004, "0"},
      {2009, ""},
      {2010, "0 s"},
      {2011, "0 ms to 0 ms"},
      {2013, " 0.0 ms"},
      {2019, "         0 KB"},
      {2026, "         0 KB"}}},
};

class MemoryPage : public ::testing::TestWithParam<Case> {};
TEST_P(MemoryPage, Formats) {
  ScriptedHost host;
  GetParam().script(host);
  WithPage(2, host, [](HWND d) { ExpectTexts(d, GetParam().want); });
}
INSTANTIATE_TEST_SUITE_P(Cases, MemoryPage, ::testing::ValuesIn(kMemoryCases), CaseName);

// ---- Local drives page ------------------------------------------------------

// The seven cells of local row r, or of the totals row.
Texts LocalRow(int r, const char *drv, const char *label, const char *fsd, const char *total,
               const char *avail, const char *spu, const char *bps) {
  // A cell's id is its column's base plus the row, counted from 1: the total of row 2 is control
  // 3402. Sizes have to be passed with their leading blanks, as the texts are compared exactly.
  return {{ULONG(3100 + r), drv},   {ULONG(3200 + r), label}, {ULONG(3300 + r), fsd},
          {ULONG(3400 + r), total}, {ULONG(3500 + r), avail}, {ULONG(3600 + r), spu},
          {ULONG(3700 + r), bps}};
}
// An empty row is a real check: the cells must have been cleared, not left with the template's
// text.
Texts EmptyLocalRow(int r) {
  return LocalRow(r, "", "", "", "", "", "", "");
}
// Sizes in the totals row are nine columns wide, against eight in a drive's row: "     8000" here
// but "    4000" there.
Texts TotalsRow(int r, const char *total, const char *avail) {
  return LocalRow(r, "", "Total:", "", total, avail, "", "");
}
Texts Join(std::initializer_list<Texts> parts) {
  Texts all;
  for (const Texts &p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// 1000 units of 8 x 512 bytes (4000 KB), 250 free (1000 KB)
ScriptedHost::Drive &Small(ScriptedHost &h, ULONG n, const char *label = "DATA") {
  // Drive numbers count from A: as 1, so n = 3 is C:. The reference returned lets a case spoil the
  // drive after adding it, for example by setting its attachRc.
  return h.AddLocalDrive(n, label, "HPFS", 8, 512, 1000, 250);
}
// 100 units of 8 x 512 bytes (400 KB), 50 free (200 KB)
ScriptedHost::Drive &Net(ScriptedHost &h, ULONG n) {
  // The size differs from that of Small, so a network drive wrongly added to the local totals
  // would change them: 8000 would become 8400.
  return h.AddRemoteDrive(n, "", "LAN", "\\\\SRV\\SHARE", 8, 512, 100, 50);
}

// Expects just the letter and label of each row, to keep the long cases short. The page has 16
// rows, so a larger count is cut there.
Texts ManyLocals(int count) {
  Texts v;
  for (int r = 1; r <= count && r <= 16; r++) {
    // Row 1 is C: and row 16 is R:. This holds only when the drives are added without gaps from
    // number 3 on.
    char drv[3] = {char('C' + r - 1), ':', 0};
    v.push_back({ULONG(3100 + r), drv});
    v.push_back({ULONG(3200 + r), "DATA"});
  }
  return v;
}

const Case kLocalCases[] = {
    {"LocalsThenRemote",
     [](ScriptedHost &h) {
       Small(h, 3, "SYSTEM");
       Small(h, 4);
       Net(h, 5);
     },
     Join({LocalRow(1, "C:", "SYSTEM", "HPFS", "    4000", "    1000", " 8", " 512"),
           LocalRow(2, "D:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           EmptyLocalRow(3), TotalsRow(4, "     8000", "     2000"), EmptyLocalRow(5)})},
    {"OnlyLocals",
     [](ScriptedHost &h) {
       Small(h, 3);
       Small(h, 4);
       Small(h, 5);
     },
     Join({EmptyLocalRow(4), TotalsRow(5, "    12000", "     3000"), EmptyLocalRow(6)})},
    {"NoDrives", [](ScriptedHost &) {},
     Join({EmptyLocalRow(1), TotalsRow(2, "        0", "        0"), EmptyLocalRow(3)})},
    {"OnlyRemote", [](ScriptedHost &h) { Net(h, 7); },
     Join({EmptyLocalRow(1), TotalsRow(2, "        0", "        0")})},
    // Drives after a non-local drive still count, and the totals are not
    // overwritten by later drive rows.
    {"LocalRemoteLocalLocal",
     [](ScriptedHost &h) {
       Small(h, 3);
       Net(h, 4);
       Small(h, 5);
       Small(h, 6);
     },
     Join({LocalRow(1, "C:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           LocalRow(2, "E:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           LocalRow(3, "F:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           EmptyLocalRow(4), TotalsRow(5, "    12000", "     3000")})},
    {"AttachFailedDoesNotCutTotals",
     [](ScriptedHost &h) {
       Small(h, 3);
       Small(h, 4).attachRc = ERROR_NOT_SUPPORTED; // present, no type tag
       Small(h, 5);
     },
     Join({LocalRow(1, "C:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           LocalRow(2, "E:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           EmptyLocalRow(3), TotalsRow(4, "     8000", "     2000")})},
    {"OtherTypeDoesNotCutTotals",
     [](ScriptedHost &h) {
       Small(h, 3);
       Small(h, 4).attach.type = FSAT_PSEUDODEV;
       Small(h, 5);
       Small(h, 6).attach.type = 5; // "unknown"
     },
     Join({LocalRow(2, "E:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           EmptyLocalRow(3), TotalsRow(4, "     8000", "     2000")})},
    // A letter without a drive takes no row; a drive that is there but
    // does not answer keeps its row, says why in its size cells and adds
    // nothing to the totals.
    {"DrivesThatDoNotAnswerKeepTheirRows",
     [](ScriptedHost &h) {
       Small(h, 3);
       Small(h, 4).allocRc = ERROR_NOT_READY;
       Small(h, 5).allocRc = ERROR_ACCESS_DENIED;
       Small(h, 6).volumeRc = ERROR_NOT_READY; // no label either
       Small(h, 7).allocRc = ERROR_READ_FAULT;
       Small(h, 8).allocRc = ERROR_INVALID_DRIVE; // no drive
       Small(h, 9);
     },
     Join({LocalRow(1, "C:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           LocalRow(2, "D:", "DATA", "HPFS", "no answer", "", "", ""),
           LocalRow(3, "E:", "DATA", "HPFS", "no access", "", "", ""),
           LocalRow(4, "F:", "", "HPFS", "no answer", "", "", ""),
           LocalRow(5, "G:", "DATA", "HPFS", "failed", "", "", ""),
           LocalRow(6, "I:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
           EmptyLocalRow(7), TotalsRow(8, "     8000", "     2000"), EmptyLocalRow(9)})},
    {"BigDriveNoWrap",
     [](ScriptedHost &h) { h.AddLocalDrive(3, "BIG", "JFS", 8, 512, 2000000, 1000000); },
     Join({LocalRow(1, "C:", "BIG", "JFS", " 8000000", " 4000000", " 8", " 512"),
           TotalsRow(3, "  8000000", "  4000000")})},
    // Sizes are rounded to the nearest kilobyte, not cut: 2003 and 1003
    // sectors of 512 bytes are 1001.5 KB and 501.5 KB (odd whole parts, as
    // printf takes a tie to the even neighbour).
    {"HalfKilobytesRoundUp",
     [](ScriptedHost &h) { h.AddLocalDrive(3, "", "FAT", 1, 512, 2003, 1003); },
     Join({LocalRow(1, "C:", "", "FAT", "    1002", "     502", " 1", " 512"),
           TotalsRow(3, "     1002", "      502")})},
    // A label and a driver name that fill their 20 characters show whole.
    {"FullLengthNames",
     [](ScriptedHost &h) {
       h.AddLocalDrive(3, "BACKUP-2026-DECEMBER", "FUSE.ARCHIVEMOUNT-20", 8, 512, 1000, 250);
     },
     LocalRow(1, "C:", "BACKUP-2026-DECEMBER", "FUSE.ARCHIVEMOUNT-20", "    4000", "    1000", " 8",
              " 512")},
    {"SpUBpSAlignment",
     [](ScriptedHost &h) { h.AddLocalDrive(3, "", "FAT", 4, 512, 100, 100); },
     {{3601, " 4"}, {3701, " 512"}, {3401, "     200"}}},
    {"TotalsOfSeveralSizes",
     [](ScriptedHost &h) {
       h.AddLocalDrive(3, "A", "EXT4", 8, 512, 6291456, 1048576);  // 24 GiB, 4 GiB free
       h.AddLocalDrive(4, "B", "EXT4", 1, 4096, 2621440, 262144);  // 10 GiB, 1 GiB free
     },
     Join({LocalRow(1, "C:", "A", "EXT4", "25165824", " 4194304", " 8", " 512"),
           LocalRow(2, "D:", "B", "EXT4", "10485760", " 1048576", " 1", "4096"),
           TotalsRow(4, " 35651584", "  5242880")})},
    {"FourteenLocalsTotalsInLastRow",
     [](ScriptedHost &h) {
       for (ULONG n = 3; n < 3 + 14; n++)
         Small(h, n);
     },
     Join({ManyLocals(14), EmptyLocalRow(15), TotalsRow(16, "    56000", "    14000")})},
};
class LocalPage : public ::testing::TestWithParam<Case> {};
TEST_P(LocalPage, Rows) {
  ScriptedHost host;
  GetParam().script(host);
  WithPage(3, host, [](HWND d) { ExpectTexts(d, GetParam().want); });
}
INSTANTIATE_TEST_SUITE_P(Cases, LocalPage, ::testing::ValuesIn(kLocalCases), CaseName);

// More local drives than rows, and more file systems than letters: the
// totals row is always there and sums every local drive that answered,
// with or without a row; the row below it counts what the page left out,
// drives without a row and local file systems without a letter (remote
// ones are the Remote drives page's). Every drive is 4000 KB, 1000 free.
TEST(LocalPageOverflow, TotalsAndWhatIsLeftOut) {
  struct ROW {
    const char *name;
    int locals, remotes; // lettered drives from C: on, locals first
    int silent;          // of the locals, how many (the last) do not answer
    int noLetterLocal, noLetterRemote;
    int driveRows;             // rows 1 to driveRows hold drives
    const char *total, *avail; // in the totals row, driveRows + 2
    const char *notShown;      // in the row after it, or nothing
  } const rows[] = {
      {"fourteen fit", 14, 0, 0, 0, 0, 14, "    56000", "    14000", nullptr},
      {"fifteen", 15, 0, 0, 0, 0, 13, "    60000", "    15000", "+2 not shown"},
      {"sixteen", 16, 0, 0, 0, 0, 13, "    64000", "    16000", "+3 not shown"},
      {"twenty-four", 24, 0, 0, 0, 0, 13, "    96000", "    24000", "+11 not shown"},
      {"twenty-four, the last two silent", 24, 0, 2, 0, 0, 13, "    88000", "    22000",
       "+11 not shown"},
      {"twenty-four and more without a letter", 24, 0, 0, 5, 3, 13, "    96000", "    24000",
       "+16 not shown"},
      {"fourteen and one without a letter", 14, 0, 0, 1, 0, 13, "    56000", "    14000",
       "+2 not shown"},
      {"a few and some without a letter", 2, 0, 0, 3, 1, 2, "     8000", "     2000",
       "+3 not shown"},
      {"remote ones without a letter are not counted here", 3, 21, 0, 0, 4, 3, "    12000",
       "     3000", nullptr},
      {"no drive but some without a letter", 0, 0, 0, 2, 0, 0, "        0", "        0",
       "+2 not shown"},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedHost host;
    for (int i = 0; i < r.locals; i++) {
      ScriptedHost::Drive &d = Small(host, ULONG(3 + i));
      if (i >= r.locals - r.silent)
        d.allocRc = ERROR_NOT_READY;
    }
    for (int i = 0; i < r.remotes; i++)
      Net(host, ULONG(3 + r.locals + i));
    ULONG n = FSA_FIRST_UNLETTERED;
    for (int i = 0; i < r.noLetterLocal; i++)
      Small(host, n++);
    for (int i = 0; i < r.noLetterRemote; i++)
      Net(host, n++);
    WithPage(3, host, [&](HWND d) {
      for (int row = 1; row <= r.driveRows; row++) {
        char drv[3] = {char('C' + row - 1), ':', 0};
        EXPECT_EQ(ItemText(d, 3100 + row), drv) << "row " << row;
        bool silent = row > r.locals - r.silent;
        EXPECT_EQ(ItemText(d, 3400 + row), silent ? "no answer" : "    4000") << "row " << row;
      }
      ExpectTexts(d, EmptyLocalRow(r.driveRows + 1));
      ExpectTexts(d, TotalsRow(r.driveRows + 2, r.total, r.avail));
      const int below = r.driveRows + 3;
      if (below <= 16)
        ExpectTexts(d, LocalRow(below, "", r.notShown ? r.notShown : "", "", "", "", "", ""));
      else
        EXPECT_EQ(r.notShown, nullptr);
    });
  }
}

// ---- Remote drives page -----------------------------------------------------

Texts RemoteRow(int r, const char *drv, const char *label, const char *fsd, const char *name,
                const char *total, const char *avail) {
  // The cells follow the order of the columns on the page, where the name comes before the sizes,
  // hence 4600 before 4400. The name has to be given with the blank that the page puts after it.
  return {{ULONG(4100 + r), drv},  {ULONG(4200 + r), label}, {ULONG(4300 + r), fsd},
          {ULONG(4600 + r), name}, {ULONG(4400 + r), total}, {ULONG(4500 + r), avail}};
}
Texts EmptyRemoteRow(int r) {
  return RemoteRow(r, "", "", "", "", "", "");
}

const Case kRemoteCases[] = {
    {"XAndZInLetterOrder",
     [](ScriptedHost &h) {
       // Z: is added before X:, so the expected order can come only from the drive numbers, not
       // from the order of adding.
       h.AddRemoteDrive(26, "ZL", "NFS", "zeta:/home", 8, 512, 1000, 500);
       h.AddRemoteDrive(24, "XL", "LAN", "\\\\SRV\\TOOLS", 1, 4096, 256, 128);
     },
     Join({RemoteRow(1, "X:", "XL", "LAN", "\\\\SRV\\TOOLS ", "    1024", "     512"),
           RemoteRow(2, "Z:", "ZL", "NFS", "zeta:/home ", "    4000", "    2000"),
           EmptyRemoteRow(3)})},
    {"LocalsSkipped",
     [](ScriptedHost &h) {
       Small(h, 3);
       h.AddRemoteDrive(5, "", "FUSE.SSHFS", "user@host:/srv", 8, 512, 2000000, 1000000);
       Small(h, 6);
     },
     Join({RemoteRow(1, "E:", "", "FUSE.SSHFS", "user@host:/srv ", " 8000000", " 4000000"),
           EmptyRemoteRow(2)})},
    {"DrivesThatDoNotAnswerKeepTheirRows",
     [](ScriptedHost &h) {
       Net(h, 4).allocRc = ERROR_BAD_NETPATH;
       Net(h, 5).allocRc = ERROR_INVALID_DRIVE; // no drive
       Net(h, 6).allocRc = ERROR_ACCESS_DENIED;
       Net(h, 7);
     },
     Join({RemoteRow(1, "D:", "", "LAN", "\\\\SRV\\SHARE ", "no answer", ""),
           RemoteRow(2, "F:", "", "LAN", "\\\\SRV\\SHARE ", "no access", ""),
           RemoteRow(3, "G:", "", "LAN", "\\\\SRV\\SHARE ", "     400", "     200"),
           EmptyRemoteRow(4)})},
    {"NoRemote", [](ScriptedHost &h) { Small(h, 3); },
     Join({EmptyRemoteRow(1),
           EmptyRemoteRow(2),
           {{3100, "Drive / Label     FSD  Remote Name      "
                   "      Total KB   Avail KB"}}})},
    // Drives of any type but remote take no row: a local drive, a pseudo
    // device, a character device, an unknown type, one without a type.
    {"OnlyRemoteTypesTakeRows",
     [](ScriptedHost &h) {
       // Five drives that must be passed over stand before the remote one, so H: has to land in
       // row 1.
       Small(h, 3);
       Small(h, 4).attach.type = FSAT_PSEUDODEV;
       Small(h, 5).attach.type = FSAT_CHARDEV;
       Small(h, 6).attach.type = 5; // "unknown"
       Small(h, 7).attachRc = ERROR_NOT_SUPPORTED;
       Net(h, 8);
     },
     Join({RemoteRow(1, "H:", "", "LAN", "\\\\SRV\\SHARE ", "     400", "     200"),
           EmptyRemoteRow(2)})},
    {"FullLengthNames",
     [](ScriptedHost &h) {
       h.AddRemoteDrive(3, "BACKUP-2026-DECEMBER", "FUSE.ARCHIVEMOUNT-20", "nas:/backup", 8, 512,
                        100, 50);
     },
     RemoteRow(1, "C:", "BACKUP-2026-DECEMBER", "FUSE.ARCHIVEMOUNT-20", "nas:/backup ", "     400",
               "     200")},
    // The longest remote name gives its last character to the blank.
    {"LongestRemoteNameEndsInABlank",
     [](ScriptedHost &h) { h.AddRemoteDrive(3, "", "NFS", std::string(255, 'e'), 8, 512, 10, 10); },
     {{4601, std::string(254, 'e') + " "}}},
    {"EmptyRemoteName",
     [](ScriptedHost &h) { h.AddRemoteDrive(8, "", "NFS", "", 8, 512, 10, 10); },
     {{4601, " "}}},
};

class RemotePage : public ::testing::TestWithParam<Case> {};
TEST_P(RemotePage, Rows) {
  ScriptedHost host;
  GetParam().script(host);
  WithPage(4, host, [](HWND d) { ExpectTexts(d, GetParam().want); });
}
INSTANTIATE_TEST_SUITE_P(Cases, RemotePage, ::testing::ValuesIn(kRemoteCases), CaseName);

// More remote drives than rows, and more file systems than letters: the
// last row counts what the page left out, remote drives without a row and
// remote file systems without a letter.
TEST(RemotePageOverflow, WhatIsLeftOut) {
  struct ROW {
    const char *name;
    int remotes;                       // lettered, from C: on
    int noLetterLocal, noLetterRemote; //
    int driveRows;                     // rows 1 to driveRows hold drives
    const char *notShown;              // in the row after them, or nothing
  } const rows[] = {
      {"sixteen fit", 16, 0, 0, 16, nullptr},
      {"seventeen", 17, 0, 0, 15, "+2 not shown"},
      {"twenty-four", 24, 0, 0, 15, "+9 not shown"},
      {"sixteen and one without a letter", 16, 0, 1, 15, "+2 not shown"},
      {"a few and some without a letter", 2, 0, 3, 2, "+3 not shown"},
      {"local ones without a letter are not counted here", 5, 6, 0, 5, nullptr},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedHost host;
    for (int i = 0; i < r.remotes; i++)
      Net(host, ULONG(3 + i));
    ULONG n = FSA_FIRST_UNLETTERED;
    for (int i = 0; i < r.noLetterLocal; i++)
      Small(host, n++);
    for (int i = 0; i < r.noLetterRemote; i++)
      Net(host, n++);
    WithPage(4, host, [&](HWND d) {
      for (int row = 1; row <= r.driveRows; row++) {
        char drv[3] = {char('C' + row - 1), ':', 0};
        EXPECT_EQ(ItemText(d, 4100 + row), drv) << "row " << row;
      }
      if (r.driveRows < 16)
        ExpectTexts(d,
                    RemoteRow(r.driveRows + 1, "", r.notShown ? r.notShown : "", "", "", "", ""));
      EXPECT_EQ(ItemText(d, 4117), "<none>");
    });
  }
}

// A drive that answered when one drives page was filled and no longer does
// when the other is says so there, though its record still holds the sizes
// it had; a letter whose drive is gone takes no row.
TEST(DrivesPages, DriveSilentSinceTheOtherPageSaysSo) {
  struct ROW {
    int first, second;
    Texts want; // on the second page
  } rows[] = {
      {3, 4,
       Join(
           {RemoteRow(1, "D:", "", "LAN", "\\\\SRV\\SHARE ", "no answer", ""), EmptyRemoteRow(2)})},
      {4, 3,
       Join({LocalRow(1, "C:", "DATA", "HPFS", "    4000", "    1000", " 8", " 512"),
             LocalRow(2, "E:", "DATA", "HPFS", "no answer", "", "", ""), EmptyLocalRow(3),
             TotalsRow(4, "     4000", "     1000")})},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.second);
    ScriptedHost host;
    Small(host, 3);
    Net(host, 4);
    Small(host, 5);
    Small(host, 6);
    WithPage(r.first, host, [](HWND) {});
    host.drive(4).allocRc = ERROR_NOT_READY;
    host.drive(5).allocRc = ERROR_NOT_READY;
    host.drive(6).allocRc = ERROR_INVALID_DRIVE;
    WithPage(
        r.second, host, [&](HWND d) { ExpectTexts(d, r.want); }, true);
  }
}

// Sizes of ten digits (a disk of 1 TB or more) and a total of eleven are
// shown whole in columns made for nine, not shortened in the middle.
TEST(DrivesPages, TenDigitSizesShowWhole) {
  ScriptedHost host;
  // 976754646 units of 4 KB are 3907018584 KB, ten digits. TANK has 68719476736 KB, so the total
  // in row 4 has eleven.
  host.AddLocalDrive(3, "ROOT", "EXT4", 8, 512, 976754646ull, 900000000ull);  // 4 TB
  host.AddLocalDrive(4, "TANK", "XFS", 8, 512, 17179869184ull, 488281250ull); // 64 TiB
  host.AddRemoteDrive(5, "", "NFS4", "nas:/export", 8, 512, 976754646ull, 900000000ull);
  struct ROW {
    int page;
    std::vector<ULONG> ids;
  } rows[] = {{3, {3401, 3501, 3402, 3502, 3404, 3504}}, {4, {4401, 4501}}};
  for (const ROW &r : rows)
    WithPage(r.page, host, [&](HWND hwndDlg) {
      WinShowWindow(hwndDlg, TRUE);
      for (ULONG id : r.ids) {
        PMWND *pw = PmFind(WinWindowFromID(hwndDlg, id));
        ASSERT_TRUE(pw && pw->w) << id;
        std::string text = ItemText(hwndDlg, id);
        // Makes sure that the text is as long as the test supposes; a short or empty one would
        // never need shortening and would pass the next check for nothing.
        EXPECT_GE(text.size(), 10u) << id;
        EXPECT_FALSE(pw->fElide) << "control " << id << " shortens " << text;
      }
    });
}

// Both drives pages query the drive table themselves.
TEST(DrivesPages, EachQueriesTheDrives) {
  for (int page : {3, 4}) {
    SCOPED_TRACE(page);
    ScriptedHost host;
    Small(host, 3);
    WithPage(page, host, [&](HWND) {
      // The numbers of the drives asked about, in the order of asking.
      std::vector<ULONG> asked = host.IdsOf(ScriptedHost::Op::DriveAlloc);
      // Numbers 3 to 26, C: to Z:, make 24 queries, although just one drive exists. The assertion
      // also has to come first because front and back are undefined on an empty vector.
      ASSERT_EQ(asked.size(), 24u);
      EXPECT_EQ(asked.front(), 3u);
      EXPECT_EQ(asked.back(), 26u);
    });
  }
}

} // namespace
