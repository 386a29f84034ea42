// The collectors on the Linux host: once on this machine, compared with
// what Linux itself says, and once on a prepared /proc and /etc, so that
// the values are known exactly.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/linux/linuxhost.h"
#include "info/info.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, because getline then leaves the line as it
// was. The line end is not part of the result.
std::string FirstLine(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// "MemTotal:       24680700 kB" -> 24680700, or 0.
double MeminfoKB(const std::string &key) {
  // The colon is part of the match at position 0, so a key never matches a longer one that starts
  // alike. strtod skips the blanks and stops before "kB".
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0)
      return std::strtod(line.c_str() + key.size() + 1, nullptr);
  return 0;
}

uint64_t BootTimeMs() {
  // CLOCK_BOOTTIME also counts the time the machine was suspended, which CLOCK_MONOTONIC leaves
  // out.
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

class RealHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The globals are cleared so that values left by an earlier test cannot meet an expectation
    // here.
    std::memset(&Sys, 0, sizeof Sys);
    std::memset(&Mem, 0, sizeof Mem);
    std::memset(Drv, 0, sizeof Drv);
    previous_ = dos::SetHost(nullptr);
    dos::ResetLinuxHost();
  }
  void TearDown() override {
    dos::ResetLinuxHost();
    dos::SetHost(previous_);
  }
  dos::Host *previous_ = nullptr;
};

TEST_F(RealHostTest, ThisMachine) {
  // The running time goes on while it is collected, so readings taken before and after bound it
  // instead of one exact value.
  uint64_t before = BootTimeMs();
  GetSysInfo();
  uint64_t after = BootTimeMs();
  GetProcInfo();
  GetDiskInfo();

  EXPECT_EQ(Sys.StartupDrv, 'C');
  EXPECT_GE(Sys.RunningTime, (long double)before);
  EXPECT_LE(Sys.RunningTime, (long double)after);
  std::string release = FirstLine("/proc/sys/kernel/osrelease");
  // the release, or as much of it as fits 15 characters up to a separator
  std::string rev = Sys.KernelRev;
  ASSERT_FALSE(rev.empty());
  EXPECT_EQ(release.compare(0, rev.size(), rev), 0) << rev << " / " << release;
  EXPECT_LE(rev.size(), 15u);
  // A shortened release must stop right before a separator: "6.18.44-fc-v3296-long" gives
  // "6.18.44-fc", and the next character is '-'.
  if (rev.size() < release.size()) {
    EXPECT_NE(std::strchr("-._+~/", release[rev.size()]), nullptr) << rev << " / " << release;
  }
  unsigned major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(release.c_str(), "%u.%u", &major, &minor), 2) << release;
  // The minor number goes to the third field and the second stays 0, so release 6.1 reads as 6, 0,
  // 1.
  EXPECT_EQ(Sys.OSVer1, major);
  EXPECT_EQ(Sys.OSVer2, 0u);
  EXPECT_EQ(Sys.OSVer3, minor);

  EXPECT_DOUBLE_EQ(Mem.TotPhysMem, MeminfoKB("MemTotal"));
  // The page size is held in KB: 4096 bytes give 4.
  EXPECT_DOUBLE_EQ(Mem.PageSize, sysconf(_SC_PAGESIZE) / 1024.0);
  EXPECT_LE(Mem.TotResMem, Mem.TotPhysMem);

  // The root file system is drive C:, a local drive.
  EXPECT_STREQ(Drv[2].Drv, "C:");
  EXPECT_STREQ(Drv[2].FS_iType, "LOCAL  ");
  EXPECT_GT(Drv[2].UnitNum, 0u);
  EXPECT_GE(Drv[2].UnitNum, Drv[2].UnitAvail);
  // The index is the letter's distance from 'A', so the loop starts at C:. An entry holds its own
  // letter or "N/A".
  for (int i = 2; i < 26; i++) {
    SCOPED_TRACE(i);
    char name[3] = {static_cast<char>('A' + i), ':', '\0'};
    EXPECT_TRUE(std::strcmp(Drv[i].Drv, name) == 0 || std::strcmp(Drv[i].Drv, "N/A") == 0)
        << Drv[i].Drv;
  }
}

// A /proc and /etc of a machine with 24 GiB and a given kernel release.
class PreparedRootsTest : public RealHostTest {
protected:
  void SetUp() override {
    RealHostTest::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/tolv-info-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "proc/sys/kernel");
    fs::create_directories(dir_ / "etc");
    Write("proc/meminfo", "MemTotal:       25165824 kB\n"
                          "MemFree:         1048576 kB\n"
                          "MemAvailable:    8388608 kB\n"
                          "SwapFree:              0 kB\n");
    Write("etc/debian_version", "12.11\n");
  }
  void TearDown() override {
    // The host is reset while the files under its roots still exist.
    RealHostTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // collector reads it. Writing again replaces the old content.
  void Write(const std::string &rel, const std::string &text) { std::ofstream(dir_ / rel) << text; }
  void UseRoots() {
    dos::LinuxRoots roots;
    roots.proc = (dir_ / "proc").string();
    roots.etc = (dir_ / "etc").string();
    roots.usrLib = (dir_ / "usrlib").string();
    dos::LinuxHostWithRoots(roots);
  }
  fs::path dir_;
};

TEST_F(PreparedRootsTest, MemoryBeyond32Bits) {
  Write("proc/sys/kernel/osrelease", "6.1.0-13-amd64\n");
  UseRoots();
  GetProcInfo();
  EXPECT_DOUBLE_EQ(Mem.TotPhysMem, 25165824.0);
  // Resident memory is the total less MemAvailable, here 16777216 kB. Taking off MemFree would
  // give 24117248.
  EXPECT_DOUBLE_EQ(Mem.TotResMem, 25165824.0 - 8388608.0);
}

TEST_F(PreparedRootsTest, VersionAndProbes) {
  struct Case {
    const char *release;
    ULONG ver1, ver2, ver3, rev;
    const char *kernelRev;
  };
  // The first 15 characters of the second release end inside "v3296", so the value falls back to
  // the separator before it. "4.19.325-cip112" has exactly 15 and is kept whole.
  const Case cases[] = {
      {"6.1.0-13-amd64", 6, 0, 1, 0, "6.1.0-13-amd64"},
      {"6.18.44-fc-v3296-long", 6, 0, 18, 44, "6.18.44-fc"}, // cut after a part
      {"5.4", 5, 0, 4, 0, "5.4"},                            // the file ends inside the value
      {"5.10.226", 5, 0, 10, 226, "5.10.226"},               // a long-term kernel
      {"4.19.325-cip112-rt", 4, 0, 19, 325, "4.19.325-cip112"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.release);
    Write("proc/sys/kernel/osrelease", std::string(c.release) + "\n");
    UseRoots();
    GetSysInfo();
    EXPECT_EQ(Sys.OSVer1, c.ver1);
    EXPECT_EQ(Sys.OSVer2, c.ver2);
    EXPECT_EQ(Sys.OSVer3, c.ver3);
    EXPECT_EQ(Sys.OSRev, c.rev);
    EXPECT_STREQ(Sys.KernelRev, c.kernelRev);
    EXPECT_STREQ(Sys.CSDLevel, "12.11");
  }
}

} // namespace
