// The seam for tools (pmtool.h): the toolkit's events, a window on the
// screen, its image, and its text as shown.
#include "pm/pmtool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "text.h"
#include "windows.h"

// Lets a tool run the toolkit's pending events and then query a window by handle for its
// visibility, image or text; an unknown handle yields FALSE or 0.
void PmPumpEvents(ULONG msWait) {
  if (PmHeadless())
    return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents, (int)msWait);
}

BOOL PmWindowOnScreen(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pw->w || !pw->w->isVisible())
    return FALSE;
  QWindow *wh = pw->w->windowHandle();
  // A child widget may have no native window of its own; being visible is then enough.
  return !wh || wh->isExposed();
}

ULONG PmWindowImagePng(HWND hwnd, PBYTE pb, ULONG cbMax) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pw->w)
    return 0;
  QPixmap pm = pw->w->grab();
  QByteArray png;
  QBuffer buf(&png);
  if (pm.isNull() || !buf.open(QIODevice::WriteOnly) || !pm.save(&buf, "PNG"))
    return 0;
  ULONG cb = (ULONG)png.size();
  if (pb && cbMax >= cb)
    memcpy(pb, png.constData(), cb);
  // The full size comes back even when nothing was copied, so a call with a null pb tells the size
  // to allocate.
  return cb;
}

LONG PmQueryWindowTextUtf8(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pchBuffer || cchBufferMax <= 0)
    return 0;
  std::string utf8 = PmText(pw->text).toUtf8().toStdString();
  // One byte is kept for the terminator: with 4 bytes, "abé" (4 in UTF-8) is cut to "ab".
  size_t n = PmTextFits(utf8, (size_t)cchBufferMax - 1);
  memcpy(pchBuffer, utf8.data(), n);
  pchBuffer[n] = '\0';
  return (LONG)n;
}
