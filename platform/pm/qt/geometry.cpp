// Where windows are: PM rectangles (lower left origin) onto widgets, the
// layout of a window's children after its size changed, and what the
// toolkit tells of sizes the user or the window system changed.
#include "geometry.h"

#include <QWidget>
#include <algorithm>

#include "queue.h"
#include "resources.h"
#include "text.h"
#include "textfit.h"

// The decorations the window system draws around a top level window.
QMargins PmFrameMargins(const QWidget *w) {
  if (!PmDecorated())
    return QMargins();
  QRect fg = w->frameGeometry(), g = w->geometry();
  return QMargins(g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(),
                  fg.bottom() - g.bottom());
}

// The window with its decorations, in screen coordinates.
QRect PmOuterRect(const QWidget *w) {
  return PmDecorated() ? w->frameGeometry() : w->geometry();
}

void PmApplyGeometry(PMWND *pw) {
  if (!pw->w)
    return;
  if (PmIsTopLevel(pw)) {
    QMargins m;
    if (pw->kind == PMK_FRAME) {
      m = PmFrameMargins(pw->w);
      if (!m.isNull())
        pw->fMarginsKnown = TRUE;
    }
    LONG cxIn = pw->cx - m.left() - m.right();
    LONG cyIn = pw->cy - m.top() - m.bottom();
    if (cxIn < 0)
      cxIn = 0;
    if (cyIn < 0)
      cyIn = 0;
    int yTop = PmScreenHeight() - pw->y - pw->cy;
    if (pw->kind == PMK_FRAME && !(pw->flFrame & FCF_SIZEBORDER)) {
      // without a sizing border the user cannot change the size
      pw->w->setFixedSize(cxIn, cyIn);
    }
    if (PmDecorated()) {
      pw->w->resize(cxIn, cyIn);
      pw->w->move(pw->x, yTop); // the position of the decorations' corner
    } else {
      pw->w->setGeometry(pw->x, yTop, cxIn, cyIn);
    }
    return;
  }
  QWidget *parent = pw->w->parentWidget();
  int cyParent = parent ? parent->height() : 0;
  QRect r(pw->x, cyParent - pw->y - pw->cy, pw->cx, pw->cy);
  if (pw->lInflate)
    r.adjust(-pw->lInflate, -pw->lInflate, pw->lInflate, pw->lInflate);
  if (pw->kind == PMK_STATIC && PmStaticKind(pw->flStyle) == SS_ICON) {
    // an icon shows at its natural size: a control smaller than the icon
    // grows around its centre and upward from its bottom edge, and where
    // that takes it past an edge of its parent, back inside it (an icon at
    // the corner of a dialog whose font had to shrink a long way)
    QSize s = PmIconPixmap(PmIconIdOf(pw), 32).deviceIndependentSize().toSize();
    int dw = std::max(0, s.width() - r.width()), dh = std::max(0, s.height() - r.height());
    r.adjust(-dw / 2, -dh, dw - dw / 2, 0);
    if (parent && dw > 0 && r.width() <= parent->width())
      r.moveLeft(std::clamp(r.left(), 0, parent->width() - r.width()));
    if (parent && dh > 0 && r.height() <= parent->height())
      r.moveTop(std::clamp(r.top(), 0, parent->height() - r.height()));
  }
  PmFitText(pw, r);
  pw->w->setToolTip(pw->fElide ? PmText(pw->text) : QString());
  // A static answers no click: one on a label that runs over the edge of
  // its field, or on a frame round fields, goes to what lies beneath. A
  // text cut short keeps the pointer for its tool tip.
  if (pw->kind == PMK_STATIC)
    pw->w->setAttribute(Qt::WA_TransparentForMouseEvents, !pw->fElide);
  pw->w->setGeometry(r);
}

void PmSizeChanged(PMWND *pw) {
  if (!pw->w)
    return;
  HWND hwnd = pw->hwnd;
  LONG cx = pw->cx, cy = pw->cy;
  if (pw->kind == PMK_FRAME) {
    if (PMWND *pc = PmFind(pw->hwndClient)) {
      pc->x = 0;
      pc->y = 0;
      pc->cx = pw->w->width();
      pc->cy = pw->w->height();
      HWND hc = pc->hwnd;
      PmApplyGeometry(pc);
      if ((pc = PmFind(hc)))
        PmSizeChanged(pc);
      if (!(pw = PmFind(hwnd)))
        return;
    }
  } else if (!PmIsTopLevel(pw)) {
    cx = pw->cx;
    cy = pw->cy;
  }
  // A child's WM_SIZE may destroy any window, this one included: the
  // children are taken by handle and looked up again one by one.
  HWND hwndClient = pw->hwndClient;
  std::vector<HWND> kids;
  for (PMWND *child : PmChildren(hwnd))
    if (!child->fManagedPage && child->hwnd != hwndClient)
      kids.push_back(child->hwnd);
  for (HWND h : kids) {
    if (!PmFind(hwnd))
      return;
    if (PMWND *child = PmFind(h))
      PmApplyGeometry(child);
  }
  pw = PmFind(hwnd);
  if (!pw)
    return;
  if (cx != pw->cxNotified || cy != pw->cyNotified) {
    MPARAM mpOld = MPFROM2SHORT(pw->cxNotified, pw->cyNotified);
    pw->cxNotified = cx;
    pw->cyNotified = cy;
    PmCallProc(pw, WM_SIZE, mpOld, MPFROM2SHORT(cx, cy));
  }
}

// A widget was resized by the toolkit (the user, the window system, or a
// deferred resize of a hidden widget).
void PmWidgetResized(QWidget *w) {
  PMWND *pw = PmFromWidget(w);
  if (!pw || pw->fDestroying)
    return;
  if (pw->kind == PMK_FRAME && PmIsTopLevel(pw)) {
    QRect fg = PmOuterRect(w);
    QMargins m = PmFrameMargins(w);
    bool fStates =
        w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    if (!PmDecorated() && !fStates && w->size() == QSize(pw->cx, pw->cy) &&
        w->pos() != QPoint(pw->x, PmScreenHeight() - pw->y - pw->cy)) {
      // nobody can move a window here but the platform, nudging it aside
      // for a frame it does not draw: keep the place asked for
      PmApplyGeometry(pw);
      return;
    }
    if (!pw->fMarginsKnown && !m.isNull() && !fStates) {
      // the decorations became known once the window was mapped: the
      // outer size asked for stays, the client gives way
      pw->fMarginsKnown = TRUE;
      PmApplyGeometry(pw);
    } else if (w->isVisible()) {
      // moved or sized by the user or the window manager
      pw->x = fg.x();
      pw->y = PmScreenHeight() - (fg.y() + fg.height());
      pw->cx = fg.width();
      pw->cy = fg.height();
    }
  } else if (!PmIsTopLevel(pw) && !pw->fManagedPage) {
    // a child keeps its PM rectangle; only its pixel size may follow
    QSize s = w->size();
    LONG cx = s.width() - 2 * pw->lInflate, cy = s.height() - 2 * pw->lInflate;
    if (cx != pw->cx || cy != pw->cy)
      return; // a stale, deferred event
  } else if (pw->fManagedPage) {
    QWidget *parent = w->parentWidget();
    pw->x = w->x();
    pw->y = (parent ? parent->height() : 0) - (w->y() + w->height());
    pw->cx = w->width();
    pw->cy = w->height();
  } else if (w->isVisible() && (w->width() != pw->cx || w->height() != pw->cy)) {
    // a top level window that is not a frame, sized by the user or the
    // window manager (its own sizing has set its rectangle already): the
    // rectangle follows, its top edge where the window is
    pw->x = PmOuterRect(w).x();
    pw->y = PmScreenHeight() - (PmOuterRect(w).y() + w->height());
    pw->cx = w->width();
    pw->cy = w->height();
  }
  PmSizeChanged(pw);
}

// Brings a window to the top of its siblings. A top level window is stacked
// by the window system; the offscreen and minimal platforms have no stacking
// and would only warn on the error output.
void PmRaiseWindow(QWidget *w) {
  if (!w->isWindow() || PmDecorated())
    w->raise();
}

// Shows a window. A platform without real decorations may push a newly
// shown window aside for a frame it does not draw; the place asked for wins.
void PmShowWindow(PMWND *pw) {
  if (pw->w->isVisible())
    return;
  HWND hwnd = pw->hwnd;
  LONG x = pw->x, y = pw->y, cx = pw->cx, cy = pw->cy;
  pw->w->show();
  if (!(pw = PmFind(hwnd)) || !pw->w->isWindow() || PmDecorated())
    return;
  pw->x = x;
  pw->y = y;
  pw->cx = cx;
  pw->cy = cy;
  PmApplyGeometry(pw);
}
