// The notebook, presentation spaces and message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#include "pmfixture.h"

namespace {
const USHORT PAGESTYLE = BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE;

std::string TabText(HWND hwndNB, ULONG id, ULONG msg = BKM_QUERYTABTEXT) {
  char sz[64];
  BOOKTEXT bt{sz, sizeof sz};
  LONG n = LONGFROMMR(WinSendMsg(hwndNB, msg, MPFROMLONG(id), MPFROMP(&bt)));
  return std::string(sz, (size_t)n);
}
} // namespace

TEST_F(PmBookTest, PagesAreCountedOrderedAndQueried) {
  Build();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGECOUNT, MPVOID, MPFROMSHORT(BKA_END))), 3);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  struct ROW {
    ULONG ref;
    USHORT which;
    ULONG expect;
  } rows[] = {{0, BKA_FIRST, ids[0]}, {0, BKA_LAST, ids[2]},      {ids[0], BKA_NEXT, ids[1]},
              {ids[2], BKA_NEXT, 0},  {ids[1], BKA_PREV, ids[0]}, {ids[0], BKA_PREV, 0},
              {0, BKA_TOP, ids[0]}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.which);
    EXPECT_EQ(LONGFROMMR(
                  WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(r.ref), MPFROM2SHORT(r.which, 0))),
              r.expect);
  }
  EXPECT_EQ(TabText(hwndNB, ids[1]), "~Memory");
  EXPECT_EQ(TabText(hwndNB, ids[1], BKM_QUERYSTATUSLINETEXT), "Memory & Process ");
  EXPECT_EQ(
      (HWND)(uintptr_t)WinSendMsg(hwndNB, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ids[2]), MPVOID),
      dlgs[2]);
  EXPECT_EQ(WinQueryWindow(dlgs[2], QW_PARENT), hwndNB);
  EXPECT_EQ(WinQueryWindow(dlgs[2], QW_OWNER), hwndClient); // the owner it was loaded with
  // a short buffer gets a cut, terminated text
  char sz[4];
  BOOKTEXT bt{sz, sizeof sz};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYTABTEXT, MPFROMLONG(ids[0]), MPFROMP(&bt))), 3u);
  EXPECT_STREQ(sz, "~Sy");
  // an unknown page id changes nothing
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(12345), MPFROMP("x"))));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(12345), MPVOID)));
  // the first page inserted is shown first, with the window shown
  ExpectOnlyShown(0);
}

TEST_F(PmBookTest, InsertFirstAndNextOrderThePages) {
  hwndFrame = CreateFrame(&hwndClient);
  hwndNB = CreateNotebook(hwndClient);
  ULONG a = LONGFROMMR(
      WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(PAGESTYLE, BKA_LAST)));
  ULONG b = LONGFROMMR(
      WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(PAGESTYLE, BKA_FIRST)));
  ULONG c = LONGFROMMR(
      WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(b), MPFROM2SHORT(PAGESTYLE, BKA_NEXT)));
  std::vector<ULONG> order;
  for (ULONG id = LONGFROMMR(
           WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, 0)));
       id; id = LONGFROMMR(
               WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0))))
    order.push_back(id);
  EXPECT_EQ(order, (std::vector<ULONG>{b, c, a}));
  EXPECT_EQ(
      LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0))), a);
}

TEST_F(PmBookTest, PagesTurnByMessageClickAndMnemonic) {
  Build();
  PMWND *pw = PmFind(hwndNB);
  QWidget *nb = WidgetOf(hwndNB);

  EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[2]), MPVOID)));
  ExpectOnlyShown(2);

  PMNBGEOM g = PmNotebookGeometry(pw, nb->size(), nb->font());
  ASSERT_EQ(g.rcTabs.size(), 3u);
  QTest::mouseClick(nb, Qt::LeftButton, Qt::NoModifier, g.rcTabs[1].center());
  ExpectOnlyShown(1);
  // a tab turns its page with the left button only
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(b);
    QTest::mouseClick(nb, b, Qt::NoModifier, g.rcTabs[0].center());
    ExpectOnlyShown(1);
  }

  // Alt and the letter from inside a page, whatever control has the focus;
  // an entry field that takes typing takes no Alt letter (Alt+S is the
  // test page's "~Start & Stop" button)
  struct ROW {
    ULONG idFocus;
    Qt::Key key;
    int iPage;
  } rows[] = {{DID_CANCEL, Qt::Key_L, 2},
              {TID_VALUE, Qt::Key_M, 1},
              {TID_EDIT, Qt::Key_L, 2},
              {TID_EDIT, Qt::Key_M, 1}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.idFocus);
    SCOPED_TRACE(r.iPage);
    HWND hwndFocus = WinWindowFromID(dlgs[TopIndex()], r.idFocus);
    QWidget *w = WidgetOf(hwndFocus);
    w->setFocus();
    char before[32] = "";
    WinQueryWindowText(hwndFocus, sizeof before, before);
    QTest::keyClick(w, r.key, Qt::AltModifier);
    ExpectOnlyShown(r.iPage);
    char after[32] = "";
    WinQueryWindowText(hwndFocus, sizeof after, after);
    EXPECT_STREQ(after, before);
  }
  // the letter alone while the tabs have the focus
  nb->setFocus();
  QTest::keyClick(nb, Qt::Key_S);
  ExpectOnlyShown(0);
  // but not while a page's control has it
  QWidget *cancel = WidgetOf(WinWindowFromID(dlgs[0], DID_CANCEL));
  cancel->setFocus();
  QTest::keyClick(cancel, Qt::Key_M);
  ExpectOnlyShown(0);
}

// Enter on the tabs is the top page's: its default button, not the button
// that had the focus before the tabs took it.
TEST_F(PmBookTest, EnterOnTheTabsPressesThePagesDefaultButton) {
  Build();
  QWidget *help = WidgetOf(WinWindowFromID(dlgs[0], TID_HELP));
  help->setFocus();
  QWidget *nb = WidgetOf(hwndNB);
  nb->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), nb);
  g_events.clear();
  QTest::keyClick(nb, Qt::Key_Return);
  // the commands the key gave, posted or sent
  DispatchQueued(hab);
  std::vector<EVT> cmds = EventsOf(dlgs[0], WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(cmds[0].mp1), DID_CANCEL);
}

TEST_F(PmBookTest, AutoPageSizeFollowsTheNotebookAndControlsKeepLowerLeft) {
  Build();
  PMWND *pw = PmFind(hwndNB);
  QWidget *nb = WidgetOf(hwndNB);
  for (QSize s : {QSize(800, 600), QSize(500, 420), QSize(570, 479)}) {
    SCOPED_TRACE(s.width());
    g_events.clear();
    WinSetWindowPos(hwndNB, NULLHANDLE, 0, 0, s.width(), s.height(), SWP_SIZE | SWP_MOVE);
    Settle();
    PMNBGEOM g = PmNotebookGeometry(pw, nb->size(), nb->font());
    EXPECT_EQ(WidgetOf(dlgs[0])->geometry(), g.rcPageArea);
    std::vector<EVT> sizes = EventsOf(dlgs[0], WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), g.rcPageArea.width());
    EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), g.rcPageArea.height());
    // Cancel stays 6 units above the page's bottom edge
    LONG x, y, cx, cy;
    PmDuToPixels(DialogFont(dlgs[0]), 37, 6, 50, 14, &x, &y, &cx, &cy);
    QRect rc = WidgetOf(WinWindowFromID(dlgs[0], DID_CANCEL))->geometry();
    EXPECT_EQ(rc.left(), x);
    EXPECT_EQ(g.rcPageArea.height() - (rc.bottom() + 1), y);
  }
}

// The page's template fits the page at the window's default size, under
// the usual application font and under ones so large that the dialogs'
// font has to shrink by more than 20 points.
TEST_F(PmBookTest, TemplateFitsThePageAtTheDefaultSize) {
  AppLookKept kept;
  for (qreal points : {0.0, 20.0, 28.0, 32.0}) {
    SCOPED_TRACE(points);
    if (points > 0)
      kept.UsePoints(points);
    Build();
    QWidget *dlg = WidgetOf(dlgs[0]);
    LONG x, y, cx, cy;
    PmDuToPixels(DialogFont(dlgs[0]), 0, 0, 300, 190, &x, &y, &cx, &cy);
    EXPECT_LE(cx, dlg->width());
    EXPECT_LE(cy, dlg->height());
    for (HWND h = WinQueryWindow(dlgs[0], QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
      SCOPED_TRACE(WinQueryWindowUShort(h, QWS_ID));
      EXPECT_TRUE(dlg->rect().contains(WidgetOf(h)->geometry()));
    }
    WinDestroyWindow(hwndFrame);
    ids.clear();
    dlgs.clear();
  }
}

// A dialog page takes the largest font, no larger than the application's,
// in which its template fits the page area: every page the same one, a
// smaller one when the notebook shrinks and the application's own again
// once the notebook has room for it; the controls stay at their units.
TEST_F(PmBookTest, PageFontFollowsThePageAreaUpToTheApplicationFont) {
  AppLookKept kept;
  QFont app = kept.UsePoints(20);
  Build();
  struct ROW {
    QSize notebook;
    bool fAppFont;
  } rows[] = {{QSize(570, 479), false},
              {QSize(2400, 1800), true},
              {QSize(480, 400), false},
              {QSize(570, 479), false}};
  qreal atDefault = 0;
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.notebook.width());
    WinSetWindowPos(hwndNB, NULLHANDLE, 0, 0, r.notebook.width(), r.notebook.height(),
                    SWP_SIZE | SWP_MOVE);
    Settle();
    QFont f = DialogFont(dlgs[0]);
    for (HWND h : dlgs)
      EXPECT_EQ(DialogFont(h), f);
    if (r.fAppFont)
      EXPECT_EQ(f.pointSizeF(), app.pointSizeF());
    else
      EXPECT_LT(f.pointSizeF(), app.pointSizeF());
    if (r.notebook == QSize(570, 479)) {
      if (atDefault == 0)
        atDefault = f.pointSizeF();
      EXPECT_EQ(f.pointSizeF(), atDefault); // the same again after a detour
    }
    QWidget *dlg = WidgetOf(dlgs[0]);
    LONG x, y, cx, cy;
    PmDuToPixels(f, 0, 0, 300, 190, &x, &y, &cx, &cy);
    EXPECT_LE(cx, dlg->width());
    EXPECT_LE(cy, dlg->height());
    PmDuToPixels(f, 37, 6, 50, 14, &x, &y, &cx, &cy);
    EXPECT_TRUE(WindowPosIs(WinWindowFromID(dlgs[0], DID_CANCEL), x, y, cx, cy));
  }
}

TEST_F(PmBookTest, SetDimensionsSizesTheMajorTabs) {
  Build();
  PMWND *pw = PmFind(hwndNB);
  QWidget *nb = WidgetOf(hwndNB);
  EXPECT_TRUE(LONGFROMMR(
      WinSendMsg(hwndNB, BKM_SETDIMENSIONS, MPFROM2SHORT(83, 21), MPFROMSHORT(BKA_MAJORTAB))));
  PMNBGEOM g = PmNotebookGeometry(pw, nb->size(), nb->font());
  for (const QRect &r : g.rcTabs)
    EXPECT_EQ(r.size(), QSize(83, 21));
  EXPECT_EQ(g.rcTabs[0].right(), nb->width() - 1); // on the right edge
  EXPECT_LT(g.rcPage.right(), g.rcTabs[0].left());
  // one below the other, each tab's outline apart from its neighbour's
  for (size_t i = 1; i < g.rcTabs.size(); ++i)
    EXPECT_GT(g.rcTabs[i].top(), g.rcTabs[i - 1].bottom() + 1) << "tab " << i;
  EXPECT_EQ(WidgetOf(dlgs[0])->geometry(), g.rcPageArea);
}

// The arrow keys on the tabs turn to the next or the previous page, and on
// round the book: from the last page to the first, from the first to the
// last.
TEST_F(PmBookTest, ArrowKeysOnTheTabsTurnPagesRoundTheBook) {
  Build();
  QWidget *nb = WidgetOf(hwndNB);
  struct ROW {
    const char *name;
    Qt::Key key;
    int iFrom, iTo;
  } rows[] = {
      {"Up on the first", Qt::Key_Up, 0, 2},     {"Left on the first", Qt::Key_Left, 0, 2},
      {"Down on the last", Qt::Key_Down, 2, 0},  {"Right on the last", Qt::Key_Right, 2, 0},
      {"Down on the first", Qt::Key_Down, 0, 1}, {"Right on the second", Qt::Key_Right, 1, 2},
      {"Up on the last", Qt::Key_Up, 2, 1},      {"Left on the second", Qt::Key_Left, 1, 0}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[r.iFrom]), MPVOID);
    nb->setFocus();
    ASSERT_TRUE(nb->hasFocus());
    QTest::keyClick(nb, r.key);
    ExpectOnlyShown(r.iTo);
  }
}

// The page keys turn pages from anywhere in the book, a page's controls
// included: Ctrl+PgDn/PgUp, Alt+PgDn/PgUp and Ctrl+Tab/Ctrl+Shift+Tab, on
// round the book. Home and End on the tabs go to the first and last page;
// in an entry field they stay the field's.
TEST_F(PmBookTest, PageKeysTurnPagesFromAnywhereInTheBook) {
  Build();
  const ULONG TABS = 0;
  const Qt::KeyboardModifiers CTRL = Qt::ControlModifier, ALT = Qt::AltModifier,
                              NONE = Qt::NoModifier;
  struct ROW {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    ULONG idFocus; // TABS: the notebook
    int iFrom, iTo;
  } rows[] = {
      {"Ctrl+PgDn in a value field", Qt::Key_PageDown, CTRL, TID_VALUE, 0, 1},
      {"Ctrl+PgUp in a field that takes typing", Qt::Key_PageUp, CTRL, TID_EDIT, 1, 0},
      {"Alt+PgDn on a button", Qt::Key_PageDown, ALT, DID_CANCEL, 0, 1},
      {"Alt+PgUp on the tabs, round the book", Qt::Key_PageUp, ALT, TABS, 0, 2},
      {"Ctrl+PgDn on the last page, round the book", Qt::Key_PageDown, CTRL, TID_HELP, 2, 0},
      {"Ctrl+Tab in a field", Qt::Key_Tab, CTRL, TID_EDIT, 1, 2},
      {"Ctrl+Shift+Tab (Backtab) on a button", Qt::Key_Backtab, CTRL | Qt::ShiftModifier,
       DID_CANCEL, 1, 0},
      {"Ctrl+Shift+Tab on the tabs", Qt::Key_Tab, CTRL | Qt::ShiftModifier, TABS, 2, 1},
      {"Home on the tabs", Qt::Key_Home, NONE, TABS, 2, 0},
      {"End on the tabs", Qt::Key_End, NONE, TABS, 0, 2},
      {"Home in a field is the field's", Qt::Key_Home, NONE, TID_EDIT, 2, 2},
      {"PgDn alone turns nothing", Qt::Key_PageDown, NONE, TID_VALUE, 1, 1},
      {"Shift+PgDn turns nothing", Qt::Key_PageDown, Qt::ShiftModifier, TABS, 1, 1},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[r.iFrom]), MPVOID);
    QWidget *w =
        r.idFocus == TABS ? WidgetOf(hwndNB) : WidgetOf(WinWindowFromID(dlgs[r.iFrom], r.idFocus));
    ASSERT_NE(w, nullptr);
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
    QTest::keyClick(w, r.key, r.mods);
    ExpectOnlyShown(r.iTo);
  }
}

// F1 asks the page for help, as WM_HELP for the control with the focus;
// on the tabs it is the page on top's. The page stays.
TEST_F(PmBookTest, F1AsksThePageOnTopForHelp) {
  Build();
  WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[1]), MPVOID);
  struct ROW {
    const char *name;
    ULONG idFocus; // 0: the tabs
    USHORT idHelp;
  } rows[] = {{"in a field", TID_VALUE, TID_VALUE},
              {"on the Help button, an ordinary push button", TID_HELP, TID_HELP},
              {"on the tabs", 0, 0}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    QWidget *w = r.idFocus ? WidgetOf(WinWindowFromID(dlgs[1], r.idFocus)) : WidgetOf(hwndNB);
    w->setFocus();
    g_events.clear();
    QTest::keyClick(w, Qt::Key_F1);
    DispatchQueued(hab);
    std::vector<EVT> help = EventsOf(dlgs[1], WM_HELP);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(help[0].mp1), r.idHelp);
    EXPECT_EQ(SHORT1FROMMP(help[0].mp2), CMDSRC_ACCELERATOR);
    EXPECT_TRUE(EventsOf(dlgs[1], WM_COMMAND).empty());
    EXPECT_TRUE(WinIsWindowVisible(dlgs[1]));
  }
}

// A help button (BS_HELP) asks for help instead of giving a command, and
// F1 anywhere in its dialog presses it.
TEST_F(PmBookTest, AHelpButtonAsksForHelpAndF1PressesIt) {
  HWND hwndClient = NULLHANDLE;
  CreateFrame(&hwndClient);
  HWND dlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_READDLG, NULL);
  ASSERT_NE(dlg, NULLHANDLE);
  WinShowWindow(dlg, TRUE);
  Settle();
  QWidget *help = WidgetOf(WinWindowFromID(dlg, TID_HELP));
  QWidget *field = WidgetOf(WinWindowFromID(dlg, TID_R_NAME));
  ASSERT_TRUE(help && field);
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how ? "F1 in a field" : "a click");
    g_events.clear();
    if (how) {
      field->setFocus();
      QTest::keyClick(field, Qt::Key_F1);
    } else {
      QTest::mouseClick(help, Qt::LeftButton);
    }
    DispatchQueued(hab);
    std::vector<EVT> asked = EventsOf(dlg, WM_HELP);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(asked[0].mp1), TID_HELP);
    EXPECT_EQ(SHORT1FROMMP(asked[0].mp2), CMDSRC_PUSHBUTTON);
    EXPECT_TRUE(EventsOf(dlg, WM_COMMAND).empty());
  }
}

TEST_F(PmBookTest, FocusStartsOnFirstPageCancel) {
  Build();
  ASSERT_TRUE(WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, 0x8B));
  Settle();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlgs[0], DID_CANCEL));
}

// Activating the window again puts the focus on the first tab stop of the
// page on top, unless the user has left it on a control of the window.
TEST_F(PmBookTest, ActivationFocusesThePageOnTopOrLeavesTheFocusBe) {
  Build();
  struct ROW {
    const char *name;
    int iTop;
    ULONG idFocus; // 0: nowhere
    ULONG idWant;
  } rows[] = {{"the second page on top, no focus", 1, 0, DID_CANCEL},
              {"Help chosen on the first page", 0, TID_HELP, TID_HELP},
              {"the field chosen on the third page", 2, TID_EDIT, TID_EDIT}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[r.iTop]), MPVOID);
    if (r.idFocus)
      ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlgs[r.iTop], r.idFocus)));
    else if (QWidget *fw = QApplication::focusWidget())
      fw->clearFocus();
    ASSERT_TRUE(WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE));
    Settle();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlgs[r.iTop], r.idWant));
  }
}

// Deleting the page on top turns to the page after it, or to the one
// before it when it was the last, and shows that page.
TEST_F(PmBookTest, DeletingThePageOnTopShowsTheNextOne) {
  Build();
  WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[1]), MPVOID);
  struct ROW {
    int iDelete, iTop;
  } rows[] = {{1, 2}, {2, 0}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.iDelete);
    ASSERT_TRUE(LONGFROMMR(
        WinSendMsg(hwndNB, BKM_DELETEPAGE, MPFROMLONG(ids[r.iDelete]), MPFROMSHORT(BKA_SINGLE))));
    Settle();
    ExpectOnlyShown(r.iTop);
  }
}

// A page given another window shows that one in place of the one it had.
TEST_F(PmBookTest, ANewPageWindowTakesTheOldOnesPlace) {
  Build();
  HWND hwndNew = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndNew, NULLHANDLE);
  ASSERT_TRUE(LONGFROMMR(
      WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[0]), MPFROMHWND(hwndNew))));
  Settle();
  EXPECT_TRUE(WinIsWindowVisible(hwndNew));
  EXPECT_FALSE(WinIsWindowVisible(dlgs[0]));
}

// A page without BKA_AUTOPAGESIZE keeps its window's size, at the top left
// corner of the page area.
TEST_F(PmBookTest, PageOfItsOwnSizeSitsAtTheTopOfThePageArea) {
  Build();
  ULONG id = LONGFROMMR(
      WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
  ASSERT_NE(id, 0u);
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_SMALLDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  SWP before;
  ASSERT_TRUE(WinQueryWindowPos(hwndDlg, &before));
  WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(hwndDlg));
  WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(id), MPVOID);
  Settle();
  QWidget *nb = WidgetOf(hwndNB);
  PMNBGEOM g = PmNotebookGeometry(PmFind(hwndNB), nb->size(), nb->font());
  ASSERT_LT(before.cy, g.rcPageArea.height());
  EXPECT_EQ(WidgetOf(hwndDlg)->geometry(),
            QRect(g.rcPageArea.topLeft(), QSize(before.cx, before.cy)));
}

// BKM_CALCPAGERECT gives the page area of a rectangle of the notebook, and
// the notebook rectangle of a page area, from the lower left corner.
TEST_F(PmBookTest, CalcPageRectConvertsBothWays) {
  Build();
  QWidget *nb = WidgetOf(hwndNB);
  PMNBGEOM g = PmNotebookGeometry(PmFind(hwndNB), nb->size(), nb->font());
  const QRect &a = g.rcPageArea;
  const LONG H = nb->height();
  RECTL rc = {0, 0, nb->width(), H};
  ASSERT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(TRUE))));
  EXPECT_EQ(rc.xLeft, a.x());
  EXPECT_EQ(rc.yBottom, H - (a.y() + a.height()));
  EXPECT_EQ(rc.xRight, a.x() + a.width());
  EXPECT_EQ(rc.yTop, H - a.y());
  ASSERT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(FALSE))));
  EXPECT_EQ(rc.xLeft, 0);
  EXPECT_EQ(rc.yBottom, 0);
  EXPECT_EQ(rc.xRight, nb->width());
  EXPECT_EQ(rc.yTop, H);
}

TEST_F(PmBookTest, FontMetricsAndTextBoxUseTheNotebookFont) {
  Build();
  QFontMetrics fm(WidgetOf(hwndNB)->font());
  HPS hps = WinGetPS(hwndNB);
  ASSERT_NE(hps, NULLHANDLE);
  FONTMETRICS m;
  memset(&m, 0, sizeof m);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof m, &m));
  EXPECT_EQ(m.lMaxBaselineExt, fm.ascent() + fm.descent());
  EXPECT_EQ(m.lAveCharWidth, fm.averageCharWidth());
  EXPECT_EQ(m.lMaxAscender, fm.ascent());
  EXPECT_EQ(m.lMaxDescender, fm.descent());
  EXPECT_EQ(m.lMaxCharInc, fm.maxWidth());
  EXPECT_NE(m.szFamilyname[0], '\0');

  // no more than the length asked for is written
  FONTMETRICS part;
  memset(&part, 0x5a, sizeof part);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, offsetof(FONTMETRICS, lEmHeight), &part));
  EXPECT_EQ(part.lEmHeight, 0x5a5a5a5a);
  EXPECT_EQ(part.lMaxBaselineExt, 0x5a5a5a5a);

  for (const char *s : {"~System", "~Memory", "~Local", "~Remote", "", "Memory & Process "}) {
    SCOPED_TRACE(s);
    POINTL aptl[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(hps, (LONG)strlen(s), (PCH)s, TXTBOX_COUNT, aptl));
    EXPECT_EQ(aptl[TXTBOX_CONCAT].x, fm.horizontalAdvance(QString(s)));
    EXPECT_EQ(aptl[TXTBOX_TOPRIGHT].x, aptl[TXTBOX_CONCAT].x);
    EXPECT_EQ(aptl[TXTBOX_TOPLEFT].y - aptl[TXTBOX_BOTTOMLEFT].y, fm.ascent() + fm.descent());
  }
  // only the characters counted are measured, into only the points asked for
  {
    POINTL aptl[TXTBOX_COUNT];
    memset(aptl, 0x5a, sizeof aptl);
    ASSERT_TRUE(GpiQueryTextBox(hps, 4, (PCH) "~System", 1, aptl));
    EXPECT_EQ(aptl[TXTBOX_TOPLEFT].y, fm.ascent());
    EXPECT_EQ(aptl[1].x, 0x5a5a5a5a);
    ASSERT_TRUE(GpiQueryTextBox(hps, 4, (PCH) "~System", TXTBOX_COUNT, aptl));
    EXPECT_EQ(aptl[TXTBOX_CONCAT].x, fm.horizontalAdvance(QString("~Sys")));
  }
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_FALSE(WinReleasePS(hps));
  POINTL aptl[TXTBOX_COUNT];
  EXPECT_FALSE(GpiQueryTextBox(hps, 1, (PCH) "x", TXTBOX_COUNT, aptl));
  EXPECT_FALSE(GpiQueryFontMetrics(hps, sizeof m, &m));
}

// A presentation space measures with its window's own font: a page's
// dialog shrinks its font under a large application font, and so does
// what is measured in it.
TEST_F(PmBookTest, PresentationSpaceHasItsWindowsFont) {
  AppLookKept kept;
  QFont app = kept.UsePoints(20);
  Build();
  QFontMetrics fm(WidgetOf(dlgs[0])->font());
  ASSERT_NE(fm.height(), QFontMetrics(app).height());
  HPS hps = WinGetPS(dlgs[0]);
  ASSERT_NE(hps, NULLHANDLE);
  FONTMETRICS m;
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof m, &m));
  EXPECT_EQ(m.lMaxBaselineExt, fm.ascent() + fm.descent());
  POINTL aptl[TXTBOX_COUNT];
  ASSERT_TRUE(GpiQueryTextBox(hps, 7, (PCH) "~System", TXTBOX_COUNT, aptl));
  EXPECT_EQ(aptl[TXTBOX_CONCAT].x, fm.horizontalAdvance(QString("~System")));
  EXPECT_TRUE(WinReleasePS(hps));
}

// Help in a message box is no answer: the box stays open, and the answer is
// the button that ends it.
TEST_F(PmBookTest, MessageBoxHelpButtonIsNoAnswer) {
  Build();
  struct ROW {
    ULONG fl;
    QMessageBox::StandardButton press;
    ULONG want;
  } rows[] = {{MB_YESNO | MB_HELP, QMessageBox::No, MBID_NO},
              {MB_OKCANCEL | MB_HELP, QMessageBox::Ok, MBID_OK},
              {MB_OK | MB_HELP, QMessageBox::Ok, MBID_OK}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.fl);
    static QMessageBox *boxAtHelp, *boxAfterHelp;
    static QMessageBox::StandardButton press;
    boxAtHelp = boxAfterHelp = nullptr;
    press = r.press;
    QTimer::singleShot(0, [] {
      boxAtHelp = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!boxAtHelp || !boxAtHelp->button(QMessageBox::Help))
        return;
      boxAtHelp->button(QMessageBox::Help)->click();
      QTimer::singleShot(20, [] {
        boxAfterHelp = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (boxAfterHelp && boxAfterHelp->button(press))
          boxAfterHelp->button(press)->click();
        else if (boxAfterHelp)
          boxAfterHelp->reject();
      });
    });
    ULONG rc = WinMessageBox(HWND_DESKTOP, dlgs[0], "Delete?", "Question", 1, r.fl);
    EXPECT_NE(boxAtHelp, nullptr);
    EXPECT_EQ(boxAfterHelp, boxAtHelp) << "Help closed the box";
    EXPECT_EQ(rc, r.want);
  }
}

// A message box shows the buttons and icon its style names; each button
// answers with its own id, Enter with the default button's and Esc with
// Cancel's, where there is one.
TEST_F(PmBookTest, MessageBoxButtonsAnswerAsTheStyleSays) {
  Build();
  using SB = QMessageBox::StandardButton;
  struct ROW {
    const char *name;
    ULONG fl;
    std::vector<SB> buttons;
    std::vector<ULONG> answers;
    size_t iDefault;
    QMessageBox::Icon icon;
  } rows[] = {
      {"OK", MB_OK, {SB::Ok}, {MBID_OK}, 0, QMessageBox::NoIcon},
      {"OK Cancel",
       MB_OKCANCEL | MB_QUERY,
       {SB::Ok, SB::Cancel},
       {MBID_OK, MBID_CANCEL},
       0,
       QMessageBox::Question},
      {"Retry Cancel",
       MB_RETRYCANCEL | MB_WARNING | MB_DEFBUTTON2,
       {SB::Retry, SB::Cancel},
       {MBID_RETRY, MBID_CANCEL},
       1,
       QMessageBox::Warning},
      {"Abort Retry Ignore",
       MB_ABORTRETRYIGNORE | MB_ERROR | MB_DEFBUTTON3,
       {SB::Abort, SB::Retry, SB::Ignore},
       {MBID_ABORT, MBID_RETRY, MBID_IGNORE},
       2,
       QMessageBox::Critical},
      {"Abort Retry Ignore, Abort the default",
       MB_ABORTRETRYIGNORE,
       {SB::Abort, SB::Retry, SB::Ignore},
       {MBID_ABORT, MBID_RETRY, MBID_IGNORE},
       0,
       QMessageBox::NoIcon},
      {"Yes No",
       MB_YESNO | MB_QUERY | MB_DEFBUTTON2,
       {SB::Yes, SB::No},
       {MBID_YES, MBID_NO},
       1,
       QMessageBox::Question},
      {"Yes No Cancel",
       MB_YESNOCANCEL | MB_WARNING,
       {SB::Yes, SB::No, SB::Cancel},
       {MBID_YES, MBID_NO, MBID_CANCEL},
       0,
       QMessageBox::Warning},
      {"Cancel",
       MB_CANCEL | MB_INFORMATION | MB_MOVEABLE,
       {SB::Cancel},
       {MBID_CANCEL},
       0,
       QMessageBox::Information},
      {"Enter", MB_ENTER | MB_ERROR, {SB::Ok}, {MBID_ENTER}, 0, QMessageBox::Critical},
      {"Enter Cancel",
       MB_ENTERCANCEL | MB_DEFBUTTON2,
       {SB::Ok, SB::Cancel},
       {MBID_ENTER, MBID_CANCEL},
       1,
       QMessageBox::NoIcon},
  };
  // what the box showed, and how it is to be ended: a button's click, or a key
  static struct SEEN {
    std::vector<SB> buttons;
    QMessageBox::Icon icon;
    SB press;
    Qt::Key key;
  } seen;
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    auto ask = [&](SB press, Qt::Key key) {
      seen = SEEN{{}, QMessageBox::NoIcon, press, key};
      QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
          return;
        for (QAbstractButton *b : box->buttons())
          seen.buttons.push_back(box->standardButton(b));
        seen.icon = box->icon();
        if (seen.key)
          QTest::keyClick(box, seen.key);
        else if (box->button(seen.press))
          box->button(seen.press)->click();
        // a key that did nothing, or a button that is not there
        QTimer::singleShot(0, [open = QPointer<QMessageBox>(box)] {
          if (open)
            open->done(-1);
        });
      });
      return WinMessageBox(HWND_DESKTOP, dlgs[0], "Text", "Title", 1, r.fl);
    };
    for (size_t i = 0; i < r.buttons.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ask(r.buttons[i], Qt::Key(0)), r.answers[i]);
      std::vector<SB> shown = seen.buttons;
      std::sort(shown.begin(), shown.end());
      std::vector<SB> want = r.buttons;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(shown, want);
      EXPECT_EQ(seen.icon, r.icon);
    }
    EXPECT_EQ(ask(SB::NoButton, Qt::Key_Return), r.answers[r.iDefault]) << "Enter";
    auto cancel = std::find(r.buttons.begin(), r.buttons.end(), SB::Cancel);
    if (cancel != r.buttons.end()) {
      EXPECT_EQ(ask(SB::NoButton, Qt::Key_Escape), (ULONG)MBID_CANCEL) << "Esc";
    }
  }
}

// A page window that is a control of a dialog not shown yet gets its widget
// and shows on its page; deleting the page then hides it.
TEST_F(PmBookTest, ControlOfAnUnshownDialogAsPageWindow) {
  Build();
  for (USHORT how : {(USHORT)BKA_SINGLE, (USHORT)BKA_ALL}) {
    SCOPED_TRACE(how == BKA_SINGLE ? "BKA_SINGLE" : "BKA_ALL");
    HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
    ASSERT_NE(hwndDlg, NULLHANDLE);
    HWND hwndLabel = WinWindowFromID(hwndDlg, TID_LABEL);
    ULONG id = LONGFROMMR(
        WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(LONGFROMMR(
        WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(hwndLabel))));
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(id), MPVOID);
    Settle();
    ASSERT_NE(WidgetOf(hwndLabel), nullptr);
    EXPECT_TRUE(WidgetOf(hwndLabel)->isVisible());
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_DELETEPAGE, MPFROMLONG(id), MPFROMSHORT(how))));
    EXPECT_FALSE(WidgetOf(hwndLabel)->isVisible());
    WinDestroyWindow(hwndDlg);
  }
}

TEST_F(PmBookTest, InformationBoxHasOneCancelAndKeepsLineFeeds) {
  Build();
  static QString seenTitle, seenText;
  static int seenButtons;
  static bool seenInfo, seenPlain, seenCancel;
  seenButtons = -1;
  QTimer::singleShot(0, []() {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
      return;
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenButtons = (int)box->buttons().size();
    seenInfo = box->icon() == QMessageBox::Information;
    seenPlain = box->textFormat() == Qt::PlainText;
    seenCancel = box->button(QMessageBox::Cancel) != nullptr;
    if (seenCancel)
      box->button(QMessageBox::Cancel)->click();
  });
  const char *text = "LOCAL DRIVES:\n\nThis page shows <b>information</b>\n\n";
  ULONG rc = WinMessageBox(HWND_DESKTOP, dlgs[0], text, "Tolva Information", 99, 0x4036);
  EXPECT_EQ(rc, (ULONG)MBID_CANCEL);
  EXPECT_EQ(seenTitle, QString("Tolva Information"));
  EXPECT_EQ(seenText, QString(text));
  EXPECT_EQ(seenButtons, 1);
  EXPECT_TRUE(seenInfo);
  EXPECT_TRUE(seenPlain);
  EXPECT_TRUE(seenCancel);
  EXPECT_TRUE(WinIsWindowVisible(dlgs[0])); // the page stays
}

TEST_F(PmBookTest, EscapeOnTheTabsCancelsThePageOnTop) {
  Build();
  WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ids[1]), MPVOID);
  QWidget *nb = WidgetOf(hwndNB);
  nb->setFocus();
  QTest::keyClick(nb, Qt::Key_Escape);
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.hwnd, dlgs[1]);
  EXPECT_EQ(q.msg, (ULONG)WM_COMMAND);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), DID_CANCEL);
}

// A dark palette: light texts on the given shades.
static QPalette DarkPalette(QColor window, QColor base, QColor button, QColor dark, QColor mid) {
  QPalette p;
  const QColor text(235, 235, 235);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::Dark, dark);
  p.setColor(QPalette::Mid, mid);
  p.setColor(QPalette::Shadow, QColor(16, 16, 16));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(role, text);
  return p;
}

// Everything is drawn in the palette's colours, so a dark palette gives
// light text on dark ground.
TEST_F(PmBookTest, DarkPaletteGivesLightTextOnDarkGround) {
  QPalette dark = DarkPalette(QColor(30, 30, 34), QColor(20, 20, 22), QColor(50, 50, 56),
                              QColor(110, 110, 110), QColor(90, 90, 90));
  AppLookKept kept;
  QApplication::setPalette(dark);
  Build();
  auto light = [](const QImage &img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        n += qGray(img.pixel(x, y)) > 170;
    return n;
  };
  auto mostly = [](const QImage &img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        n += img.pixelColor(x, y) == c;
    return n * 2 > img.width() * img.height();
  };
  QImage label = WidgetOf(WinWindowFromID(dlgs[0], TID_LABEL))->grab().toImage();
  EXPECT_TRUE(mostly(label, dark.color(QPalette::Window)));
  EXPECT_GT(light(label), 10);
  QWidget *nb = WidgetOf(hwndNB);
  PMNBGEOM g = PmNotebookGeometry(PmFind(hwndNB), nb->size(), nb->font());
  QImage book = nb->grab().toImage();
  QImage status = book.copy(g.rcStatus.adjusted(0, 2, 0, 0));
  EXPECT_TRUE(mostly(status, dark.color(QPalette::Window)));
  EXPECT_GT(light(status), 10);
  EXPECT_GT(light(book.copy(g.rcTabs[1])), 10);
}

// The focus shows where the program put it, before any key has moved it:
// on the default button, which styles draw alike with and without the
// focus, and on the tabs.
TEST_F(PmBookTest, FocusIsMarkedOnTheDefaultButtonAndOnTheTabs) {
  Build();
  QWidget *cancel = WidgetOf(WinWindowFromID(dlgs[0], DID_CANCEL));
  QWidget *help = WidgetOf(WinWindowFromID(dlgs[0], TID_HELP));
  QWidget *nb = WidgetOf(hwndNB);
  PMWND *pw = PmFind(hwndNB);
  QRect rcTab = PmNotebookGeometry(pw, nb->size(), nb->font()).rcTabs[0];

  cancel->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(cancel->hasFocus());
  QImage cancelFocused = cancel->grab().toImage();
  QImage tabUnfocused = nb->grab(rcTab).toImage();
  help->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(help->hasFocus());
  EXPECT_TRUE(cancel->grab().toImage() != cancelFocused)
      << "the focused default button looks the same";
  nb->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(nb->hasFocus());
  EXPECT_TRUE(nb->grab(rcTab).toImage() != tabUnfocused) << "the focused tab looks the same";
}

// How far two colours stand apart, as the ratio of their relative
// luminances (plus 0.05 each): 1 the same, 21 black and white.
static double Contrast(QColor a, QColor b) {
  auto lum = [](QColor c) {
    auto lin = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF()) + 0.05;
  };
  return std::max(lum(a), lum(b)) / std::min(lum(a), lum(b));
}

// Where an image with the focus mark differs from one without: the
// bounding box of the differing pixels, and how far they stand apart from
// what was there, the median of the differing pixels.
struct MARK {
  QRect box;
  double contrast = 0;
};
static MARK MarkBetween(const QImage &with, const QImage &without) {
  MARK m;
  std::vector<double> c;
  for (int y = 0; y < std::min(with.height(), without.height()); ++y)
    for (int x = 0; x < std::min(with.width(), without.width()); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) {
        m.box |= QRect(x, y, 1, 1);
        c.push_back(Contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
      }
  if (!c.empty()) {
    std::nth_element(c.begin(), c.begin() + c.size() / 2, c.end());
    m.contrast = c[c.size() / 2];
  }
  return m;
}

// The focus is a ring that stands out at least three to one from what lies
// under it, round most of the button or tab, and apart from the default
// button's own mark: the default button with the focus elsewhere wears its
// mark without the ring. So in the light palette, a dark one, and a dark
// one whose highlight is hardly lighter than its buttons.
TEST_F(PmBookTest, FocusRingStandsOutInLightAndDarkPalettes) {
  QPalette dark =
      DarkPalette(QColor(0x35, 0x35, 0x35), QColor(0x23, 0x23, 0x23), QColor(0x35, 0x35, 0x35),
                  QColor(0x20, 0x20, 0x20), QColor(0x28, 0x28, 0x28));
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  QPalette dim = dark;
  dim.setColor(QPalette::Highlight, QColor(0x45, 0x45, 0x4a));
  struct ROW {
    const char *name;
    QPalette pal;
  } rows[] = {{"light", QApplication::palette()}, {"dark", dark}, {"dark, dim highlight", dim}};
  AppLookKept kept;
  Build();
  QWidget *cancel = WidgetOf(WinWindowFromID(dlgs[0], DID_CANCEL));
  QWidget *field = WidgetOf(WinWindowFromID(dlgs[0], TID_VALUE));
  QWidget *nb = WidgetOf(hwndNB);
  QRect rcTab = PmNotebookGeometry(PmFind(hwndNB), nb->size(), nb->font()).rcTabs[0];
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    QApplication::setPalette(r.pal);
    Settle();
    field->setFocus();
    ASSERT_TRUE(cancel->property("default").toBool()) << "Cancel wears the default mark";
    QImage cancelDefault = cancel->grab().toImage(), tabPlain = nb->grab(rcTab).toImage();
    cancel->setFocus();
    MARK onCancel = MarkBetween(cancel->grab().toImage(), cancelDefault);
    nb->setFocus();
    MARK onTab = MarkBetween(nb->grab(rcTab).toImage(), tabPlain);
    for (const auto &[what, m, size] : {std::make_tuple("button", onCancel, cancelDefault.size()),
                                        std::make_tuple("tab", onTab, tabPlain.size())}) {
      SCOPED_TRACE(what);
      EXPECT_GE(m.box.width(), size.width() * 6 / 10);
      EXPECT_GE(m.box.height(), size.height() * 6 / 10);
      EXPECT_GE(m.contrast, 3.0);
    }
  }
}

// A dark palette whose Dark and Mid are nearly the window's own colour
// (as Adwaita-dark gives them) still shows the page's edge, the tabs'
// outlines and the entry fields' frames.
TEST_F(PmBookTest, LinesStayVisibleInADarkPalette) {
  Build();
  QPalette dark =
      DarkPalette(QColor(0x32, 0x32, 0x32), QColor(0x24, 0x24, 0x24), QColor(0x35, 0x35, 0x35),
                  QColor(0x21, 0x21, 0x21), QColor(0x2a, 0x2a, 0x2a));
  QWidget *frame = WidgetOf(hwndFrame);
  frame->setPalette(dark);
  Settle();
  QWidget *nb = WidgetOf(hwndNB);
  ASSERT_EQ(nb->palette().color(QPalette::Dark), dark.color(QPalette::Dark));
  const qreal bg = dark.color(QPalette::Window).lightnessF();
  auto visible = [bg](const QImage &img, QPoint p) {
    return std::abs(QColor(img.pixel(p)).lightnessF() - bg) >= 0.15;
  };

  QImage book = nb->grab().toImage();
  PMNBGEOM g = PmNotebookGeometry(PmFind(hwndNB), nb->size(), nb->font());
  EXPECT_TRUE(visible(book, QPoint(g.rcPage.left(), g.rcPage.center().y()))) << "page edge";
  EXPECT_TRUE(visible(book, QPoint(g.rcPage.center().x(), g.rcPage.bottom()))) << "page edge";
  const QRect &tab = g.rcTabs[1];
  EXPECT_TRUE(visible(book, QPoint(tab.center().x(), tab.top()))) << "tab outline";

  QWidget *value = WidgetOf(WinWindowFromID(dlgs[0], TID_VALUE));
  QImage field = value->grab().toImage();
  EXPECT_TRUE(visible(field, QPoint(0, field.height() / 2))) << "field frame";
  EXPECT_TRUE(visible(field, QPoint(field.width() / 2, 0))) << "field frame";
}

// A page inserted with BKA_STATUSTEXTON shows its status text, centred in
// the status line (BKS_STATUSTEXTCENTER) as it was given: the Memory page's
// "Memory & Process " keeps its trailing blank, which puts the text half a
// blank to the left of where it would stand without it. A page inserted
// without the flag shows no status text.
TEST_F(PmBookTest, StatusTextIsCentredOnThePagesThatShowIt) {
  Build();
  ULONG idQuiet = LONGFROMMR(WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0),
                                        MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
  ASSERT_NE(idQuiet, 0u);
  WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(idQuiet), MPFROMP("~Remote"));
  QWidget *nb = WidgetOf(hwndNB);
  PMWND *pw = PmFind(hwndNB);
  QFontMetrics fm(nb->font());
  // the ink of a status text on its page, turned to the top; the line's
  // rectangle goes in *prc
  auto statusInk = [&](ULONG id, const char *text, QRect *prc) {
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(id), MPVOID);
    *prc = PmNotebookGeometry(pw, nb->size(), nb->font()).rcStatus;
    WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(text));
    QImage with = nb->grab().toImage();
    WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(""));
    QImage without = nb->grab().toImage();
    WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(text));
    return InkBetween(with, without, nb->palette(), *prc);
  };
  struct ROW {
    const char *text;
    ULONG id;
    bool fShown;
  } rows[] = {{"System", ids[0], true},
              {"Memory & Process ", ids[1], true},
              {"Local drives", ids[2], true},
              {"Remote drives", idQuiet, false}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.text);
    QRect rc;
    QRectF ink = statusInk(r.id, r.text, &rc);
    if (!r.fShown) {
      EXPECT_TRUE(ink.isEmpty()) << "a status text on a page without a status line";
      continue;
    }
    ASSERT_FALSE(ink.isEmpty()) << "no status text";
    // where the glyphs' ink lies when the whole text, blanks and all, is
    // centred in the line
    QString t = QString::fromLatin1(r.text);
    QRect glyphs = fm.tightBoundingRect(t);
    int x = rc.left() + (rc.width() - fm.horizontalAdvance(t)) / 2;
    QRectF want = glyphs.translated(x, 0);
    EXPECT_NEAR(ink.left(), want.left(), 2) << "ink " << ink.left() << ".." << ink.right();
    EXPECT_NEAR(ink.center().x(), want.center().x(), 2)
        << "ink " << ink.left() << ".." << ink.right();
  }
  // the trailing blank moves the centred text left by half its width
  QRect rc;
  QRectF full = statusInk(ids[1], "Memory & Process ", &rc);
  QRectF trimmed = statusInk(ids[1], "Memory & Process", &rc);
  qreal halfBlank = QFontMetricsF(nb->font()).horizontalAdvance(QLatin1Char(' ')) / 2;
  ASSERT_GE(halfBlank, 1.0) << "a blank too narrow to tell";
  EXPECT_GE(trimmed.left() - full.left(), 0.5) << "the trailing blank was not counted";
  EXPECT_NEAR(trimmed.left() - full.left(), halfBlank, 1);
}

// A tab's "~" marks its mnemonic and is not drawn: "~System" shows
// "System", as wide as that word, not "&System" or "~System".
TEST_F(PmBookTest, TabTextsShowTheirMnemonicWithoutItsMark) {
  Build();
  QWidget *nb = WidgetOf(hwndNB);
  PMWND *pw = PmFind(hwndNB);
  QFontMetrics fm(nb->font());
  struct ROW {
    const char *tab, *shown;
  } rows[] = {{"~System", "System"}, {"~Memory", "Memory"}, {"~Local", "Local"}};
  // tabs of a fixed size, wide enough for any of the texts with a mark
  int cx = 0;
  for (const ROW &r : rows)
    cx = std::max(cx, fm.horizontalAdvance(QString("&~") + r.shown) + 20);
  WinSendMsg(hwndNB, BKM_SETDIMENSIONS, MPFROM2SHORT(cx, fm.ascent() + fm.descent() + 6),
             MPFROMSHORT(BKA_MAJORTAB));
  PMNBGEOM g = PmNotebookGeometry(pw, nb->size(), nb->font());
  ASSERT_EQ(g.rcTabs.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const ROW &r = rows[i];
    SCOPED_TRACE(r.tab);
    QImage with = nb->grab().toImage();
    WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(ids[i]), MPFROMP(""));
    QImage without = nb->grab().toImage();
    WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(ids[i]), MPFROMP(r.tab));
    QRectF ink = InkBetween(with, without, nb->palette(), g.rcTabs[i]);
    ASSERT_FALSE(ink.isEmpty()) << "no tab text";
    int shown = fm.horizontalAdvance(QString(r.shown));
    int marked = fm.horizontalAdvance(QString("&") + r.shown);
    EXPECT_NEAR(ink.width(), shown, 2)
        << "the text \"" << r.shown << "\" is " << shown << " wide, with its mark " << marked;
  }
}

namespace {
// A client that destroys a chosen window on its next WM_SIZE.
HWND g_hwndGoesOnSize = NULLHANDLE;
MRESULT GoesOnSizeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE && g_hwndGoesOnSize) {
    HWND h = g_hwndGoesOnSize;
    g_hwndGoesOnSize = NULLHANDLE;
    WinDestroyWindow(h);
    return (MRESULT)0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

// The owner's window may be destroyed while its message box is up (here by
// its client, on the WM_SIZE of a resize): the box goes with it and the
// call answers as if the box had been closed (the sanitizer build reports
// a bad free otherwise; a plain build crashes).
TEST_F(PmTest, MessageBoxGoesWithItsOwnersWindow) {
  ASSERT_TRUE(WinRegisterClass(hab, "GoesOnSize", GoesOnSizeProc, 0, 0));
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND hwndClient;
  HWND hwndFrame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "GoesOnSize", "", 0, NULLHANDLE, 0, &hwndClient);
  ASSERT_NE(hwndFrame, NULLHANDLE);
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  Settle();
  static HWND s_hwndFrame;
  s_hwndFrame = hwndFrame;
  QTimer::singleShot(0, [] {
    g_hwndGoesOnSize = s_hwndFrame;
    WidgetOf(s_hwndFrame)->resize(400, 300);
    // should the box stay, it is closed so that the test ends
    QTimer::singleShot(20, [] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        box->reject();
    });
  });
  ULONG rc = WinMessageBox(HWND_DESKTOP, hwndClient, "Text", "Title", 1, MB_OKCANCEL);
  EXPECT_EQ(g_hwndGoesOnSize, NULLHANDLE) << "the client never got WM_SIZE";
  EXPECT_EQ(PmFind(hwndFrame), nullptr);
  EXPECT_EQ(rc, (ULONG)MBID_CANCEL);
}
