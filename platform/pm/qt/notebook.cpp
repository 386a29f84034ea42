// The notebook control: pages with major tabs, status lines and page
// windows.
#include "notebook.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>

#include "dialogs.h"
#include "geometry.h"
#include "paint.h"
#include "queue.h"
#include "realize.h"
#include "text.h"
#include "widgetbase.h"

class PmNotebookWidget : public PmWidget<QWidget> {
public:
  using PmWidget::PmWidget;

protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
};

namespace {

ULONG g_ulPageIdNext = 0x00010001; // page ids are never 0 and never reused

MRESULT QueryText(const std::string &s, MPARAM mp2) {
  PBOOKTEXT pbt = (PBOOKTEXT)PVOIDFROMMP(mp2);
  if (!pbt || !pbt->pString || pbt->textLen == 0)
    return MRFROMLONG(s.size());
  size_t n = PmTextFits(s, pbt->textLen - 1);
  memcpy(pbt->pString, s.data(), n);
  pbt->pString[n] = '\0';
  return MRFROMLONG(n);
}

MRESULT InsertPage(PMWND *pw, ULONG ulRef, USHORT usStyle, USHORT usOrder) {
  PMPAGE pg;
  pg.ulId = g_ulPageIdNext++;
  pg.usStyle = usStyle;
  pg.hwndPage = NULLHANDLE;
  int iRef = PmPageIndex(pw, ulRef);
  size_t at;
  switch (usOrder) {
  case BKA_FIRST:
    at = 0;
    break;
  case BKA_LAST:
    at = pw->pages.size();
    break;
  case BKA_NEXT:
    if (iRef < 0)
      return MRFROMLONG(0);
    at = (size_t)iRef + 1;
    break;
  case BKA_PREV:
    if (iRef < 0)
      return MRFROMLONG(0);
    at = (size_t)iRef;
    break;
  default:
    return MRFROMLONG(0);
  }
  pw->pages.insert(pw->pages.begin() + at, pg);
  if (pw->ulTopPage == 0)
    pw->ulTopPage = pg.ulId;
  PmNotebookLayout(pw);
  return MRFROMLONG(pg.ulId);
}

MRESULT QueryPageId(PMWND *pw, ULONG ulRef, USHORT usWhich) {
  if (pw->pages.empty())
    return MRFROMLONG(0);
  int iRef = PmPageIndex(pw, ulRef);
  switch (usWhich) {
  case BKA_FIRST:
    return MRFROMLONG(pw->pages.front().ulId);
  case BKA_LAST:
    return MRFROMLONG(pw->pages.back().ulId);
  case BKA_TOP:
    return MRFROMLONG(pw->ulTopPage);
  case BKA_NEXT:
    if (iRef < 0 || iRef + 1 >= (int)pw->pages.size())
      return MRFROMLONG(0);
    return MRFROMLONG(pw->pages[iRef + 1].ulId);
  case BKA_PREV:
    if (iRef <= 0)
      return MRFROMLONG(0);
    return MRFROMLONG(pw->pages[iRef - 1].ulId);
  default:
    return MRFROMLONG(0);
  }
}

void SetPageWindow(PMWND *pw, int i, HWND hwndPage) {
  HWND hwndOld = pw->pages[i].hwndPage;
  if (PMWND *po = PmFind(hwndOld)) {
    if (po->w)
      po->w->hide();
  }
  pw->pages[i].hwndPage = hwndPage;
  // a control of a dialog not shown yet gets its widget now
  PMWND *pp = PmWithWidget(PmFind(hwndPage));
  if (!pp)
    return;
  // the page window moves into the notebook's page area
  pp->hwndParent = pw->hwnd;
  pp->fManagedPage = TRUE;
  if (!pp->w || !pw->w)
    return;
  bool hadFocus = pp->w->isAncestorOf(QApplication::focusWidget());
  pp->w->setParent(pw->w);
  PmNotebookLayout(pw);
  if (hadFocus && pp->w->isVisible())
    pp->w->setFocus();
}

} // namespace

// Places the page windows: the one on top shown, sized to the page area
// when its page asks for it, the others hidden.
void PmNotebookLayout(PMWND *pw) {
  if (!pw->w)
    return;
  HWND hwnd = pw->hwnd;
  PMNBGEOM g = PmNotebookGeometry(pw, pw->w->size(), pw->w->font());
  std::vector<PMPAGE> pages = pw->pages;
  for (const PMPAGE &pg : pages) {
    PMWND *pp = PmFind(pg.hwndPage);
    if (!pp || !pp->w)
      continue;
    BOOL fRefit = FALSE;
    if (pg.usStyle & BKA_AUTOPAGESIZE) {
      const QRect &a = g.rcPageArea;
      // a dialog page takes the font its template fits the page area in
      fRefit = PmFitDialog(pp, a.size());
      pp->x = a.x();
      pp->y = pw->w->height() - (a.y() + a.height());
      pp->cx = a.width();
      pp->cy = a.height();
    } else {
      pp->x = g.rcPageArea.x();
      pp->y = pw->w->height() - (g.rcPageArea.y() + pp->cy);
    }
    QWidget *parent = pp->w->parentWidget();
    QSize sizeWas = pp->w->size();
    bool fShown = pp->w->isVisible();
    pp->w->setGeometry(pp->x, (parent ? parent->height() : 0) - pp->y - pp->cy, pp->cx, pp->cy);
    // the page's WM_SIZE, sent from the resize, may destroy the page or the
    // notebook
    if (!PmFind(hwnd))
      return;
    if (!(pp = PmFind(pg.hwndPage)) || !pp->w)
      continue;
    bool top = pg.ulId == pw->ulTopPage;
    if (!top)
      pp->w->hide();
    // A shown page that changed its size has been laid out by its resize;
    // one that kept its size, its font and the size it told of needs
    // nothing.
    bool fResized = pp->w->size() != sizeWas;
    if (fResized ? !fShown : (fRefit || pp->cx != pp->cxNotified || pp->cy != pp->cyNotified)) {
      PmSizeChanged(pp);
      if (!PmFind(hwnd))
        return;
    }
  }
  for (const PMPAGE &pg : pages) {
    PMWND *pp = PmFind(pg.hwndPage);
    if (pp && pp->w && pg.ulId == pw->ulTopPage)
      pp->w->show();
  }
  pw->w->update();
}

// Tells assistive technologies that the page on top changed: its tab and
// the one before it changed their selection, and with the keyboard on the
// tabs the focus moved to its tab too.
static void AnnounceTurn(PMWND *pw, int iOld, int iNew, bool fFocus) {
  if (!QAccessible::isActive())
    return;
  for (int i : {iOld, iNew}) {
    if (i < 0)
      continue;
    QAccessibleEvent ev(pw->w, QAccessible::Selection);
    ev.setChild(i);
    QAccessible::updateAccessibility(&ev);
  }
  if (fFocus) {
    QAccessibleEvent ev(pw->w, QAccessible::Focus);
    ev.setChild(iNew);
    QAccessible::updateAccessibility(&ev);
  }
}

BOOL PmNotebookTurnTo(PMWND *pw, ULONG ulPageId) {
  int i = PmPageIndex(pw, ulPageId);
  if (i < 0)
    return FALSE;
  if (pw->ulTopPage == ulPageId)
    return TRUE;
  // a focus inside the page going away moves to the tabs
  QWidget *f = PmHeadless() ? nullptr : QApplication::focusWidget();
  int iOld = PmPageIndex(pw, pw->ulTopPage);
  // (a notebook of a session that shows nothing has no widget)
  bool focusInOld = false, tabsHadFocus = pw->w && pw->w->hasFocus();
  if (iOld >= 0) {
    PMWND *po = PmFind(pw->pages[iOld].hwndPage);
    if (po && po->w && f && po->w->isAncestorOf(f))
      focusInOld = true;
    if (po && po->w)
      po->w->hide();
  }
  HWND hwnd = pw->hwnd;
  pw->ulTopPage = ulPageId;
  // the focus coming to the tabs tells of the tab on top itself
  if (focusInOld)
    pw->w->setFocus(Qt::OtherFocusReason);
  PmNotebookLayout(pw);
  if ((pw = PmFind(hwnd)) && pw->w && PmPageIndex(pw, ulPageId) == i)
    AnnounceTurn(pw, iOld, i, tabsHadFocus && pw->w->hasFocus());
  return TRUE;
}

static MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || pw->kind != PMK_NOTEBOOK)
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
  case BKM_INSERTPAGE:
    return InsertPage(pw, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
  case BKM_DELETEPAGE: {
    int i = PmPageIndex(pw, LONGFROMMP(mp1));
    if (SHORT1FROMMP(mp2) == BKA_ALL) {
      for (PMPAGE &pg : pw->pages)
        if (PMWND *pp = PmFind(pg.hwndPage); pp && pp->w)
          pp->w->hide();
      pw->pages.clear();
      pw->ulTopPage = 0;
    } else {
      if (i < 0)
        return MRFROMLONG(FALSE);
      if (PMWND *pp = PmFind(pw->pages[i].hwndPage); pp && pp->w)
        pp->w->hide();
      pw->pages.erase(pw->pages.begin() + i);
      if (pw->ulTopPage == LONGFROMMP(mp1))
        pw->ulTopPage =
            pw->pages.empty() ? 0 : pw->pages[i < (int)pw->pages.size() ? i : i - 1].ulId;
    }
    PmNotebookLayout(pw);
    return MRFROMLONG(TRUE);
  }
  case BKM_TURNTOPAGE:
    return MRFROMLONG(PmNotebookTurnTo(pw, LONGFROMMP(mp1)));
  case BKM_QUERYPAGECOUNT:
    return MRFROMSHORT(pw->pages.size());
  case BKM_QUERYPAGEID:
    return QueryPageId(pw, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
  case BKM_QUERYPAGEWINDOWHWND: {
    int i = PmPageIndex(pw, LONGFROMMP(mp1));
    return i < 0 ? MRFROMLONG(0) : (MRESULT)(uintptr_t)pw->pages[i].hwndPage;
  }
  case BKM_SETPAGEWINDOWHWND: {
    int i = PmPageIndex(pw, LONGFROMMP(mp1));
    HWND hwndPage = HWNDFROMMP(mp2);
    if (i < 0 || (hwndPage && !PmFind(hwndPage)))
      return MRFROMLONG(FALSE);
    SetPageWindow(pw, i, hwndPage);
    return MRFROMLONG(TRUE);
  }
  case BKM_SETTABTEXT:
  case BKM_SETSTATUSLINETEXT: {
    int i = PmPageIndex(pw, LONGFROMMP(mp1));
    if (i < 0)
      return MRFROMLONG(FALSE);
    PCSZ psz = (PCSZ)PVOIDFROMMP(mp2);
    (msg == BKM_SETTABTEXT ? pw->pages[i].tab : pw->pages[i].status) = psz ? psz : "";
    if (pw->w)
      pw->w->update();
    return MRFROMLONG(TRUE);
  }
  case BKM_QUERYTABTEXT:
  case BKM_QUERYSTATUSLINETEXT: {
    int i = PmPageIndex(pw, LONGFROMMP(mp1));
    if (i < 0)
      return MRFROMLONG(0);
    return QueryText(msg == BKM_QUERYTABTEXT ? pw->pages[i].tab : pw->pages[i].status, mp2);
  }
  case BKM_SETDIMENSIONS:
    if (SHORT1FROMMP(mp2) != BKA_MAJORTAB)
      return MRFROMLONG(FALSE);
    pw->cxTab = SHORT1FROMMP(mp1);
    pw->cyTab = SHORT2FROMMP(mp1);
    PmNotebookLayout(pw);
    return MRFROMLONG(TRUE);
  case WM_SIZE:
    PmNotebookLayout(pw);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  case BKM_CALCPAGERECT: {
    // mp1 a rectangle in the notebook; mp2 TRUE: notebook to page area
    PRECTL prcl = (PRECTL)PVOIDFROMMP(mp1);
    if (!prcl || !pw->w)
      return MRFROMLONG(FALSE);
    PMNBGEOM g = PmNotebookGeometry(pw, pw->w->size(), pw->w->font());
    const QRect &a = g.rcPageArea;
    LONG H = pw->w->height();
    if (LONGFROMMP(mp2)) {
      prcl->xLeft += a.x();
      prcl->yBottom += H - (a.y() + a.height());
      prcl->xRight -= pw->w->width() - (a.x() + a.width());
      prcl->yTop -= a.y();
    } else {
      prcl->xLeft -= a.x();
      prcl->yBottom -= H - (a.y() + a.height());
      prcl->xRight += pw->w->width() - (a.x() + a.width());
      prcl->yTop += a.y();
    }
    return MRFROMLONG(TRUE);
  }
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// ---- the widget ---------------------------------------------------------------
// The notebook's parts, from left to right: the spiral binding, the top
// page with the status line at its bottom, the edges of the back pages
// (bottom and right), then the column of major tabs.
static const int NB_BINDING = 18;
static const int NB_BACKPAGES = 3; // page edges behind the top page
static const int NB_BACKSTEP = 3;  // pixels between two edges

PMNBGEOM PmNotebookGeometry(const PMWND *pw, QSize size, const QFont &font) {
  PMNBGEOM g;
  QFontMetrics fm(font);
  int cxTab = pw->cxTab, cyTab = pw->cyTab;
  if (cxTab <= 0) {
    cxTab = 10;
    for (const PMPAGE &pg : pw->pages)
      cxTab = std::max(cxTab, fm.horizontalAdvance(PmText(pg.tab)) + 10);
  }
  if (cyTab <= 0)
    cyTab = fm.ascent() + fm.descent() + 6;
  int W = size.width(), H = size.height();
  int back = NB_BACKPAGES * NB_BACKSTEP;
  g.rcBinding = QRect(0, 0, NB_BINDING, std::max(0, H - back));
  g.rcPage = QRect(NB_BINDING, 0, std::max(0, W - NB_BINDING - back - cxTab - 1),
                   std::max(0, H - back - 1));
  int xTab = W - cxTab;
  for (size_t i = 0; i < pw->pages.size(); ++i)
    g.rcTabs.push_back(QRect(xTab, g.rcPage.top() + 8 + (int)i * (cyTab + 2), cxTab, cyTab));
  int cyStatus = fm.height() + 6;
  g.rcStatus = QRect(g.rcPage.left() + 4, g.rcPage.bottom() - cyStatus - 2,
                     std::max(0, g.rcPage.width() - 8), cyStatus);
  int top = g.rcPage.top() + 6;
  g.rcPageArea = QRect(g.rcPage.left() + 8, top, std::max(0, g.rcPage.width() - 14),
                       std::max(0, g.rcStatus.top() - 2 - top));
  return g;
}

int PmPageIndex(const PMWND *pw, ULONG ulId) {
  for (size_t i = 0; i < pw->pages.size(); ++i)
    if (pw->pages[i].ulId == ulId)
      return (int)i;
  return -1;
}

void PmNotebookWidget::paintEvent(QPaintEvent *) {
  PMWND *pw = PmFromWidget(this);
  if (!pw)
    return;
  PMNBGEOM g = PmNotebookGeometry(pw, size(), font());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPalette &pal = palette();
  QColor cWindow = pal.color(QPalette::Window), cPaper = pal.color(QPalette::Button);
  QColor cEdge = PmLineColor(pal, QPalette::Dark), cText = pal.color(QPalette::WindowText);
  p.fillRect(rect(), cWindow);

  // the back pages, bottom right
  for (int i = NB_BACKPAGES; i >= 1; --i) {
    QRect r = g.rcPage.translated(i * NB_BACKSTEP, i * NB_BACKSTEP);
    p.setPen(cEdge);
    p.setBrush(cPaper);
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  // the top page
  p.setPen(cEdge);
  p.setBrush(cWindow);
  p.drawRect(QRectF(g.rcPage).adjusted(0.5, 0.5, -0.5, -0.5));

  // the major tabs; the top page's tab joins its page
  int iTop = PmPageIndex(pw, pw->ulTopPage);
  QFontMetrics fm(font());
  for (size_t i = 0; i < g.rcTabs.size(); ++i) {
    QRectF r = QRectF(g.rcTabs[i]).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    qreal rad = std::min<qreal>(5.0, r.height() / 3);
    qreal left = (int)i == iTop ? g.rcPage.right() - 0.5 : r.left();
    path.moveTo(left, r.top());
    path.lineTo(r.right() - rad, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + rad);
    path.lineTo(r.right(), r.bottom() - rad);
    path.quadTo(r.right(), r.bottom(), r.right() - rad, r.bottom());
    path.lineTo(left, r.bottom());
    if ((int)i != iTop)
      path.closeSubpath();
    p.setPen(cEdge);
    p.setBrush((int)i == iTop ? cWindow : cPaper);
    p.drawPath(path);
    p.setPen(cText);
    QRect rt = g.rcTabs[i].adjusted(5, 0, -4, 0);
    int alTab = (pw->flStyle & BKS_TABTEXTCENTER)  ? Qt::AlignHCenter
                : (pw->flStyle & BKS_TABTEXTRIGHT) ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    p.drawText(rt, alTab | Qt::AlignVCenter | Qt::TextShowMnemonic,
               PmMnemonicToQt(PmText(pw->pages[i].tab)));
    if ((int)i == iTop && hasFocus())
      PmFocusRing(p, g.rcTabs[i].adjusted(2, 1, -2, -1), pal, QPalette::Window);
  }

  // the spiral binding: rings through holes near the page's left edge
  p.setBrush(Qt::NoBrush);
  for (int y = 10; y + 8 < g.rcBinding.bottom(); y += 12) {
    p.setPen(QPen(cEdge, 1.0));
    p.setBrush(pal.color(QPalette::Shadow));
    p.drawEllipse(QRectF(g.rcPage.left() + 3, y + 1, 4, 4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(cText, 1.4));
    p.drawArc(QRectF(g.rcBinding.left() + 3, y - 1, g.rcBinding.width() + 2, 8), 30 * 16, 300 * 16);
  }

  // the status line, centred
  if (iTop >= 0 && (pw->pages[iTop].usStyle & BKA_STATUSTEXTON)) {
    p.setPen(PmLineColor(pal, QPalette::Mid));
    p.drawLine(g.rcStatus.left(), g.rcStatus.top(), g.rcStatus.right(), g.rcStatus.top());
    p.setPen(cText);
    int al = Qt::AlignHCenter;
    if (!(pw->flStyle & BKS_STATUSTEXTCENTER))
      al = (pw->flStyle & BKS_STATUSTEXTRIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(g.rcStatus, al | Qt::AlignVCenter | Qt::TextSingleLine,
               PmText(pw->pages[iTop].status));
  }
}

void PmNotebookWidget::mousePressEvent(QMouseEvent *e) {
  PMWND *pw = PmFromWidget(this);
  if (!pw || e->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(e);
  PMNBGEOM g = PmNotebookGeometry(pw, size(), font());
  for (size_t i = 0; i < g.rcTabs.size(); ++i) {
    if (!g.rcTabs[i].contains(e->position().toPoint()))
      continue;
    ULONG id = pw->pages[i].ulId;
    setFocus(Qt::MouseFocusReason);
    PmNotebookTurnTo(pw, id);
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

// The keys that turn to the next page (1) or the one before (-1) from
// anywhere in the notebook, its pages' controls included: Ctrl+PgDn and
// Ctrl+PgUp, Alt+PgDn and Alt+PgUp, and Ctrl+Tab and Ctrl+Shift+Tab.
static int PageStep(const QKeyEvent *e) {
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  int key = e->key();
  if (mods == Qt::ControlModifier || mods == Qt::AltModifier) {
    if (key == Qt::Key_PageDown)
      return 1;
    if (key == Qt::Key_PageUp)
      return -1;
  }
  if (mods == Qt::ControlModifier && key == Qt::Key_Tab)
    return 1;
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
      (key == Qt::Key_Backtab || key == Qt::Key_Tab))
    return -1;
  return 0;
}

// The notebook's keys. Those a page's controls leave unused reach it too
// (a key goes from the focused control up through the windows around it):
//   on the tabs: arrows turn to the next or previous page, Home and End to
//     the first or last, a tab's mnemonic to its page; Esc, Enter and F1
//     are meant for the page on top;
//   anywhere: Alt with a tab's mnemonic turns to its page, and the keys of
//     PageStep to the next or previous page.
void PmNotebookWidget::keyPressEvent(QKeyEvent *e) {
  PMWND *pw = PmFromWidget(this);
  if (!pw || pw->pages.empty())
    return e->ignore();
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  int iTop = PmPageIndex(pw, pw->ulTopPage);
  if (hasFocus() && mods == Qt::NoModifier && iTop >= 0 &&
      (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
       e->key() == Qt::Key_F1)) {
    PMWND *pp = PmFind(pw->pages[iTop].hwndPage);
    if (pp && pp->kind == PMK_DIALOG && pp->w) {
      QCoreApplication::sendEvent(pp->w, e);
      return;
    }
  }
  int n = (int)pw->pages.size();
  if (int step = PageStep(e); step && iTop >= 0) {
    PmNotebookTurnTo(pw, pw->pages[(iTop + n + step) % n].ulId);
    return e->accept();
  }
  if (hasFocus() && mods == Qt::NoModifier && iTop >= 0) {
    int to = -1;
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right)
      to = (iTop + 1) % n;
    else if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left)
      to = (iTop + n - 1) % n;
    else if (e->key() == Qt::Key_Home)
      to = 0;
    else if (e->key() == Qt::Key_End)
      to = n - 1;
    if (to >= 0) {
      PmNotebookTurnTo(pw, pw->pages[to].ulId);
      return e->accept();
    }
  }
  // a tab's mnemonic: with Alt anywhere in the window, alone on the tabs
  if (mods == Qt::AltModifier || (mods == Qt::NoModifier && hasFocus())) {
    QString t = e->text();
    if (t.isEmpty() && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
      t = QChar('a' + (e->key() - Qt::Key_A));
    if (t.size() == 1) {
      QChar c = t.at(0).toLower();
      for (const PMPAGE &pg : pw->pages) {
        if (PmMnemonicChar(PmText(pg.tab)) == c && c != QChar()) {
          PmNotebookTurnTo(pw, pg.ulId);
          return e->accept();
        }
      }
    }
  }
  e->ignore();
}

// The toolkit tells assistive technologies of the notebook's focus once
// this returns; the tab on top is told of after that, as the one that has
// the focus.
void PmNotebookWidget::focusInEvent(QFocusEvent *e) {
  QWidget::focusInEvent(e);
  QMetaObject::invokeMethod(
      this,
      [this] {
        PMWND *pw = PmFromWidget(this);
        int iTop = pw ? PmPageIndex(pw, pw->ulTopPage) : -1;
        if (iTop >= 0 && hasFocus() && QAccessible::isActive()) {
          QAccessibleEvent ev(this, QAccessible::Focus);
          ev.setChild(iTop);
          QAccessible::updateAccessibility(&ev);
        }
      },
      Qt::QueuedConnection);
}

// ---- the class ------------------------------------------------------------------
namespace {

QWidget *CreateNotebook(PMWND *pw, QWidget *parent) {
  QWidget *w = new PmNotebookWidget(parent);
  // A click takes the focus to the tabs only when it is on a tab (the
  // widget does that itself): one on a page's text or background leaves
  // the focus where it was.
  w->setFocusPolicy((pw->flStyle & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
  return w;
}

} // namespace

void PmRegisterNotebookClass() {
  PmRegisterClassRecord(WC_NOTEBOOK,
                        PMCLASS{PMK_NOTEBOOK, NotebookProc, 0, CreateNotebook, nullptr, false});
}
