// Classes and the making and unmaking of windows.

#include <QCoreApplication>
#include <QPainter>

#include "geometry.h"
#include "queue.h"
#include "realize.h"
#include "widgetbase.h"

// A window of a registered class (the frame's client, for one).
class PmWindowWidget : public PmWidget<QWidget> {
public:
  using PmWidget::PmWidget;

protected:
  void paintEvent(QPaintEvent *e) override;
};

// ---- windows of registered classes ----------------------------------------------
void PmWindowWidget::paintEvent(QPaintEvent *) {
  PMWND *pw = PmFromWidget(this);
  if (!pw)
    return;
  PMWND *pf = PmFind(pw->hwndParent);
  if (!pf || pf->kind != PMK_FRAME || pf->hwndClient != pw->hwnd)
    return;
  // the client may ask the frame to erase its area
  if (PmCallProc(pw, WM_ERASEBACKGROUND, MPFROMHWND(pw->hwnd), MPVOID)) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
  }
}

namespace {

QWidget *CreateClientWidget(PMWND *, QWidget *parent) {
  return new PmWindowWidget(parent);
}

// WM_DESTROY goes to the window first, then to its children; the records
// leave the table as they are reached and are collected in *pGone.
void DestroyTree(PMWND *pw, std::vector<PMWND *> *pGone) {
  pw->fDestroying = TRUE;
  PmCallProc(pw, WM_DESTROY, MPVOID, MPVOID);
  std::vector<HWND> kids;
  for (PMWND *child : PmChildren(pw->hwnd))
    kids.push_back(child->hwnd);
  for (HWND h : kids)
    if (PMWND *child = PmFind(h); child && !child->fDestroying)
      DestroyTree(child, pGone);
  PmDropWindow(pw);
  pGone->push_back(pw);
}

// Deleting a widget can call back into window procedures (a focus
// change, say); a window destroyed from there is deleted later.
int g_deleteDepth = 0;

} // namespace

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData) {
  (void)cbWindowData;
  if (!PmAppReady() || hab != (HAB)1 || !pszClassName || PmIsAtomClass(pszClassName) ||
      !*pszClassName)
    return FALSE;
  if (!pfnWndProc)
    return FALSE;
  PmRegisterClassRecord(
      pszClassName, PMCLASS{PMK_CLIENT, pfnWndProc, flStyle, CreateClientWidget, nullptr, false});
  return TRUE;
}

// ---- creation and destruction -----------------------------------------------
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
  (void)pPresParams;
  if (!PmAppReady() || !pszClass)
    return NULLHANDLE;
  // a window being destroyed (its WM_DESTROY, or one of its children's, is
  // running) takes no new children: they would outlive it
  PMWND *pp = PmFind(hwndParent);
  if (hwndParent != HWND_DESKTOP && (!pp || pp->fDestroying))
    return NULLHANDLE;
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !PmFind(hwndOwner))
    return NULLHANDLE;
  const PMCLASS *pcls = PmFindClass(pszClass);
  if (!pcls)
    return NULLHANDLE;
  PMKIND kind = pcls->kind;
  QWidget *parentW = PmParentWidget(hwndParent);
  HWND hwnd = PmNewWindow(kind, hwndParent, hwndOwner, id, flStyle);
  PMWND *pw = PmFind(hwnd);
  pw->pcls = pcls;
  pw->pfn = pcls->pfn;
  pw->text = pszName ? pszName : "";
  pw->x = x;
  pw->y = y;
  pw->cx = cx;
  pw->cy = cy;
  pw->cxNotified = cx;
  pw->cyNotified = cy;
  pw->hwndBehind = hwndInsertBehind;
  if (kind == PMK_ENTRY && (flStyle & ES_MARGIN))
    pw->lInflate = 2;
  if (PmDefersWidget(pcls, hwndParent)) {
    pw->fDeferred = TRUE;
    return hwnd;
  }
  // a session that shows nothing makes no widgets
  QWidget *w = PmHeadless() ? nullptr : PmMakeWidget(pw, parentW);
  PmStackAsMade(pw);
  PmSetControlText(pw);
  PmApplyGeometry(pw);
  if (kind == PMK_CLIENT) {
    // a non-zero answer to WM_CREATE ends the creation
    if (PmCallProc(pw, WM_CREATE, MPFROMP(pCtlData), MPVOID)) {
      WinDestroyWindow(hwnd);
      return NULLHANDLE;
    }
    pw = PmFind(hwnd);
    if (!pw)
      return NULLHANDLE;
  }
  if (w && (flStyle & WS_VISIBLE))
    w->show();
  return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || pw->fDestroying)
    return FALSE;
  // the records of the whole tree go first, then the widgets (the
  // children's widgets go with their parent's)
  std::vector<PMWND *> gone;
  DestroyTree(pw, &gone);
  QWidget *w = pw->w;
  for (PMWND *p : gone) {
    if (p->w)
      PmUnbindWidget(p->w);
    delete p;
  }
  if (w) {
    if (g_deleteDepth == 0 && PmEventDepth() == 0 && QCoreApplication::instance()) {
      ++g_deleteDepth;
      delete w;
      --g_deleteDepth;
    } else {
      w->hide();
      w->deleteLater();
    }
  }
  return TRUE;
}
