/*
 * Gives the tests window and dialog procedures that log each message in g_events before handling
 * it, along with fixtures that set up the PM session around each test. A test builds a frame, and
 * for the book fixture a notebook with one dialog per page, then lets events run and checks the
 * log, window positions or rendered pixels. The log and hook are globals shared by both
 * procedures, so SetUp resets them before any window exists.
 */
#include "pmfixture.h"

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cstdlib>

std::vector<EVT> g_events;
bool g_fInsideCall = false;
ULONG g_ulInitDlgFocus = 0;
void (*g_pfnOnInitDlg)(HWND hwndDlg) = nullptr;

MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  g_events.push_back(EVT{hwnd, msg, mp1, mp2, g_fInsideCall});
  // TRUE asks for the default background fill, so the client needs no painting code of its own.
  if (msg == WM_ERASEBACKGROUND)
    return (MRESULT)TRUE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  g_events.push_back(EVT{hwnd, msg, mp1, mp2, g_fInsideCall});
  switch (msg) {
  case WM_INITDLG:
    // In WM_INITDLG, mp1 is the handle of the control due to get the focus; its id is stored
    // before the hook runs, so the hook can already read it.
    g_ulInitDlgFocus = WinQueryWindowUShort(HWNDFROMMP(mp1), QWS_ID);
    if (g_pfnOnInitDlg)
      g_pfnOnInitDlg(hwnd);
    break;
  case WM_COMMAND:
    // The default procedure would dismiss the dialog on any WM_COMMAND, so only OK and Cancel get
    // through to it.
    if (SHORT1FROMMP(mp1) != DID_CANCEL && SHORT1FROMMP(mp1) != DID_OK)
      return (MRESULT)0;
    break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

std::vector<EVT> EventsOf(HWND hwnd, ULONG msg) {
  std::vector<EVT> v;
  for (const EVT &e : g_events)
    if (e.hwnd == hwnd && e.msg == msg)
      v.push_back(e);
  return v;
}

void Settle() {
  // Handling one event can post others, hence several rounds; the fixed count and the 10 ms limit
  // keep a steady stream of events from holding the test here.
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

QWidget *WidgetOf(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  return pw ? pw->w : nullptr;
}

QFont DialogFont(HWND hwndDlg) {
  QWidget *w = WidgetOf(hwndDlg);
  return w ? w->font() : QFont();
}

::testing::AssertionResult WindowPosIs(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp))
    return ::testing::AssertionFailure() << "no position for window " << hwnd;
  if (swp.x == x && swp.y == y && swp.cx == cx && swp.cy == cy)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << swp.x << ", " << swp.y << ", " << swp.cx << " x " << swp.cy << " instead of "
         << x << ", " << y << ", " << cx << " x " << cy;
}

QRectF InkBetween(const QImage &with, const QImage &without, const QPalette &pal,
                  const QRect &within) {
  QColor bg = pal.color(QPalette::Window), fg = pal.color(QPalette::WindowText);
  auto distance = [](QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
  };
  // A quarter of the contrast between text and background: black on white gives 255 / 4 = 63, so a
  // pixel counts as ink from a channel difference of 64, and fainter changes are ignored.
  const int threshold = distance(bg.rgb(), fg.rgb()) / 4;
  const qreal dpr = with.devicePixelRatio();
  QRect area = with.rect().intersected(without.rect());
  // The caller's rectangle is in logical units while the loops walk device pixels; an empty one
  // means the whole area common to both images.
  if (!within.isEmpty())
    area &= QRectF(within.topLeft() * dpr, within.size() * dpr).toAlignedRect();
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (distance(with.pixel(x, y), without.pixel(x, y)) > threshold) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0)
    return QRectF();
  // The last inked pixel belongs to the result, hence the + 1: columns 10 to 19 at a ratio of 2
  // give 5 to 10, a width of 5.
  return QRectF(QPointF(x0, y0) / dpr, QPointF(x1 + 1, y1 + 1) / dpr);
}

void PmTest::SetUp() {
  g_events.clear();
  g_fInsideCall = false;
  g_pfnOnInitDlg = nullptr;
  hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_NE(hmq, NULLHANDLE);
  ASSERT_TRUE(
      WinRegisterClass(hab, "TestClient", TestClientProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0));
}

void PmTest::TearDown() {
  if (hmq)
    WinDestroyMsgQueue(hmq);
  if (hab)
    WinTerminate(hab);
}

HWND PmTest::CreateFrame(HWND *phwndClient, bool fShow) {
  ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
             FCF_TASKLIST | FCF_ICON;
  HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "TestClient", "", 0, NULLHANDLE,
                                      TID_MAINICON, phwndClient);
  if (hwndFrame && fShow)
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  return hwndFrame;
}

HWND PmTest::CreateNotebook(HWND hwndClient) {
  HWND hwndNB =
      WinCreateWindow(hwndClient, WC_NOTEBOOK, NULL,
                      WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT |
                          BKS_ROUNDEDTABS | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER | BKS_TABTEXTLEFT,
                      0, 0, 0, 0, hwndClient, HWND_TOP, 10, NULL, NULL);
  RECTL r;
  WinQueryWindowRect(hwndClient, &r);
  // The notebook was created with no size; the client rectangle starts at 0, 0, so its xRight and
  // yTop serve as width and height.
  WinSetWindowPos(hwndNB, NULLHANDLE, 0, 0, r.xRight, r.yTop, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  return hwndNB;
}

void PmBookTest::BuildPages(const std::vector<PAGE> &pages) {
  const USHORT style = BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE;
  hwndFrame = CreateFrame(&hwndClient);
  hwndNB = CreateNotebook(hwndClient);
  ASSERT_NE(hwndNB, NULLHANDLE);
  for (const PAGE &pg : pages) {
    // BKA_LAST appends, so ids and dlgs keep the order of pages and share one index.
    ULONG id = LONGFROMMR(
        WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(style, BKA_LAST)));
    ASSERT_NE(id, 0u);
    WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(pg.status));
    WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(pg.tab));
    HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, pg.idDlg, NULL);
    ASSERT_NE(hwndDlg, NULLHANDLE);
    WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(hwndDlg));
    ids.push_back(id);
    dlgs.push_back(hwndDlg);
  }
  QApplication::setActiveWindow(WidgetOf(hwndFrame));
  Settle();
}

// Translates the notebook's page id into that index, or -1 when the top page is not one of ids.
int PmBookTest::TopIndex() {
  ULONG top =
      LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0)));
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == top)
      return (int)i;
  return -1;
}

void PmBookTest::ExpectOnlyShown(int i) {
  EXPECT_EQ(TopIndex(), i);
  for (size_t k = 0; k < dlgs.size(); ++k) {
    EXPECT_EQ(WinIsWindowVisible(dlgs[k]), (BOOL)((int)k == i));
    // and so are their controls
    EXPECT_EQ(WinIsWindowVisible(WinWindowFromID(dlgs[k], DID_CANCEL)), (BOOL)((int)k == i))
        << "Cancel of page " << k;
  }
}

void DispatchQueued(HAB hab) {
  // WinGetMsg waits on an empty queue, so this marker ends the loop; messages posted while
  // dispatching land behind it and stay queued.
  WinPostMsg(NULLHANDLE, WM_USER + 99, MPVOID, MPVOID);
  QMSG q;
  while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0) && q.msg != WM_USER + 99)
    WinDispatchMsg(hab, &q);
}
