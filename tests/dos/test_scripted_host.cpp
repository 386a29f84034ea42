// The scripted host that the program's tests install answers file calls
// as the Linux host does: the same files, opened by the same paths, give
// the same return codes and bytes on both, so that a test that passes on
// the scripted host means the program works on a real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/linux/linuxhost.h"
#include "doscalls.h"
#include "fixture_tree.h"
#include "scripted_host.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path &p, const std::string &text) {
  ASSERT_TRUE(fixture::WriteFile(p, text)) << p;
}

const char *const kKernel = "Internal revision 14.104a_W4\r\n";
const char *const kLevel = "level file";
const char *const kReadme = "read me";

// Two drives: C: with the boot files, D: with one file. The Linux host
// reads them from a directory tree, the scripted host from its script.
class BothHosts : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/tolv-both-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    // no virtual boot files: only what is written here
    dos::LinuxRoots roots = fixture::RootsUnder(dir_);
    Write(dir_ / "mountinfo", "28 1 8:1 / / rw - ext4 /dev/tolv-none-1 rw\n"
                              "30 28 8:2 / /data rw - ext4 /dev/tolv-none-2 rw\n");
    Write(dir_ / "root/OS2KRNL", kKernel);
    Write(dir_ / "root/OS2/INSTALL/SYSLEVEL.OS2", kLevel);
    Write(dir_ / "root/data/Readme.txt", kReadme);
    linux_ = dos::NewLinuxHost(roots);

    scripted_.AddFile("C:\\OS2KRNL", kKernel);
    scripted_.AddFile("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", kLevel);
    scripted_.AddFile("D:\\Readme.txt", kReadme);
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The two hosts, each with its name for the failure messages.
  std::vector<std::pair<const char *, dos::Host *>> Hosts() {
    return {{"Linux host", linux_.get()}, {"scripted host", &scripted_}};
  }

  // Opens path through the entry points and reads it whole.
  static APIRET ReadAll(const std::string &path, std::string &out) {
    HFILE hf = 0;
    ULONG action = 0;
    out.clear();
    APIRET rc =
        DosOpen(path.c_str(), &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, 0x1A0, nullptr);
    if (rc != NO_ERROR)
      return rc;
    char buf[5];
    ULONG got = 0;
    while ((rc = DosRead(hf, buf, sizeof buf, &got)) == NO_ERROR && got > 0)
      out.append(buf, got);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    return rc;
  }

  fs::path dir_;
  std::unique_ptr<dos::Host> linux_;
  ScriptedHost scripted_;
};

TEST_F(BothHosts, PathsOpenAlike) {
  struct Row {
    std::string path;
    APIRET rc;
    const char *content;
  };
  const std::vector<Row> rows = {
      {"C:\\OS2KRNL", NO_ERROR, kKernel},
      {"c:\\os2krnl", NO_ERROR, kKernel},
      {"C:/OS2KRNL", NO_ERROR, kKernel},
      {"\\OS2KRNL", NO_ERROR, kKernel}, // the current drive is C:
      {"C:OS2KRNL", NO_ERROR, kKernel},
      {"C:\\\\OS2KRNL", NO_ERROR, kKernel},
      {"C:\\.\\OS2KRNL", NO_ERROR, kKernel},
      {"C:\\OS2\\..\\OS2KRNL", NO_ERROR, kKernel},
      {"C:\\..\\OS2KRNL", NO_ERROR, kKernel}, // ".." stops at the root
      {"C:\\OS2KRNL\\", NO_ERROR, kKernel},
      {"C:\\os2\\install\\syslevel.os2", NO_ERROR, kLevel},
      {"C:\\OS2/INSTALL\\SYSLEVEL.OS2", NO_ERROR, kLevel},
      {"D:\\README.TXT", NO_ERROR, kReadme},
      {"C:\\MISSING", ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\OS2\\INSTALL\\MISSING", ERROR_FILE_NOT_FOUND, nullptr},
      {"D:\\OS2KRNL", ERROR_FILE_NOT_FOUND, nullptr}, // each drive holds its own files
      {"C:\\NODIR\\SYSLEVEL.OS2", ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\OS2\\NODIR\\SYSLEVEL.OS2", ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\OS2KRNL\\X", ERROR_PATH_NOT_FOUND, nullptr}, // a file is no directory
      {"C:\\A:B", ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\OS2\\INSTALL", ERROR_ACCESS_DENIED, nullptr}, // a directory is no file
      {"C:\\OS2", ERROR_ACCESS_DENIED, nullptr},
      {"C:\\", ERROR_ACCESS_DENIED, nullptr},
      {"C:", ERROR_ACCESS_DENIED, nullptr},
      {"E:\\OS2KRNL", ERROR_INVALID_DRIVE, nullptr},
      {"Z:\\OS2KRNL", ERROR_INVALID_DRIVE, nullptr},
      {":\\OS2KRNL", ERROR_INVALID_DRIVE, nullptr},
      {"1:\\OS2KRNL", ERROR_INVALID_DRIVE, nullptr},
      {"C:\\" + std::string(256, 'N'), ERROR_FILENAME_EXCED_RANGE, nullptr},
      {"C:\\" + std::string(255, 'N'), ERROR_FILE_NOT_FOUND, nullptr},
  };
  for (const auto &[name, host] : Hosts()) {
    dos::Host *before = dos::SetHost(host);
    for (const Row &r : rows) {
      SCOPED_TRACE(std::string(name) + ": " + r.path.substr(0, 40));
      std::string bytes;
      EXPECT_EQ(ReadAll(r.path, bytes), r.rc);
      if (r.content) {
        EXPECT_EQ(bytes, r.content);
      }
    }
    dos::SetHost(before);
  }
}

// At most 64 files are open at once, whatever they are; a closed one makes
// room again. A probe that forgets to close its file runs out of handles
// on a real host after that many calls.
TEST_F(BothHosts, OpenFilesAreBounded) {
  for (const auto &[name, host] : Hosts()) {
    SCOPED_TRACE(name);
    dos::Host *before = dos::SetHost(host);
    std::vector<HFILE> open;
    HFILE hf = 0;
    ULONG action = 0;
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(DosOpen("C:\\OS2KRNL", &hf, &action, 0, 0, 1, 0x1A0, nullptr), NO_ERROR) << i;
      open.push_back(hf);
    }
    EXPECT_EQ(DosOpen("D:\\README.TXT", &hf, &action, 0, 0, 1, 0x1A0, nullptr),
              ERROR_TOO_MANY_OPEN_FILES);
    ASSERT_EQ(DosClose(open[10]), NO_ERROR);
    EXPECT_EQ(DosOpen("D:\\README.TXT", &hf, &action, 0, 0, 1, 0x1A0, nullptr), NO_ERROR);
    open[10] = hf;
    for (HFILE h : open)
      EXPECT_EQ(DosClose(h), NO_ERROR);
    dos::SetHost(before);
  }
}

// The host's own seek, below the entry point's checks: each origin, a
// position before the start, one past the end, an origin there is not.
TEST_F(BothHosts, SeeksAlike) {
  struct Row {
    int64_t distance;
    ULONG method;
    APIRET rc;
    uint64_t pos; // after the call, asked from FILE_CURRENT
  };
  const std::vector<Row> rows = {
      {5, FILE_BEGIN, NO_ERROR, 5},
      {2, FILE_CURRENT, NO_ERROR, 7},
      {-8, FILE_CURRENT, ERROR_NEGATIVE_SEEK, 7},
      {-1, FILE_END, NO_ERROR, 29},
      {4, FILE_END, NO_ERROR, 34},
      {-31, FILE_END, ERROR_NEGATIVE_SEEK, 34},
      {-1, FILE_BEGIN, ERROR_NEGATIVE_SEEK, 34},
      {0, 3, ERROR_INVALID_FUNCTION, 34},
  };
  for (const auto &[name, host] : Hosts()) {
    HFILE hf = 0;
    ASSERT_EQ(host->FileOpen("C:\\OS2KRNL", 1, 0x1A0, hf), NO_ERROR) << name;
    for (const Row &r : rows) {
      SCOPED_TRACE(testing::Message() << name << ": " << r.distance << " from " << r.method);
      uint64_t pos = 12345;
      EXPECT_EQ(host->FileSeek(hf, r.distance, r.method, pos), r.rc);
      if (r.rc != NO_ERROR) {
        EXPECT_EQ(pos, 12345u); // left as it was
      }
      ASSERT_EQ(host->FileSeek(hf, 0, FILE_CURRENT, pos), NO_ERROR);
      EXPECT_EQ(pos, r.pos);
    }
    ULONG got = 7;
    char c;
    EXPECT_EQ(host->FileRead(hf, &c, 1, got), NO_ERROR) << name; // past the end
    EXPECT_EQ(got, 0u) << name;
    EXPECT_EQ(host->FileClose(hf), NO_ERROR) << name;
    EXPECT_EQ(host->FileClose(hf), ERROR_INVALID_HANDLE) << name;
    EXPECT_EQ(host->FileRead(hf, &c, 1, got), ERROR_INVALID_HANDLE) << name;
  }
}

} // namespace
