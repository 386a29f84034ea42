/*
 * Builds a temporary directory tree that plays the part of a Linux host, and checks the drive
 * table read from it. SetUp points roots into the tree and saves the current host, which TearDown
 * puts back. A test fills the tree with Write, MakeDir and lines from MountLine, calls Start, and
 * then uses ReadDriveTable and ExpectCleanDriveTable, which share the global Drv.
 */
#include "odd_host.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixture_tree.h"

namespace fs = std::filesystem;

OddHost::TempDir::TempDir() {
  char templ[] = "/tmp/tolv-odd-XXXXXX";
  // mkdtemp replaces the X's in place, so the array must be writable. On failure path_ stays
  // empty, which SetUp asserts against and the destructor skips.
  if (mkdtemp(templ))
    path_ = templ;
}

OddHost::TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
}

std::string RowName(std::string what) {
  for (char &c : what)
    if (!isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return what;
}

void OddHost::SetUp() {
  ASSERT_FALSE(tmp_.path().empty());
  roots = fixture::RootsUnder(tmp_.path(), "fs");
  for (const char *d : {"proc", "sys", "udev", "disk", "etc", "usrlib", "shm", "fs"})
    MakeDir(d);
  before_ = dos::SetHost(nullptr); // the Linux host answers
  std::memset(Drv, 0, sizeof Drv);
  std::memset(&Mem, 0, sizeof Mem);
  std::memset(&Sys, 0, sizeof Sys);
}

void OddHost::TearDown() {
  dos::ResetLinuxHost();
  dos::SetHost(before_);
}

void OddHost::Write(const std::string &rel, const std::string &content) {
  // A failed ASSERT leaves only this helper; the calling test runs on, marked as failed.
  ASSERT_TRUE(fixture::WriteFile(Path(rel), content)) << Path(rel);
}

void OddHost::MakeDir(const std::string &rel) {
  std::error_code ec;
  fs::create_directories(Path(rel), ec);
  ASSERT_FALSE(ec) << rel.size() << " characters: " << ec.message();
}

void OddHost::Remove(const std::string &rel) {
  fs::remove_all(Path(rel));
}

void OddHost::Start() {
  dos::LinuxHostWithRoots(roots);
}

std::string EscapeMountField(const std::string &field) {
  std::string out;
  for (unsigned char c : field) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      char esc[5];
      // Always three octal digits: a blank becomes \040, which with the terminator fills all five
      // bytes.
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string MountLine(int id, const std::string &majMin, const std::string &root,
                      const std::string &point, const std::string &type,
                      const std::string &source) {
  // With id 7, 8:1, root /, point "/mnt/my disk", ext4 and /dev/sda1 this gives "7 1 8:1 /
  // /mnt/my\040disk rw,relatime shared:7 - ext4 /dev/sda1 rw".
  return std::to_string(id) + " 1 " + majMin + " " + EscapeMountField(root) + " " +
         EscapeMountField(point) + " rw,relatime shared:" + std::to_string(id) + " - " +
         EscapeMountField(type) + " " + EscapeMountField(source) + " rw\n";
}

static bool Terminated(const char *field, size_t capacity) {
  return std::memchr(field, 0, capacity) != nullptr;
}

void ExpectCleanDriveTable() {
  static const DRIVE kZero{};
  EXPECT_EQ(std::memcmp(&Drv[0], &kZero, sizeof kZero), 0) << "A: was written";
  EXPECT_EQ(std::memcmp(&Drv[1], &kZero, sizeof kZero), 0) << "B: was written";
  // Drives count from 1, so C: is n = 3 and sits in Drv[2].
  for (int n = 3; n <= 26; ++n) {
    const DRIVE &d = Drv[n - 1];
    SCOPED_TRACE(std::string("drive ") + static_cast<char>('A' + n - 1));
    // These stop the check at once, because the string comparisons below would read past an
    // unterminated field.
    ASSERT_TRUE(Terminated(d.Drv, sizeof d.Drv));
    ASSERT_TRUE(Terminated(d.VolumeLabel, sizeof d.VolumeLabel));
    ASSERT_TRUE(Terminated(d.FS_iType, sizeof d.FS_iType));
    ASSERT_TRUE(Terminated(d.FS_FSDName, sizeof d.FS_FSDName));
    ASSERT_TRUE(Terminated(d.FS_FSAData, sizeof d.FS_FSAData));
    std::string name = std::string(1, static_cast<char>('A' + n - 1)) + ":";
    EXPECT_TRUE(d.Drv == name || std::string(d.Drv) == "N/A") << d.Drv;
    std::string tag = d.FS_iType;
    EXPECT_TRUE(tag.empty() || tag == "CHAR   " || tag == "DEV    " || tag == "LOCAL  " ||
                tag == "REMOTE " || tag == "unknown")
        << tag;
    if (d.FS_FSAData[0] != '\0') {
      EXPECT_EQ(tag, "REMOTE ");
    }
  }
}

void ReadDriveTable() {
  std::memset(Drv, 0, sizeof Drv);
  GetDiskInfo();
}
