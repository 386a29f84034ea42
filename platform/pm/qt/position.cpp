// Where windows are and whether they show: WinSetWindowPos and its
// queries.
#include <QWidget>
#include <cstring>

#include "geometry.h"
#include "realize.h"

namespace {

// Leaves the focus alone when it already sits on a showing widget that belongs to a known window.
// Otherwise it goes to the control named by hwndFocusInit of the first dialog that qualifies, and
// stays as it is when none does.
void FocusFirstTabStop(PMWND *pwFrame) {
  QWidget *fw = pwFrame->w->focusWidget();
  if (fw && fw->isVisibleTo(pwFrame->w) && PmFromWidget(fw))
    return;
  // the first dialog showing in this window, in creation order
  for (PMWND *pw : PmAllWindows()) {
    if (pw->kind != PMK_DIALOG || !pw->hwndFocusInit)
      continue;
    if (pw->w->window() != pwFrame->w || !pw->w->isVisibleTo(pwFrame->w))
      continue;
    // The control may still be deferred, and setFocus needs a widget, so PmWithWidget has its
    // dialog's controls made first. A dialog whose control is not found is passed over and the
    // search goes on.
    if (PMWND *pf = PmWithWidget(PmFind(pw->hwndFocusInit)); pf && pf->w) {
      pf->w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

} // namespace

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  PMWND *pw = PmWithWidget(PmFind(hwnd));
  if (!pw || !pw->w)
    return FALSE;
  if (fl & SWP_MOVE) {
    pw->x = x;
    pw->y = y;
  }
  if (fl & SWP_SIZE) {
    // A negative size is stored as 0, so cx = -5 gives an empty window.
    pw->cx = cx < 0 ? 0 : cx;
    pw->cy = cy < 0 ? 0 : cy;
  }
  if (fl & (SWP_MOVE | SWP_SIZE)) {
    pw->fHasDU = FALSE; // no longer where its template put it
    // a shown window hears of its new size from the resize itself, and may
    // be destroyed there
    PmApplyGeometry(pw);
    // Looked up again by handle because the old pointer may dangle by now. A window destroyed on
    // the way still counts as success.
    if (!(pw = PmFind(hwnd)))
      return TRUE;
    PmSizeChanged(pw);
    if (!(pw = PmFind(hwnd)))
      return TRUE;
  }
  if (fl & SWP_ZORDER) {
    if (hwndInsertBehind == HWND_TOP)
      PmRaiseWindow(pw->w);
    else if (hwndInsertBehind == HWND_BOTTOM)
      pw->w->lower();
  }
  if (fl & SWP_HIDE)
    pw->w->hide();
  // One of these at most takes effect, the first in this order: with both SWP_MAXIMIZE and
  // SWP_SHOW the window is maximized.
  if (fl & SWP_MAXIMIZE)
    pw->w->showMaximized();
  else if (fl & SWP_MINIMIZE)
    pw->w->showMinimized();
  else if (fl & SWP_RESTORE)
    pw->w->showNormal();
  else if (fl & SWP_SHOW)
    PmShowWindow(pw);
  if ((fl & SWP_ACTIVATE) && pw->w->isWindow()) {
    PmRaiseWindow(pw->w);
    pw->w->activateWindow();
    if (pw->kind == PMK_FRAME)
      FocusFirstTabStop(pw);
  }
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pswp)
    return FALSE;
  memset(pswp, 0, sizeof(*pswp));
  // The stored place is reported, not the widget's, so a control still without a widget gets an
  // answer too, as hidden.
  pswp->x = pw->x;
  pswp->y = pw->y;
  pswp->cx = pw->cx;
  pswp->cy = pw->cy;
  pswp->hwnd = hwnd;
  pswp->fl = pw->w && pw->w->isVisible() ? SWP_SHOW : SWP_HIDE;
  if (pw->w && pw->w->isMaximized())
    pswp->fl |= SWP_MAXIMIZE;
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !prclDest)
    return FALSE;
  prclDest->xLeft = 0;
  prclDest->yBottom = 0;
  prclDest->xRight = pw->cx;
  prclDest->yTop = pw->cy;
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  PMWND *pw = PmFind(hwnd);
  if (pw && pw->fDeferred) { // shown with its dialog, when that is
    // PmRealizeChildren reads this bit when it makes the widget, so the last call before that
    // decides.
    pw->flStyle = fShow ? (pw->flStyle | WS_VISIBLE) : (pw->flStyle & ~WS_VISIBLE);
    return TRUE;
  }
  if (!pw || !pw->w)
    return FALSE;
  if (fShow)
    PmShowWindow(pw);
  else
    pw->w->hide();
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pw->w)
    return FALSE;
  return pw->w->isVisible() ? TRUE : FALSE;
}
