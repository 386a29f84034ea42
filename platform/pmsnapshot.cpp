// Captures every notebook page of the shown frame into a directory: an
// image of the window and a description of the page's controls.
#include "pmsnapshot.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pmint.h"

namespace {

std::string g_dir;
// Receives the run's outcome: 1 from arming until Finish, then 0 for success, 3 when no window was
// shown, 4 when the window went away, 5 for no pages, 6 for a failed write.
int *g_pResult = nullptr;
bool g_armed = false, g_done = false, g_boundStarted = false;
const int SNAPSHOT_BOUND_MS = 20000;

// Sets g_done before asking the message loop to quit, so a later idle call or the pending timer
// does nothing more.
void Finish(int rc) {
  g_done = true;
  if (g_pResult)
    *g_pResult = rc;
  WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
}

std::string JsonString(const std::string &utf8) {
  std::string out = "\"";
  // The bytes are taken as unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative
  // and fall into the control character branch below.
  for (unsigned char c : utf8) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    default:
      if (c < 0x20 || c == 0x7f) {
        char buf[8];
        snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += (char)c;
      }
    }
  }
  return out + "\"";
}

const char *ClassName(PMKIND k) {
  switch (k) {
  case PMK_STATIC:
    return "static";
  case PMK_BUTTON:
    return "button";
  case PMK_ENTRY:
    return "entryfield";
  case PMK_NOTEBOOK:
    return "notebook";
  case PMK_DIALOG:
    return "dialog";
  case PMK_FRAME:
    return "frame";
  default:
    return "window";
  }
}

// Several rounds, since handling one event can post others. Handlers run here may destroy windows,
// so a PMWND pointer must be looked up again by its handle afterwards.
void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// The frame's notebook: the first notebook among its descendants.
PMWND *FindNotebook(HWND hwndFrame) {
  for (PMWND *pw : PmAllWindows()) {
    if (pw->kind != PMK_NOTEBOOK)
      continue;
    // Climbs the parent chain; a parent that is no longer in the table ends the climb without a
    // match.
    for (HWND h = pw->hwndParent; h && h != HWND_DESKTOP;) {
      if (h == hwndFrame)
        return pw;
      PMWND *pp = PmFind(h);
      h = pp ? pp->hwndParent : NULLHANDLE;
    }
  }
  return nullptr;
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
  // The mask can only be read by setting it, so it is put back at once. mkstemp makes the file
  // private to its owner; fchmod gives it the usual rights, such as 0644 under a mask of 022.
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  // write may take fewer bytes than offered, so the rest is offered again; a result of 0 or less
  // ends the loop as a failure.
  for (size_t done = 0; ok && done < cb;) {
    ssize_t n = write(fd, data + done, cb - done);
    ok = n > 0;
    done += ok ? static_cast<size_t>(n) : 0;
  }
  // close stands first so that the descriptor is closed even after a failure, and its own error
  // counts too.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok)
    unlink(temp.c_str());
  return ok;
}

// Page i must already be turned to and painted, since grab takes what the frame shows now. The
// image is written before the description, so it stays behind if the latter fails.
bool WritePage(PMWND *pf, PMWND *nb, size_t i, std::string *pErr) {
  int n = (int)i + 1;
  const PMPAGE pg = nb->pages[i];
  std::string base = g_dir + "/page" + std::to_string(n);
  QPixmap pm = pf->w->grab();
  QByteArray png;
  QBuffer buf(&png);
  if (pm.isNull() || !buf.open(QIODevice::WriteOnly) || !pm.save(&buf, "PNG") ||
      !WriteWhole(base + ".png", png.constData(), static_cast<size_t>(png.size()))) {
    *pErr = "cannot write " + base + ".png";
    return false;
  }
  SWP swp;
  WinQueryWindowPos(pf->hwnd, &swp);
  std::string j = "{\"page\": " + std::to_string(n);
  j += ", \"tab\": " + JsonString(PmText(pg.tab).toUtf8().toStdString());
  j += ", \"status\": " + JsonString(PmText(pg.status).toUtf8().toStdString());
  j += ", \"window\": {\"x\":" + std::to_string(swp.x) + ",\"y\":" + std::to_string(swp.y) +
       ",\"cx\":" + std::to_string(swp.cx) + ",\"cy\":" + std::to_string(swp.cy) + "}";
  j += ", \"controls\": [";
  bool first = true;
  QFont f = PmDialogFont();
  QFontMetricsF fm(f);
  // The same units as in PmDuToPixels, kept as fractions here to convert back.
  double ux = fm.averageCharWidth() / 4.0, uy = fm.height() / 8.0;
  for (PMWND *pc : PmChildren(pg.hwndPage)) {
    LONG x = pc->dux, y = pc->duy, cx = pc->ducx, cy = pc->ducy;
    if (!pc->fHasDU) {
      // back from pixels as they were made: by the near and the far edge,
      // each rounded to the nearest unit
      x = std::lround(pc->x / ux);
      y = std::lround(pc->y / uy);
      // With ux 1.5, x 4 and cx 10 the edges fall on units 3 and 9, giving a width of 6; rounding
      // 10 / 1.5 alone would give 7.
      cx = std::lround((pc->x + pc->cx) / ux) - x;
      cy = std::lround((pc->y + pc->cy) / uy) - y;
    }
    j += first ? "\n  " : ",\n  ";
    first = false;
    j += "{\"id\": " + std::to_string(pc->id) + ", \"class\": \"" + ClassName(pc->kind) +
         "\", \"text\": " + JsonString(PmText(pc->text).toUtf8().toStdString()) +
         ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
         ", \"cx\": " + std::to_string(cx) + ", \"cy\": " + std::to_string(cy) +
         ", \"visible\": " + (WinIsWindowVisible(pc->hwnd) ? "true" : "false") + "}";
  }
  j += "\n]}\n";
  std::string path = base + ".json";
  if (!WriteWhole(path, j.data(), j.size())) {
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

void Capture(PMWND *pf) {
  // The handle outlives the record: each run of events below may destroy the frame, and PmFind
  // then tells.
  HWND hwndFrame = pf->hwnd;
  // under a window system, wait until the window is really on the screen
  QElapsedTimer t;
  t.start();
  // After three seconds the capture goes ahead even if the window is still not exposed.
  while (t.elapsed() < 3000 && pf->w->windowHandle() && !pf->w->windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!(pf = PmFind(hwndFrame)))
      return WindowGone();
  }
  Settle();
  if (!(pf = PmFind(hwndFrame)))
    return WindowGone();
  PMWND *nb = FindNotebook(hwndFrame);
  if (!nb || nb->pages.empty()) {
    fprintf(stderr, "tolvane-snapshot: the window holds no notebook pages\n");
    return Finish(5);
  }
  HWND hwndNB = nb->hwnd;
  ULONG ulFirst = nb->ulTopPage;
  size_t count = nb->pages.size();
  for (size_t i = 0; i < count; ++i) {
    nb = PmFind(hwndNB);
    pf = PmFind(hwndFrame);
    // The count was taken before the loop, so a notebook that lost pages meanwhile also ends the
    // run here.
    if (!nb || !pf || i >= nb->pages.size())
      return WindowGone();
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(nb->pages[i].ulId), MPVOID);
    Settle();
    nb = PmFind(hwndNB);
    pf = PmFind(hwndFrame);
    if (!nb || !pf)
      return WindowGone();
    std::string err;
    if (!WritePage(pf, nb, i, &err)) {
      fprintf(stderr, "tolvane-snapshot: %s\n", err.c_str());
      return Finish(6);
    }
  }
  // Turns back to the page that was on top before the capture.
  WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ulFirst), MPVOID);
  Finish(0);
}

} // namespace

// Clears the state of an earlier run. pResult is kept and written later by Finish, so it must stay
// valid until then.
void PmArmSnapshot(const char *dir, int *pResult) {
  g_dir = dir ? dir : ".";
  g_pResult = pResult;
  if (g_pResult)
    *g_pResult = 1;
  g_armed = true;
  g_done = false;
  g_boundStarted = false;
}

void PmSnapshotOnIdle() {
  if (!g_armed || g_done)
    return;
  for (PMWND *pw : PmAllWindows()) {
    if (pw->kind == PMK_FRAME && pw->hwndParent == HWND_DESKTOP && pw->w && pw->w->isVisible()) {
      Capture(pw);
      return;
    }
  }
  // The time limit runs from the first idle call that finds no visible top level frame, not from
  // arming, and is started only once per arming.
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
