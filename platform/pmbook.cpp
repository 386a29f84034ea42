// The notebook control: pages with major tabs, status lines and page windows.
#include <QApplication>
#include <QWidget>
#include <cstring>

#include "pmint.h"
#include "qt/pmwidgets.h"

namespace {

// Keeps each notebook's pages as an ordered list in its PMWND and answers the BKM_ messages that
// reach PmNotebookProc. Messages name a page by its id, which IndexOf turns into a position; the
// ids come from one counter shared by all notebooks. Changes to the list, the top page or a page's
// window lead to PmNotebookLayout, which places the page windows and shows the one whose page
// matches ulTopPage. Pages hold window handles rather than pointers, so each use looks the window
// up again with PmFind.
ULONG g_ulPageIdNext = 0x00010001; // page ids are never 0 and never reused

int IndexOf(const PMWND *pw, ULONG ulId) {
  for (size_t i = 0; i < pw->pages.size(); ++i)
    if (pw->pages[i].ulId == ulId)
      return (int)i;
  return -1;
}

MRESULT QueryText(const std::string &s, MPARAM mp2) {
  PBOOKTEXT pbt = (PBOOKTEXT)PVOIDFROMMP(mp2);
  // Without a buffer the answer is the text's full length, so a caller can ask for the size first.
  // Otherwise it is the number of bytes copied, not counting the zero: a textLen of 5 leaves at
  // most 4 for text.
  if (!pbt || !pbt->pString || pbt->textLen == 0)
    return MRFROMLONG(s.size());
  size_t n = PmTextFits(s, pbt->textLen - 1);
  memcpy(pbt->pString, s.data(), n);
  pbt->pString[n] = '\0';
  return MRFROMLONG(n);
}

MRESULT InsertPage(PMWND *pw, ULONG ulRef, USHORT usStyle, USHORT usOrder) {
  PMPAGE pg;
  // The id is taken before the order is checked, so a refused insert uses one up and ids may have
  // gaps.
  pg.ulId = g_ulPageIdNext++;
  pg.usStyle = usStyle;
  pg.hwndPage = NULLHANDLE;
  int iRef = IndexOf(pw, ulRef);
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
    // With pages A, B and B as the reference (index 1), BKA_NEXT inserts at 2, after B, and
    // BKA_PREV at 1, which pushes B back.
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
  // Only the first page into an empty notebook becomes the top one by itself. Later inserts leave
  // the top alone, as it is kept by id and not by position.
  if (pw->ulTopPage == 0)
    pw->ulTopPage = pg.ulId;
  PmNotebookLayout(pw);
  return MRFROMLONG(pg.ulId);
}

MRESULT QueryPageId(PMWND *pw, ULONG ulRef, USHORT usWhich) {
  if (pw->pages.empty())
    return MRFROMLONG(0);
  int iRef = IndexOf(pw, ulRef);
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
    // Covers both an unknown reference (-1) and the first page (0), which has none before it.
    if (iRef <= 0)
      return MRFROMLONG(0);
    return MRFROMLONG(pw->pages[iRef - 1].ulId);
  default:
    return MRFROMLONG(0);
  }
}

void SetPageWindow(PMWND *pw, int i, HWND hwndPage) {
  // The window being replaced is only hidden, not destroyed.
  HWND hwndOld = pw->pages[i].hwndPage;
  if (PMWND *po = PmFind(hwndOld)) {
    if (po->w)
      po->w->hide();
  }
  pw->pages[i].hwndPage = hwndPage;
  // a control of a dialog not shown yet gets its widget now
  PMWND *pp = PmWithWidget(PmFind(hwndPage));
  if (!pp || !pp->w)
    return;
  // the page window moves into the notebook's page area
  bool hadFocus = pp->w->isAncestorOf(QApplication::focusWidget());
  pp->w->setParent(pw->w);
  pp->hwndParent = pw->hwnd;
  pp->fManagedPage = TRUE;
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
  // The handle is kept so that the loop can tell whether pw still exists after a handler has run.
  // The page list is copied because a handler may change it during the walk.
  HWND hwnd = pw->hwnd;
  PMNBGEOM g = PmNotebookGeometry(pw, pw->w->size(), pw->w->font());
  std::vector<PMPAGE> pages = pw->pages;
  for (const PMPAGE &pg : pages) {
    PMWND *pp = PmFind(pg.hwndPage);
    if (!pp || !pp->w)
      continue;
    if (pg.usStyle & BKA_AUTOPAGESIZE) {
      const QRect &a = g.rcPageArea;
      pp->x = a.x();
      // PMWND positions count up from the bottom edge, Qt's down from the top. In a notebook 300
      // high, an area at y 30 with height 250 gives 300 - 280 = 20, and setGeometry turns that
      // back into 30.
      pp->y = pw->w->height() - (a.y() + a.height());
      pp->cx = a.width();
      pp->cy = a.height();
    } else {
      // A page without BKA_AUTOPAGESIZE keeps its own size and is aligned to the area's top left
      // corner.
      pp->x = g.rcPageArea.x();
      pp->y = pw->w->height() - (g.rcPageArea.y() + pp->cy);
    }
    QWidget *parent = pp->w->parentWidget();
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
    PmSizeChanged(pp);
    if (!PmFind(hwnd))
      return;
  }
  // Showing waits for a second pass, when the other pages are already hidden. ulTopPage is read
  // afresh, so a turn made by a handler counts.
  for (const PMPAGE &pg : pages) {
    PMWND *pp = PmFind(pg.hwndPage);
    if (pp && pp->w && pg.ulId == pw->ulTopPage)
      pp->w->show();
  }
  pw->w->update();
}

BOOL PmNotebookTurnTo(PMWND *pw, ULONG ulPageId) {
  int i = IndexOf(pw, ulPageId);
  if (i < 0)
    return FALSE;
  if (pw->ulTopPage == ulPageId)
    return TRUE;
  // a focus inside the page going away moves to the tabs
  QWidget *f = QApplication::focusWidget();
  int iOld = IndexOf(pw, pw->ulTopPage);
  bool focusInOld = false;
  if (iOld >= 0) {
    PMWND *po = PmFind(pw->pages[iOld].hwndPage);
    if (po && po->w && f && po->w->isAncestorOf(f))
      focusInOld = true;
    if (po && po->w)
      po->w->hide();
  }
  if (focusInOld)
    pw->w->setFocus(Qt::OtherFocusReason);
  // Has to be set before the layout, which picks the page to show by it.
  pw->ulTopPage = ulPageId;
  PmNotebookLayout(pw);
  return TRUE;
}

MRESULT PmNotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || pw->kind != PMK_NOTEBOOK)
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
  case BKM_INSERTPAGE:
    return InsertPage(pw, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
  case BKM_DELETEPAGE: {
    int i = IndexOf(pw, LONGFROMMP(mp1));
    if (SHORT1FROMMP(mp2) == BKA_ALL) {
      for (PMPAGE &pg : pw->pages)
        if (PMWND *pp = PmFind(pg.hwndPage); pp && pp->w)
          pp->w->hide();
      pw->pages.clear();
      // Back to 0, so that the next page inserted becomes the top one.
      pw->ulTopPage = 0;
    } else {
      if (i < 0)
        return MRFROMLONG(FALSE);
      if (PMWND *pp = PmFind(pw->pages[i].hwndPage); pp && pp->w)
        pp->w->hide();
      pw->pages.erase(pw->pages.begin() + i);
      // The page that moved into the gap takes over, or the new last one if the end was deleted.
      // From A, B, C, deleting B (i = 1) turns to C; deleting C (i = 2, two left) turns to B.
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
    int i = IndexOf(pw, LONGFROMMP(mp1));
    // 0 stands both for an unknown page and for a page without a window.
    return i < 0 ? MRFROMLONG(0) : (MRESULT)(uintptr_t)pw->pages[i].hwndPage;
  }
  case BKM_SETPAGEWINDOWHWND: {
    int i = IndexOf(pw, LONGFROMMP(mp1));
    HWND hwndPage = HWNDFROMMP(mp2);
    // A null handle is accepted and detaches the page's window; any other must belong to a known
    // window.
    if (i < 0 || (hwndPage && !PmFind(hwndPage)))
      return MRFROMLONG(FALSE);
    SetPageWindow(pw, i, hwndPage);
    return MRFROMLONG(TRUE);
  }
  case BKM_SETTABTEXT:
  case BKM_SETSTATUSLINETEXT: {
    int i = IndexOf(pw, LONGFROMMP(mp1));
    if (i < 0)
      return MRFROMLONG(FALSE);
    PCSZ psz = (PCSZ)PVOIDFROMMP(mp2);
    (msg == BKM_SETTABTEXT ? pw->pages[i].tab : pw->pages[i].status) = psz ? psz : "";
    pw->w->update();
    return MRFROMLONG(TRUE);
  }
  case BKM_QUERYTABTEXT:
  case BKM_QUERYSTATUSLINETEXT: {
    int i = IndexOf(pw, LONGFROMMP(mp1));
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
  case BKM_CALCPAGERECT: {
    // mp1 a rectangle in the notebook; mp2 TRUE: notebook to page area
    PRECTL prcl = (PRECTL)PVOIDFROMMP(mp1);
    if (!prcl)
      return MRFROMLONG(FALSE);
    PMNBGEOM g = PmNotebookGeometry(pw, pw->w->size(), pw->w->font());
    const QRect &a = g.rcPageArea;
    LONG H = pw->w->height();
    // For a 400 x 300 notebook with a 380 x 250 page area at (10, 30), the rectangle 0, 0, 400,
    // 300 (left, bottom, right, top) becomes 10, 20, 390, 270, exactly the area's size.
    if (LONGFROMMP(mp2)) {
      prcl->xLeft += a.x();
      prcl->yBottom += H - (a.y() + a.height());
      prcl->xRight -= pw->w->width() - (a.x() + a.width());
      prcl->yTop -= a.y();
    } else {
      // The same four margins with opposite signs, so converting there and back restores the
      // rectangle.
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
