// Dialogs from the templates bound into the executable.
#include "dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>

#include "geometry.h"
#include "queue.h"
#include "realize.h"
#include "resources.h"
#include "text.h"
#include "units.h"
#include "widgetbase.h"

// A dialog built from a template.
class PmDialogWidget : public PmWidget<QWidget> {
public:
  explicit PmDialogWidget(QWidget *parent);

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void showEvent(QShowEvent *e) override;
};

// ---- dialogs ----------------------------------------------------------------
PmDialogWidget::PmDialogWidget(QWidget *parent) : PmWidget<QWidget>(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
}

void PmDialogWidget::keyPressEvent(QKeyEvent *e) {
  PMWND *pw = PmFromWidget(this);
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (!pw || mods != Qt::NoModifier) {
    e->ignore();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    WinPostMsg(pw->hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_F1) {
    // help: the dialog's help button (BS_HELP) is pressed; without one the
    // dialog is asked with WM_HELP, for the control with the focus
    for (PMWND *pc : PmChildren(pw->hwnd)) {
      if (pc->kind == PMK_BUTTON && (pc->flStyle & BS_HELP) && pc->w && pc->w->isEnabled()) {
        static_cast<QPushButton *>(pc->w)->click();
        e->accept();
        return;
      }
    }
    PMWND *pf = PmFind(WinQueryFocus(HWND_DESKTOP));
    USHORT id = pf && pf->hwndParent == pw->hwnd ? (USHORT)pf->id : 0;
    WinPostMsg(pw->hwnd, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // a focused push button takes Enter; otherwise the default button
    // (the dialog's own focusWidget() is the last one that had the focus,
    // even while the tabs have it)
    QWidget *f = QApplication::focusWidget();
    if (QPushButton *b = qobject_cast<QPushButton *>(f); b && PmFromWidget(b)) {
      if (isAncestorOf(b) && b->isEnabled()) {
        b->click();
        e->accept();
        return;
      }
    }
    for (PMWND *pc : PmChildren(pw->hwnd)) {
      if (pc->kind == PMK_BUTTON && (pc->flStyle & BS_DEFAULT) && pc->w && pc->w->isEnabled()) {
        static_cast<QPushButton *>(pc->w)->click();
        e->accept();
        return;
      }
    }
  }
  e->ignore();
}

void PmDialogWidget::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  PMWND *pw = PmFromWidget(this);
  if (pw)
    PmRealizeChildren(pw);
  if (!pw || !pw->hwndFocusInit)
    return;
  QWidget *f = window()->focusWidget();
  if (f && f->isVisible())
    return;
  if (PMWND *pf = PmWithWidget(PmFind(pw->hwndFocusInit)); pf && pf->w)
    pf->w->setFocus(Qt::OtherFocusReason);
}

// ---- loading ------------------------------------------------------------------
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  (void)hmod;
  if (!PmAppReady())
    return NULLHANDLE;
  PMWND *pp = PmFind(hwndParent);
  if (hwndParent != HWND_DESKTOP && (!pp || pp->fDestroying)) // as WinCreateWindow
    return NULLHANDLE;
  if (hwndOwner && hwndOwner != HWND_DESKTOP && !PmFind(hwndOwner))
    return NULLHANDLE;
  const DLGTEMPLATEDEF *pt = PmFindDialog(idDlg);
  if (!pt)
    return NULLHANDLE;

  // The dialog is laid out in the system font; a notebook that gives it a
  // page area fits its font to that area (PmFitDialog). A session that
  // shows nothing has no font, and no widget for the dialog.
  const bool fHeadless = PmHeadless();
  QFont font = fHeadless ? QFont() : QApplication::font();
  double ux = kNominalUnitX, uy = kNominalUnitY;
  if (!fHeadless)
    PmDialogUnits(font, &ux, &uy);
  HWND hwndDlg = PmNewWindow(PMK_DIALOG, hwndParent, hwndOwner, pt->id, pt->flStyle);
  PMWND *pd = PmFind(hwndDlg);
  pd->pfn = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
  pd->text = PmTemplateText(pt->pszTitle, pt->codePage).toUtf8().toStdString();
  PmDialogWidget *w = nullptr;
  if (!fHeadless) {
    QWidget *parentW = PmParentWidget(hwndParent);
    w = new PmDialogWidget(parentW);
    if (!parentW)
      w->setWindowFlags(Qt::Dialog);
    w->setFont(font);
    PmBindWidget(w, hwndDlg);
    pd->w = w;
  }
  pd->fHasDU = TRUE;
  pd->dux = pt->x;
  pd->duy = pt->y;
  pd->ducx = pt->cx;
  pd->ducy = pt->cy;
  PmUnitsToPixels(ux, uy, pt->x, pt->y, pt->cx, pt->cy, &pd->x, &pd->y, &pd->cx, &pd->cy);
  pd->cxNotified = pd->cx;
  pd->cyNotified = pd->cy;
  PmSetControlText(pd);
  PmApplyGeometry(pd);

  // the controls, in the template's order
  std::vector<HWND> tabStops;
  for (ULONG i = 0; i < pt->cItems; ++i) {
    const DLGITEMDEF &it = pt->pItems[i];
    LONG x, y, cx, cy;
    PmUnitsToPixels(ux, uy, it.x, it.y, it.cx, it.cy, &x, &y, &cx, &cy);
    std::string text = PmTemplateText(it.pszText, pt->codePage).toUtf8().toStdString();
    HWND hc = WinCreateWindow(hwndDlg, it.pszClass, text.c_str(), it.flStyle, x, y, cx, cy, hwndDlg,
                              HWND_BOTTOM, it.id, NULL, NULL);
    PMWND *pc = PmFind(hc);
    if (!pc)
      continue;
    if (it.pszPresParam && pc->kind == PMK_STATIC) {
      pc->duCell = PmColumnsUnits(it.pszPresParam);
      // (its widget is made with the dialog's other controls, where it goes)
      if (!fHeadless)
        pc->cxCell = PmColumnsCell(font, pc->duCell);
    }
    pc->fHasDU = TRUE;
    pc->dux = it.x;
    pc->duy = it.y;
    pc->ducx = it.cx;
    pc->ducy = it.cy;
    if (it.flStyle & WS_TABSTOP)
      tabStops.push_back(hc);
  }
  // the Tab order among the tab stops is set when the controls get their
  // widgets, with the dialog's first showing
  for (HWND hc : tabStops) {
    PMWND *pc = PmFind(hc);
    if (!(pc->flStyle & WS_DISABLED) && (pc->flStyle & WS_VISIBLE)) {
      pd->hwndFocusInit = hc;
      break;
    }
  }

  // the procedure initialises the dialog before it is handed out
  MRESULT mr = PmCallProc(pd, WM_INITDLG, MPFROMHWND(pd->hwndFocusInit), MPFROMP(pCreateParams));
  pd = PmFind(hwndDlg);
  if (!pd)
    return NULLHANDLE;
  if (mr)
    pd->hwndFocusInit = NULLHANDLE; // the procedure placed the focus itself
  if (w && (pt->flStyle & WS_VISIBLE)) {
    w->show();
    if (PMWND *pf = PmWithWidget(PmFind(pd->hwndFocusInit)); pf && pf->w)
      pf->w->setFocus(Qt::OtherFocusReason);
  }
  return hwndDlg;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  (void)mp2;
  if (!PmFind(hwnd))
    return (MRESULT)0;
  switch (msg) {
  case WM_INITDLG:
    return (MRESULT)FALSE;
  case WM_COMMAND:
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return (MRESULT)0;
  case WM_CLOSE:
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return (MRESULT)0;
  default:
    return (MRESULT)0;
  }
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  PMWND *pd = PmFind(hwndDlg);
  if (!pd || !pd->w)
    return FALSE;
  pd->ulResult = usResult;
  pd->w->hide();
  return TRUE;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND hwnd = WinWindowFromID(hwndDlg, idItem);
  if (!hwnd)
    return FALSE;
  return WinSetWindowText(hwnd, pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  HWND hwnd = WinWindowFromID(hwndDlg, idItem);
  if (!hwnd)
    return 0;
  return (ULONG)WinQueryWindowText(hwnd, cchBufferMax, pchBuffer);
}

// ---- the font of a dialog page ------------------------------------------------
BOOL PmFitDialog(PMWND *pd, QSize area) {
  if (!pd || pd->kind != PMK_DIALOG || !pd->fHasDU || !pd->w || area.isEmpty())
    return FALSE;
  QFont f = PmFontToFit(QApplication::font(), pd->ducx, pd->ducy, area);
  if (f == pd->w->font())
    return FALSE;
  pd->w->setFont(f);
  // the controls from the template go where their units now fall
  for (PMWND *pc : PmChildren(pd->hwnd)) {
    if (!pc->fHasDU)
      continue;
    PmDuToPixels(f, pc->dux, pc->duy, pc->ducx, pc->ducy, &pc->x, &pc->y, &pc->cx, &pc->cy);
    pc->cxCell = PmColumnsCell(f, pc->duCell);
  }
  return TRUE;
}

BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
  PMWND *pd = PmFind(hwndDlg);
  if (!pd || (!pd->w && !PmHeadless()) || (cwpt > 0 && !prgwptl))
    return FALSE;
  double ux = kNominalUnitX, uy = kNominalUnitY;
  if (pd->w)
    PmDialogUnits(pd->w->font(), &ux, &uy);
  for (ULONG i = 0; i < cwpt; ++i) {
    if (fCalcWindowCoords) {
      prgwptl[i].x = std::lround(prgwptl[i].x * ux);
      prgwptl[i].y = std::lround(prgwptl[i].y * uy);
    } else {
      prgwptl[i].x = std::lround(prgwptl[i].x / ux);
      prgwptl[i].y = std::lround(prgwptl[i].y / uy);
    }
  }
  return TRUE;
}
