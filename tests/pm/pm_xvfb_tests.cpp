// The frame on a real X server without a window manager: mapped at the
// screen's lower left corner, 570 x 479.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pmint.h"
#include "pmwin.h"
#include "testres.h"

namespace {

bool OnPath(const char *prog) {
  std::string cmd = std::string("command -v ") + prog + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

MRESULT Client(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_ERASEBACKGROUND) return (MRESULT)TRUE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Xvfb {
public:
  pid_t pid = -1;
  int display = -1;
  bool Start() {
    for (int n = 87; n < 120; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st;
      if (stat(lock.c_str(), &st) == 0 || stat(sock.c_str(), &st) == 0) continue;
      pid = fork();
      if (pid == 0) {
        std::string d = ":" + std::to_string(n);
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               (char *)nullptr);
        _exit(127);
      }
      for (int i = 0; i < 100; ++i) {
        if (stat(sock.c_str(), &st) == 0) {
          display = n;
          return true;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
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

// "Absolute upper-left X:  0" and the like, from xwininfo
long Field(const std::string &out, const char *name) {
  size_t at = out.find(name);
  if (at == std::string::npos) return -1;
  return strtol(out.c_str() + at + strlen(name), nullptr, 10);
}

} // namespace

TEST(PmXvfb, FrameIsMappedAtLowerLeftWithItsSize) {
  if (!OnPath("Xvfb") || !OnPath("xwininfo")) GTEST_SKIP() << "Xvfb or xwininfo missing";
  Xvfb x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb did not start";
  std::string disp = ":" + std::to_string(x.display);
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
  for (int i = 0; i < 100 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(w->windowHandle()->isExposed());

  std::string cmd = "xwininfo -display " + disp + " -id " + std::to_string(w->winId());
  std::string out;
  if (FILE *p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  EXPECT_EQ(Field(out, "Absolute upper-left X:"), 0) << out;
  EXPECT_EQ(Field(out, "Absolute upper-left Y:"), 1024 - 479) << out;
  EXPECT_EQ(Field(out, "Width:"), 570) << out;
  EXPECT_EQ(Field(out, "Height:"), 479) << out;
  SWP swp;
  WinQueryWindowPos(hwndFrame, &swp);
  EXPECT_EQ(swp.x, 0);
  EXPECT_EQ(swp.y, 0);
  EXPECT_EQ(swp.cx, 570);
  EXPECT_EQ(swp.cy, 479);
  RECTL r;
  WinQueryWindowRect(hwndClient, &r);
  EXPECT_EQ(r.xRight, 570);
  EXPECT_EQ(r.yTop, 479);

  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}
