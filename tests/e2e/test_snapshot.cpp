// The program on the real host, seen from outside: tolvane-snapshot
// captures every page, and the captured texts are compared with what
// Linux itself reports (statvfs, /proc/uptime, /proc/meminfo), also with
// a loop-mounted ext4 image and an sshfs mount made for the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "realhost.h"

namespace {

// One page capture, as tolvane-snapshot writes it: the page's controls,
// each with its id and text. Returns the texts by control id.
std::map<unsigned, std::string> ReadPage(const std::string &path) {
  std::map<unsigned, std::string> texts;
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly))
    return texts;
  const QJsonArray controls = QJsonDocument::fromJson(f.readAll()).object()["controls"].toArray();
  for (const QJsonValue &c : controls)
    texts[(unsigned)c.toObject()["id"].toInt()] = c.toObject()["text"].toString().toStdString();
  return texts;
}

struct Snapshot {
  realhost::TempDir dir{"tolv-e2e"};
  std::map<unsigned, std::string> page[5];
  std::string output;
  int rc = -1;
  // a program the tool is run under (its arguments included), if any
  std::vector<std::string> runUnder;

  // env: NAME=VALUE settings for the tool; asLimit: a limit on its address
  // space in bytes, 0 for none
  void Take(const std::vector<std::string> &env = {}, uint64_t asLimit = 0) {
    std::vector<std::string> argv = runUnder;
    if (asLimit) {
      argv.push_back("prlimit");
      argv.push_back("--as=" + std::to_string(asLimit));
    }
    argv.push_back("env");
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(TOLV_SNAPSHOT);
    argv.push_back(dir.path());
    rc = realhost::RunCommand(argv, &output, 60000);
    for (int n = 1; n <= 4; n++)
      page[n] = ReadPage(dir.path() + "/page" + std::to_string(n) + ".json");
    // TOLV_E2E_KEEP=DIR keeps a copy of the captures to look at
    if (const char *keep = getenv("TOLV_E2E_KEEP"))
      realhost::RunCommand({"cp", "-r", dir.path(), keep});
  }
};

// The kilobytes the pages show for a file system: "%8.0lf" of bytes / 1024.
std::string Kilobytes(double bytes) {
  char buf[64];
  snprintf(buf, sizeof buf, "%8.0lf", bytes / 1024.0);
  return buf;
}

struct Sizes {
  double total = 0, avail = 0;
};
Sizes StatSizes(const std::string &path) {
  struct statvfs st = {};
  Sizes s;
  if (statvfs(path.c_str(), &st) == 0) {
    s.total = (double)st.f_blocks * st.f_frsize;
    s.avail = (double)st.f_bavail * st.f_frsize;
  }
  return s;
}

// The row of a drives page whose cell in column `column` (e.g. 3200 for
// the label) reads `text`, 0 when none does.
int FindRow(const std::map<unsigned, std::string> &pg, unsigned column, const std::string &text) {
  for (int r = 1; r <= 16; r++) {
    auto it = pg.find(column + r);
    if (it != pg.end() && it->second == text)
      return r;
  }
  return 0;
}

std::string Cell(const std::map<unsigned, std::string> &pg, unsigned id) {
  auto it = pg.find(id);
  return it == pg.end() ? "<none>" : it->second;
}

// Links already in the directory (put there by someone else, in a shared
// directory) are replaced by the captures, never written through.
TEST(Snapshot, LinksInTheDirectoryAreReplacedNotWrittenThrough) {
  realhost::TempDir outside("tolv-victim");
  const std::string victim = outside.path() + "/victim", kept = "not to be overwritten\n";
  { std::ofstream(victim) << kept; }
  Snapshot snap;
  const std::string png = snap.dir.path() + "/page1.png", json = snap.dir.path() + "/page2.json";
  ASSERT_EQ(symlink(victim.c_str(), png.c_str()), 0);
  ASSERT_EQ(link(victim.c_str(), json.c_str()), 0);
  snap.Take();
  ASSERT_EQ(snap.rc, 0) << snap.output;
  std::stringstream now;
  now << std::ifstream(victim).rdbuf();
  EXPECT_EQ(now.str(), kept);
  struct stat st {};
  ASSERT_EQ(lstat(png.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "page1.png is still a link";
  ASSERT_EQ(lstat(json.c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u) << "page2.json is still the victim's second name";
  EXPECT_GT(snap.page[2].size(), 20u);
  // nothing but the captures is left behind
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(snap.dir.path()))
    files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 8);
}

// Running time and physical memory match the kernel's own figures.
TEST(Snapshot, SystemAndMemoryMatchTheHost) {
  Snapshot snap;
  snap.Take();
  ASSERT_EQ(snap.rc, 0) << snap.output;

  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  std::string minutes = Cell(snap.page[1], 1012);
  // "%7.2Lf": at least seven characters, eight from 10000 minutes up
  ASSERT_TRUE(std::regex_match(minutes, std::regex(" *[0-9]+\\.[0-9][0-9]"))) << minutes;
  ASSERT_GE(minutes.size(), 7u) << minutes;
  EXPECT_NEAR(std::stod(minutes), uptime / 60.0, 1.0);

  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long long kb = 0;
  while (meminfo >> key >> kb && key != "MemTotal:")
    meminfo.ignore(256, '\n');
  ASSERT_EQ(key, "MemTotal:");
  char want[64];
  snprintf(want, sizeof want, "%10llu KB", kb);
  EXPECT_EQ(Cell(snap.page[2], 2015), want);

  // every page got its four tabs' worth of controls
  for (int n = 1; n <= 4; n++)
    EXPECT_GT(snap.page[n].size(), 20u) << "page " << n;
}

// A user's locale with a decimal comma leaves the pages' figures as the
// program formats them: "%7.2Lf" and "%4.1f ms" with a point.
TEST(Snapshot, DecimalPointInAnyLocale) {
  realhost::TempDir locales("tolv-locale");
  std::string out;
  if (realhost::RunCommand(
          {"localedef", "-i", "de_DE", "-f", "UTF-8", locales.path() + "/de_DE.UTF-8"}, &out,
          60000) != 0)
    GTEST_SKIP() << "cannot make a de_DE locale: " << out;
  Snapshot snap;
  snap.Take({"LOCPATH=" + locales.path(), "LC_ALL=de_DE.UTF-8"});
  ASSERT_EQ(snap.rc, 0) << snap.output;
  std::string minutes = Cell(snap.page[1], 1012), tick = Cell(snap.page[2], 2013);
  EXPECT_TRUE(std::regex_match(minutes, std::regex(" *[0-9]+\\.[0-9][0-9]"))) << minutes;
  EXPECT_TRUE(std::regex_match(tick, std::regex(" *[0-9]+\\.[0-9] ms"))) << tick;
}

// Under a limit on the address space the program needs no more room than
// it needs with a single arena of the C library's allocator: a second
// thread would reserve one of its own (64 MB), and the font library does
// not survive the allocation that then fails.
TEST(Snapshot, AnAddressSpaceLimitCostsNoArena) {
#if TOLV_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve far more address space than any limit";
#else
  auto runs = [](uint64_t mb, bool fOneArena) {
    Snapshot snap;
    snap.Take(fOneArena ? std::vector<std::string>{"MALLOC_ARENA_MAX=1"}
                        : std::vector<std::string>{},
              mb << 20);
    return snap.rc == 0;
  };
  // the least limit, in MB, at which it runs with one arena
  uint64_t lo = 16, hi = 2048;
  ASSERT_TRUE(runs(hi, true)) << "does not run even within " << hi << " MB";
  while (hi - lo > 2) {
    uint64_t mid = (lo + hi) / 2;
    (runs(mid, true) ? hi : lo) = mid;
  }
  Snapshot snap;
  snap.Take({}, (hi + 8) << 20);
  EXPECT_EQ(snap.rc, 0) << "within " << hi + 8 << " MB (" << hi << " MB with one arena):\n"
                        << snap.output;
  EXPECT_GT(snap.page[1].size(), 20u);
#endif
}

TEST(Snapshot, LoopExt4OnLocalPage) {
  if (std::string why = realhost::WhyNoLoopMount(); !why.empty())
    GTEST_SKIP() << why;
  realhost::LoopExt4Mount disk("TOLVTEST", 16);
  ASSERT_TRUE(disk.ok()) << disk.error();

  Snapshot snap;
  snap.Take();
  ASSERT_EQ(snap.rc, 0) << snap.output;

  const auto &pg = snap.page[3];
  // the drive rows the page shows (16 at the most)
  int rows = 0;
  while (rows < 16 && Cell(pg, 3101 + rows).size() == 2)
    ++rows;
  int r = FindRow(pg, 3200, "TOLVTEST");
  if (r == 0 && rows == 16)
    GTEST_SKIP() << "this machine's own drives fill the Local drives page";
  ASSERT_GT(r, 0) << "no row labelled TOLVTEST on the Local drives page";
  Sizes s = StatSizes(disk.mountPoint());
  ASSERT_GT(s.total, 0);
  EXPECT_EQ(Cell(pg, 3400 + r), Kilobytes(s.total));
  EXPECT_EQ(Cell(pg, 3500 + r), Kilobytes(s.avail));
  EXPECT_EQ(Cell(pg, 3100 + r).size(), 2u);
  EXPECT_EQ(Cell(pg, 3100 + r)[1], ':');
  EXPECT_EQ(Cell(pg, 3300 + r), "EXT4"); // the file-system type in upper case
  // not listed as a remote drive
  EXPECT_EQ(FindRow(snap.page[4], 4200, "TOLVTEST"), 0);
  // the totals row is one below the drive rows, while the grid has room
  // for it (up to 14 local drives)
  if (rows <= 14) {
    EXPECT_EQ(Cell(pg, 3200 + rows + 2), "Total:") << rows << " drive rows";
  }
}

TEST(Snapshot, SshfsOnRemotePage) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();

  Snapshot snap;
  snap.Take();
  ASSERT_EQ(snap.rc, 0) << snap.output;

  const auto &pg = snap.page[4];
  int r = FindRow(pg, 4600, share.source() + " ");
  ASSERT_GT(r, 0) << "no row with remote name " << share.source() << " on the Remote page";
  Sizes s = StatSizes(share.mountPoint());
  ASSERT_GT(s.total, 0);
  EXPECT_EQ(Cell(pg, 4400 + r), Kilobytes(s.total));
  // the share's free space may move a little while the test runs
  EXPECT_NEAR(std::stod(Cell(pg, 4500 + r)), s.avail / 1024.0, s.total / 1024.0 * 0.01 + 1);
  EXPECT_EQ(Cell(pg, 4100 + r).size(), 2u);
  EXPECT_EQ(Cell(pg, 4300 + r), "SSHFS");
  // not on the Local drives page
  EXPECT_EQ(FindRow(snap.page[3], 3100, Cell(pg, 4100 + r)), 0);
}

// Shares whose server is stopped stay on the Remote drives page, with
// their names, marked as giving no answer, and hide neither the share of a
// live server nor the NTFS disk. Nothing the program leaves behind holds
// its output: "tolvane-snapshot DIR | cat" ends with the program.
TEST(Snapshot, StoppedSharesAreListedAndMarked) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  realhost::SshServer stopped, healthy;
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  ASSERT_TRUE(healthy.ok()) << healthy.error();
  std::vector<std::unique_ptr<realhost::SshfsMount>> stuck;
  for (int i = 0; i < 3; i++) {
    stuck.push_back(std::make_unique<realhost::SshfsMount>(stopped));
    ASSERT_TRUE(stuck.back()->ok()) << stuck.back()->error();
  }
  realhost::SshfsMount live(healthy);
  ASSERT_TRUE(live.ok()) << live.error();
  std::unique_ptr<realhost::FuseDiskMount> disk;
  if (realhost::WhyNoFuseDisk(realhost::FuseDisk::kNtfs3g).empty()) {
    disk = std::make_unique<realhost::FuseDiskMount>(realhost::FuseDisk::kNtfs3g, "TOLVNTFS", 16);
    ASSERT_TRUE(disk->ok()) << disk->error();
  }
  stopped.Stop();

  Snapshot snap;
  snap.runUnder = {"sh", "-c", "\"$@\" | cat", "sh"};
  snap.Take();
  stopped.Continue();
  ASSERT_EQ(snap.rc, 0) << "the snapshot piped into cat did not end:\n" << snap.output;

  const auto &pg = snap.page[4];
  for (const auto &share : stuck) {
    SCOPED_TRACE(share->source());
    int r = FindRow(pg, 4600, share->source() + " ");
    ASSERT_GT(r, 0) << "the stopped share is not on the Remote drives page";
    EXPECT_EQ(Cell(pg, 4100 + r).size(), 2u);
    EXPECT_EQ(Cell(pg, 4300 + r), "SSHFS");
    EXPECT_EQ(Cell(pg, 4400 + r), "no answer");
    EXPECT_EQ(Cell(pg, 4500 + r), "");
  }
  int r = FindRow(pg, 4600, live.source() + " ");
  ASSERT_GT(r, 0) << "the live share is hidden";
  EXPECT_EQ(Cell(pg, 4400 + r), Kilobytes(StatSizes(live.mountPoint()).total));
  if (disk) {
    int d = FindRow(snap.page[3], 3200, "TOLVNTFS");
    ASSERT_GT(d, 0) << "the NTFS disk is hidden";
    EXPECT_EQ(Cell(snap.page[3], 3300 + d), "NTFS");
    EXPECT_EQ(Cell(snap.page[3], 3400 + d), Kilobytes(StatSizes(disk->mountPoint()).total));
  }
}

// More local file systems than rows and letters: the totals row is there
// and sums every local drive with a letter, those without a row too, and
// the row below it says how many the page left out.
TEST(Snapshot, MoreLocalDrivesThanRowsAndLetters) {
  if (std::string why = realhost::WhyNoLoopMount(); !why.empty())
    GTEST_SKIP() << why;
  Snapshot before;
  before.Take();
  ASSERT_EQ(before.rc, 0) << before.output;
  int own = 0; // this machine's own local drives
  while (own < 16 && Cell(before.page[3], 3101 + own).size() == 2)
    ++own;
  if (own > 13 || own + 2 > 16 || Cell(before.page[3], 3200 + own + 2) != "Total:")
    GTEST_SKIP() << "this machine's own drives fill the Local drives page";
  if (FindRow(before.page[4], 4100, "C:") || Cell(before.page[4], 4101).size() == 2)
    GTEST_SKIP() << "this machine has remote drives, which take letters too";
  const double ownTotal = std::stod(Cell(before.page[3], 3400 + own + 2));

  const int images = 26 - own; // two more than there are letters
  std::vector<std::unique_ptr<realhost::LoopExt4Mount>> disks;
  for (int i = 0; i < images; i++) {
    disks.push_back(std::make_unique<realhost::LoopExt4Mount>("TOLVMANY", 2));
    ASSERT_TRUE(disks.back()->ok()) << disks.back()->error();
  }
  const double imageKb = StatSizes(disks[0]->mountPoint()).total / 1024.0;

  Snapshot snap;
  snap.Take();
  ASSERT_EQ(snap.rc, 0) << snap.output;
  const auto &pg = snap.page[3];
  for (int r = 1; r <= 13; r++)
    EXPECT_EQ(Cell(pg, 3100 + r).size(), 2u) << "row " << r;
  EXPECT_EQ(Cell(pg, 3214), "");
  EXPECT_EQ(Cell(pg, 3215), "Total:");
  // C: to Z: are this machine's drives and 24 - own images
  char want[64];
  snprintf(want, sizeof want, "%9.0lf", ownTotal + (24 - own) * imageKb);
  EXPECT_EQ(Cell(pg, 3415), want);
  // 24 - 13 drives without a row and two without a letter
  EXPECT_EQ(Cell(pg, 3216), "+13 not shown");
}

// A program killed while its helpers are stuck on a stopped share leaves
// no window behind: no helper holds its display connection.
TEST(Snapshot, KilledProgramLeavesNoWindow) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  for (const char *tool : {"Xvfb", "xdotool"})
    if (realhost::RunCommand({"sh", "-c", std::string("command -v ") + tool}) != 0)
      GTEST_SKIP() << "no " << tool << " installed";
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount a(server), b(server);
  ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();

  // a display of the test's own
  realhost::TempDir run("tolv-xvfb");
  pid_t xvfb = -1;
  std::string display;
  for (int n = 200 + getpid() % 300, tries = 0; tries < 20 && display.empty(); n++, tries++) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (access(socket.c_str(), F_OK) == 0 ||
        access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
      continue;
    xvfb = fork();
    if (xvfb == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; i++)
      usleep(20000);
    if (access(socket.c_str(), F_OK) == 0)
      display = ":" + std::to_string(n);
    else {
      kill(xvfb, SIGKILL);
      waitpid(xvfb, nullptr, 0);
      xvfb = -1;
    }
  }
  ASSERT_FALSE(display.empty()) << "no Xvfb could start";
  struct EndX {
    pid_t pid;
    ~EndX() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } endX{xvfb};

  server.Stop();
  pid_t program = fork();
  if (program == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl(TOLV_PROGRAM, TOLV_PROGRAM, nullptr);
    _exit(127);
  }
  const std::string pid = std::to_string(program);
  std::string found;
  int rc = realhost::RunCommand(
      {"env", "DISPLAY=" + display, "xdotool", "search", "--sync", "--onlyvisible", "--pid", pid},
      &found, 20000);
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  ASSERT_EQ(rc, 0) << "the program showed no window: " << found;

  // the window goes with the program, at once
  bool gone = false;
  for (int i = 0; i < 50 && !gone; i++) {
    gone = realhost::RunCommand({"env", "DISPLAY=" + display, "xdotool", "search", "--pid", pid},
                                &found, 5000) != 0;
    if (!gone)
      usleep(20000);
  }
  server.Continue();
  EXPECT_TRUE(gone) << "the killed program's window is still there: " << found;
}

} // namespace

// A network drive costs its server one request for the whole start-up:
// one statfs, in its helper, answered once for both drive pages, and no
// other call that reaches the share.
TEST(Snapshot, ANetworkDriveCostsItsServerOneRequest) {
  if (std::string why = realhost::WhyNoSshfs(); !why.empty())
    GTEST_SKIP() << why;
  if (realhost::RunCommand({"strace", "-V"}) != 0)
    GTEST_SKIP() << "strace is not installed";
  realhost::SshServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  realhost::SshfsMount share(server);
  ASSERT_TRUE(share.ok()) << share.error();

  realhost::TempDir traces("tolv-trace");
  std::string trace = traces.path() + "/trace";
  Snapshot snap;
  snap.runUnder = {"strace", "-f", "-qq", "-o", trace, "-e", "trace=%file,%stat,%statfs"};
  snap.Take();
  ASSERT_EQ(snap.rc, 0) << snap.output;
  ASSERT_GT(FindRow(snap.page[4], 4600, share.source() + " "), 0) << "the share is not on the page";

  // 1234  statfs("/tmp/tolv-sshfs-AbC123/mnt", {f_type=0x65735546, ...}) = 0
  std::ifstream in(trace);
  ASSERT_TRUE(in) << trace;
  const std::string quoted = "\"" + share.mountPoint();
  std::string line, calls;
  int statfs = 0, other = 0;
  while (std::getline(in, line)) {
    size_t at = line.find(quoted);
    if (at == std::string::npos)
      continue;
    char next = at + quoted.size() < line.size() ? line[at + quoted.size()] : '\0';
    if (next != '"' && next != '/')
      continue; // another path that starts alike
    (line.find(" statfs(") != std::string::npos ? statfs : other)++;
    calls += line + "\n";
  }
  EXPECT_EQ(statfs, 1) << calls;
  EXPECT_EQ(other, 0) << calls;
}
