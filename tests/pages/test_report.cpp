// The report of the pages: the whole program run with --text and --json
// on a scripted host, in a session that shows no window, and the copy of
// a page in the window, read back from the clipboard. The copy and the
// report are read from the same filled dialogs, so they must agree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include <filesystem>

#include "dos/linux/linuxhost.h"
#include "fixture_tree.h"
#include "pages/pages.h"
#include "pm/qt/windows.h"
#include "scripted_host.h"
#include "shell/shell.h"

int TolvaneMain(int argc, char **argv);

namespace {

// A machine with local disks (one labelled in UTF-8, one FAT label in
// code page 850, one the user may not read), a share and an NFS export
// whose server does not answer; the share's source comes with its
// password already taken out, as the host gives it.
void Script(ScriptedHost &h) {
  h.SetSysValue(QSV_VERSION_MAJOR, 60);
  h.SetSysValue(QSV_VERSION_MINOR, 18);
  h.SetSysValue(QSV_VERSION_REVISION, 44);
  h.SetSysValue(QSV_BOOT_DRIVE, 3);
  h.SetSysValue(QSV_MS_COUNT, 74968000);
  h.SetSysValue(QSV_MAX_TEXT_SESSIONS, 4096);
  h.SetSysValue(QSV_DYN_PRI_VARIATION, 1);
  h.SetSysValue(QSV_MAX_WAIT, 1);
  h.SetSysValue(QSV_MIN_SLICE, 4);
  h.SetSysValue(QSV_MAX_SLICE, 100);
  h.SetSysValue(QSV_TIMER_INTERVAL, 40);
  h.SetSysValue(QSV_PAGE_SIZE, 4096);
  h.SetSysValue(QSV_TOTPHYSMEM, 25273036800ull);
  h.SetSysValue(QSV_TOTRESMEM, 643878912ull);
  h.SetSysValue(QSV_TOTAVAILMEM, 24629157888ull);
  h.SetSysValue(QSV_MAXPRMEM, 24629157888ull);
  h.SetSysValue(QSV_MAXSHMEM, 12636518400ull);
  h.SetDevConfig(DEVINFO_COPROCESSOR, 1);
  h.SetDevConfig(DEVINFO_MODEL, 25);
  h.SetDevConfig(DEVINFO_SUBMODEL, 1);
  h.SetDevConfig(DEVINFO_FLOPPY, 0);
  h.SetDevConfig(DEVINFO_RS232, 1);
  h.SetDevConfig(DEVINFO_PRINTER, 0);
  h.AddLocalDrive(3, "", "EXT4", 8, 512, 66053021, 15324895);
  h.AddLocalDrive(4, "Daten M\xc3\xbcller", "NTFS", 8, 512, 2000000000ull, 1500000);
  h.AddLocalDrive(5, "2024", "VFAT", 1, 512, 4000, 100);
  h.AddLocalDrive(6,
                  "M\x9a"
                  "LLER",
                  "VFAT", 1, 512, 2000, 1000); // "MÜLLER" in 850
  h.AddRemoteDrive(7, "", "SSHFS", "user@nas:/srv/share", 8, 512, 100000, 50000);
  // a server that does not answer, a disk the user may not read
  h.AddRemoteDrive(8, "", "NFS4", "server:/export/home", 2, 512, 99999999, 12345).allocRc =
      ERROR_NOT_READY;
  h.AddLocalDrive(9, "PRIVATE", "EXT4", 8, 512, 1000, 500).allocRc = ERROR_ACCESS_DENIED;
  std::string kernel = "xxxxInternal revision 6.18.44-fc";
  kernel.push_back('\0');
  h.AddFile("C:\\OS2KRNL", kernel);
  std::string syslevel(64, '\0');
  syslevel[0] = syslevel[1] = '\xff';
  syslevel.replace(2, 8, "SYSLEVEL");
  syslevel.replace(44, 5, "12.10");
  h.AddFile("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", syslevel);
}

const char kSystem[] = R"(System

OS/2 Version: 6.018, Rev. 44
CSD level: 12.10
Kernel: 6.18.44-fc

Running for: 1249.47 minutes
Start-up drive: C:

Co-processor: installed
Floppy drives: 0
Ports: 1 serial 0 parallel

Machine ID: 19 01
)";

const char kMemory[] = R"(Memory & Process

Sessions: 4096 VIO 0 PM 0 VDM

Priority variation: DYNAMIC
Max. waiting time: 1 s
Timeslice length: 4 ms to 100 ms
Timer interval: 4.0 ms

Physical memory: 24680700 KB
Resident Memory: 628788 KB
Page size: 4 KB
Public memory: 24051912 KB
Private memory: 24051912 KB
Shared memory: 12340350 KB
)";

const char kLocal[] = R"(Local drives

Drive / Label     FSD     Total KB  Avail KB  SpU  BpS
C:                EXT4   264212084  61299580  8    512
D:  Daten Müller  NTFS  8000000000   6000000  8    512
E:  2024          VFAT        2000        50  1    512
F:  MÜLLER        VFAT        1000       500  1    512
I:  PRIVATE       EXT4   no access

    Total:              8264215084  67300130
)";

const char kRemote[] = R"(Remote drives

Drive / Label  FSD    Remote Name           Total KB  Avail KB
G:             SSHFS  user@nas:/srv/share     400000    200000
H:             NFS4   server:/export/home  no answer
)";

// Runs the whole program with the arguments on the scripted machine and
// gives what it printed; *prc its exit status.
std::string RunProgram(std::vector<std::string> args, int *prc) {
  ScriptedHost host;
  Script(host);
  ScopedHost use(host);
  QUIT = FALSE;
  args.insert(args.begin(), "tolvane");
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  *prc = TolvaneMain((int)args.size(), argv.data());
  return ::testing::internal::GetCapturedStdout();
}

TEST(Report, TextOfEveryPageAsThePagesShowIt) {
  int rc = -1;
  std::string out = RunProgram({"--text"}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, std::string(kSystem) + "\n" + kMemory + "\n" + kLocal + "\n" + kRemote);
}

TEST(Report, JsonHasLabelsValuesAndNumbersAsNumbers) {
  int rc = -1;
  std::string out = RunProgram({"--json"}, &rc);
  EXPECT_EQ(rc, 0);
  QJsonParseError err;
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &err);
  ASSERT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString() << "\n" << out;
  QJsonObject root = doc.object();
  EXPECT_EQ(root["program"].toString(), "tolvane");
  EXPECT_EQ(root["version"].toString(), "1.00");
  QJsonArray pages = root["pages"].toArray();
  ASSERT_EQ(pages.size(), 4);
  auto field = [&](int page, const char *label) {
    for (const QJsonValue &f : pages[page - 1].toObject()["fields"].toArray())
      if (f.toObject()["label"].toString() == label)
        return f.toObject();
    return QJsonObject();
  };
  EXPECT_EQ(pages[0].toObject()["title"].toString(), "System");
  EXPECT_EQ(pages[1].toObject()["title"].toString(), "Memory & Process");
  // a version stays a text, 12.10 is not 12.1
  EXPECT_EQ(field(1, "CSD level")["value"], QJsonValue("12.10"));
  EXPECT_EQ(field(1, "OS/2 Version")["value"], QJsonValue("6.018, Rev. 44"));
  EXPECT_EQ(field(1, "Running for")["value"], QJsonValue(1249.47));
  EXPECT_EQ(field(1, "Running for")["unit"], QJsonValue("minutes"));
  EXPECT_EQ(field(1, "Floppy drives")["value"], QJsonValue(0));
  QJsonArray ports = field(1, "Ports")["values"].toArray();
  ASSERT_EQ(ports.size(), 2);
  EXPECT_EQ(ports[0].toObject()["value"], QJsonValue(1));
  EXPECT_EQ(ports[0].toObject()["unit"], QJsonValue("serial"));
  EXPECT_EQ(ports[1].toObject()["unit"], QJsonValue("parallel"));
  EXPECT_EQ(field(2, "Physical memory")["value"], QJsonValue(24680700));
  EXPECT_EQ(field(2, "Physical memory")["unit"], QJsonValue("KB"));
  EXPECT_EQ(field(2, "Timer interval")["value"], QJsonValue(4));
  EXPECT_EQ(field(2, "Timeslice length")["value"], QJsonValue("4 ms to 100 ms"));
  EXPECT_EQ(field(2, "Sessions")["values"].toArray()[0].toObject()["unit"], QJsonValue("VIO"));

  QJsonObject local = pages[2].toObject();
  EXPECT_EQ(local["columns"].toArray(),
            QJsonArray({"Drive", "Label", "FSD", "Total KB", "Avail KB", "SpU", "BpS"}));
  QJsonArray drives = local["drives"].toArray();
  ASSERT_EQ(drives.size(), 5);
  QJsonObject d = drives[1].toObject();
  EXPECT_EQ(d["Drive"], QJsonValue("D:"));
  EXPECT_EQ(d["Label"], QJsonValue(QString::fromUtf8("Daten M\xc3\xbcller")));
  EXPECT_EQ(d["Total KB"], QJsonValue(8000000000.0));
  EXPECT_EQ(d["SpU"], QJsonValue(8));
  // a label of digits is a name all the same
  EXPECT_EQ(drives[2].toObject()["Label"], QJsonValue("2024"));
  EXPECT_EQ(drives[3].toObject()["Label"], QJsonValue(QString::fromUtf8("M\xc3\x9cLLER")));
  // a drive that may not be read says so, and has no figures
  EXPECT_EQ(drives[4].toObject()["Total KB"], QJsonValue("no access"));
  EXPECT_TRUE(drives[4].toObject()["Avail KB"].isNull());
  EXPECT_FALSE(local.contains("not_shown"));
  QJsonArray totals = local["totals"].toArray();
  ASSERT_EQ(totals.size(), 1);
  EXPECT_EQ(totals[0].toObject()["label"], QJsonValue("Total"));
  EXPECT_EQ(totals[0].toObject()["Total KB"], QJsonValue(8264215084.0));

  QJsonObject remote = pages[3].toObject();
  EXPECT_FALSE(remote.contains("totals"));
  QJsonArray shares = remote["drives"].toArray();
  ASSERT_EQ(shares.size(), 2);
  EXPECT_EQ(shares[0].toObject()["Remote Name"], QJsonValue("user@nas:/srv/share"));
  EXPECT_EQ(shares[1].toObject()["Total KB"], QJsonValue("no answer"));
  EXPECT_EQ(shares[1].toObject()["Remote Name"], QJsonValue("server:/export/home"));
}

// More drives than the grid has rows: the report counts what the page says
// it left out, and the totals are all of them.
TEST(Report, DrivesLeftOutAreCounted) {
  ScriptedHost host;
  Script(host);
  for (ULONG n = 3; n <= 20; ++n) // C: to T:, 18 local drives of 1000 KB
    host.AddLocalDrive(n, "", "EXT4", 2, 512, 1000, 500);
  ScopedHost use(host);
  for (const char *option : {"--text", "--json"}) {
    std::string a0 = "tolvane", a1 = option;
    char *argv[] = {a0.data(), a1.data(), nullptr};
    QUIT = FALSE;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TolvaneMain(2, argv), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    if (a1 == "--text") {
      EXPECT_NE(out.find("O:                EXT4      1000       500  2    512\n\n"
                         "    Total:                 18000      9000\n"
                         "    +5 not shown\n"),
                std::string::npos)
          << out;
      EXPECT_EQ(out.find("P:"), std::string::npos); // the 14th drive has no row
      continue;
    }
    QJsonObject local = QJsonDocument::fromJson(QByteArray::fromStdString(out))
                            .object()["pages"]
                            .toArray()[2]
                            .toObject();
    EXPECT_EQ(local["drives"].toArray().size(), 13);
    EXPECT_EQ(local["not_shown"], QJsonValue(5));
    EXPECT_EQ(local["totals"].toArray()[0].toObject()["Total KB"], QJsonValue(18000));
  }
}

// A share whose source names its password is reported without it, in the
// text and the JSON alike: the host's mount table through the Linux host.
TEST(Report, PasswordOfAShareIsNeverReported) {
  namespace fs = std::filesystem;
  char templ[] = "/tmp/tolv-report-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  fs::path dir = templ;
  ASSERT_TRUE(fixture::WriteFile(dir / "proc/sys/kernel/osrelease", "6.1.0-13-amd64\n"));
  ASSERT_TRUE(fixture::WriteFile(dir / "mountinfo",
                                 "28 1 8:1 / / rw - ext4 /dev/tolv-none-1 rw\n"
                                 "31 28 0:40 / /net rw - fuse.sshfs carol:s3cret@nas:/srv rw\n"));
  fs::create_directories(dir / "root/net");
  std::unique_ptr<dos::Host> host = dos::NewLinuxHost(fixture::RootsUnder(dir));
  std::string text, json;
  {
    ScopedHost use(*host);
    for (const char *option : {"--text", "--json"}) {
      std::string a0 = "tolvane", a1 = option;
      char *argv[] = {a0.data(), a1.data(), nullptr};
      QUIT = FALSE;
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(TolvaneMain(2, argv), 0);
      (a1 == "--text" ? text : json) = ::testing::internal::GetCapturedStdout();
    }
  }
  host.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  EXPECT_NE(text.find("D:             SSHFS  carol@nas:/srv"), std::string::npos) << text;
  QJsonObject share = QJsonDocument::fromJson(QByteArray::fromStdString(json))
                          .object()["pages"]
                          .toArray()[3]
                          .toObject()["drives"]
                          .toArray()[0]
                          .toObject();
  EXPECT_EQ(share["Remote Name"], QJsonValue("carol@nas:/srv"));
  for (const std::string &out : {text, json})
    EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
}

// What the copy puts on the clipboard is the page's part of the report.
TEST(Report, CopyPutsThePageOnTopOnTheClipboard) {
  ScriptedHost host;
  Script(host);
  ScopedHost use(host);
  QUIT = FALSE;
  struct TRY {
    int iPage;
    Qt::Key key;
    const char *want;
  } tries[] = {{2, Qt::Key_Insert, kLocal}, {3, Qt::Key_C, kRemote}, {0, Qt::Key_Insert, kSystem}};
  std::vector<std::string> copied;
  QTimer::singleShot(0, [&] {
    HWND hwndFrame = NULLHANDLE;
    for (PMWND *pw : PmAllWindows())
      if (pw->kind == PMK_FRAME)
        hwndFrame = pw->hwnd;
    HWND hwndNB = WinWindowFromID(WinWindowFromID(hwndFrame, FID_CLIENT), NOTEBOOK_ID);
    for (const TRY &t : tries) {
      QGuiApplication::clipboard()->clear();
      WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(PmFind(hwndNB)->pages[t.iPage].ulId), MPVOID);
      QWidget *focus =
          QApplication::focusWidget() ? QApplication::focusWidget() : PmFind(hwndFrame)->w;
      QTest::keyClick(focus, t.key, Qt::ControlModifier);
      // the command comes through the message queue
      QMSG q;
      while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &q);
      copied.push_back(QGuiApplication::clipboard()->text().toStdString());
    }
    WinPostMsg(hwndFrame, WM_QUIT, MPVOID, MPVOID);
  });
  char arg0[] = "tolvane", *argv[] = {arg0, nullptr};
  EXPECT_EQ(TolvaneMain(1, argv), 0);
  ASSERT_EQ(copied.size(), 3u);
  for (size_t i = 0; i < copied.size(); ++i)
    EXPECT_EQ(copied[i], tries[i].want) << "try " << i;
}

} // namespace
