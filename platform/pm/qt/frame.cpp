// Frame windows: the standard frame with its client, and its widget, a
// top level window whose decorations the window system draws.
#include "frame.h"

#include <QCloseEvent>
#include <QIcon>

#include "geometry.h"
#include "queue.h"
#include "realize.h"
#include "resources.h"
#include "widgetbase.h"

// The frame: a top level window; the window system draws its decorations.
// A frame made inside another window is a child of that window's widget.
class PmFrameWidget : public PmWidget<QWidget> {
public:
  explicit PmFrameWidget(Qt::WindowFlags fl, QWidget *parent = nullptr);

protected:
  void closeEvent(QCloseEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  void showEvent(QShowEvent *e) override;
};

PmFrameWidget::PmFrameWidget(Qt::WindowFlags fl, QWidget *parent) : PmWidget<QWidget>(parent, fl) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// Closing from the window menu or the title bar asks the client; the
// window stays until it is destroyed.
void PmFrameWidget::closeEvent(QCloseEvent *e) {
  e->ignore();
  if (PMWND *pw = PmFromWidget(this))
    WinPostMsg(pw->hwndClient ? pw->hwndClient : pw->hwnd, WM_CLOSE, MPVOID, MPVOID);
}

void PmFrameWidget::moveEvent(QMoveEvent *e) {
  QWidget::moveEvent(e);
  PmWidgetResized(this);
}

void PmFrameWidget::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  PmWidgetResized(this);
}

namespace {

// The frame: the close command reaches the client as WM_CLOSE.
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMWND *pw = PmFind(hwnd);
  if (!pw)
    return (MRESULT)0;
  if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp1) == SC_CLOSE) {
    WinPostMsg(pw->hwndClient ? pw->hwndClient : hwnd, WM_CLOSE, MPVOID, MPVOID);
    return (MRESULT)0;
  }
  // a command from the frame's accelerator table is the client's to carry out
  if (msg == WM_COMMAND && pw->hwndClient)
    return WinSendMsg(pw->hwndClient, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A frame made with WinCreateWindow: inside its parent, unless that is the
// desktop.
QWidget *CreateFrame(PMWND *, QWidget *parent) {
  return new PmFrameWidget(parent ? Qt::Widget : Qt::Window, parent);
}

} // namespace

void PmRegisterFrameClass() {
  PmRegisterClassRecord(WC_FRAME, PMCLASS{PMK_FRAME, FrameProc, 0, CreateFrame, nullptr, false});
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
  (void)hmod;
  if (!PmAppReady() || hwndParent != HWND_DESKTOP)
    return NULLHANDLE;
  ULONG fl = pflCreateFlags ? *pflCreateFlags : 0;
  if (pszClientClass && *pszClientClass && !PmIsAtomClass(pszClientClass) &&
      !PmFindClass(pszClientClass))
    return NULLHANDLE;

  Qt::WindowFlags qfl = Qt::Window;
  if (fl & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON)) {
    qfl |= Qt::CustomizeWindowHint;
    if (fl & FCF_TITLEBAR)
      qfl |= Qt::WindowTitleHint;
    if (fl & FCF_SYSMENU)
      qfl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (fl & FCF_MINBUTTON)
      qfl |= Qt::WindowMinimizeButtonHint;
    if (fl & FCF_MAXBUTTON)
      qfl |= Qt::WindowMaximizeButtonHint;
  } else if (!(fl & (FCF_SIZEBORDER | FCF_BORDER | FCF_DLGBORDER))) {
    qfl |= Qt::FramelessWindowHint;
  }
  HWND hwndFrame = PmNewWindow(PMK_FRAME, HWND_DESKTOP, NULLHANDLE, idResources, flStyle);
  PMWND *pf = PmFind(hwndFrame);
  pf->pcls = PmFindClass(WC_FRAME);
  pf->pfn = FrameProc;
  pf->flFrame = fl;
  pf->text = pszTitle ? pszTitle : "";
  if (!PmHeadless()) {
    PmFrameWidget *fw = new PmFrameWidget(qfl);
    pf->w = fw;
    PmBindWidget(fw, hwndFrame);
    if (pf->flStyle & WS_DISABLED)
      fw->setEnabled(false);
    if (fl & FCF_ICON) {
      QIcon icon = PmIconFromResource(idResources);
      if (!icon.isNull())
        fw->setWindowIcon(icon);
    }
  }
  PmSetControlText(pf);
  PmApplyGeometry(pf);

  HWND hwndClient = NULLHANDLE;
  if (pszClientClass && *pszClientClass) {
    hwndClient = WinCreateWindow(hwndFrame, pszClientClass, NULL, flStyleClient | WS_VISIBLE, 0, 0,
                                 0, 0, hwndFrame, HWND_TOP, FID_CLIENT, NULL, NULL);
    pf = PmFind(hwndFrame);
    if (!hwndClient || !pf) {
      if (pf)
        WinDestroyWindow(hwndFrame);
      return NULLHANDLE;
    }
    pf->hwndClient = hwndClient;
    PmSizeChanged(pf);
  }
  if (pf->w && (flStyle & WS_VISIBLE))
    PmShowWindow(pf);
  if (phwndClient)
    *phwndClient = hwndClient;
  return hwndFrame;
}
