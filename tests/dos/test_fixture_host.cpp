// The Linux host reading a prepared directory tree: proc, sys, etc, the
// udev database and a mount table of its own, with the drives' files in
// a directory standing for the root.
#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/linux/linuxhost.h"
#include "doscalls.h"
#include "fixture_tree.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path &p, const std::string &text) {
  ASSERT_TRUE(fixture::WriteFile(p, text)) << p;
}

class FixtureHost : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/tolv-fixture-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    roots_ = fixture::RootsUnder(dir_);
    fs::create_directories(dir_ / "shm");

    Write(dir_ / "proc/meminfo", "MemTotal:       16314888 kB\n"
                                 "MemFree:         1000000 kB\n"
                                 "MemAvailable:    9876543 kB\n"
                                 "Buffers:          200000 kB\n"
                                 "Cached:          3000000 kB\n"
                                 "SwapTotal:       2097148 kB\n"
                                 "SwapFree:           1024 kB\n");
    Write(dir_ / "proc/sys/kernel/osrelease", "6.1.0-13-amd64\n");
    Write(dir_ / "proc/sys/kernel/pty/max", "4096\n");
    Write(dir_ / "proc/sys/kernel/sched_rr_timeslice_ms", "100\n");
    Write(dir_ / "proc/sys/kernel/sched_rt_period_us", "1000000\n");
    Write(dir_ / "proc/sys/kernel/sched_rt_runtime_us", "950000\n");
    Write(dir_ / "proc/cpuinfo", "processor\t: 0\n"
                                 "vendor_id\t: GenuineIntel\n"
                                 "cpu family\t: 6\n"
                                 "model\t\t: 85\n"
                                 "model name\t: Intel(R) Xeon(R)\n"
                                 "fpu\t\t: yes\n"
                                 "\n"
                                 "processor\t: 1\n"
                                 "cpu family\t: 7\n");
    Write(dir_ / "etc/debian_version", "12.11\n");
    Write(dir_ / "sys/class/tty/ttyS0/type", "4\n");
    Write(dir_ / "sys/class/tty/ttyS1/type", "0\n");
    Write(dir_ / "sys/class/tty/ttyUSB0/dev", "188:0\n");
    Write(dir_ / "sys/class/tty/tty1/dev", "4:1\n");
    Write(dir_ / "sys/block/fd0/size", "2880\n");
    Write(dir_ / "sys/bus/parport/devices/parport0/uevent", "");
    Write(dir_ / "sys/dev/block/8:2/queue/logical_block_size", "4096\n");
    Write(dir_ / "udev/b8:2", "E:ID_FS_LABEL=Fixture_Data\n"
                              "E:ID_FS_LABEL_ENC=Fixture\\x20Data\n"
                              "E:ID_FS_UUID=1b4e28ba-2fa1-11d2-883f-b9a761bde3fb\n");

    Write(dir_ / "root/Boot/Readme.TXT", "read me\n");
    Write(dir_ / "root/data/file", "x");
    fs::create_directories(dir_ / "root/net");
    Write(dir_ / "mountinfo", "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                              "28 1 8:1 / / rw,relatime - ext4 /dev/tolv-none-1 rw\n"
                              "30 28 8:2 / /data rw,relatime shared:3 - ext4 /dev/tolv-none-2 rw\n"
                              "31 28 0:40 / /net rw,relatime - nfs4 user:pw@server:/export rw\n"
                              "32 28 0:41 / /run rw - tmpfs tmpfs rw\n");
    host_ = dos::NewLinuxHost(roots_);
    before_ = dos::SetHost(host_.get());
  }

  void TearDown() override {
    dos::SetHost(before_);
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The whole content of a file through the entry points.
  APIRET ReadAll(const char *path, std::string &out) {
    HFILE hf = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(path, &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, 0x1A0, nullptr);
    if (rc != NO_ERROR)
      return rc;
    out.clear();
    char buf[7]; // small on purpose: several reads
    ULONG got = 0;
    while ((rc = DosRead(hf, buf, sizeof buf, &got)) == NO_ERROR && got > 0)
      out.append(buf, got);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    return rc;
  }

  // A fresh host on the same tree: it reads the once-read facts (the CPU
  // block, the kernel release) and meminfo anew.
  void Restart() {
    auto fresh = dos::NewLinuxHost(roots_);
    dos::SetHost(fresh.get());
    host_ = std::move(fresh);
  }

  // Writes the file, or removes it when text is nullptr.
  void WriteOrRemove(const fs::path &p, const char *text) {
    if (text)
      Write(p, text);
    else
      fs::remove(p);
  }

  uint64_t Value64(ULONG index) {
    uint64_t v = 0;
    EXPECT_EQ(DosQuerySysInfo(index, index, &v, sizeof v), NO_ERROR) << "index " << index;
    return v;
  }

  fs::path dir_;
  dos::LinuxRoots roots_;
  std::unique_ptr<dos::Host> host_;

private:
  dos::Host *before_ = nullptr;
};

TEST_F(FixtureHost, SystemValuesFromProc) {
  EXPECT_EQ(Value64(QSV_TOTPHYSMEM), 16314888ull * 1024);
  EXPECT_EQ(Value64(QSV_TOTRESMEM), (16314888ull - 9876543) * 1024);
  EXPECT_EQ(Value64(QSV_TOTAVAILMEM), (9876543ull + 1024) * 1024);
  EXPECT_LE(Value64(QSV_MAXPRMEM), (9876543ull + 1024) * 1024);
  EXPECT_LE(Value64(QSV_MAXSHMEM), (9876543ull + 1024) * 1024);
  EXPECT_EQ(Value64(QSV_VERSION_MAJOR), 60u);
  EXPECT_EQ(Value64(QSV_VERSION_MINOR), 1u);
  EXPECT_EQ(Value64(QSV_VERSION_REVISION), 0u);
  EXPECT_EQ(Value64(QSV_MAX_TEXT_SESSIONS), 4096u);
  EXPECT_EQ(Value64(QSV_MAX_SLICE), 100u);
  EXPECT_EQ(Value64(QSV_MAX_WAIT), 1u);
  EXPECT_EQ(Value64(QSV_BOOT_DRIVE), 3u);
  ULONG v = 0;
  EXPECT_NE(DosQuerySysInfo(QSV_MAX_PM_SESSIONS, QSV_MAX_PM_SESSIONS, &v, 4), NO_ERROR);
  EXPECT_NE(DosQuerySysInfo(QSV_MAX_VDM_SESSIONS, QSV_MAX_VDM_SESSIONS, &v, 4), NO_ERROR);
}

TEST_F(FixtureHost, MemoryWithoutAvailableFigureOrFile) {
  Write(dir_ / "proc/meminfo",
        "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n");
  EXPECT_EQ(Value64(QSV_TOTAVAILMEM), 420u * 1024);
  EXPECT_EQ(Value64(QSV_TOTRESMEM), 580u * 1024);

  fs::remove(dir_ / "proc/meminfo");
  Write(dir_ / "proc/sys/kernel/osrelease", "garbage\n");
  auto fresh = dos::NewLinuxHost(roots_);
  dos::Host *was = dos::SetHost(fresh.get());
  ULONG v = 0;
  EXPECT_NE(DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &v, 4), NO_ERROR);
  EXPECT_NE(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MAJOR, &v, 4), NO_ERROR);
  dos::SetHost(was);
}

// Under a cgroup memory limit (v2 memory.max, v1 memory.limit_in_bytes,
// on the process's cgroup or an ancestor up to the hierarchy's root) the
// physical memory is the smallest limit where it is below MemTotal, and
// public, private and shared memory are at most the least room a limit
// leaves beside its usage. "max" and the v1 value for none are no limit.
TEST_F(FixtureHost, MemoryUnderACgroupLimit) {
  const uint64_t kMiB = 1ull << 20, kTotal = 16314888ull * 1024,
                 kAvail = (9876543ull + 1024) * 1024;
  const std::string kV2 = "40 28 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                    kV1 = "41 28 0:31 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
  struct ROW {
    const char *what;
    std::string mounts, procCgroup;
    std::vector<std::pair<const char *, std::string>> files; // under root/sys/fs/cgroup
    uint64_t physical, room;
  } const rows[] = {
      {"v2, 1 GiB",
       kV2,
       "0::/app.slice/tolv.scope\n",
       {{"app.slice/tolv.scope/memory.max", "1073741824\n"},
        {"app.slice/tolv.scope/memory.current", "104857600\n"}},
       1024 * kMiB,
       924 * kMiB},
      {"v2, no limit", kV2, "0::/app.slice\n", {{"app.slice/memory.max", "max\n"}}, kTotal, kAvail},
      {"v2, the ancestor's is smaller",
       kV2,
       "0::/a/b\n",
       {{"a/b/memory.max", "max\n"},
        {"a/memory.max", "536870912\n"},
        {"a/memory.current", "524288000\n"}},
       512 * kMiB,
       12 * kMiB},
      {"v2, the least room counts",
       kV2,
       "0::/a/b\n",
       {{"a/b/memory.max", "1073741824\n"},
        {"a/b/memory.current", "1048576000\n"},
        {"a/memory.max", "2147483648\n"},
        {"a/memory.current", "104857600\n"}},
       1024 * kMiB,
       24 * kMiB},
      {"v2, usage over the limit",
       kV2,
       "0::/a\n",
       {{"a/memory.max", "104857600\n"}, {"a/memory.current", "125829120\n"}},
       100 * kMiB,
       0},
      {"v2, above the machine's memory",
       kV2,
       "0::/a\n",
       {{"a/memory.max", "68719476736\n"}, {"a/memory.current", "1073741824\n"}},
       kTotal,
       kAvail},
      {"v1, 1 GiB",
       kV1 + kV2,
       "4:memory:/docker/abc\n0::/\n",
       {{"memory/docker/abc/memory.limit_in_bytes", "1073741824\n"},
        {"memory/docker/abc/memory.usage_in_bytes", "0\n"},
        {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       1024 * kMiB,
       1024 * kMiB},
      {"v1, no limit",
       kV1,
       "4:memory:/docker/abc\n",
       {{"memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n"}},
       kTotal,
       kAvail},
      {"v1 beside other controllers",
       "41 28 0:31 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,cpu,memory\n",
       "3:cpu,memory:/x\n",
       {{"memory/x/memory.limit_in_bytes", "268435456\n"}},
       256 * kMiB,
       256 * kMiB},
      {"a container's mount of its own cgroup",
       "41 28 0:31 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
       "4:memory:/docker/abc\n",
       {{"memory/memory.limit_in_bytes", "268435456\n"}},
       256 * kMiB,
       256 * kMiB},
      {"a path outside the mount's root",
       "41 28 0:31 /other /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
       "4:memory:/docker/abc\n",
       {{"memory/memory.limit_in_bytes", "268435456\n"}},
       kTotal,
       kAvail},
      {"no cgroup mounted", "", "0::/a\n", {{"a/memory.max", "1073741824\n"}}, kTotal, kAvail},
      {"garbage", kV2, "0::/a\n", {{"a/memory.max", "12ab\n"}}, kTotal, kAvail},
  };
  const std::string base = "28 1 8:1 / / rw,relatime - ext4 /dev/tolv-none-1 rw\n";
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(dir_ / "root/sys");
    Write(dir_ / "mountinfo", base + r.mounts);
    Write(dir_ / "proc/self/cgroup", r.procCgroup);
    for (const auto &[file, text] : r.files)
      Write(dir_ / "root/sys/fs/cgroup" / file, text);
    Restart();
    EXPECT_EQ(Value64(QSV_TOTPHYSMEM), r.physical);
    EXPECT_EQ(Value64(QSV_TOTAVAILMEM), std::min(kAvail, r.room));
    EXPECT_LE(Value64(QSV_MAXPRMEM), std::min(kAvail, r.room));
    EXPECT_LE(Value64(QSV_MAXSHMEM), std::min(kAvail, r.room));
    // resident memory stays the machine's
    EXPECT_EQ(Value64(QSV_TOTRESMEM), (16314888ull - 9876543) * 1024);
  }
}

TEST_F(FixtureHost, DeviceConfigurationFromSysAndCpuinfo) {
  struct Row {
    ULONG item;
    BYTE want;
  } rows[] = {{DEVINFO_PRINTER, 1},     {DEVINFO_RS232, 2}, {DEVINFO_FLOPPY, 1},
              {DEVINFO_COPROCESSOR, 1}, {DEVINFO_MODEL, 6}, {DEVINFO_SUBMODEL, 85}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.item);
    BYTE b = 0xEE;
    ASSERT_EQ(DosDevConfig(&b, r.item), NO_ERROR);
    EXPECT_EQ(b, r.want);
  }
  BYTE b = 0;
  EXPECT_NE(DosDevConfig(&b, DEVINFO_ADAPTER), NO_ERROR); // no graphics in the tree
}

// The scheduler's figures, each from its own file. The minimum slice is the
// EEVDF base slice where debugfs shows it, else the CFS granularity, in
// milliseconds rounded, and never 0: a slice shorter than half a
// millisecond still lasts one; the maximum wait is the real-time period in
// seconds rounded up, and there is none when real-time threads are not
// throttled or the period is 0. A file that does not hold an unsigned
// number counts as missing.
TEST_F(FixtureHost, SchedulerValuesFromTheirFiles) {
  const APIRET kAnyFailure = 0xFFFFFFFF;
  struct Row {
    const char *what;
    // the files' contents; nullptr: no such file
    const char *baseSlice, *granularity, *rtPeriod, *rtRuntime;
    ULONG index;
    APIRET rc; // kAnyFailure: some failure
    uint64_t want;
  } rows[] = {
      {"base slice before granularity", "3000000\n", "5000000\n", nullptr, nullptr, QSV_MIN_SLICE,
       NO_ERROR, 3},
      {"base slice alone", "3000000\n", nullptr, nullptr, nullptr, QSV_MIN_SLICE, NO_ERROR, 3},
      {"granularity alone", nullptr, "2250000\n", nullptr, nullptr, QSV_MIN_SLICE, NO_ERROR, 2},
      {"granularity rounds up", nullptr, "5600000\n", nullptr, nullptr, QSV_MIN_SLICE, NO_ERROR, 6},
      {"negative base slice", "-3000000\n", "7000000\n", nullptr, nullptr, QSV_MIN_SLICE, NO_ERROR,
       7},
      {"base slice not a number", "fast\n", "7000000\n", nullptr, nullptr, QSV_MIN_SLICE, NO_ERROR,
       7},
      {"base slice below half a millisecond", "400000\n", nullptr, nullptr, nullptr, QSV_MIN_SLICE,
       NO_ERROR, 1},
      {"granularity below half a millisecond", nullptr, "300000\n", nullptr, nullptr, QSV_MIN_SLICE,
       NO_ERROR, 1},
      {"period of a second", nullptr, nullptr, "1000000\n", "950000\n", QSV_MAX_WAIT, NO_ERROR, 1},
      {"period below a second", nullptr, nullptr, "950000\n", "900000\n", QSV_MAX_WAIT, NO_ERROR,
       1},
      {"period rounds up", nullptr, nullptr, "1200000\n", "950000\n", QSV_MAX_WAIT, NO_ERROR, 2},
      {"no throttling", nullptr, nullptr, "1000000\n", "-1\n", QSV_MAX_WAIT, ERROR_NOT_SUPPORTED,
       0},
      {"period of 0", nullptr, nullptr, "0\n", "950000\n", QSV_MAX_WAIT, ERROR_NOT_SUPPORTED, 0},
      {"negative period", nullptr, nullptr, "-1000000\n", "950000\n", QSV_MAX_WAIT, kAnyFailure, 0},
      {"no period", nullptr, nullptr, nullptr, "950000\n", QSV_MAX_WAIT, kAnyFailure, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    WriteOrRemove(dir_ / "sys/kernel/debug/sched/base_slice_ns", r.baseSlice);
    WriteOrRemove(dir_ / "proc/sys/kernel/sched_min_granularity_ns", r.granularity);
    WriteOrRemove(dir_ / "proc/sys/kernel/sched_rt_period_us", r.rtPeriod);
    WriteOrRemove(dir_ / "proc/sys/kernel/sched_rt_runtime_us", r.rtRuntime);
    uint64_t v = 12345;
    APIRET rc = DosQuerySysInfo(r.index, r.index, &v, sizeof v);
    if (r.rc == kAnyFailure) {
      EXPECT_NE(rc, NO_ERROR);
    } else {
      EXPECT_EQ(rc, r.rc);
    }
    EXPECT_EQ(v, rc == NO_ERROR ? r.want : 12345u);
  }
}

// Shared memory is the free space of the tmpfs that holds it (what a user
// may still take, without the blocks kept for root), never more than the
// memory available; where that file system is missing, the kernel's
// shmmax, at most the memory available just the same.
TEST_F(FixtureHost, SharedMemoryIsItsSpaceOrShmmaxAtMostTheMemory) {
  const char *plenty = "MemTotal: 4294967296 kB\nMemAvailable: 4294967296 kB\nSwapFree: 0 kB\n";
  const char *little = "MemTotal: 2048 kB\nMemAvailable: 1000 kB\nSwapFree: 24 kB\n";
  enum Want { kSpace, kMemory, kShmmax, kFails };
  struct Row {
    const char *what;
    const char *meminfo;
    bool shm;           // the tmpfs directory exists
    const char *shmmax; // nullptr: no such file
    Want want;
  } rows[] = {
      {"space below the memory", plenty, true, "123456789\n", kSpace},
      {"memory below the space", little, true, "123456789\n", kMemory},
      {"no tmpfs: shmmax", plenty, false, "123456789\n", kShmmax},
      {"no tmpfs: shmmax above the memory", little, false, "18446744073692774399\n", kMemory},
      {"neither", plenty, false, nullptr, kFails},
  };
  // Other tests write to /tmp while this one runs, so the fixture's tmpfs
  // directory is a link to /dev where that has room: device nodes take no
  // blocks, and its free space stays still.
  const fs::path shm = dir_ / "shm";
  struct statvfs devfs {};
  const bool quiet = statvfs("/dev", &devfs) == 0 &&
                     static_cast<uint64_t>(devfs.f_bavail) * devfs.f_frsize >= (16u << 20);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Write(dir_ / "proc/meminfo", r.meminfo);
    WriteOrRemove(dir_ / "proc/sys/kernel/shmmax", r.shmmax);
    fs::remove_all(shm);
    if (r.shm && quiet)
      fs::create_directory_symlink("/dev", shm);
    else if (r.shm)
      fs::create_directories(shm);
    Restart(); // meminfo is read anew

    // The free space of the directory's file system, asked before and after
    // the host asks; another program may write to it meanwhile, even for
    // just the moment the host asks, so a figure that differs is asked
    // again too.
    auto space = [&] {
      struct statvfs sv {};
      EXPECT_EQ(statvfs(shm.c_str(), &sv), 0);
      return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
    };
    uint64_t before = 0, after = 0, v = 12345;
    APIRET rc = NO_ERROR;
    for (int attempt = 0; attempt < 50; ++attempt) {
      before = r.shm ? space() : 0;
      rc = DosQuerySysInfo(QSV_MAXSHMEM, QSV_MAXSHMEM, &v, sizeof v);
      after = r.shm ? space() : 0;
      if (before == after && (r.want != kSpace || v == before))
        break;
    }
    ASSERT_EQ(before, after) << "the free space kept changing";
    if (r.want == kFails) {
      EXPECT_NE(rc, NO_ERROR);
      EXPECT_EQ(v, 12345u);
      continue;
    }
    ASSERT_EQ(rc, NO_ERROR);
    if (r.want == kSpace) {
      ASSERT_LT(before, 4294967296ull * 1024) << "the fixture needs more memory than space";
      EXPECT_EQ(v, before);
    } else if (r.want == kMemory) {
      EXPECT_EQ(v, 1024u * 1024);
    } else {
      EXPECT_EQ(v, 123456789u);
    }
  }
}

// The CPU's floating-point unit, family and model from the first block of
// cpuinfo, as x86 and ARM kernels write it; a CPU that tells none of them
// (RISC-V) leaves the three items unanswered.
TEST_F(FixtureHost, CpuItemsFromEachKindOfCpuinfo) {
  struct Item {
    APIRET rc;
    BYTE want; // when rc is NO_ERROR
  };
  struct Row {
    const char *what;
    const char *cpuinfo;
    Item fpu, family, model;
  } rows[] = {
      {"x86 without fpu",
       "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 4\nmodel\t\t: 2\n"
       "model name\t: 486 SX\nfpu\t\t: no\nflags\t\t: vme\n\n",
       {NO_ERROR, 0},
       {NO_ERROR, 4},
       {NO_ERROR, 2}},
      {"x86 with fpu",
       "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\nmodel\t\t: 97\n"
       "model name\t: AMD Ryzen 9 7950X\nfpu\t\t: yes\nflags\t\t: fpu vme de pse\n\n",
       {NO_ERROR, 1},
       {NO_ERROR, 25},
       {NO_ERROR, 97}},
      {"arm64",
       "processor\t: 0\nBogoMIPS\t: 50.00\n"
       "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid\n"
       "CPU implementer\t: 0x41\nCPU architecture: 8\nCPU variant\t: 0x1\nCPU part\t: 0xd0c\n"
       "CPU revision\t: 1\n\nprocessor\t: 1\nCPU implementer\t: 0x51\n",
       {NO_ERROR, 1},
       {NO_ERROR, 0x41},
       {NO_ERROR, 0x0c}},
      {"32-bit ARM with vfp",
       "processor\t: 0\nmodel name\t: ARMv7 Processor rev 5 (v7l)\nBogoMIPS\t: 38.40\n"
       "Features\t: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32\n"
       "CPU implementer\t: 0x41\nCPU architecture: 7\nCPU variant\t: 0x0\nCPU part\t: 0xc07\n"
       "CPU revision\t: 5\n\n",
       {NO_ERROR, 1},
       {NO_ERROR, 0x41},
       {NO_ERROR, 0x07}},
      {"32-bit ARM without vfp",
       "Processor\t: Feroceon 88FR131 rev 1 (v5l)\nBogoMIPS\t: 1191.11\n"
       "Features\t: swp half thumb fastmult edsp\nCPU implementer\t: 0x56\n"
       "CPU architecture: 5TE\nCPU variant\t: 0x2\nCPU part\t: 0x131\nCPU revision\t: 1\n\n",
       {NO_ERROR, 0},
       {NO_ERROR, 0x56},
       {NO_ERROR, 0x31}},
      {"RISC-V",
       "processor\t: 0\nhart\t\t: 0\nisa\t\t: rv64imafdc\nmmu\t\t: sv39\n"
       "uarch\t\t: sifive,u74-mc\n\n",
       {ERROR_NOT_SUPPORTED, 0},
       {ERROR_NOT_SUPPORTED, 0},
       {ERROR_NOT_SUPPORTED, 0}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Write(dir_ / "proc/cpuinfo", r.cpuinfo);
    Restart(); // the CPU block is read once per host
    const struct {
      ULONG item;
      const Item &want;
    } items[] = {
        {DEVINFO_COPROCESSOR, r.fpu}, {DEVINFO_MODEL, r.family}, {DEVINFO_SUBMODEL, r.model}};
    for (const auto &i : items) {
      SCOPED_TRACE("item " + std::to_string(i.item));
      BYTE b = 0xEE;
      EXPECT_EQ(DosDevConfig(&b, i.item), i.want.rc);
      EXPECT_EQ(b, i.want.rc == NO_ERROR ? i.want.want : 0xEE);
    }
  }
}

// Ports and floppies as sysfs lists them: serial ports with a UART behind
// them and every USB or modem adapter (ttyUSBN, ttyACMN), block devices
// fdN, parallel ports on the parport bus or else in their class. A count
// above 255 reads as 255. One graphics card or frame buffer is enough for
// a colour display.
TEST_F(FixtureHost, DeviceCountsFromSys) {
  // count entries name0, name1, ... below sys/dir, each with a file
  // "type" holding type (when not nullptr); count 0: one entry called
  // name itself
  struct Entries {
    const char *dir, *name;
    int count;
    const char *type;
  };
  struct Row {
    const char *what;
    std::vector<Entries> entries;
    ULONG item;
    BYTE want;
  } rows[] = {
      {"USB and modem adapters",
       {{"class/tty", "ttyUSB", 1, nullptr}, {"class/tty", "ttyACM", 2, nullptr}},
       DEVINFO_RS232,
       3},
      {"ARM UARTs",
       {{"class/tty", "ttyAMA", 2, "1"},
        {"class/tty", "ttyS", 4, "0"},
        {"class/tty", "tty", 3, nullptr}},
       DEVINFO_RS232,
       2},
      {"256 modem adapters", {{"class/tty", "ttyACM", 256, nullptr}}, DEVINFO_RS232, 255},
      {"floppies are fdN",
       {{"block", "fd", 2, nullptr}, {"block", "fdx", 0, nullptr}, {"block", "sda", 0, nullptr}},
       DEVINFO_FLOPPY,
       2},
      {"256 floppies", {{"block", "fd", 256, nullptr}}, DEVINFO_FLOPPY, 255},
      {"parallel ports of the class",
       {{"class/parport", "parport", 2, nullptr}},
       DEVINFO_PRINTER,
       2},
      {"the bus before the class",
       {{"bus/parport/devices", "parport", 1, nullptr}, {"class/parport", "parport", 3, nullptr}},
       DEVINFO_PRINTER,
       1},
      {"256 parallel ports",
       {{"bus/parport/devices", "parport", 256, nullptr}},
       DEVINFO_PRINTER,
       255},
      {"one graphics card",
       {{"class/drm", "card", 1, nullptr}, {"class/drm", "renderD128", 0, nullptr}},
       DEVINFO_ADAPTER,
       1},
      {"one frame buffer", {{"class/graphics", "fb", 1, nullptr}}, DEVINFO_ADAPTER, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    for (const char *d :
         {"class/tty", "block", "bus/parport", "class/parport", "class/drm", "class/graphics"})
      fs::remove_all(dir_ / "sys" / d);
    for (const Entries &e : r.entries) {
      for (int i = 0; i < (e.count ? e.count : 1); ++i) {
        fs::path entry = dir_ / "sys" / e.dir / (e.count ? e.name + std::to_string(i) : e.name);
        if (e.type)
          Write(entry / "type", std::string(e.type) + "\n");
        else
          fs::create_directories(entry);
      }
    }
    BYTE b = 0xEE;
    ASSERT_EQ(DosDevConfig(&b, r.item), NO_ERROR);
    EXPECT_EQ(b, r.want);
  }
}

TEST_F(FixtureHost, DrivesFromTheMountTable) {
  struct statvfs sv {};
  ASSERT_EQ(statvfs((dir_ / "root/data").c_str(), &sv), 0);

  FSALLOCATE fa;
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  EXPECT_EQ(fa.cbSector, 4096); // the fixture's logical block size
  EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector, sv.f_frsize);
  EXPECT_EQ(fa.cUnit, sv.f_blocks);
  // the units free to the user, not those kept for the administrator too;
  // other programs may write meanwhile, so the figure is only nearer the one
  if (sv.f_bfree != sv.f_bavail) {
    uint64_t avail = fa.cUnitAvail;
    uint64_t toUser = avail > sv.f_bavail ? avail - sv.f_bavail : sv.f_bavail - avail;
    uint64_t toAll = avail > sv.f_bfree ? avail - sv.f_bfree : sv.f_bfree - avail;
    EXPECT_LT(toUser, toAll) << "free " << avail << ", the user's " << sv.f_bavail << ", all "
                             << sv.f_bfree;
  }

  FSINFO fi;
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_VOLSER, &fi, sizeof fi), NO_ERROR);
  EXPECT_STREQ(fi.vol.szVolLabel, "Fixture Data");
  EXPECT_EQ(fi.ulVSN, 0x1B4E28BAu);

  unsigned char rec[2048];
  ULONG len = sizeof rec;
  ASSERT_EQ(DosQueryFSAttach("D:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            NO_ERROR);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec), len),
            std::string("\x03\x00\x02\x00\x04\x00\x00\x00"
                        "D:\0EXT4\0",
                        16));

  // E: is the network share, its password hidden
  len = sizeof rec;
  ASSERT_EQ(DosQueryFSAttach("E:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            NO_ERROR);
  std::string e(reinterpret_cast<char *>(rec), len);
  EXPECT_EQ(e, std::string("\x04\x00\x02\x00\x04\x00\x13\x00"
                           "E:\0NFS4\0user@server:/export",
                           8 + 3 + 5 + 19));
  // its figures come from the helper process
  struct statvfs net {};
  ASSERT_EQ(statvfs((dir_ / "root/net").c_str(), &net), 0);
  ASSERT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  EXPECT_EQ(fa.cbSector, 512);
  EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector, net.f_frsize);
  EXPECT_EQ(fa.cUnit, net.f_blocks);
  EXPECT_EQ(fa.idFileSystem, static_cast<ULONG>(net.f_fsid));
  ASSERT_EQ(DosQueryFSInfo(5, FSIL_VOLSER, &fi, sizeof fi), NO_ERROR);
  EXPECT_EQ(fi.vol.cch, 0);
  EXPECT_EQ(fi.ulVSN, static_cast<ULONG>(net.f_fsid));

  // tmpfs and proc are no drives; F: onwards and A:, B: do not exist
  for (ULONG d : {1u, 2u, 6u, 26u}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa), ERROR_INVALID_DRIVE);
    len = sizeof rec;
    EXPECT_EQ(
        DosQueryFSAttach(nullptr, d, FSAIL_DRVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec), &len),
        ERROR_INVALID_DRIVE);
  }
}

TEST_F(FixtureHost, LabelFromDiskLinksWithoutUdevRecord) {
  fs::create_directories(dir_ / "root/usb");
  Write(dir_ / "sys/dev/block/8:3/uevent", "MAJOR=8\nMINOR=3\nDEVNAME=sdq3\nDEVTYPE=partition\n");
  Write(dir_ / "sys/dev/block/8:3/../queue/logical_block_size", "4096\n");
  fs::create_directories(dir_ / "disk/by-label");
  fs::create_directories(dir_ / "disk/by-uuid");
  fs::create_symlink("../../sdq2", dir_ / "disk/by-label/Other");
  fs::create_symlink("../../sdq3", dir_ / "disk/by-label/My\\x20Stick");
  fs::create_symlink("../../sdq3", dir_ / "disk/by-uuid/ABCD-1234");
  Write(dir_ / "mountinfo", "28 1 8:1 / / rw - ext4 /dev/tolv-none-1 rw\n"
                            "33 28 8:3 / /usb rw - vfat /dev/tolv-none-3 rw\n");
  auto fresh = dos::NewLinuxHost(roots_);
  dos::Host *was = dos::SetHost(fresh.get());
  FSINFO fi;
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_VOLSER, &fi, sizeof fi), NO_ERROR);
  EXPECT_STREQ(fi.vol.szVolLabel, "My Stick");
  EXPECT_EQ(fi.ulVSN, 0xABCD1234u);
  FSALLOCATE fa;
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  EXPECT_EQ(fa.cbSector, 4096); // the partition's disk
  // the root drive has no label anywhere
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_VOLSER, &fi, sizeof fi), NO_ERROR);
  EXPECT_EQ(fi.vol.cch, 0);
  EXPECT_EQ(fi.ulVSN, 0u);
  dos::SetHost(was);
}

TEST_F(FixtureHost, LongRemoteNameIsCutToFitTheAttachBuffer) {
  std::string source = "carol:s3cret@host:/" + std::string(3000, 'a');
  Write(dir_ / "mountinfo", "28 1 8:1 / / rw - ext4 /dev/tolv-none-1 rw\n"
                            "31 28 0:40 / /net rw - fuse.sshfs " +
                                source + " rw\n");
  auto fresh = dos::NewLinuxHost(roots_);
  dos::Host *was = dos::SetHost(fresh.get());
  unsigned char rec[2048];
  ULONG len = sizeof rec;
  ASSERT_EQ(DosQueryFSAttach("D:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(rec), &len),
            NO_ERROR);
  USHORT cbFSDName, cbData;
  memcpy(&cbFSDName, rec + 4, 2);
  memcpy(&cbData, rec + 6, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec) + 8 + 3, cbFSDName), "SSHFS");
  EXPECT_EQ(cbData, 1024);
  std::string data(reinterpret_cast<char *>(rec) + 8 + 3 + cbFSDName + 1, cbData);
  EXPECT_EQ(data, ("carol@host:/" + std::string(3000, 'a')).substr(0, 1024));
  dos::SetHost(was);
}

TEST_F(FixtureHost, KernelFileIsVirtual) {
  for (const char *path : {"C:\\OS2KRNL", "c:\\os2krnl", "C:/OS2KRNL", "\\OS2KRNL"}) {
    SCOPED_TRACE(path);
    std::string bytes;
    ASSERT_EQ(ReadAll(path, bytes), NO_ERROR);
    EXPECT_EQ(bytes, std::string("Internal revision 6.1.0-13-amd64\0", 33));
    EXPECT_EQ(bytes.find("Internal revision"), 0u);
    EXPECT_EQ(bytes.substr(18, 15), std::string("6.1.0-13-amd64\0", 15));
  }
  std::string bytes;
  EXPECT_EQ(ReadAll("D:\\OS2KRNL", bytes), ERROR_FILE_NOT_FOUND); // only on the boot drive
}

TEST_F(FixtureHost, SysLevelFileIsVirtual) {
  std::string bytes;
  ASSERT_EQ(ReadAll("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", bytes), NO_ERROR);
  size_t tag = bytes.find("SYSLEVEL");
  ASSERT_NE(tag, std::string::npos);
  ASSERT_GE(bytes.size(), tag + 42 + 8);
  EXPECT_EQ(bytes.substr(tag + 42, 7), std::string("12.11\0\0", 7));

  // without debian_version, the os-release version; cut to seven
  fs::remove(dir_ / "etc/debian_version");
  Write(dir_ / "etc/os-release", "NAME=\"Some Linux\"\nVERSION_ID=\"2024.04.1\"\n");
  ASSERT_EQ(ReadAll("c:\\os2\\install\\syslevel.os2", bytes), NO_ERROR);
  tag = bytes.find("SYSLEVEL");
  ASSERT_NE(tag, std::string::npos);
  EXPECT_EQ(bytes.substr(tag + 42, 7), "2024.04");

  // no version at all: the path stays as missing as it is
  fs::remove(dir_ / "etc/os-release");
  EXPECT_EQ(ReadAll("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", bytes), ERROR_PATH_NOT_FOUND);
}

// Without debian_version the version is os-release's VERSION_ID, which
// may be written in double quotes, in single quotes or bare.
TEST_F(FixtureHost, SysLevelVersionInAnyOsReleaseQuoting) {
  fs::remove(dir_ / "etc/debian_version");
  struct Row {
    const char *osRelease;
    std::string want; // the seven version bytes
  } rows[] = {
      {"NAME=\"Fedora Linux\"\nVERSION_ID=41\n", std::string("41\0\0\0\0\0", 7)},
      {"NAME=\"Alpine Linux\"\nVERSION_ID=3.20.3\n", std::string("3.20.3\0", 7)},
      {"NAME=\"openSUSE Leap\"\nVERSION_ID=\"15.6\"\n", std::string("15.6\0\0\0", 7)},
      {"NAME='Some Linux'\nVERSION_ID='2.1'\n", std::string("2.1\0\0\0\0", 7)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.osRelease);
    Write(dir_ / "etc/os-release", r.osRelease);
    std::string bytes;
    ASSERT_EQ(ReadAll("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", bytes), NO_ERROR);
    size_t tag = bytes.find("SYSLEVEL");
    ASSERT_NE(tag, std::string::npos);
    ASSERT_GE(bytes.size(), tag + 42 + 7);
    EXPECT_EQ(bytes.substr(tag + 42, 7), r.want);
  }
}

TEST_F(FixtureHost, VirtualFilesSeekLikeRealOnes) {
  HFILE hf = 0;
  ULONG action = 0, pos = 0, got = 0;
  ASSERT_EQ(DosOpen("C:\\OS2KRNL", &hf, &action, 0, 0, 1, 0x1A0, nullptr), NO_ERROR);
  char buf[64];
  ASSERT_EQ(DosSetFilePtr(hf, 18, FILE_BEGIN, &pos), NO_ERROR);
  EXPECT_EQ(pos, 18u);
  ASSERT_EQ(DosRead(hf, buf, 5, &got), NO_ERROR);
  EXPECT_EQ(std::string(buf, got), "6.1.0");
  ASSERT_EQ(DosSetFilePtr(hf, -2, FILE_CURRENT, &pos), NO_ERROR);
  EXPECT_EQ(pos, 21u);
  ASSERT_EQ(DosSetFilePtr(hf, -1, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(pos, 32u);
  EXPECT_EQ(DosSetFilePtr(hf, -40, FILE_END, &pos), ERROR_NEGATIVE_SEEK);
  // back to the very first byte, from the end and from where it is
  ASSERT_EQ(DosSetFilePtr(hf, -33, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(pos, 0u);
  ASSERT_EQ(DosSetFilePtr(hf, 21, FILE_BEGIN, &pos), NO_ERROR);
  ASSERT_EQ(DosSetFilePtr(hf, -21, FILE_CURRENT, &pos), NO_ERROR);
  EXPECT_EQ(pos, 0u);
  ASSERT_EQ(DosRead(hf, buf, 8, &got), NO_ERROR);
  EXPECT_EQ(std::string(buf, got), "Internal");
  EXPECT_EQ(DosSetFilePtr(hf, -9, FILE_CURRENT, &pos), ERROR_NEGATIVE_SEEK);
  ASSERT_EQ(DosSetFilePtr(hf, 1000, FILE_BEGIN, &pos), NO_ERROR);
  ASSERT_EQ(DosRead(hf, buf, sizeof buf, &got), NO_ERROR);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(DosClose(hf), NO_ERROR);
  EXPECT_EQ(DosRead(hf, buf, 1, &got), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosClose(hf), ERROR_INVALID_HANDLE);
}

// A position past 4 GiB cannot be told in 32 bits: the seek fails, and the
// file pointer stays where it was.
TEST_F(FixtureHost, SeekPast4GiBFailsWithoutMoving) {
  fs::path big = dir_ / "root/data/big";
  Write(big, "HEAD");
  fs::resize_file(big, 5ull << 30); // sparse
  HFILE hf = 0;
  ULONG action = 0, pos = 0, got = 0;
  ASSERT_EQ(DosOpen("C:\\DATA\\BIG", &hf, &action, 0, 0, 1, 0x1A0, nullptr), NO_ERROR);
  ASSERT_EQ(DosSetFilePtr(hf, 2, FILE_BEGIN, &pos), NO_ERROR);
  struct ROW {
    LONG ib;
    ULONG method;
  } rows[] = {{0, FILE_END}, {-1, FILE_END}, {-(1 << 20), FILE_END}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.method);
    pos = 12345;
    EXPECT_EQ(DosSetFilePtr(hf, r.ib, r.method, &pos), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(pos, 12345u);
  }
  ASSERT_EQ(DosSetFilePtr(hf, 0, FILE_CURRENT, &pos), NO_ERROR);
  EXPECT_EQ(pos, 2u);
  char buf[4];
  ASSERT_EQ(DosRead(hf, buf, 2, &got), NO_ERROR);
  EXPECT_EQ(std::string(buf, got), "AD");
  EXPECT_EQ(DosClose(hf), NO_ERROR);
}

// A file on a drive moves its pointer from each origin like the virtual
// files do: from the start, from where it is, and from its end.
TEST_F(FixtureHost, RealFilesSeekFromEachOrigin) {
  Write(dir_ / "root/data/digits", "0123456789");
  HFILE hf = 0;
  ULONG action = 0, pos = 0, got = 0;
  ASSERT_EQ(DosOpen("D:\\DIGITS", &hf, &action, 0, 0, 1, 0x1A0, nullptr), NO_ERROR);
  struct ROW {
    LONG ib;
    ULONG method;
    ULONG wantPos;
    const char *wantNext; // the two bytes read from there, or fewer at the end
  } rows[] = {
      {3, FILE_BEGIN, 3, "34"}, {2, FILE_CURRENT, 7, "78"}, {-4, FILE_CURRENT, 5, "56"},
      {-1, FILE_END, 9, "9"},   {0, FILE_END, 10, ""},      {-10, FILE_END, 0, "01"},
      {5, FILE_END, 15, ""},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(testing::Message() << r.ib << " from " << r.method);
    ASSERT_EQ(DosSetFilePtr(hf, r.ib, r.method, &pos), NO_ERROR);
    EXPECT_EQ(pos, r.wantPos);
    char buf[2];
    ASSERT_EQ(DosRead(hf, buf, sizeof buf, &got), NO_ERROR);
    EXPECT_EQ(std::string(buf, got), r.wantNext);
  }
  EXPECT_EQ(DosSetFilePtr(hf, -11, FILE_END, &pos), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(DosClose(hf), NO_ERROR);
}

// Where the root itself is a network file system (a diskless machine), the
// boot drive's kernel and system level files are still there to read.
TEST_F(FixtureHost, VirtualFilesOnANetworkRoot) {
  Write(dir_ / "mountinfo", "28 1 0:40 / / rw - nfs4 srv:/export/root rw\n");
  Restart();
  std::string bytes;
  ASSERT_EQ(ReadAll("C:\\OS2KRNL", bytes), NO_ERROR);
  EXPECT_EQ(bytes, std::string("Internal revision 6.1.0-13-amd64\0", 33));
  ASSERT_EQ(ReadAll("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", bytes), NO_ERROR);
  EXPECT_EQ(bytes.size(), 64u);
}

TEST_F(FixtureHost, ARealFileWins) {
  Write(dir_ / "root/os2krnl", "real kernel");
  Write(dir_ / "root/OS2/Install/SysLevel.os2", "real level");
  std::string bytes;
  ASSERT_EQ(ReadAll("C:\\OS2KRNL", bytes), NO_ERROR);
  EXPECT_EQ(bytes, "real kernel");
  ASSERT_EQ(ReadAll("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", bytes), NO_ERROR);
  EXPECT_EQ(bytes, "real level");
}

TEST_F(FixtureHost, PathsMatchWithoutCase) {
  Write(dir_ / "root/Boot/a.txt", "lower");
  Write(dir_ / "root/Boot/A.TXT", "upper");
  ASSERT_EQ(mkfifo((dir_ / "root/pipe").c_str(), 0600), 0);
  struct Row {
    const char *path;
    APIRET rc;
    const char *content;
  } rows[] = {
      {"C:\\BOOT\\README.TXT", NO_ERROR, "read me\n"},
      {"c:\\boot\\readme.txt", NO_ERROR, "read me\n"},
      {"C:\\Boot\\A.TXT", NO_ERROR, "upper"}, // the exact name first
      {"C:\\Boot\\a.txt", NO_ERROR, "lower"},
      {"C:\\BOOT\\.\\\\README.TXT", NO_ERROR, "read me\n"},
      {"D:\\FILE", NO_ERROR, "x"},
      {"C:\\BOOT\\MISSING.TXT", ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\NODIR\\README.TXT", ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\BOOT\\README.TXT\\X", ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\BOOT", ERROR_ACCESS_DENIED, nullptr},
      {"C:\\PIPE", ERROR_ACCESS_DENIED, nullptr}, // never opened, so never waited on
      {"C:\\", ERROR_ACCESS_DENIED, nullptr},
      {"F:\\X", ERROR_INVALID_DRIVE, nullptr},
      {":\\OS2KRNL", ERROR_INVALID_DRIVE, nullptr},
      {"1:\\OS2KRNL", ERROR_INVALID_DRIVE, nullptr},
      {"C:\\A:B", ERROR_PATH_NOT_FOUND, nullptr},
      {"E:\\ANY", ERROR_NOT_READY, nullptr}, // never reached into a network drive
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.path);
    std::string bytes;
    EXPECT_EQ(ReadAll(r.path, bytes), r.rc);
    if (r.content) {
      EXPECT_EQ(bytes, r.content);
    }
  }
  std::string tooLong = "C:\\" + std::string(300, 'a');
  std::string bytes;
  EXPECT_EQ(ReadAll(tooLong.c_str(), bytes), ERROR_FILENAME_EXCED_RANGE);
  // the longest name a Linux file system holds opens; one byte more is refused
  Write(dir_ / "root/Boot" / std::string(255, 'n'), "long name");
  std::string longest = "C:\\BOOT\\" + std::string(255, 'N');
  ASSERT_EQ(ReadAll(longest.c_str(), bytes), NO_ERROR);
  EXPECT_EQ(bytes, "long name");
  EXPECT_EQ(ReadAll((longest + "N").c_str(), bytes), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(FixtureHost, NothingAboveTheDrivesRoot) {
  Write(dir_ / "outside.txt", "outside");
  fs::create_symlink(dir_ / "outside.txt", dir_ / "root/abs-link");
  fs::create_symlink("../outside.txt", dir_ / "root/rel-link");
  fs::create_symlink("Boot/Readme.TXT", dir_ / "root/inside-link");
  std::string bytes;
  // ".." stops at the root
  ASSERT_EQ(ReadAll("C:\\..\\..\\BOOT\\README.TXT", bytes), NO_ERROR);
  EXPECT_EQ(bytes, "read me\n");
  EXPECT_EQ(ReadAll("C:\\..\\OUTSIDE.TXT", bytes), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadAll("C:\\BOOT\\..\\..\\..\\OUTSIDE.TXT", bytes), ERROR_FILE_NOT_FOUND);
  // links may not lead out either, but may stay inside
  EXPECT_NE(ReadAll("C:\\ABS-LINK", bytes), NO_ERROR);
  EXPECT_NE(ReadAll("C:\\REL-LINK", bytes), NO_ERROR);
  ASSERT_EQ(ReadAll("C:\\INSIDE-LINK", bytes), NO_ERROR);
  EXPECT_EQ(bytes, "read me\n");
}

// Where openat2 is missing (ENOSYS, kernels before 5.6) or refused (EPERM,
// a sandbox's answer to calls it does not know), files open all the same,
// with the same limits: nothing above the drive's root. Each case runs in a
// child whose calls to openat2 get that answer.
TEST_F(FixtureHost, FilesOpenAlikeWithoutOpenat2) {
  Write(dir_ / "outside.txt", "outside");
  fs::create_symlink(dir_ / "outside.txt", dir_ / "root/abs-link");
  fs::create_symlink("../outside.txt", dir_ / "root/rel-link");
  fs::create_symlink("Boot/Readme.TXT", dir_ / "root/inside-link");
  fs::create_symlink("data", dir_ / "root/dir-link");
  fs::create_symlink("..", dir_ / "root/up-link");
  fs::create_symlink("inside-link", dir_ / "root/link-to-link");
  for (int answer : {0, ENOSYS, EPERM}) {
    SCOPED_TRACE(answer == 0 ? "openat2" : answer == ENOSYS ? "ENOSYS" : "EPERM");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (answer) {
        sock_filter f[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (answer & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog prog = {sizeof f / sizeof f[0], f};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
          _exit(3);
      }
      struct ROW {
        const char *path;
        const char *want; // nullptr: refused
      } rows[] = {{"C:\\BOOT\\README.TXT", "read me\n"},
                  {"C:\\INSIDE-LINK", "read me\n"},
                  {"C:\\LINK-TO-LINK", "read me\n"},
                  {"C:\\DIR-LINK\\FILE", "x"},
                  {"C:\\ABS-LINK", nullptr},
                  {"C:\\REL-LINK", nullptr},
                  {"C:\\UP-LINK\\OUTSIDE.TXT", nullptr},
                  {"C:\\OS2KRNL", "Internal revision 6.1.0-13-amd64"}};
      int bad = 0;
      for (const ROW &r : rows) {
        std::string bytes;
        APIRET rc = ReadAll(r.path, bytes);
        bool ok =
            r.want ? rc == NO_ERROR && bytes.find(r.want) != std::string::npos : rc != NO_ERROR;
        if (!ok) {
          fprintf(stderr, "%s: rc %u, \"%s\"\n", r.path, (unsigned)rc, bytes.c_str());
          ++bad;
        }
      }
      _exit(bad ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the paths above";
  }
}

// The descriptors of this process now.
size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto &e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

// Opening a file, found or not, and closing it again leaves the program no
// descriptor more than it had: a window left open for long asks its files
// again and again.
TEST_F(FixtureHost, OpeningAndClosingLeavesNoDescriptors) {
  std::string bytes;
  ASSERT_EQ(ReadAll("D:\\FILE", bytes), NO_ERROR); // the drives are read once
  const size_t before = OpenDescriptors();
  struct ROW {
    const char *path;
    APIRET rc;
  } rows[] = {{"C:\\BOOT\\README.TXT", NO_ERROR},
              {"D:\\FILE", NO_ERROR},
              {"C:\\OS2KRNL", NO_ERROR},
              {"C:\\OS2\\INSTALL\\SYSLEVEL.OS2", NO_ERROR},
              {"C:\\BOOT\\MISSING.TXT", ERROR_FILE_NOT_FOUND},
              {"C:\\NODIR\\README.TXT", ERROR_PATH_NOT_FOUND},
              {"C:\\BOOT", ERROR_ACCESS_DENIED}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.path);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(ReadAll(r.path, bytes), r.rc);
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

TEST_F(FixtureHost, HandleTableIsBounded) {
  std::vector<HFILE> open;
  APIRET rc = NO_ERROR;
  for (int i = 0; i < 200 && rc == NO_ERROR; ++i) {
    HFILE hf = 0;
    ULONG action = 0;
    rc = DosOpen("C:\\OS2KRNL", &hf, &action, 0, 0, 1, 0x1A0, nullptr);
    if (rc == NO_ERROR)
      open.push_back(hf);
  }
  EXPECT_EQ(rc, ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_GE(open.size(), 16u);
  // a closed slot is used again
  ASSERT_EQ(DosClose(open[3]), NO_ERROR);
  HFILE hf = 0;
  ULONG action = 0;
  ASSERT_EQ(DosOpen("C:\\BOOT\\README.TXT", &hf, &action, 0, 0, 1, 0x1A0, nullptr), NO_ERROR);
  EXPECT_EQ(hf, open[3]);
  ULONG got = 0;
  char c;
  EXPECT_EQ(DosRead(123456, &c, 1, &got), ERROR_INVALID_HANDLE);
}

} // namespace
