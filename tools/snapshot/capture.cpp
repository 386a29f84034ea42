// Captures every notebook page of the shown frame into a directory: an
// image of the window and a description of the page's controls. It looks
// at the windows through the window manager's calls and its seam for
// tools only.
#include "capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pmtool.h"

namespace {

std::string g_dir;
int *g_pResult = nullptr;
bool g_armed = false, g_done = false, g_boundStarted = false;
const int SNAPSHOT_BOUND_MS = 20000;

void Finish(int rc) {
  g_done = true;
  if (g_pResult)
    *g_pResult = rc;
  WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
}

// A window's text as shown, in UTF-8.
std::string TextOf(HWND hwnd) {
  std::vector<char> buf(1 << 16);
  LONG n = PmQueryWindowTextUtf8(hwnd, (LONG)buf.size(), buf.data());
  return std::string(buf.data(), (size_t)n);
}

// A notebook text (BKM_QUERYTABTEXT, BKM_QUERYSTATUSLINETEXT) of a page,
// in UTF-8 as the notebook shows it.
std::string BookText(HWND hwndNB, ULONG msg, ULONG ulPageId) {
  std::vector<char> buf(4096);
  BOOKTEXT bt{buf.data(), (ULONG)buf.size()};
  WinSendMsg(hwndNB, msg, MPFROMLONG(ulPageId), MPFROMP(&bt));
  // the notebook's texts are the program's own (ASCII or UTF-8)
  return buf.data();
}

std::string ClassName(HWND hwnd) {
  char buf[64] = "";
  WinQueryClassName(hwnd, sizeof buf, buf);
  std::string c = buf;
  if (c == "#5")
    return "static";
  if (c == "#3")
    return "button";
  if (c == "#6")
    return "entryfield";
  if (c == "#40")
    return "notebook";
  if (c == "#1")
    return "frame";
  return "window";
}

// The children of a window, in the order they were made.
std::vector<HWND> Children(HWND hwnd) {
  std::vector<HWND> v;
  for (HWND h = WinQueryWindow(hwnd, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    v.push_back(h);
  return v;
}

// The frame's notebook: the first notebook among its descendants.
HWND FindNotebook(HWND hwnd) {
  for (HWND h : Children(hwnd)) {
    if (ClassName(h) == "notebook")
      return h;
    if (HWND nb = FindNotebook(h))
      return nb;
  }
  return NULLHANDLE;
}

// Whether a window is still there (not destroyed).
bool Exists(HWND hwnd) {
  return WinQueryWindow(hwnd, QW_PARENT) != NULLHANDLE;
}

// The first top level window that is shown.
HWND ShownFrame() {
  for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    if (WinIsWindowVisible(h))
      return h;
  return NULLHANDLE;
}

void Settle() {
  for (int i = 0; i < 5; ++i)
    PmPumpEvents(20);
}

// Writes a whole file under a fresh name in its directory and then
// renames it to path: whatever stood at path (a symbolic or hard link
// someone put into a shared directory, above all) is replaced, and never
// written through.
bool WriteWhole(const std::string &path, const char *data, size_t cb) {
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0)
    return false;
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (size_t done = 0; ok && done < cb;) {
    ssize_t n = write(fd, data + done, cb - done);
    ok = n > 0;
    done += ok ? static_cast<size_t>(n) : 0;
  }
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok)
    unlink(temp.c_str());
  return ok;
}

bool WritePage(HWND hwndFrame, HWND hwndNB, int n, ULONG ulPageId, std::string *pErr) {
  std::string base = g_dir + "/page" + std::to_string(n);
  // Each call draws and encodes the window: the first has room for any
  // page of ordinary size, a second is made only for a larger one.
  std::vector<unsigned char> png(1 << 20);
  ULONG cb = PmWindowImagePng(hwndFrame, png.data(), (ULONG)png.size());
  if (cb > png.size()) {
    png.resize(cb);
    cb = PmWindowImagePng(hwndFrame, png.data(), (ULONG)png.size());
  }
  if (cb == 0 || cb > png.size() || !WriteWhole(base + ".png", (const char *)png.data(), cb)) {
    *pErr = "cannot write " + base + ".png";
    return false;
  }
  SWP swp;
  WinQueryWindowPos(hwndFrame, &swp);
  QJsonObject page;
  page["page"] = n;
  page["tab"] = QString::fromStdString(BookText(hwndNB, BKM_QUERYTABTEXT, ulPageId));
  page["status"] = QString::fromStdString(BookText(hwndNB, BKM_QUERYSTATUSLINETEXT, ulPageId));
  page["window"] =
      QJsonObject{{"x", (int)swp.x}, {"y", (int)swp.y}, {"cx", (int)swp.cx}, {"cy", (int)swp.cy}};
  QJsonArray controls;
  HWND hwndPage =
      HWNDFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ulPageId), MPVOID));
  for (HWND hc : Children(hwndPage)) {
    // the near and the far edge, each in the nearest dialog unit
    SWP pos;
    WinQueryWindowPos(hc, &pos);
    POINTL edges[2] = {{pos.x, pos.y}, {pos.x + pos.cx, pos.y + pos.cy}};
    WinMapDlgPoints(hwndPage, edges, 2, FALSE);
    controls.append(QJsonObject{{"id", WinQueryWindowUShort(hc, QWS_ID)},
                                {"class", QString::fromStdString(ClassName(hc))},
                                {"text", QString::fromStdString(TextOf(hc))},
                                {"x", (int)edges[0].x},
                                {"y", (int)edges[0].y},
                                {"cx", (int)(edges[1].x - edges[0].x)},
                                {"cy", (int)(edges[1].y - edges[0].y)},
                                {"visible", (bool)WinIsWindowVisible(hc)}});
  }
  page["controls"] = controls;
  QByteArray j = QJsonDocument(page).toJson(QJsonDocument::Indented);
  std::string path = base + ".json";
  if (!WriteWhole(path, j.constData(), (size_t)j.size())) {
    *pErr = "cannot write " + path;
    return false;
  }
  return true;
}

// The window went away while its pages were captured (closed, or
// destroyed by the program): the run fails and says so.
void WindowGone() {
  fprintf(stderr, "tolvane-snapshot: the window was closed while its pages were captured\n");
  Finish(4);
}

void Capture(HWND hwndFrame) {
  // under a window system, wait until the window is really on the screen
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000 && !PmWindowOnScreen(hwndFrame)) {
    PmPumpEvents(50);
    if (!Exists(hwndFrame))
      return WindowGone();
  }
  Settle();
  if (!Exists(hwndFrame))
    return WindowGone();
  HWND hwndNB = FindNotebook(hwndFrame);
  ULONG ulFirst =
      hwndNB ? LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROMSHORT(BKA_TOP)))
             : 0;
  if (!ulFirst) {
    fprintf(stderr, "tolvane-snapshot: the window holds no notebook pages\n");
    return Finish(5);
  }
  std::vector<ULONG> pages;
  for (ULONG id =
           LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROMSHORT(BKA_FIRST)));
       id;
       id = LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROMSHORT(BKA_NEXT))))
    pages.push_back(id);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!Exists(hwndFrame) || !Exists(hwndNB))
      return WindowGone();
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(pages[i]), MPVOID);
    Settle();
    if (!Exists(hwndFrame) || !Exists(hwndNB))
      return WindowGone();
    std::string err;
    if (!WritePage(hwndFrame, hwndNB, (int)i + 1, pages[i], &err)) {
      fprintf(stderr, "tolvane-snapshot: %s\n", err.c_str());
      return Finish(6);
    }
  }
  WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ulFirst), MPVOID);
  Finish(0);
}

// The message loop waits: once a frame is shown, its pages are taken.
void OnIdle(void *) {
  if (!g_armed || g_done)
    return;
  if (HWND hwndFrame = ShownFrame()) {
    Capture(hwndFrame);
    return;
  }
  if (!g_boundStarted) {
    g_boundStarted = true;
    QTimer::singleShot(SNAPSHOT_BOUND_MS, QCoreApplication::instance(), []() {
      if (g_done || !g_armed)
        return;
      fprintf(stderr, "tolvane-snapshot: no window was shown within %d s\n",
              SNAPSHOT_BOUND_MS / 1000);
      Finish(3);
    });
  }
}

} // namespace

void ArmSnapshot(const char *dir, int *pResult) {
  g_dir = dir ? dir : ".";
  g_pResult = pResult;
  if (g_pResult)
    *g_pResult = 1;
  g_armed = true;
  g_done = false;
  g_boundStarted = false;
  PmSetIdleHook(OnIdle, nullptr);
}
