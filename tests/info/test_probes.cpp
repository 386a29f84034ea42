// The boot-drive file probes: FindString, the chunk schedule, where the
// value comes from, and the failures that give "not determined\n".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info_fixture.h"

namespace {

const std::string kKrnl = "C:\\OS2KRNL";
const std::string kLevel = "C:\\OS2\\INSTALL\\SYSLEVEL.OS2";
const std::string kKrnlTag = "Internal revision";
const std::string kLevelTag = "SYSLEVEL";
const std::string kNotDetermined = "not determined\n";

// ---- FindString ---------------------------------------------------------------
struct FindCase {
  const char *name;
  std::string find;
  std::string buf;
  ULONG buflen;  // how much of buf may be searched
  long expected; // offset, or -1 for none
};

TEST(FindString, Table) {
  const std::vector<FindCase> cases = {
      {"at start", "SYS", "SYSLEVEL", 8, 0},
      {"in middle", "LEV", "SYSLEVEL", 8, 3},
      {"at very end", "VEL", "SYSLEVEL", 8, 5},
      {"text fills the whole buffer", "SYSLEVEL", "SYSLEVEL", 8, 0},
      {"first of two", "ab", "xxabyyab", 8, 2},
      {"after a false start", "aab", "aaab", 4, 1},
      {"case-sensitive", "level", "SYSLEVEL", 8, -1},
      {"beyond buflen not searched", "VEL", "SYSLEVEL", 7, -1},
      {"buffer shorter than the text", "SYSLEVEL!", "SYSLEVEL", 8, -1},
      {"empty buffer", "S", "", 0, -1},
      {"zero bytes compared as bytes", std::string("a\0b", 3), std::string("xa\0b", 4), 4, 1},
      {"high bytes", "\xF8\x0B", "\x01\xF8\x0B", 3, 1},
  };
  for (const FindCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string buf = c.buf;
    CHAR *found =
        FindString(c.find.data(), static_cast<ULONG>(c.find.size()), buf.data(), c.buflen);
    if (c.expected < 0)
      EXPECT_EQ(found, nullptr);
    else
      EXPECT_EQ(found, buf.data() + c.expected);
  }
}

// ---- the probes ----------------------------------------------------------------
// A file of `size` filler bytes with `text` written at `at` (the file grows
// to hold it).
std::string FileWith(size_t size, size_t at, const std::string &text) {
  std::string f = Filler(size);
  if (f.size() < at + text.size())
    f.resize(at + text.size(), 'x');
  f.replace(at, text.size(), text);
  return f;
}

struct ProbeCase {
  const char *name;
  std::string bytes;
  std::string expected;
  std::vector<uint64_t> reads; // positions of the successful reads; empty: not checked
};

class KernelRevTest : public InfoTest {
protected:
  std::string Run(const std::string &bytes) {
    host.AddFile(kKrnl, bytes);
    CHAR dest[40];
    std::memset(dest, '#', sizeof dest);
    GetKernelRev(dest, "C");
    return dest;
  }
};

TEST_F(KernelRevTest, Table) {
  const std::vector<ProbeCase> cases = {
      {"tag at offset 0, blanks and line ends are part of the value",
       kKrnlTag + " 14.104a_W4\r\nmore text",
       "14.104a_W4\r\nmor",
       {0}},
      {"15 characters at most",
       FileWith(100, 40, kKrnlTag + " ABCDEFGHIJKLMNOPQRS"),
       "ABCDEFGHIJKLMNO",
       {0}},
      {"zero byte ends the value",
       FileWith(100, 40, kKrnlTag + std::string(" 14.1\0XYZ", 9)),
       "14.1",
       {0}},
      {"separator byte is skipped whatever it is",
       FileWith(100, 0, kKrnlTag + "\t8.162"),
       "8.162xxxxxxxxxx",
       {0}},
      {"value cut by the end of the file",
       FileWith(50, 50, kKrnlTag + " 14.1"),
       "14.1",
       {0, 68, 72}},
      {"tag at the very end of the file", FileWith(50, 50, kKrnlTag), "", {0, 68}},
      {"file holds the tag alone", kKrnlTag, "", {0, 18}},
      {"tag is case-sensitive",
       FileWith(100, 10, "internal revision 14.1"),
       kNotDetermined,
       {0, 32751}},
      {"tag 10 bytes before the first chunk's end is found in the second",
       FileWith(70000, 32758, kKrnlTag + " 14.104"),
       "14.104xxxxxxxxx",
       {0, 32751}},
      {"tag at 32751 ends the first chunk; its value is read from the file",
       FileWith(70000, 32751, kKrnlTag + " 14.104a_W4"),
       "14.104a_W4xxxxx",
       {0, 32769}},
      {"value running past the first chunk's end is read from the file",
       FileWith(70000, 32740, kKrnlTag + " 14.104a_W4"),
       "14.104a_W4xxxxx",
       {0, 32758}},
      {"tag in the third chunk",
       FileWith(70000, 65600, kKrnlTag + " 14.086"),
       "14.086xxxxxxxxx",
       {0, 32751, 65502}},
      {"no tag: every chunk until a read returns 0 bytes",
       Filler(70000),
       kNotDetermined,
       {0, 32751, 65502, 98253}},
      {"empty file", "", kNotDetermined, {0}},
      {"value after a short last chunk stops at the end of the file, not at stale bytes",
       FileWith(32800, 32780, kKrnlTag + " 14"),
       "14",
       {0, 32751, 32798, 32800}},
  };
  for (const ProbeCase &c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearCalls();
    EXPECT_EQ(Run(c.bytes), c.expected);
    if (!c.reads.empty()) {
      EXPECT_EQ(host.ReadOffsets(kKrnl), c.reads);
    }
    EXPECT_EQ(host.OpenHandles(), 0u);
  }
}

class CSDLevelTest : public InfoTest {
protected:
  std::string Run(const std::string &bytes) {
    host.AddFile(kLevel, bytes);
    CHAR dest[40];
    std::memset(dest, '#', sizeof dest);
    GetCSDLevel(dest, "C");
    return dest;
  }
};

// A system level record: the tag, then the level 42 bytes after its start.
std::string Level(const std::string &value) {
  return kLevelTag + Filler(42 - kLevelTag.size(), '.') + value;
}

TEST_F(CSDLevelTest, Table) {
  const std::vector<ProbeCase> cases = {
      {"tag at offset 0; the eighth byte is never part",
       Level("XR04000Z") + Filler(100),
       "XR04000",
       {0}},
      {"zero byte ends the value",
       Level(std::string("XR0\0"
                         "4000",
                         8)) +
           Filler(100),
       "XR0",
       {0}},
      {"tag split across the first two chunks",
       FileWith(2000, 506, Level("XR06300")),
       "XR06300",
       {0, 504}},
      {"value past the first chunk's end is read from the file",
       FileWith(2000, 480, Level("XR02100")),
       "XR02100",
       {0, 522}},
      {"value cut by the end of the file", FileWith(300, 300, Level("XR0")), "XR0", {0, 342, 345}},
      {"no tag: chunks at 0, 504, 1008, ...",
       Filler(2000),
       kNotDetermined,
       {0, 504, 1008, 1512, 2016}},
      {"empty file", "", kNotDetermined, {0}},
  };
  for (const ProbeCase &c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearCalls();
    EXPECT_EQ(Run(c.bytes), c.expected);
    if (!c.reads.empty()) {
      EXPECT_EQ(host.ReadOffsets(kLevel), c.reads);
    }
    EXPECT_EQ(host.OpenHandles(), 0u);
  }
}

// In a short last chunk the bytes behind the read count are still those of
// the chunk before. Here the last chunk's last bytes "SYSL" and the earlier
// chunk's "EVEL" at the next place would read as a tag that the file does
// not hold.
TEST_F(CSDLevelTest, ShortLastChunkDoesNotMatchLeftOverBytes) {
  std::string bytes = Filler(600);
  bytes.replace(96, 4, "EVEL");
  bytes.replace(596, 4, "SYSL");
  EXPECT_EQ(Run(bytes), kNotDetermined);
  EXPECT_EQ(host.ReadOffsets(kLevel), (std::vector<uint64_t>{0, 504, 1008}));
}

// The chunk buffer lives across calls: a second, shorter file must not
// find the first file's tag.
TEST_F(CSDLevelTest, SecondCallDoesNotSeeTheFirstFile) {
  EXPECT_EQ(Run(FileWith(512, 300, Level("XR04000"))), "XR04000");
  EXPECT_EQ(Run(Filler(100)), kNotDetermined);
}

TEST_F(KernelRevTest, SecondCallDoesNotSeeTheFirstFile) {
  EXPECT_EQ(Run(FileWith(40000, 20000, kKrnlTag + " 14.104")), "14.104xxxxxxxxx");
  EXPECT_EQ(Run(Filler(1000)), kNotDetermined);
  // Nor copy its value bytes: the tag stands where the first file's did
  // not, and the file ends right after the value's first byte.
  EXPECT_EQ(Run(FileWith(100, 100, kKrnlTag + " 9")), "9");
}

struct FailCase {
  const char *name;
  std::string bytes;
  unsigned failReadAt;
  unsigned failSeekAt;
  APIRET openRc;
  std::string expected;
};

TEST_F(KernelRevTest, Failures) {
  const std::string inFirst = FileWith(70000, 100, kKrnlTag + " 14.104");
  const std::string inSecond = FileWith(70000, 40000, kKrnlTag + " 14.104");
  const std::string nearEnd = FileWith(70000, 32745, kKrnlTag + " 14.104");
  const std::vector<FailCase> cases = {
      {"open fails", inFirst, 0, 0, ERROR_SHARING_VIOLATION, kNotDetermined},
      {"first read fails", inFirst, 1, 0, NO_ERROR, kNotDetermined},
      {"second read fails", inSecond, 2, 0, NO_ERROR, kNotDetermined},
      {"seek fails, tag found in a later chunk", inSecond, 0, 1, NO_ERROR, kNotDetermined},
      {"seek for the value fails", nearEnd, 0, 1, NO_ERROR, kNotDetermined},
      {"read of the value fails", nearEnd, 2, 0, NO_ERROR, kNotDetermined},
      {"failures after the tag was found change nothing", inFirst, 2, 1, NO_ERROR,
       "14.104xxxxxxxxx"},
  };
  for (const FailCase &c : cases) {
    SCOPED_TRACE(c.name);
    host.AddFile(kKrnl, c.bytes);
    host.file(kKrnl).failReadAt = c.failReadAt;
    host.file(kKrnl).failSeekAt = c.failSeekAt;
    host.file(kKrnl).openRc = c.openRc;
    CHAR dest[40] = "old";
    GetKernelRev(dest, "C");
    EXPECT_EQ(std::string(dest), c.expected);
    EXPECT_EQ(host.OpenHandles(), 0u);
  }
}

TEST_F(InfoTest, MissingFilesAndEmptyDriveLetter) {
  CHAR krnl[40] = "old";
  CHAR level[40] = "old";
  GetKernelRev(krnl, "C");
  GetCSDLevel(level, "C");
  EXPECT_EQ(std::string(krnl), kNotDetermined);
  EXPECT_EQ(std::string(level), kNotDetermined);

  // The files exist on C:, but an empty letter names neither.
  host.AddFile(kKrnl, kKrnlTag + " 14.104");
  host.AddFile(kLevel, Level("XR04000"));
  host.ClearCalls();
  GetKernelRev(krnl, "");
  GetCSDLevel(level, "");
  EXPECT_EQ(std::string(krnl), kNotDetermined);
  EXPECT_EQ(std::string(level), kNotDetermined);
  std::vector<std::string> opened;
  for (const auto &c : host.CallsOf(ScriptedHost::Op::Open))
    opened.push_back(c.path);
  EXPECT_EQ(opened, (std::vector<std::string>{":\\OS2KRNL", ":\\OS2\\INSTALL\\SYSLEVEL.OS2"}));
}

TEST_F(InfoTest, ProbesOpenReadOnlyOnTheGivenDrive) {
  host.AddFile("D:\\OS2KRNL", kKrnlTag + " 14.104");
  host.AddFile("D:\\OS2\\INSTALL\\SYSLEVEL.OS2", Level("XR04000"));
  CHAR krnl[40] = "";
  CHAR level[40] = "";
  GetKernelRev(krnl, "D");
  GetCSDLevel(level, "D");
  EXPECT_EQ(std::string(krnl), "14.104");
  EXPECT_EQ(std::string(level), "XR04000");

  auto opens = host.CallsOf(ScriptedHost::Op::Open);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].path, "D:\\OS2KRNL");
  EXPECT_EQ(opens[1].path, "D:\\OS2\\INSTALL\\SYSLEVEL.OS2");
  for (const auto &o : opens) {
    SCOPED_TRACE(o.path);
    EXPECT_EQ(o.openFlags, 0x0001u); // open if it exists, fail if it does not
    EXPECT_EQ(o.openMode, 0x01A0u);  // read-only, deny write, no inherit, sequential
  }
  auto reads = host.CallsOf(ScriptedHost::Op::Read);
  // The kernel file's chunk, its value up to the end of the file, the level
  // file's chunk.
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].cb, 32768u);
  EXPECT_EQ(reads[1].cb, 15u);
  EXPECT_EQ(reads[3].cb, 512u);
  EXPECT_EQ(host.CallsOf(ScriptedHost::Op::Close).size(), 2u);
}

// Reads that return fewer bytes than asked: the value read from the file
// still collects all of its bytes.
TEST_F(KernelRevTest, ShortReads) {
  host.AddFile(kKrnl, FileWith(100, 0, kKrnlTag + " 14.104a_W4 ABCDE"));
  host.file(kKrnl).readSizes = {20, 4};
  CHAR dest[40] = "";
  GetKernelRev(dest, "C");
  EXPECT_EQ(std::string(dest), "14.104a_W4 ABCD");
  EXPECT_EQ(host.ReadOffsets(kKrnl), (std::vector<uint64_t>{0, 18, 22}));
}

} // namespace
