// The frame on a real X server: mapped at the screen's lower left corner,
// 570 x 479, without a window manager and (when one is installed) with one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pm/qt/windows.h"
#include "pmwin.h"
#include "testres.h"

namespace {

bool OnPath(const char *prog) {
  std::string cmd = std::string("command -v ") + prog + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

MRESULT Client(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_ERASEBACKGROUND)
    return (MRESULT)TRUE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The pid an X server's lock file names ("      1234\n"), or -1.
pid_t LockHolder(const std::string &lock) {
  FILE *f = fopen(lock.c_str(), "r");
  if (!f)
    return -1;
  long pid = -1;
  if (fscanf(f, "%ld", &pid) != 1)
    pid = -1;
  fclose(f);
  return static_cast<pid_t>(pid);
}

class Xvfb {
public:
  pid_t pid = -1;
  int display = -1;
  bool Start() {
    // a display number not used before in this process
    static int nFirst = 87;
    for (int n = nFirst; n < nFirst + 40; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st;
      if (stat(lock.c_str(), &st) == 0 || stat(sock.c_str(), &st) == 0)
        continue;
      pid = fork();
      if (pid == 0) {
        std::string d = ":" + std::to_string(n);
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               (char *)nullptr);
        _exit(127);
      }
      for (int i = 0; i < 100; ++i) {
        // the socket may be another server's, started for the same
        // number at the same moment: ours holds the lock, which names it
        if (stat(sock.c_str(), &st) == 0 && LockHolder(lock) == pid) {
          display = n;
          nFirst = n + 1;
          return true;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
          pid = -1; // ended: nothing left to stop
          break;
        }
        usleep(50000);
      }
      Stop();
    }
    return false;
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  ~Xvfb() { Stop(); }
};

// Why a test cannot have its private X server (empty when it has it):
// Xvfb, or one of the tools the test reads the window with, is missing, or
// the server did not start.
std::string WhyNoServer(Xvfb &x, std::initializer_list<const char *> tools = {}) {
  if (!OnPath("Xvfb"))
    return "Xvfb missing";
  for (const char *prog : tools)
    if (!OnPath(prog))
      return std::string(prog) + " missing";
  return x.Start() ? "" : "Xvfb did not start";
}

// "Absolute upper-left X:  0" and the like, from xwininfo
long Field(const std::string &out, const char *name) {
  size_t at = out.find(name);
  if (at == std::string::npos)
    return -1;
  return strtol(out.c_str() + at + strlen(name), nullptr, 10);
}

std::string RunCommand(const std::string &cmd) {
  std::string out;
  if (FILE *p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  return out;
}

void Settle(int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    usleep(10000);
  }
}

struct SHOWN {
  std::string xwininfo, extents;
  SWP swp;
  RECTL rclClient;
};

// The program's frame on the given display, shown and measured; whileShown,
// when given, runs before the frame goes.
void ShowFrame(const std::string &disp, bool fWaitForDecorations, SHOWN *ps,
               const std::function<void(HWND, QWidget *)> &whileShown = nullptr) {
  setenv("DISPLAY", disp.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "XClient", Client, CS_SIZEREDRAW, 0));
  ULONG fl = 0x483B;
  HWND hwndClient;
  HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "XClient", "", 0, NULLHANDLE,
                                      TID_MAINICON, &hwndClient);
  ASSERT_NE(hwndFrame, NULLHANDLE);
  ASSERT_TRUE(WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, 0x8B));
  QWidget *w = PmFind(hwndFrame)->w;
  for (int i = 0; i < 100; ++i) {
    Settle(50);
    bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
    bool decorated = w->frameGeometry() != w->geometry();
    if (exposed && (!fWaitForDecorations || decorated))
      break;
  }
  Settle(300);
  std::string id = std::to_string(w->winId());
  ASSERT_TRUE(w->windowHandle()->isExposed())
      << RunCommand("xwininfo -display " + disp + " -id " + id) << "geometry " << w->x() << ","
      << w->y() << " " << w->width() << "x" << w->height() << " frame "
      << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " visible "
      << w->isVisible() << "\n"
      << RunCommand("xwininfo -display " + disp + " -root -tree");
  ps->xwininfo = RunCommand("xwininfo -display " + disp + " -id " + id);
  ps->extents = RunCommand("xprop -display " + disp + " -id " + id + " _NET_FRAME_EXTENTS");
  WinQueryWindowPos(hwndFrame, &ps->swp);
  WinQueryWindowRect(hwndClient, &ps->rclClient);
  if (whileShown)
    whileShown(hwndFrame, w);
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

} // namespace

TEST(PmXvfb, FrameIsMappedAtLowerLeftWithItsSize) {
  Xvfb x;
  if (std::string why = WhyNoServer(x, {"xwininfo"}); !why.empty())
    GTEST_SKIP() << why;
  SHOWN s;
  ShowFrame(":" + std::to_string(x.display), false, &s);
  // no window manager: the window is the frame, the client gets it all
  EXPECT_EQ(Field(s.xwininfo, "Absolute upper-left X:"), 0) << s.xwininfo;
  EXPECT_EQ(Field(s.xwininfo, "Absolute upper-left Y:"), 1024 - 479) << s.xwininfo;
  EXPECT_EQ(Field(s.xwininfo, "Width:"), 570) << s.xwininfo;
  EXPECT_EQ(Field(s.xwininfo, "Height:"), 479) << s.xwininfo;
  EXPECT_EQ(s.swp.x, 0);
  EXPECT_EQ(s.swp.y, 0);
  EXPECT_EQ(s.swp.cx, 570);
  EXPECT_EQ(s.swp.cy, 479);
  EXPECT_EQ(s.rclClient.xRight, 570);
  EXPECT_EQ(s.rclClient.yTop, 479);
}

// Under a window manager the 570 x 479 include its decorations.
TEST(PmXvfb, DecorationsAreInsideTheFrameSize) {
  Xvfb x;
  if (std::string why = WhyNoServer(x, {"xwininfo", "xprop", "openbox"}); !why.empty())
    GTEST_SKIP() << why;
  std::string disp = ":" + std::to_string(x.display);
  pid_t wm = fork();
  if (wm == 0) {
    setenv("DISPLAY", disp.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("openbox", "openbox", "--sm-disable", (char *)nullptr);
    _exit(127);
  }
  bool ready = false;
  for (int i = 0; i < 100 && !ready; ++i) {
    ready = RunCommand("xprop -display " + disp + " -root _NET_SUPPORTING_WM_CHECK")
                .find("window id") != std::string::npos;
    if (!ready)
      usleep(50000);
  }
  // the manager announces itself before it handles its first requests
  usleep(800000);
  if (!ready) {
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
    GTEST_SKIP() << "the window manager did not start";
  }
  SHOWN s;
  ShowFrame(disp, true, &s);
  kill(wm, SIGTERM);
  waitpid(wm, nullptr, 0);

  long l = -1, r = -1, t = -1, b = -1;
  size_t at = s.extents.find('=');
  ASSERT_NE(at, std::string::npos) << s.extents;
  ASSERT_EQ(sscanf(s.extents.c_str() + at + 1, " %ld, %ld, %ld, %ld", &l, &r, &t, &b), 4)
      << s.extents;
  long cx = Field(s.xwininfo, "Width:"), cy = Field(s.xwininfo, "Height:");
  long xAbs = Field(s.xwininfo, "Absolute upper-left X:"),
       yAbs = Field(s.xwininfo, "Absolute upper-left Y:");
  EXPECT_GT(t, 0);
  EXPECT_EQ(cx + l + r, 570) << s.xwininfo << s.extents;
  EXPECT_EQ(cy + t + b, 479) << s.xwininfo << s.extents;
  EXPECT_EQ(xAbs - l, 0);
  EXPECT_EQ(yAbs - t + 479, 1024);
  EXPECT_EQ(s.swp.cx, 570);
  EXPECT_EQ(s.swp.cy, 479);
  EXPECT_EQ(s.rclClient.xRight, cx);
  EXPECT_EQ(s.rclClient.yTop, cy);
}

// Without a window manager nobody gives the keyboard back when a message
// box goes: the frame takes it back itself, so that the keys reach the
// page again without a click.
TEST(PmXvfb, KeyboardComesBackAfterAMessageBox) {
  Xvfb x;
  if (std::string why = WhyNoServer(x); !why.empty())
    GTEST_SKIP() << why;
  SHOWN s;
  QWindow *focusBefore = nullptr, *focusAfter = nullptr, *frameWindow = nullptr;
  ULONG answer = 0;
  ShowFrame(":" + std::to_string(x.display), false, &s, [&](HWND hwndFrame, QWidget *w) {
    frameWindow = w->windowHandle();
    focusBefore = QGuiApplication::focusWindow();
    QTimer::singleShot(300, [] {
      if (QWidget *box = QApplication::activeModalWidget())
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answer = WinMessageBox(HWND_DESKTOP, hwndFrame, "text", "title", 0, MB_CANCEL | MB_MOVEABLE);
    Settle(500);
    focusAfter = QGuiApplication::focusWindow();
  });
  EXPECT_EQ(answer, (ULONG)MBID_CANCEL);
  ASSERT_EQ(focusBefore, frameWindow);
  EXPECT_EQ(focusAfter, frameWindow);
}

// A frame made inside the client keeps the rectangle it is given there: the
// window system's decorations and the screen are no business of it.
TEST(PmXvfb, FrameInsideTheClientKeepsItsRectangle) {
  Xvfb x;
  if (std::string why = WhyNoServer(x); !why.empty())
    GTEST_SKIP() << why;
  SHOWN s;
  SWP swp{};
  ShowFrame(":" + std::to_string(x.display), false, &s, [&](HWND hwndFrame, QWidget *) {
    HWND hwndClient = WinWindowFromID(hwndFrame, FID_CLIENT);
    HWND hwndInner = WinCreateWindow(hwndClient, WC_FRAME, "inner", 0, 0, 0, 0, 0, hwndClient,
                                     HWND_TOP, 5, NULL, NULL);
    ASSERT_NE(hwndInner, NULLHANDLE);
    WinSetWindowPos(hwndInner, NULLHANDLE, 10, 20, 100, 80, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    Settle(100);
    WinQueryWindowPos(hwndInner, &swp);
  });
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.y, 20);
  EXPECT_EQ(swp.cx, 100);
  EXPECT_EQ(swp.cy, 80);
}
