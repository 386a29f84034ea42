// The program on the real host, seen from outside: tolvane-snapshot
// captures every page, and the captured texts are compared with what
// Linux itself reports (statvfs, /proc/uptime, /proc/meminfo), also with
// a loop-mounted ext4 image and an sshfs mount made for the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
