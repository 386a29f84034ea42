// GetSysInfo: the version split, the boot letter, the device bytes, the
// running time and the order of the queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info_fixture.h"

namespace {

// Runs GetSysInfo against a scripted host and checks the global record Sys. The fixture scripts a
// complete set of answers: version 20.10, boot drive 3, 90000 milliseconds and 1 for the device
// items. A test overrides or fails some of these, calls GetSysInfo, and looks at Sys or at the
// calls the host recorded. The boot drive answer also decides which files are probed for the
// service level and kernel revision, so several tests check the opened paths as well. Sys persists
// between calls in a test, which the failure tests rely on.
class SysInfoTest : public InfoTest {
protected:
  void SetUp() override {
    InfoTest::SetUp();
    host.SetSysValue(QSV_VERSION_MAJOR, 20);
    host.SetSysValue(QSV_VERSION_MINOR, 10);
    host.SetSysValue(QSV_VERSION_REVISION, 0);
    host.SetSysValue(QSV_BOOT_DRIVE, 3);
    host.SetSysValue(QSV_MS_COUNT, 90000);
    for (ULONG item = DEVINFO_PRINTER; item <= DEVINFO_MODEL; item++)
      host.SetDevConfig(item, 1);
  }
};

// The major number is split into tens and units, while the minor number and revision are stored
// whole: 45 gives 4 and 5, 7 gives 0 and 7, but a minor of 45 stays 45.
TEST_F(SysInfoTest, VersionSplit) {
  struct Case {
    uint64_t major, minor, revision;
    ULONG ver1, ver2, ver3, rev;
  };
  const std::vector<Case> cases = {
      {20, 10, 0, 2, 0, 10, 0}, {20, 0, 0, 2, 0, 0, 0}, {20, 45, 14, 2, 0, 45, 14},
      {45, 4, 1, 4, 5, 4, 1},   {7, 0, 0, 0, 7, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "/" << c.minor << "/" << c.revision);
    host.SetSysValue(QSV_VERSION_MAJOR, c.major);
    host.SetSysValue(QSV_VERSION_MINOR, c.minor);
    host.SetSysValue(QSV_VERSION_REVISION, c.revision);
    GetSysInfo();
    EXPECT_EQ(Sys.OSVer1, c.ver1);
    EXPECT_EQ(Sys.OSVer2, c.ver2);
    EXPECT_EQ(Sys.OSVer3, c.ver3);
    EXPECT_EQ(Sys.OSRev, c.rev);
  }
}

TEST_F(SysInfoTest, DeviceBytesWidenedWithoutSign) {
  host.SetDevConfig(DEVINFO_MODEL, 248);
  host.SetDevConfig(DEVINFO_SUBMODEL, 11);
  host.SetDevConfig(DEVINFO_FLOPPY, 255);
  host.SetDevConfig(DEVINFO_RS232, 128);
  host.SetDevConfig(DEVINFO_PRINTER, 0);
  GetSysInfo();
  // Read as signed bytes, 248, 255 and 128 would turn into -8, -1 and -128.
  EXPECT_EQ(Sys.MachineID, 248);
  EXPECT_EQ(Sys.MachineSubID, 11);
  EXPECT_EQ(Sys.NumDiskDrives, 255);
  EXPECT_EQ(Sys.NumSerialPorts, 128);
  EXPECT_EQ(Sys.NumPrinters, 0);
}

TEST_F(SysInfoTest, Coprocessor) {
  struct Case {
    const char *name;
    bool fails;
    uint8_t value;
    // In the rows that answer, before is the opposite of after, so a field that was never written
    // fails the check.
    BOOL before, after;
  };
  const std::vector<Case> cases = {
      {"1 is present", false, 1, FALSE, TRUE},
      {"any non-zero byte is present", false, 0x80, FALSE, TRUE},
      {"0 is absent", false, 0, TRUE, FALSE},
      {"failure leaves FALSE", true, 0, FALSE, FALSE},
      {"failure leaves TRUE", true, 0, TRUE, TRUE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails)
      host.FailDevConfig(DEVINFO_COPROCESSOR, ERROR_INVALID_PARAMETER);
    else
      host.SetDevConfig(DEVINFO_COPROCESSOR, c.value);
    // Sys still holds the previous row's result, so the starting value is set for each row.
    Sys.Co87installed = c.before;
    GetSysInfo();
    // The byte is reduced to TRUE or FALSE: 0x80 must give TRUE itself, not 128.
    EXPECT_EQ(Sys.Co87installed, c.after);
  }
}

TEST_F(SysInfoTest, BootDriveNamesTheProbedFiles) {
  host.AddFile("C:\\OS2KRNL", "Internal revision 14.104a_W4\r\n");
  // Eight letters and 34 dots put the level at offset 42. The dots after it must not end up in
  // CSDLevel.
  host.AddFile("C:\\OS2\\INSTALL\\SYSLEVEL.OS2",
               "SYSLEVEL" + std::string(34, '.') + "XR04000" + std::string(20, '.'));
  GetSysInfo();
  EXPECT_EQ(Sys.StartupDrv, 'C');
  EXPECT_EQ(std::string(Sys.CSDLevel), "XR04000");
  // The revision is the text after "Internal revision ", with its line end kept.
  EXPECT_EQ(std::string(Sys.KernelRev), "14.104a_W4\r\n");

  // The service level is probed first, then the kernel.
  auto opens = host.CallsOf(ScriptedHost::Op::Open);
  // ASSERT stops the test here, since the lines below index both entries.
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].path, "C:\\OS2\\INSTALL\\SYSLEVEL.OS2");
  EXPECT_EQ(opens[1].path, "C:\\OS2KRNL");
}

TEST_F(SysInfoTest, BootDriveLetters) {
  struct Case {
    // Drive 1 is A. For 0x103, which is 259, the low byte is 3 and the letter C.
    uint64_t value;
    char letter;
    const char *kernelPath;
  };
  // Only the low byte counts: 0x103 is drive 3 too.
  const std::vector<Case> cases = {{1, 'A', "A:\\OS2KRNL"},
                                   {4, 'D', "D:\\OS2KRNL"},
                                   {26, 'Z', "Z:\\OS2KRNL"},
                                   {0x103, 'C', "C:\\OS2KRNL"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.letter);
    // Drops the calls of the previous row, so that exactly two opens are expected each time.
    host.ClearCalls();
    host.SetSysValue(QSV_BOOT_DRIVE, c.value);
    GetSysInfo();
    EXPECT_EQ(Sys.StartupDrv, c.letter);
    auto opens = host.CallsOf(ScriptedHost::Op::Open);
    ASSERT_EQ(opens.size(), 2u);
    // No files are scripted here. The probes still try to open them, so the path shows which
    // letter was used.
    EXPECT_EQ(opens[1].path, c.kernelPath);
  }
}

TEST_F(SysInfoTest, FailedBootDriveQueryProbesAnEmptyLetter) {
  host.FailSysValue(QSV_BOOT_DRIVE);
  // The kernel file exists on C:, so falling back to that drive would show up as a found revision.
  host.AddFile("C:\\OS2KRNL", "Internal revision 14.104a_W4\r\n");
  GetSysInfo();
  EXPECT_EQ(Sys.StartupDrv, '\0');
  EXPECT_EQ(std::string(Sys.CSDLevel), "not determined\n");
  EXPECT_EQ(std::string(Sys.KernelRev), "not determined\n");
  auto opens = host.CallsOf(ScriptedHost::Op::Open);
  ASSERT_EQ(opens.size(), 2u);
  // The missing letter leaves the path starting with the colon.
  EXPECT_EQ(opens[1].path, ":\\OS2KRNL");

  // On a later call too, even though StartupDrv still holds the old letter.
  host.SetSysValue(QSV_BOOT_DRIVE, 3);
  GetSysInfo();
  host.FailSysValue(QSV_BOOT_DRIVE);
  // Without this, entry 1 below would be the kernel open of an earlier call.
  host.ClearCalls();
  GetSysInfo();
  // The record keeps its old letter while the probe path is built without one, so the path does
  // not come from StartupDrv.
  EXPECT_EQ(Sys.StartupDrv, 'C');
  EXPECT_EQ(host.CallsOf(ScriptedHost::Op::Open)[1].path, ":\\OS2KRNL");
}

// Counts beyond 32 bits must survive: cut to 32 bits, 4294968296 would become 1000. These whole
// numbers are exact in a long double, so the results are compared for equality.
TEST_F(SysInfoTest, RunningTime) {
  struct Case {
    uint64_t ms;
    long double expected;
  };
  const std::vector<Case> cases = {
      {0, 0.0L},
      {90000, 90000.0L},
      {4294967295ull, 4294967295.0L},        // not -1
      {5184000000ull, 5184000000.0L},        // 60 days, beyond 32 bits
      {4294967296ull + 1000, 4294968296.0L}, // just past the 32-bit wrap
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ms);
    host.SetSysValue(QSV_MS_COUNT, c.ms);
    GetSysInfo();
    EXPECT_EQ(Sys.RunningTime, c.expected);
  }
}

TEST_F(SysInfoTest, FailedQueriesLeaveFields) {
  GetSysInfo();
  // Taken after a call in which all queries answered, as the reference for the fields that must
  // stay.
  const SYS before = Sys;
  for (ULONG item = DEVINFO_PRINTER; item <= DEVINFO_MODEL; item++)
    host.FailDevConfig(item);
  for (ULONG index :
       {QSV_VERSION_MAJOR, QSV_VERSION_MINOR, QSV_VERSION_REVISION, QSV_BOOT_DRIVE, QSV_MS_COUNT})
    host.FailSysValue(index, ERROR_INVALID_PARAMETER);
  // Has to come after the loop, which fails this item too. It shows that one device query still
  // takes effect among failing ones.
  host.SetDevConfig(DEVINFO_MODEL, 9); // the only one that still answers
  GetSysInfo();
  EXPECT_EQ(Sys.MachineID, 9);
  EXPECT_EQ(Sys.Co87installed, before.Co87installed);
  EXPECT_EQ(Sys.MachineSubID, before.MachineSubID);
  EXPECT_EQ(Sys.NumDiskDrives, before.NumDiskDrives);
  EXPECT_EQ(Sys.NumSerialPorts, before.NumSerialPorts);
  EXPECT_EQ(Sys.NumPrinters, before.NumPrinters);
  // Still the split of the fixture's 20 and 10 from the first call, as the version queries now
  // fail.
  EXPECT_EQ(Sys.OSVer1, 2u);
  EXPECT_EQ(Sys.OSVer3, 10u);
  EXPECT_EQ(Sys.StartupDrv, 'C');
  EXPECT_EQ(Sys.RunningTime, 90000.0L);
}

// Every field of want, compared with the record.
void ExpectSys(const SYS &want, const SYS &got) {
  EXPECT_EQ(got.OSVer1, want.OSVer1);
  EXPECT_EQ(got.OSVer2, want.OSVer2);
  EXPECT_EQ(got.OSVer3, want.OSVer3);
  EXPECT_EQ(got.OSRev, want.OSRev);
  // The texts are compared by content up to the terminator.
  EXPECT_STREQ(got.CSDLevel, want.CSDLevel);
  EXPECT_STREQ(got.KernelRev, want.KernelRev);
  EXPECT_EQ(got.StartupDrv, want.StartupDrv);
  EXPECT_EQ(got.Co87installed, want.Co87installed);
  EXPECT_EQ(got.MachineID, want.MachineID);
  EXPECT_EQ(got.MachineSubID, want.MachineSubID);
  EXPECT_EQ(got.NumDiskDrives, want.NumDiskDrives);
  EXPECT_EQ(got.NumSerialPorts, want.NumSerialPorts);
  EXPECT_EQ(got.NumPrinters, want.NumPrinters);
  EXPECT_EQ(got.RunningTime, want.RunningTime);
}

// One query fails, the one before it having answered: the failing query's
// field(s) keep what they held (zero at the first call, or an earlier
// value), not the byte or the buffer that answer left, and every other
// field takes its answer. The boot drive has no files here, so both probes
// always write "not determined".
TEST_F(SysInfoTest, FailedQueryLeavesOnlyItsField) {
  // Tells which pair of host calls scripts a step, since device items and system values have
  // separate numbers and setters.
  enum Kind { kDevConfig, kSysValue };
  struct Step {
    const char *name;
    Kind kind;
    ULONG id;                                // DEVINFO item or QSV index
    // Wide enough for both kinds. Device values must fit a byte, because they are narrowed when
    // scripted.
    uint64_t value;                          // what it gives when it succeeds
    // Carries the step's fields from the earlier record into the expected one, so each step names
    // exactly what its failure may leave unchanged.
    void (*keep)(SYS &want, const SYS &was); // its field(s) as they were
  };
  // Listed in the order of the queries, with neighbouring values different, so a leftover answer
  // is seen. If the submodel fails, for example, a stale byte would give 248, the model's answer.
  const std::vector<Step> steps = {
      {"coprocessor", kDevConfig, DEVINFO_COPROCESSOR, 0x80,
       [](SYS &w, const SYS &o) { w.Co87installed = o.Co87installed; }},
      {"model", kDevConfig, DEVINFO_MODEL, 248,
       [](SYS &w, const SYS &o) { w.MachineID = o.MachineID; }},
      {"submodel", kDevConfig, DEVINFO_SUBMODEL, 11,
       [](SYS &w, const SYS &o) { w.MachineSubID = o.MachineSubID; }},
      {"floppy", kDevConfig, DEVINFO_FLOPPY, 2,
       [](SYS &w, const SYS &o) { w.NumDiskDrives = o.NumDiskDrives; }},
      {"serial", kDevConfig, DEVINFO_RS232, 3,
       [](SYS &w, const SYS &o) { w.NumSerialPorts = o.NumSerialPorts; }},
      {"printer", kDevConfig, DEVINFO_PRINTER, 7,
       [](SYS &w, const SYS &o) { w.NumPrinters = o.NumPrinters; }},
      {"major version", kSysValue, QSV_VERSION_MAJOR, 45,
       [](SYS &w, const SYS &o) {
         // One query fills two fields, 45 giving 4 and 5, so its failure must leave both as they
         // were.
         w.OSVer1 = o.OSVer1;
         w.OSVer2 = o.OSVer2;
       }},
      {"minor version", kSysValue, QSV_VERSION_MINOR, 14,
       [](SYS &w, const SYS &o) { w.OSVer3 = o.OSVer3; }},
      {"revision", kSysValue, QSV_VERSION_REVISION, 6,
       [](SYS &w, const SYS &o) { w.OSRev = o.OSRev; }},
      {"boot drive", kSysValue, QSV_BOOT_DRIVE, 3,
       [](SYS &w, const SYS &o) { w.StartupDrv = o.StartupDrv; }},
      {"millisecond count", kSysValue, QSV_MS_COUNT, 90000,
       [](SYS &w, const SYS &o) { w.RunningTime = o.RunningTime; }},
  };
  // The record when every query answers.
  const SYS answered = {
      4, 5, 14, 6, "not determined\n", "not determined\n", 'C', TRUE, 248, 11, 2, 3, 7, 90000.0L};
  // The record at the first call, and one left by an earlier call.
  const SYS zero = {};
  // Co87installed is TRUE here as in answered, so a failing coprocessor query is told apart by the
  // zero record. The two texts are not kept in any round, because the probes write over them.
  const SYS earlier = {9,    8,  97, 96, "XR04000", "14.104a", 'Q',
                       TRUE, 51, 52, 53, 54,        55,        123456.0L};

  for (const Step &failing : steps) {
    for (const SYS *was : {&zero, &earlier}) {
      SCOPED_TRACE(testing::Message()
                   << failing.name << " fails, " << (was == &zero ? "first call" : "later call"));
      // Restores all answers, including the one that failed in the round before.
      for (const Step &s : steps) {
        if (s.kind == kDevConfig)
          host.SetDevConfig(s.id, static_cast<uint8_t>(s.value));
        else
          host.SetSysValue(s.id, s.value);
      }
      if (failing.kind == kDevConfig)
        host.FailDevConfig(failing.id);
      else
        host.FailSysValue(failing.id);
      Sys = *was;
      // A recognisable leftover for the first system value query, which has no earlier one in this
      // call to fill the buffer.
      Buf = 4242; // an earlier query's answer
      GetSysInfo();
      SYS want = answered;
      // Starts from the full set of answers and takes back only the failing step's fields, so
      // damage to any other field is reported too.
      failing.keep(want, *was);
      ExpectSys(want, Sys);
    }
  }
}

TEST_F(SysInfoTest, QueryOrder) {
  GetSysInfo();
  // Equality with the full list also excludes repeated and extra queries. The two kinds are listed
  // separately, so this alone does not fix their order relative to each other.
  EXPECT_EQ(host.IdsOf(ScriptedHost::Op::DevConfig),
            (std::vector<ULONG>{DEVINFO_COPROCESSOR, DEVINFO_MODEL, DEVINFO_SUBMODEL,
                                DEVINFO_FLOPPY, DEVINFO_RS232, DEVINFO_PRINTER}));
  EXPECT_EQ(host.IdsOf(ScriptedHost::Op::SysValue),
            (std::vector<ULONG>{QSV_VERSION_MAJOR, QSV_VERSION_MINOR, QSV_VERSION_REVISION,
                                QSV_BOOT_DRIVE, QSV_MS_COUNT}));
  // The probes run between the boot drive and the millisecond count.
  const auto &calls = host.calls();
  size_t boot = 0, firstOpen = 0, ms = 0;
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i].op == ScriptedHost::Op::SysValue && calls[i].id == QSV_BOOT_DRIVE)
      boot = i;
    // Zero means that no open has been seen yet, so only the first one is kept. If there were
    // none, firstOpen would stay 0 and the comparison with boot below would fail.
    if (calls[i].op == ScriptedHost::Op::Open && firstOpen == 0)
      firstOpen = i;
    if (calls[i].op == ScriptedHost::Op::SysValue && calls[i].id == QSV_MS_COUNT)
      ms = i;
  }
  EXPECT_LT(boot, firstOpen);
  EXPECT_LT(firstOpen, ms);
}

} // namespace
