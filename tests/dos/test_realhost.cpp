// The Linux host on this machine: system values against /proc, and
// drives on real mounts (a loop-mounted ext4 image, a tmpfs, sshfs with
// a running and with a stopped server).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dos/linux/linuxhost.h"
#include "doscalls.h"
#include "realhost.h"

namespace {

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The value of a "Key:  value" line of a /proc file ("1234 kB", "Z
// (zombie)"), empty without one.
std::string ProcField(const std::string &file, const char *key) {
  std::ifstream in(file);
  std::string line;
  const size_t n = strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line[n] == ':') {
      size_t at = line.find_first_not_of(" \t", n + 1);
      return at == std::string::npos ? std::string() : line.substr(at);
    }
  return std::string();
}

std::string StatusOf(pid_t pid) {
  return "/proc/" + std::to_string(pid) + "/status";
}

// Whether a process has ended and was not waited for.
bool Unwaited(pid_t pid) {
  return ProcField(StatusOf(pid), "State").find_first_of("ZX") != std::string::npos;
}

// Whether a process has ended, or has SIGKILL waiting for it (a process
// asleep in a request the file system's server already took may not act
// on it before the server answers).
bool EndedOrKilled(pid_t pid) {
  if (access(StatusOf(pid).c_str(), F_OK) != 0 || Unwaited(pid))
    return true; // gone, or ended
  for (const char *key : {"SigPnd", "ShdPnd"}) {
    std::string mask = ProcField(StatusOf(pid), key);
    if (!mask.empty() && (std::stoull(mask, nullptr, 16) & (1ull << (SIGKILL - 1))))
      return true;
  }
  return false;
}

// The number of a "Key:   1234 kB" line of a /proc file, 0 without one.
uint64_t ProcKb(const char *file, const char *key) {
  std::string value = ProcField(file, key);
  return value.empty() ? 0 : std::stoull(value);
}

struct Attach {
  USHORT type = 0;
  std::string name, fsd, data;
};

bool QueryAttach(ULONG drive, Attach &a) {
  unsigned char rec[2048];
  ULONG len = sizeof rec;
  if (DosQueryFSAttach(nullptr, drive, FSAIL_DRVNUMBER, reinterpret_cast<PFSQBUFFER2>(rec), &len) !=
      NO_ERROR)
    return false;
  USHORT f[4];
  memcpy(f, rec, 8);
  a.type = f[0];
  const char *p = reinterpret_cast<const char *>(rec) + 8;
  a.name.assign(p, f[1]);
  a.fsd.assign(p + f[1] + 1, f[2]);
  a.data.assign(p + f[1] + 1 + f[2] + 1, f[3]);
  return true;
}

// Runs body in a child process, so that what it changes (its scheduling
// class, its limits, its user) stays there, and hands back the numbers it
// put into out (as many as out holds when called). False when the child
// gave no answer.
bool InChild(std::vector<int64_t> &out, const std::function<void(std::vector<int64_t> &)> &body) {
  int fds[2];
  if (pipe(fds) != 0)
    return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  const size_t cb = out.size() * sizeof out[0];
  if (pid == 0) {
    close(fds[0]);
    body(out);
    ssize_t ignored = write(fds[1], out.data(), cb);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  ssize_t n = read(fds[0], out.data(), cb);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return n == static_cast<ssize_t>(cb);
}

// A fresh Linux host (it reads the mount table once) as the current host.
class RealHost : public ::testing::Test {
protected:
  void SetUp() override { before_ = dos::SetHost(nullptr); }
  void TearDown() override {
    dos::ResetLinuxHost();
    dos::SetHost(before_);
  }
  void FreshHost() { dos::LinuxHostWithRoots(dos::LinuxRoots()); }

  // The drive whose attach record has data as its attach data, or 0.
  ULONG FindRemote(const std::string &data) {
    for (ULONG d = 3; d <= 26; ++d) {
      Attach a;
      if (QueryAttach(d, a) && a.type == FSAT_REMOTEDRV && a.data == data)
        return d;
    }
    return 0;
  }

private:
  dos::Host *before_ = nullptr;
};

TEST_F(RealHost, SystemValuesMatchTheKernel) {
  FreshHost();
  uint64_t v = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &v, 8), NO_ERROR);
  EXPECT_EQ(v, ProcKb("/proc/meminfo", "MemTotal") * 1024);
  ASSERT_EQ(DosQuerySysInfo(QSV_PAGE_SIZE, QSV_PAGE_SIZE, &v, 8), NO_ERROR);
  EXPECT_EQ(v, static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
  ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &v, 8), NO_ERROR);
  EXPECT_EQ(v, 3u);

  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  unsigned major = 0, minor = 0, patch = 0;
  sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
  ULONG w[3];
  ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, w, sizeof w), NO_ERROR);
  EXPECT_EQ(w[0], major * 10);
  EXPECT_EQ(w[1], minor);
  EXPECT_EQ(w[2], patch);

  // the millisecond count runs on the clock of /proc/uptime
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &v, 8), NO_ERROR);
  EXPECT_NEAR(static_cast<double>(v) / 1000.0, uptime, 2.0);

  // the boot drive is the root file system
  struct statvfs sv {};
  ASSERT_EQ(statvfs("/", &sv), 0);
  FSALLOCATE fa;
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector * fa.cUnit,
            static_cast<uint64_t>(sv.f_frsize) * sv.f_blocks);
  Attach a;
  ASSERT_TRUE(QueryAttach(3, a));
  EXPECT_EQ(a.name, "C:");

  // the tick, in tenths of a millisecond
  timespec res{};
  ASSERT_EQ(clock_getres(CLOCK_MONOTONIC_COARSE, &res), 0);
  ASSERT_EQ(DosQuerySysInfo(QSV_TIMER_INTERVAL, QSV_TIMER_INTERVAL, &v, 8), NO_ERROR);
  EXPECT_EQ(v, (static_cast<uint64_t>(res.tv_nsec) + 50000) / 100000);
}

// The scheduling class of the asking thread decides the priority
// variation: dynamic (1) in the fair classes, absolute (0) in the
// real-time ones, the deadline class among them. Without a slice file the
// minimum slice is the round-robin interval where the scheduler gives one,
// else the scheduler tick; a FIFO thread has no interval, so it gets the
// tick. Each class is tried in a child of its own (the real-time ones need
// root; a class the machine refuses is passed over).
TEST_F(RealHost, SchedulingClassGivesVariationAndMinimumSlice) {
  char tmpl[] = "/tmp/tolv-sched-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  struct Cleanup {
    std::string dir;
    ~Cleanup() { rmdir(dir.c_str()); }
  } cleanup{tmpl};
  struct ROW {
    const char *what;
    int policy, priority;
    uint64_t want;
  } rows[] = {{"SCHED_OTHER", SCHED_OTHER, 0, 1},
              {"SCHED_BATCH", SCHED_BATCH, 0, 1},
              {"SCHED_IDLE", SCHED_IDLE, 0, 1},
              {"SCHED_FIFO", SCHED_FIFO, 1, 0},
              {"SCHED_RR", SCHED_RR, 1, 0},
              {"SCHED_FIFO, reset on fork", SCHED_FIFO | SCHED_RESET_ON_FORK, 1, 0},
              {"SCHED_DEADLINE", SCHED_DEADLINE, 0, 0}};
  std::string refused;
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.what);
    // set, the two answers, the two values, and the slice expected before
    // and after the query: for the fair classes an older scheduler gives a
    // round-robin interval that follows how many tasks are runnable
    std::vector<int64_t> got(7, 0);
    ASSERT_TRUE(InChild(got, [&](std::vector<int64_t> &out) {
      if (r.policy == SCHED_DEADLINE) {
        // 10 ms of every 30: set through sched_setattr only
        struct {
          uint32_t size, policy;
          uint64_t flags;
          int32_t nice;
          uint32_t priority;
          uint64_t runtime, deadline, period;
        } attr{sizeof attr, SCHED_DEADLINE, 0, 0, 0, 10000000, 30000000, 30000000};
        if (syscall(SYS_sched_setattr, 0, &attr, 0) != 0)
          return;
      } else {
        sched_param sp{};
        sp.sched_priority = r.priority;
        if (sched_setscheduler(0, r.policy, &sp) != 0)
          return;
      }
      out[0] = 1;
      dos::LinuxRoots roots; // no slice file under these
      roots.proc = tmpl;
      roots.sys = tmpl;
      dos::LinuxHostWithRoots(roots);
      auto expectedMs = [] {
        timespec ts{};
        if (sched_rr_get_interval(0, &ts) != 0 || (ts.tv_sec == 0 && ts.tv_nsec == 0))
          clock_getres(CLOCK_MONOTONIC_COARSE, &ts);
        uint64_t ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + ts.tv_nsec;
        return static_cast<int64_t>((ns + 500000) / 1000000);
      };
      uint64_t v = 0;
      out[1] = DosQuerySysInfo(QSV_DYN_PRI_VARIATION, QSV_DYN_PRI_VARIATION, &v, sizeof v);
      out[3] = static_cast<int64_t>(v);
      v = 0;
      out[5] = expectedMs();
      out[2] = DosQuerySysInfo(QSV_MIN_SLICE, QSV_MIN_SLICE, &v, sizeof v);
      out[6] = expectedMs();
      out[4] = static_cast<int64_t>(v);
    }));
    if (got[0] == 0) {
      ASSERT_EQ(r.want, 0u) << "a fair class was refused";
      refused += std::string(refused.empty() ? "" : ", ") + r.what;
      continue;
    }
    ASSERT_EQ(got[1], NO_ERROR);
    EXPECT_EQ(got[3], static_cast<int64_t>(r.want));
    ASSERT_EQ(got[2], NO_ERROR);
    EXPECT_GE(got[4], std::min(got[5], got[6]));
    EXPECT_LE(got[4], std::max(got[5], got[6]));
    if ((r.policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO) {
      timespec tick{};
      ASSERT_EQ(clock_getres(CLOCK_MONOTONIC_COARSE, &tick), 0);
      EXPECT_EQ(got[4], (static_cast<int64_t>(tick.tv_nsec) + 500000) / 1000000);
    }
  }
  if (!refused.empty())
    GTEST_SKIP() << "the machine refused " << refused;
}

// How many drives answer an attach query.
int DriveCount() {
  int n = 0;
  Attach a;
  for (ULONG d = 3; d <= 26; ++d)
    n += QueryAttach(d, a) ? 1 : 0;
  return n;
}

// The drive with the given volume label, 0 when there is none.
ULONG DriveLabelled(const std::string &label) {
  for (ULONG d = 3; d <= 26; ++d) {
    FSINFO fi;
    if (DosQueryFSInfo(d, FSIL_VOLSER, &fi, sizeof fi) == NO_ERROR &&
        std::string(fi.vol.szVolLabel) == label)
      return d;
  }
  return 0;
}

TEST_F(RealHost, LoopExt4ImageIsALocalDriveWithItsLabel) {
  if (std::string why = realhost::WhyNoLoopMount(); !why.empty())
    GTEST_SKIP() << why;
  realhost::LoopExt4Mount disk("TOLVTEST", 16);
  ASSERT_TRUE(disk.ok()) << disk.error();
  FreshHost();

  ULONG found = DriveLabelled("TOLVTEST");
  ASSERT_NE(found, 0u) << "no drive with the label TOLVTEST";
  Attach a;
  ASSERT_TRUE(QueryAttach(found, a));
  EXPECT_EQ(a.type, FSAT_LOCALDRV);
  EXPECT_EQ(a.fsd, "EXT4");
  EXPECT_EQ(a.name, std::string(1, static_cast<char>('A' + found - 1)) + ":");
  EXPECT_EQ(a.data, "");

  struct statvfs sv {};
  ASSERT_EQ(statvfs(disk.mountPoint().c_str(), &sv), 0);
  FSALLOCATE fa;
  ASSERT_EQ(DosQueryFSInfo(found, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
  uint64_t unit = static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector;
  EXPECT_EQ(unit * fa.cUnit / 1024, static_cast<uint64_t>(sv.f_frsize) * sv.f_blocks / 1024);
  EXPECT_EQ(unit * fa.cUnitAvail / 1024, static_cast<uint64_t>(sv.f_frsize) * sv.f_bavail / 1024);
  EXPECT_EQ(fa.cbSector, 512); // a loop device's logical sector
}

TEST_F(RealHost, DriveCoveredByAMountAboveItIsGone) {
  if (std::string why = realhost::WhyNoLoopMount(); !why.empty())
    GTEST_SKIP() << why;
  realhost::LoopExt4Mount disk("TOLVHIDE", 16);
  ASSERT_TRUE(disk.ok()) << disk.error();
  FreshHost();
  ASSERT_NE(DriveLabelled("TOLVHIDE"), 0u);
  const int drives = DriveCount();

  // A tmpfs over the directory that holds the drive's mount point: the
  // drive stays in the mount table but can no longer be reached.
  std::string above = disk.mountPoint().substr(0, disk.mountPoint().rfind('/'));
  ASSERT_EQ(mount("tolvcover", above.c_str(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
  struct Uncover {
    std::string path;
    ~Uncover() { umount2(path.c_str(), MNT_DETACH); }
  } uncover{above};
  FreshHost();
  EXPECT_EQ(DriveLabelled("TOLVHIDE"), 0u);
  EXPECT_EQ(DriveCount(), drives - 1); // and the tmpfs is none
}

TEST_F(RealHost, TmpfsIsNoDrive) {
  if (std::string why = realhost::WhyNoTmpfsMount(); !why.empty())
    GTEST_SKIP() << why;
  realhost::TmpfsMount ram(7);
  ASSERT_TRUE(ram.ok()) << ram.error();
  FreshHost();
  struct statvfs sv {};
  ASSERT_EQ(statvfs(ram.mountPoint().c_str(), &sv), 0);
  const uint64_t ramBytes = static_cast<uint64_t>(sv.f_frsize) * sv.f_blocks;
  ASSERT_EQ(ramBytes, 7u << 20);
  for (ULONG d = 3; d <= 26; ++d) {
    SCOPED_TRACE(d);
    FSALLOCATE fa;
    if (DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa) != NO_ERROR)
      continue;
    EXPECT_NE(static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector * fa.cUnit, ramBytes);
    Attach a;
    if (QueryAttach(d, a)) {
      EXPECT_NE(a.fsd, "TMPFS");
    }
  }
}

TEST_F(RealHost, SshfsShareIsARemoteDrive) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();
  struct statvfs warm {};
  ASSERT_EQ(statvfs(share.mountPoint().c_str(), &warm), 0); // the server answers

  // A loaded machine may let a live server miss the one second; each try
  // is a fresh host with a second of its own.
  ULONG d = 0;
  FSALLOCATE fa;
  APIRET rc = ERROR_NOT_READY;
  for (int attempt = 0; attempt < 3 && rc == ERROR_NOT_READY; ++attempt) {
    FreshHost();
    d = FindRemote(share.source());
    ASSERT_NE(d, 0u) << "no remote drive for " << share.source();
    rc = DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa);
  }
  ASSERT_EQ(rc, NO_ERROR);
  Attach a;
  ASSERT_TRUE(QueryAttach(d, a));
  EXPECT_EQ(a.fsd, "SSHFS");
  struct statvfs sv {};
  ASSERT_EQ(statvfs(share.remoteDir().c_str(), &sv), 0);
  EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector * fa.cUnit,
            static_cast<uint64_t>(sv.f_frsize) * sv.f_blocks);
  FSINFO fi;
  ASSERT_EQ(DosQueryFSInfo(d, FSIL_VOLSER, &fi, sizeof fi), NO_ERROR);
  EXPECT_EQ(fi.vol.cch, 0);
}

TEST_F(RealHost, StoppedSshfsServerGivesNotReadyWithinASecond) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();
  realhost::SshfsMount second(server);
  ASSERT_TRUE(second.ok()) << second.error();
  realhost::SshfsMount third(server);
  ASSERT_TRUE(third.ok()) << third.error();
  server.Stop();
  ASSERT_TRUE(server.stopped());
  const std::vector<pid_t> childrenBefore = realhost::ChildPids();
  FreshHost();

  // The drives are found from the mount table alone.
  ULONG d = FindRemote(share.source());
  ULONG d2 = FindRemote(second.source());
  ULONG d3 = FindRemote(third.source());
  ASSERT_NE(d, 0u) << "no remote drive for " << share.source();
  ASSERT_NE(d2, 0u) << "no remote drive for " << second.source();
  ASSERT_NE(d3, 0u) << "no remote drive for " << third.source();
  ASSERT_TRUE(d != d2 && d2 != d3 && d != d3);

  double start = NowSeconds();
  FSALLOCATE fa;
  EXPECT_EQ(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  FSINFO fi;
  EXPECT_EQ(DosQueryFSInfo(d, FSIL_VOLSER, &fi, sizeof fi), ERROR_NOT_READY);
  // the other stuck drives share the same second: three drives that each
  // had a second of their own would hold the program for three
  EXPECT_EQ(DosQueryFSInfo(d2, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  EXPECT_EQ(DosQueryFSInfo(d3, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  // asked again (the second drive-table pass): answered from memory
  EXPECT_EQ(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  EXPECT_EQ(DosQueryFSInfo(d2, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  EXPECT_EQ(DosQueryFSInfo(d3, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  double took = NowSeconds() - start;
  EXPECT_LT(took, 2.0) << "the stuck drives held the program for " << took << " s";
  EXPECT_GT(took, 0.5) << "the drives were given up without waiting";

  // the other drives still answer
  EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);

  // the helpers that got no answer are ended, not left waiting on the
  // stopped server for as long as the program runs
  std::vector<pid_t> helpers;
  for (pid_t pid : realhost::ChildPids())
    if (std::find(childrenBefore.begin(), childrenBefore.end(), pid) == childrenBefore.end())
      helpers.push_back(pid);
  for (pid_t pid : helpers) {
    SCOPED_TRACE(pid);
    bool ended = EndedOrKilled(pid);
    for (int i = 0; i < 250 && !ended; ++i) { // one on its way out
      usleep(20000);
      ended = EndedOrKilled(pid);
    }
    EXPECT_TRUE(ended) << "a helper still waits on the stopped server";
  }
  server.Continue();

  // once ended, they are waited for when the host is asked again, and
  // leave no zombie for the program's life
  for (pid_t pid : helpers)
    for (int i = 0; i < 250 && !Unwaited(pid) && kill(pid, 0) == 0; ++i)
      usleep(20000);
  EXPECT_EQ(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  for (pid_t pid : helpers) {
    SCOPED_TRACE(pid);
    EXPECT_FALSE(Unwaited(pid)) << "an ended helper was never waited for";
  }
}

// Set off by SIGALRM: lets a stopped process go on, so that a test held
// by it ends rather than waiting for ever.
pid_t g_stoppedToContinue = -1;
void ContinueStopped(int) {
  if (g_stoppedToContinue > 0)
    kill(g_stoppedToContinue, SIGCONT);
}

// A helper starts with the program's descriptors, and ends by closing
// them; closing one of a file on a FUSE file system whose process is
// stopped (a log the program's output goes to, say) waits for that
// process. The drive the helper asked is told within the second all the
// same: the program is not held until the helper has ended.
TEST_F(RealHost, HelperHeldAtItsEndDoesNotHoldTheProgram) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  const std::vector<pid_t> childrenBefore = realhost::ChildPids();
  realhost::SshfsMount held(server);
  ASSERT_TRUE(held.ok()) << held.error();
  std::vector<pid_t> daemons;
  for (pid_t pid : realhost::ChildPids())
    if (std::find(childrenBefore.begin(), childrenBefore.end(), pid) == childrenBefore.end())
      daemons.push_back(pid);
  ASSERT_EQ(daemons.size(), 1u) << "the sshfs process of the held share";
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();
  struct statvfs warm {};
  ASSERT_EQ(statvfs(share.mountPoint().c_str(), &warm), 0); // the server answers
  int fd = open((held.mountPoint() + "/hello.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << strerror(errno);

  FSALLOCATE fa;
  APIRET rc = ERROR_NOT_READY;
  double took = 0;
  g_stoppedToContinue = daemons[0];
  struct sigaction sa {
  }, saBefore{};
  sa.sa_handler = ContinueStopped;
  sigaction(SIGALRM, &sa, &saBefore);
  // A loaded machine may let a live server miss the one second; each try
  // is a fresh host with a second of its own.
  for (int attempt = 0; attempt < 3 && rc == ERROR_NOT_READY; ++attempt) {
    FreshHost();
    ULONG d = FindRemote(share.source());
    ASSERT_NE(d, 0u) << "no remote drive for " << share.source();
    kill(daemons[0], SIGSTOP);
    alarm(5);
    double start = NowSeconds();
    rc = DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa);
    took = NowSeconds() - start;
    alarm(0);
    kill(daemons[0], SIGCONT);
  }
  sigaction(SIGALRM, &saBefore, nullptr);
  g_stoppedToContinue = -1;
  close(fd);
  EXPECT_EQ(rc, NO_ERROR);
  EXPECT_LT(took, 2.0) << "the helper's end held the program for " << took << " s";
}

// Under a limit on the address space or on the data segment, the private
// memory is what the limit leaves beside what the process already has,
// not the whole limit.
TEST_F(RealHost, PrivateMemoryIsWhatTheLimitLeaves) {
  struct ROW {
    int which;
    const char *used;
    uint64_t extra;
  } rows[] = {{RLIMIT_DATA, "VmData", 64ull << 20}, {RLIMIT_AS, "VmSize", 256ull << 20}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.used);
    // the value, and the limit less the use before and after the query
    std::vector<int64_t> got(3, 0);
    ASSERT_TRUE(InChild(got, [&](std::vector<int64_t> &out) {
      uint64_t before = ProcKb("/proc/self/status", r.used) << 10;
      rlimit rl{};
      getrlimit(r.which, &rl);
      rl.rlim_cur = before + r.extra;
      if (before == 0 || setrlimit(r.which, &rl) != 0)
        return;
      FreshHost();
      ULONG v = 0;
      if (DosQuerySysInfo(QSV_MAXPRMEM, QSV_MAXPRMEM, &v, sizeof v) != NO_ERROR)
        return;
      out[0] = v;
      out[1] = static_cast<int64_t>(rl.rlim_cur - before);
      out[2] = static_cast<int64_t>(rl.rlim_cur - (ProcKb("/proc/self/status", r.used) << 10));
    }));
    ASSERT_NE(got[1], 0) << "the limit could not be set or the value not read";
    // the use may have grown a little while the host was made
    EXPECT_LE(got[0], got[1]) << "more than the limit leaves";
    EXPECT_GE(got[0] + (4 << 20), got[2]) << "less than the limit leaves";
  }
}

// An sshfs share root mounted without allow_other is closed to every other
// user: the kernel answers their statfs with zeros instead of a failure.
// For them it is no drive with 0 KB but one that cannot be read.
TEST_F(RealHost, AnotherUsersSshfsShareIsClosedNotEmpty) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  struct passwd *nobody = getpwnam("nobody");
  if (!nobody)
    GTEST_SKIP() << "there is no user nobody";
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();
  // nobody may pass through to the mount point itself
  std::string parent = share.mountPoint().substr(0, share.mountPoint().rfind('/'));
  ASSERT_EQ(chmod(parent.c_str(), 0755), 0);

  // the result, and the total size it gave
  std::vector<int64_t> answer(2, -1);
  ASSERT_TRUE(InChild(answer, [&](std::vector<int64_t> &out) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      return;
    FreshHost();
    ULONG d = FindRemote(share.source());
    FSALLOCATE fa{};
    out[0] = d ? static_cast<int64_t>(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa)) : -2;
    out[1] = fa.cUnit;
  }));
  ASSERT_NE(answer[0], -1) << "could not become nobody";
  ASSERT_NE(answer[0], -2) << "nobody finds no remote drive for " << share.source();
  EXPECT_EQ(answer[0], ERROR_ACCESS_DENIED) << "units given: " << answer[1];
}

// ctest kills a test at its timeout, and the test's destructors never run:
// its mounts stay, and every later run would see them as drives. The next
// run takes off what runs that are gone left, and nothing of a run that is
// still going.
TEST_F(RealHost, MountsLeftByAKilledRunAreTakenOffByTheNext) {
  if (std::string why = realhost::WhyNoTmpfsMount(); !why.empty())
    GTEST_SKIP() << why;
  realhost::TmpfsMount ours;
  ASSERT_TRUE(ours.ok()) << ours.error();

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    close(fds[0]);
    auto *left = new realhost::TmpfsMount; // never destroyed
    auto *plain = new realhost::TempDir("tolv-plain");
    std::string point = left->ok() ? left->mountPoint() + "\n" + plain->path() : std::string();
    ssize_t ignored = write(fds[1], point.data(), point.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string left;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    left.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(run, nullptr, 0);
  ASSERT_FALSE(left.empty()) << "the killed run could not mount";
  // its directory without a mount goes too
  const std::string plain = left.substr(left.find('\n') + 1);
  left.resize(left.find('\n'));
  ASSERT_TRUE(realhost::IsMounted(left));

  realhost::TakeOffLeftovers();
  EXPECT_FALSE(realhost::IsMounted(left)) << left;
  struct stat st;
  std::string dir = left.substr(0, left.rfind('/'));
  EXPECT_NE(stat(dir.c_str(), &st), 0) << dir << " is still there";
  EXPECT_NE(stat(plain.c_str(), &st), 0) << plain << " is still there";
  EXPECT_TRUE(realhost::IsMounted(ours.mountPoint())) << "a live run's mount was taken off";
}

// A run killed while its ssh server is stopped (by hand: ctest ends the
// whole tree) must not leave the server's sessions stopped for ever, with
// the sshfs clients waiting on them.
TEST_F(RealHost, ServerStoppedByAKilledRunIsNotLeftStopped) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  std::vector<int64_t> stopped(32, 0);
  ASSERT_TRUE(InChild(stopped, [](std::vector<int64_t> &out) {
    auto *server = new realhost::SshServer; // never destroyed: the run is gone
    auto *share = new realhost::SshfsMount(*server);
    if (!server->ok() || !share->ok()) {
      out.back() = -1;
      return;
    }
    server->Stop();
    std::vector<pid_t> pids;
    for (pid_t pid : server->Processes())
      if (ProcField(StatusOf(pid), "State").compare(0, 1, "T") == 0)
        pids.push_back(pid);
    for (size_t i = 0; i < pids.size() && i + 1 < out.size(); ++i)
      out[i] = pids[i];
  }));
  ASSERT_NE(stopped.back(), -1) << "the run's ssh server or its share did not start";
  ASSERT_GT(stopped[1], 0) << "the run had no stopped sessions";
  for (int64_t pid : stopped) {
    if (pid <= 0)
      continue;
    SCOPED_TRACE(pid);
    const pid_t p = static_cast<pid_t>(pid);
    bool ended = EndedOrKilled(p);
    for (int i = 0; i < 250 && !ended; ++i) { // one on its way out
      usleep(20000);
      ended = EndedOrKilled(p);
    }
    EXPECT_TRUE(ended) << "a process of the killed run's server is left stopped";
    if (!ended)
      kill(p, SIGKILL);
  }
  realhost::TakeOffLeftovers();
}

// NTFS and exFAT disks driven through FUSE ("fuseblk" in the mount table)
// are named by the file system on the disk, as the superblock gives it
// where no device database has it, and show their sizes.
TEST_F(RealHost, FuseDisksAreNamedByTheirFileSystem) {
  struct ROW {
    realhost::FuseDisk kind;
    const char *label, *fsd;
  } rows[] = {{realhost::FuseDisk::kNtfs3g, "TOLVNTFS", "NTFS"},
              {realhost::FuseDisk::kExfatFuse, "TOLVEXFAT", "EXFAT"}};
  std::string skipped;
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.fsd);
    if (std::string why = realhost::WhyNoFuseDisk(r.kind); !why.empty()) {
      skipped += why + "; ";
      continue;
    }
    realhost::FuseDiskMount disk(r.kind, r.label, 16);
    ASSERT_TRUE(disk.ok()) << disk.error();
    FreshHost();
    ULONG d = DriveLabelled(r.label);
    ASSERT_NE(d, 0u) << "no drive labelled " << r.label;
    Attach a;
    ASSERT_TRUE(QueryAttach(d, a));
    EXPECT_EQ(a.type, FSAT_LOCALDRV);
    EXPECT_EQ(a.fsd, r.fsd);
    struct statvfs sv {};
    ASSERT_EQ(statvfs(disk.mountPoint().c_str(), &sv), 0);
    FSALLOCATE fa;
    ASSERT_EQ(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
    EXPECT_EQ(static_cast<uint64_t>(fa.cSectorUnit) * fa.cbSector * fa.cUnit,
              static_cast<uint64_t>(sv.f_frsize) * sv.f_blocks);
  }
  if (!skipped.empty())
    GTEST_SKIP() << skipped;
}

// A stopped share whose mount point sorts first hides nothing behind it:
// every slow drive is asked at once, and one that answers within the
// second is shown whatever comes before it. The stopped share itself is
// still a drive, with its name and remote name, that tells it got no
// answer.
TEST_F(RealHost, StoppedShareSortingFirstHidesNothingBehindIt) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  if (std::string why = realhost::WhyNoFuseDisk(realhost::FuseDisk::kNtfs3g); !why.empty())
    GTEST_SKIP() << why;
  realhost::TempDir order("tolv-order");
  realhost::SshServer stopped, healthy;
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  ASSERT_TRUE(healthy.ok()) << healthy.error();
  realhost::SshfsMount first(stopped, "", order.path() + "/a-stopped");
  ASSERT_TRUE(first.ok()) << first.error();
  realhost::FuseDiskMount disk(realhost::FuseDisk::kNtfs3g, "TOLVBEHIND", 16,
                               order.path() + "/b-ntfs");
  ASSERT_TRUE(disk.ok()) << disk.error();
  realhost::SshfsMount behind(healthy, "", order.path() + "/c-healthy");
  ASSERT_TRUE(behind.ok()) << behind.error();
  stopped.Stop();

  // A loaded machine may let a live share miss the second; each try is a
  // fresh host with a second of its own.
  APIRET rcBehind = ERROR_NOT_READY;
  for (int attempt = 0; attempt < 3 && rcBehind == ERROR_NOT_READY; ++attempt) {
    FreshHost();
    ULONG a = FindRemote(first.source()), c = FindRemote(behind.source());
    ASSERT_NE(a, 0u) << "the stopped share is no drive";
    ASSERT_NE(c, 0u) << "the share behind it is no drive";
    ASSERT_LT(a, c) << "the stopped share does not come first";
    double start = NowSeconds();
    FSALLOCATE fa;
    EXPECT_EQ(DosQueryFSInfo(a, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
    ULONG b = DriveLabelled("TOLVBEHIND");
    ASSERT_NE(b, 0u) << "the NTFS disk behind the stopped share is hidden";
    EXPECT_EQ(DosQueryFSInfo(b, FSIL_ALLOC, &fa, sizeof fa), NO_ERROR);
    rcBehind = DosQueryFSInfo(c, FSIL_ALLOC, &fa, sizeof fa);
    double took = NowSeconds() - start;
    EXPECT_LT(took, 2.0) << "the stopped share held the program for " << took << " s";
    Attach at;
    ASSERT_TRUE(QueryAttach(a, at));
    EXPECT_EQ(at.fsd, "SSHFS");
    EXPECT_EQ(at.data, first.source());
  }
  EXPECT_EQ(rcBehind, NO_ERROR) << "the healthy share behind the stopped one got no answer";
}

// A helper keeps nothing of the program's but the pipe it answers on and
// /dev/null on its standard descriptors: not the program's standard
// output, its sockets (the display connection) nor its files. Its copies
// of files on a file system that may not answer are the exception until
// it has answered.
TEST_F(RealHost, HelperKeepsOnlyItsPipe) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();
  // the program's own: a socket, a file, a pipe on its standard output
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  int file = open("/proc/self/status", O_RDONLY);
  ASSERT_GE(file, 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int savedOut = dup(1);
  dup2(fds[1], 1);
  server.Stop();
  const std::vector<pid_t> before = realhost::ChildPids();
  FreshHost();
  ULONG d = FindRemote(share.source()); // starts the helpers
  std::vector<std::string> seen;
  pid_t helper = 0;
  for (pid_t pid : realhost::ChildPids())
    if (std::find(before.begin(), before.end(), pid) == before.end())
      helper = pid;
  // its descriptors once it has made ready and asks (or is stuck asking)
  for (int i = 0; helper > 0 && i < 100; ++i) {
    usleep(5000);
    seen.clear();
    std::string dir = "/proc/" + std::to_string(helper) + "/fd";
    DIR *dd = opendir(dir.c_str());
    if (!dd)
      break;
    while (dirent *e = readdir(dd)) {
      if (e->d_name[0] == '.')
        continue;
      char target[256] = {};
      ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
      seen.push_back(std::string(e->d_name) + " " + std::string(target, n > 0 ? n : 0));
    }
    closedir(dd);
    if (seen.size() <= 4)
      break;
  }
  dup2(savedOut, 1);
  close(savedOut);
  close(fds[0]);
  close(fds[1]);
  close(sock);
  close(file);
  FSALLOCATE fa;
  EXPECT_EQ(DosQueryFSInfo(d, FSIL_ALLOC, &fa, sizeof fa), ERROR_NOT_READY);
  server.Continue();
  ASSERT_GT(helper, 0) << "no helper was started";
  std::sort(seen.begin(), seen.end(),
            [](const std::string &a, const std::string &b) { return std::stoi(a) < std::stoi(b); });
  ASSERT_EQ(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen[0], "0 /dev/null");
  EXPECT_EQ(seen[1], "1 /dev/null");
  EXPECT_EQ(seen[2], "2 /dev/null");
  EXPECT_NE(seen[3].find(" pipe:["), std::string::npos) << seen[3];
}

// Under a cgroup memory limit the physical memory is the limit where it is
// below the machine's, and no figure of what a process can get exceeds
// what the limit leaves.
TEST_F(RealHost, MemoryUnderACgroupLimit) {
  if (std::string why = realhost::WhyNoMemoryCgroup(); !why.empty())
    GTEST_SKIP() << why;
  const uint64_t limit = 1ull << 30;
  realhost::MemoryCgroup group(limit);
  ASSERT_TRUE(group.ok()) << group.error();
  // joined, physical, public, private, shared
  std::vector<int64_t> got(5, 0);
  ASSERT_TRUE(InChild(got, [&](std::vector<int64_t> &out) {
    std::ofstream join(group.procsFile());
    join << getpid() << std::flush;
    if (!join)
      return;
    out[0] = 1;
    FreshHost();
    const ULONG index[] = {QSV_TOTPHYSMEM, QSV_TOTAVAILMEM, QSV_MAXPRMEM, QSV_MAXSHMEM};
    for (int i = 0; i < 4; ++i) {
      uint64_t v = 0;
      out[i + 1] = DosQuerySysInfo(index[i], index[i], &v, sizeof v) == NO_ERROR
                       ? static_cast<int64_t>(v)
                       : -1;
    }
  }));
  ASSERT_EQ(got[0], 1) << "could not join " << group.path();
  uint64_t memTotal = ProcKb("/proc/meminfo", "MemTotal") * 1024;
  EXPECT_EQ(static_cast<uint64_t>(got[1]), std::min(limit, memTotal));
  for (int i = 2; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(got[i], 0);
    EXPECT_LE(static_cast<uint64_t>(got[i]), limit);
  }
  // the child used little of it
  EXPECT_GT(static_cast<uint64_t>(got[2]), limit / 2);
}

} // namespace
