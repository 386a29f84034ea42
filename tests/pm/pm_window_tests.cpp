// Frames, windows, coordinates and the message queue.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pmfixture.h"

// The flags the program combines, as it combines them.
static_assert((FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
               FCF_TASKLIST | FCF_ICON) == 0x483B);
static_assert((SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE) == 0x8B);
static_assert((WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT |
               BKS_ROUNDEDTABS | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER | BKS_TABTEXTLEFT) ==
              0x80032511UL);
static_assert((BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE) == 0x0141);
static_assert((MB_MOVEABLE | MB_INFORMATION | MB_CANCEL) == 0x4036);
static_assert(sizeof(BOOL) == 4 && sizeof(ULONG) == 4 && sizeof(USHORT) == 2);

// Started with its standard descriptors closed, the program keeps 0, 1
// and 2 on /dev/null: no file or socket it opens (the display's connection
// above all) takes one of those numbers and gets the toolkit's warnings
// written into it.
TEST(PmStart, ClosedStandardDescriptorsAreHeldByDevNull) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(0);
    close(1);
    close(2);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HAB hab = WinInitialize(0);
    char seen[3] = {'-', '-', '-'}; // what 0, 1 and 2 are now: null, other
    for (int fd = 0; fd < 3; ++fd) {
      char link[256] = {0};
      std::string proc = "/proc/self/fd/" + std::to_string(fd);
      ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
      seen[fd] = n > 0 && std::strcmp(link, "/dev/null") == 0 ? 'n' : 'o';
    }
    if (!hab)
      seen[0] = 'x';
    ssize_t ignored = write(fds[1], seen, sizeof seen);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  char seen[4] = {0, 0, 0, 0};
  ssize_t n = read(fds[0], seen, 3);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(seen, "nnn");
}

TEST(PmParams, TwoHalvesPackIntoOneParameter) {
  MPARAM mp = MPFROM2SHORT(570, 479);
  EXPECT_EQ(SHORT1FROMMP(mp), 570);
  EXPECT_EQ(SHORT2FROMMP(mp), 479);
  EXPECT_EQ(LONGFROMMP(mp), 570u | (479u << 16));
  // a negative half does not spill into the other one
  MPARAM mpNeg = MPFROM2SHORT(-1, 2);
  EXPECT_EQ(SHORT1FROMMP(mpNeg), 0xffff);
  EXPECT_EQ(SHORT2FROMMP(mpNeg), 2);
}

TEST_F(PmTest, ClientGetsCreateInsideStdWindowAndFrameStaysHidden) {
  HWND hwndClient = NULLHANDLE;
  g_fInsideCall = true;
  HWND hwndFrame = CreateFrame(&hwndClient, false);
  g_fInsideCall = false;
  ASSERT_NE(hwndFrame, NULLHANDLE);
  ASSERT_NE(hwndClient, NULLHANDLE);
  std::vector<EVT> creates = EventsOf(hwndClient, WM_CREATE);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_TRUE(creates[0].fInside);
  EXPECT_EQ(WinQueryWindow(hwndClient, QW_PARENT), hwndFrame);
  EXPECT_EQ(WinWindowFromID(hwndFrame, FID_CLIENT), hwndClient);
  Settle();
  EXPECT_FALSE(WinIsWindowVisible(hwndFrame));
  EXPECT_FALSE(WidgetOf(hwndFrame)->isVisible());

  g_events.clear();
  g_fInsideCall = true;
  ASSERT_TRUE(WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, 0x8B));
  g_fInsideCall = false;
  EXPECT_TRUE(WinIsWindowVisible(hwndFrame));
  // with no window manager drawing decorations the client has it all
  std::vector<EVT> sizes = EventsOf(hwndClient, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_TRUE(sizes.back().fInside);
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), 570);
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), 479);
  EXPECT_TRUE(WindowPosIs(hwndFrame, 0, 0, 570, 479));
}

TEST_F(PmTest, FrameSitsAtScreenLowerLeftWithTitleAndIcon) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  ASSERT_TRUE(WinSetWindowText(hwndFrame, "Tolvane V. 1.00     -     Test"));
  Settle();
  QWidget *w = WidgetOf(hwndFrame);
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // the offscreen platform draws no decorations: the widget is the window
  EXPECT_EQ(w->geometry(), QRect(screen.left(), screen.bottom() + 1 - 479, 570, 479));
  EXPECT_EQ(w->windowTitle(), QString("Tolvane V. 1.00     -     Test"));
  EXPECT_FALSE(w->windowIcon().isNull());
  Qt::WindowFlags fl = w->windowFlags();
  EXPECT_TRUE(fl & Qt::WindowTitleHint);
  EXPECT_TRUE(fl & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(fl & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(fl & Qt::WindowMaximizeButtonHint);
  char sz[64];
  EXPECT_EQ(WinQueryWindowText(hwndFrame, sizeof sz, sz), 30);
  EXPECT_STREQ(sz, "Tolvane V. 1.00     -     Test");
}

TEST_F(PmTest, FrameWithoutSizingBorderKeepsItsSize) {
  ULONG fl = FCF_TITLEBAR | FCF_SYSMENU;
  HWND hwndClient;
  HWND hwndFrame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "TestClient", "", 0, NULLHANDLE, 0, &hwndClient);
  ASSERT_NE(hwndFrame, NULLHANDLE);
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  QWidget *w = WidgetOf(hwndFrame);
  EXPECT_EQ(w->minimumSize(), QSize(300, 200));
  EXPECT_EQ(w->maximumSize(), QSize(300, 200));
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  // the program may still size it
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 320, 210, SWP_SIZE);
  EXPECT_EQ(w->size(), QSize(320, 210));
}

TEST_F(PmTest, UserResizeAndMaximiseReachClientAsSize) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  Settle();
  QWidget *w = WidgetOf(hwndFrame);

  g_events.clear();
  w->resize(640, 500); // as the user drags the border
  Settle();
  std::vector<EVT> sizes = EventsOf(hwndClient, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp1), 570);
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp1), 479);
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), 640);
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), 500);

  g_events.clear();
  w->showMaximized();
  Settle();
  sizes = EventsOf(hwndClient, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  QSize now = WidgetOf(hwndClient)->size();
  EXPECT_GT(now.width(), 640);
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), now.width());
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), now.height());
  RECTL r;
  WinQueryWindowRect(hwndClient, &r);
  EXPECT_EQ(r.xRight, now.width());
  EXPECT_EQ(r.yTop, now.height());
}

// The user drags one border at a time: each new size reaches the client,
// from the size it had before, whether the width, the height or both
// changed.
TEST_F(PmTest, AResizeInOneDirectionReachesTheClient) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  Settle();
  QWidget *w = WidgetOf(hwndFrame);
  const struct {
    const char *what;
    int cx, cy;
  } steps[] = {
      {"the right border", 640, 479},
      {"the top border", 640, 500},
      {"the right border back", 570, 500},
      {"a corner", 600, 490},
  };
  QSize before = WidgetOf(hwndClient)->size();
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    g_events.clear();
    w->resize(step.cx, step.cy);
    Settle();
    QSize now = WidgetOf(hwndClient)->size();
    EXPECT_EQ(now, QSize(step.cx, step.cy)); // no decorations offscreen
    std::vector<EVT> sizes = EventsOf(hwndClient, WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(SHORT1FROMMP(sizes.back().mp1), before.width());
    EXPECT_EQ(SHORT2FROMMP(sizes.back().mp1), before.height());
    EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), now.width());
    EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), now.height());
    before = now;
  }
}

// A top level window that is not a frame takes a size the user or the
// window manager gives it into its rectangle, with its top edge kept, and
// hears of it with WM_SIZE.
TEST_F(PmTest, TopLevelWindowFollowsAUserResize) {
  HWND h = WinCreateWindow(HWND_DESKTOP, "TestClient", NULL, WS_VISIBLE, 10, 20, 100, 100,
                           NULLHANDLE, HWND_TOP, 1, NULL, NULL);
  ASSERT_NE(h, NULLHANDLE);
  Settle();
  g_events.clear();
  WidgetOf(h)->resize(200, 150);
  Settle();
  EXPECT_TRUE(WindowPosIs(h, 10, 20 + 100 - 150, 200, 150)); // the top edge stays
  std::vector<EVT> sizes = EventsOf(h, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), 200);
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), 150);
  // its own sizing is not taken for the user's
  ASSERT_TRUE(WinSetWindowPos(h, NULLHANDLE, 30, 40, 120, 80, SWP_MOVE | SWP_SIZE));
  Settle();
  EXPECT_TRUE(WindowPosIs(h, 30, 40, 120, 80));
  WinDestroyWindow(h);
}

TEST_F(PmTest, ChildCoordinatesStartAtLowerLeft) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  HWND hwndChild = WinCreateWindow(hwndClient, "TestClient", NULL, WS_VISIBLE, 10, 0, 100, 40,
                                   hwndClient, HWND_TOP, 77, NULL, NULL);
  ASSERT_NE(hwndChild, NULLHANDLE);
  Settle();
  QWidget *w = WidgetOf(hwndChild);
  EXPECT_EQ(w->geometry(), QRect(10, 479 - 40, 100, 40));

  // it keeps its distance from the bottom when the parent grows
  WidgetOf(WinQueryWindow(hwndClient, QW_PARENT))->resize(570, 600);
  Settle();
  EXPECT_EQ(w->geometry(), QRect(10, 600 - 40, 100, 40));

  g_events.clear();
  g_fInsideCall = true;
  ASSERT_TRUE(WinSetWindowPos(hwndChild, NULLHANDLE, 20, 30, 50, 60, SWP_MOVE | SWP_SIZE));
  g_fInsideCall = false;
  std::vector<EVT> sizes = EventsOf(hwndChild, WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_TRUE(sizes[0].fInside);
  EXPECT_EQ(LONGFROMMP(sizes[0].mp1), LONGFROMMP(MPFROM2SHORT(100, 40)));
  EXPECT_EQ(LONGFROMMP(sizes[0].mp2), LONGFROMMP(MPFROM2SHORT(50, 60)));
  EXPECT_EQ(w->geometry(), QRect(20, 600 - 30 - 60, 50, 60));
  EXPECT_TRUE(WindowPosIs(hwndChild, 20, 30, 50, 60));
  EXPECT_EQ(WinQueryWindowUShort(hwndChild, QWS_ID), 77);
  EXPECT_EQ(WinWindowFromID(hwndClient, 77), hwndChild);
  EXPECT_EQ(WinQueryWindow(hwndChild, QW_OWNER), hwndClient);
}

// WinSetWindowPos hides and shows a window and puts it above or beneath its
// siblings: a click where two siblings overlap reaches the one on top that
// shows.
TEST_F(PmTest, SetWindowPosHidesShowsAndStacks) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  HWND a = WinCreateWindow(hwndClient, "TestClient", NULL, WS_VISIBLE, 10, 10, 50, 50, hwndClient,
                           HWND_TOP, 1, NULL, NULL);
  HWND b = WinCreateWindow(hwndClient, "TestClient", NULL, WS_VISIBLE, 30, 30, 50, 50, hwndClient,
                           HWND_TOP, 2, NULL, NULL);
  ASSERT_TRUE(a && b);
  Settle();
  QWidget *client = WidgetOf(hwndClient);
  const QPoint both(40, client->height() - 40); // inside both
  const struct {
    const char *what;
    HWND hwnd, hwndBehind;
    ULONG fl;
    HWND hwndOnTop;
  } steps[] = {{"b made last", NULLHANDLE, NULLHANDLE, 0, b},
               {"b to the bottom", b, HWND_BOTTOM, SWP_ZORDER, a},
               {"b to the top", b, HWND_TOP, SWP_ZORDER, b},
               {"b hidden", b, NULLHANDLE, SWP_HIDE, a},
               {"b shown", b, NULLHANDLE, SWP_SHOW, b},
               {"a to the top", a, HWND_TOP, SWP_ZORDER, a},
               {"a hidden", a, NULLHANDLE, SWP_HIDE, b}};
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    if (step.hwnd) {
      ASSERT_TRUE(WinSetWindowPos(step.hwnd, step.hwndBehind, 0, 0, 0, 0, step.fl));
    }
    Settle();
    EXPECT_EQ(client->childAt(both), WidgetOf(step.hwndOnTop));
  }
  EXPECT_FALSE(WinIsWindowVisible(a));
  EXPECT_TRUE(WinIsWindowVisible(b));
}

// A filtered WinGetMsg takes the first message queued in its range; a
// range whose first message comes after its last wraps round (everything
// but the messages between them).
TEST_F(PmTest, GetMsgTakesTheFirstMessageOfItsRange) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  const struct {
    const char *what;
    ULONG first, last, want;
  } rows[] = {{"all", 0, 0, WM_USER + 5},
              {"one message", WM_COMMAND, WM_COMMAND, WM_COMMAND},
              {"the user's", WM_USER, WM_USER + 10, WM_USER + 5},
              {"wrapped round", WM_USER + 6, WM_USER + 4, WM_COMMAND}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    for (ULONG msg : {(ULONG)WM_USER + 5, (ULONG)WM_COMMAND})
      WinPostMsg(hwndClient, msg, MPVOID, MPVOID);
    // a loop whose range matches nothing ends here instead of waiting
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    QMSG q;
    EXPECT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, row.first, row.last));
    EXPECT_EQ(q.msg, row.want);
    WinPostMsg(NULLHANDLE, WM_USER + 99, MPVOID, MPVOID); // the rest goes
    do
      WinGetMsg(hab, &q, NULLHANDLE, 0, 0);
    while (q.msg != WM_USER + 99);
  }
}

TEST_F(PmTest, GetMsgWaitsForPostedMessageAndEndsOnQuit) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  // posted from the event loop while WinGetMsg waits
  QTimer::singleShot(
      30, [hwndClient]() { WinPostMsg(hwndClient, WM_USER + 5, MPFROMSHORT(7), MPVOID); });
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.hwnd, hwndClient);
  EXPECT_EQ(q.msg, (ULONG)WM_USER + 5);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), 7);
  g_events.clear();
  WinDispatchMsg(hab, &q);
  EXPECT_EQ(EventsOf(hwndClient, WM_USER + 5).size(), 1u);

  // the queue keeps its order; WM_QUIT makes WinGetMsg answer FALSE
  WinPostMsg(hwndClient, WM_USER + 1, MPVOID, MPVOID);
  WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_USER + 1);
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
}

// Messages queued for others do not keep a filtered WinGetMsg from waiting
// for its own: it sleeps in the toolkit's loop, so a message that comes
// later is still received (a child that hangs is ended by the alarm).
TEST_F(PmTest, FilteredGetMsgWaitsPastOthersMessages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  enum FILTER { BY_WINDOW, BY_RANGE };
  for (FILTER filter : {BY_WINDOW, BY_RANGE}) {
    SCOPED_TRACE(filter == BY_WINDOW ? "window filter" : "message range");
    EXPECT_EXIT(
        {
          alarm(5);
          HWND hwndClient;
          CreateFrame(&hwndClient);
          HWND other = WinCreateWindow(hwndClient, "TestClient", NULL, 0, 0, 0, 1, 1, hwndClient,
                                       HWND_TOP, 1, NULL, NULL);
          HWND mine = WinCreateWindow(hwndClient, "TestClient", NULL, 0, 0, 0, 1, 1, hwndClient,
                                      HWND_TOP, 2, NULL, NULL);
          // queued first and never taken
          WinPostMsg(filter == BY_WINDOW ? other : mine, WM_COMMAND, MPVOID, MPVOID);
          QTimer::singleShot(50, [mine] { WinPostMsg(mine, WM_USER, MPVOID, MPVOID); });
          QMSG q;
          BOOL ok = filter == BY_WINDOW ? WinGetMsg(hab, &q, mine, 0, 0)
                                        : WinGetMsg(hab, &q, NULLHANDLE, WM_USER, WM_USER);
          _exit(ok && q.hwnd == mine && q.msg == WM_USER ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// WM_QUIT ends a message loop whatever its filter: a loop that waits for
// one window's messages, or for a range, still ends when the program is
// told to quit. The matching message queued after it must not come first.
TEST_F(PmTest, QuitGetsPastAnyFilter) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  HWND other = WinCreateWindow(hwndClient, "TestClient", NULL, 0, 0, 0, 1, 1, hwndClient, HWND_TOP,
                               1, NULL, NULL);
  const struct {
    const char *what;
    HWND hwndFilter;
    ULONG first, last;
  } rows[] = {
      {"a window's messages", other, 0, 0},
      {"a range of messages", NULLHANDLE, WM_USER, WM_USER + 10},
      {"a window and a range", other, WM_USER, WM_USER},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    WinPostMsg(other, WM_USER, MPVOID, MPVOID);
    QMSG q;
    EXPECT_FALSE(WinGetMsg(hab, &q, row.hwndFilter, row.first, row.last));
    EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
    ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0)); // the rest stays queued
    EXPECT_EQ(q.hwnd, other);
    EXPECT_EQ(q.msg, (ULONG)WM_USER);
  }
}

namespace {
MRESULT RefusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE)
    return (MRESULT)TRUE; // cannot set itself up
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

// A window procedure that answers WM_CREATE with TRUE refuses to be made:
// the window is not made, and a standard window around it is not made
// either.
TEST_F(PmTest, AWindowThatRefusesItsCreateIsNotMade) {
  ASSERT_TRUE(WinRegisterClass(hab, "Refusing", RefusingProc, 0, 0));
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  size_t widgets = QApplication::allWidgets().size();
  EXPECT_EQ(WinCreateWindow(hwndClient, "Refusing", NULL, WS_VISIBLE, 0, 0, 10, 10, hwndClient,
                            HWND_TOP, 42, NULL, NULL),
            NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(hwndClient, 42), NULLHANDLE);

  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND hwndRefused = hwndFrame;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "Refusing", "", 0, NULLHANDLE, 0,
                               &hwndRefused),
            NULLHANDLE);
  Settle();
  EXPECT_EQ(QApplication::allWidgets().size(), widgets); // nothing left behind
}

namespace {
// A window procedure that destroys a chosen window when it gets a chosen
// message, as a program may on WM_SIZE or WM_DESTROY.
HWND g_hwndDoomed = NULLHANDLE;
ULONG g_msgDoom = 0;

MRESULT DoomingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (g_hwndDoomed && msg == g_msgDoom) {
    HWND h = g_hwndDoomed;
    g_hwndDoomed = NULLHANDLE;
    WinDestroyWindow(h);
    return (MRESULT)0;
  }
  if (msg == WM_ERASEBACKGROUND)
    return (MRESULT)TRUE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

// A window procedure may destroy its own frame or a sibling from inside a
// message the window manager sends while it is still working on that
// window: the window manager then stops touching the destroyed records
// (the sanitizer build reports a use after free otherwise).
TEST_F(PmTest, WindowsDestroyedFromTheirOwnMessagesAreLeftAlone) {
  ASSERT_TRUE(WinRegisterClass(hab, "Dooming", DoomingProc, 0, 0));
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  enum HOW {
    SIZE_BY_CALL,
    SIZE_BY_USER,
    SIBLING_ON_DESTROY,
    SHOWN_SIZE_BY_CALL,
    CHILD_SIZE_BY_CALL
  };
  for (HOW how :
       {SIZE_BY_CALL, SIZE_BY_USER, SIBLING_ON_DESTROY, SHOWN_SIZE_BY_CALL, CHILD_SIZE_BY_CALL}) {
    SCOPED_TRACE(how == SIZE_BY_CALL         ? "frame destroyed on WM_SIZE from WinSetWindowPos"
                 : how == SIZE_BY_USER       ? "frame destroyed on WM_SIZE from a user resize"
                 : how == SIBLING_ON_DESTROY ? "sibling destroyed on WM_DESTROY"
                 : how == SHOWN_SIZE_BY_CALL
                     ? "shown frame destroyed on WM_SIZE from WinSetWindowPos"
                     : "child destroying itself on WM_SIZE from WinSetWindowPos");
    HWND hwndClient;
    HWND hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "Dooming", "", 0, NULLHANDLE, 0, &hwndClient);
    ASSERT_NE(hwndFrame, NULLHANDLE);
    HWND gone = hwndFrame;
    if (how == SIZE_BY_CALL) {
      g_hwndDoomed = hwndFrame;
      g_msgDoom = WM_SIZE;
      WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE);
    } else if (how == SIZE_BY_USER) {
      WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
      Settle();
      g_hwndDoomed = hwndFrame;
      g_msgDoom = WM_SIZE;
      WidgetOf(hwndFrame)->resize(400, 300);
      Settle();
    } else if (how == SHOWN_SIZE_BY_CALL) {
      WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
      Settle();
      g_hwndDoomed = hwndFrame;
      g_msgDoom = WM_SIZE;
      WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 400, 300, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    } else if (how == CHILD_SIZE_BY_CALL) {
      WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
      Settle();
      gone = WinCreateWindow(hwndClient, "Dooming", NULL, WS_VISIBLE, 0, 0, 5, 5, hwndClient,
                             HWND_TOP, 1, NULL, NULL);
      ASSERT_NE(gone, NULLHANDLE);
      g_hwndDoomed = gone;
      g_msgDoom = WM_SIZE;
      WinSetWindowPos(gone, NULLHANDLE, 0, 0, 50, 50, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
      WinDestroyWindow(hwndFrame);
    } else {
      HWND a = WinCreateWindow(hwndClient, "Dooming", NULL, WS_VISIBLE, 0, 0, 5, 5, hwndClient,
                               HWND_TOP, 1, NULL, NULL);
      HWND b = WinCreateWindow(hwndClient, "Dooming", NULL, WS_VISIBLE, 5, 0, 5, 5, hwndClient,
                               HWND_TOP, 2, NULL, NULL);
      ASSERT_TRUE(a && b);
      g_hwndDoomed = b;
      g_msgDoom = WM_DESTROY;
      EXPECT_TRUE(WinDestroyWindow(hwndFrame));
      gone = b;
    }
    EXPECT_EQ(g_hwndDoomed, NULLHANDLE) << "the message never came";
    EXPECT_EQ(PmFind(gone), nullptr);
    EXPECT_EQ(PmFind(hwndFrame), nullptr);
    g_hwndDoomed = NULLHANDLE;
  }
}

// A query buffer shorter than a UTF-8 text gets whole characters only; cut
// in the middle of one, the text would read back as code page 850.
TEST_F(PmTest, ShortQueryBuffersKeepWholeCharacters) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  HWND h = WinCreateWindow(hwndClient, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 10, 100, 20, hwndClient,
                           HWND_TOP, 1, NULL, NULL);
  const std::string text = "Gr\xC3\xB6\xC3\x9F"
                           "e"; // "Größe"
  ASSERT_TRUE(WinSetWindowText(h, text.c_str()));
  struct ROW {
    LONG cch;
    const char *want;
  } rows[] = {{1, ""},
              {3, "Gr"},
              {4, "Gr"},
              {5, "Gr\xC3\xB6"},
              {6, "Gr\xC3\xB6"},
              {7, "Gr\xC3\xB6\xC3\x9F"},
              {8, "Gr\xC3\xB6\xC3\x9F"
                  "e"}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.cch);
    char buf[16];
    memset(buf, 'x', sizeof buf);
    LONG n = WinQueryWindowText(h, r.cch, buf);
    EXPECT_EQ(n, (LONG)strlen(r.want));
    EXPECT_STREQ(buf, r.want);
  }
  // a code page 850 text is cut by bytes: every byte is a character there,
  // "\x81\x81" ("üü") included
  ASSERT_TRUE(WinSetWindowText(h, "M\x81\x81ller"));
  char buf[4];
  EXPECT_EQ(WinQueryWindowText(h, sizeof buf, buf), 3);
  EXPECT_STREQ(buf, "M\x81\x81");
}

// Creating and destroying windows leaves nothing behind (measured where the
// sanitizer's allocator counts the bytes in use).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

TEST_F(PmTest, WindowsComeAndGoWithoutGrowth) {
  if (!__sanitizer_get_current_allocated_bytes)
    GTEST_SKIP() << "needs the sanitizer build's allocator";
  HWND hwndClient;
  CreateFrame(&hwndClient);
  auto cycle = [&](int n) {
    for (int i = 0; i < n; ++i) {
      HWND h = WinCreateWindow(hwndClient, WC_STATIC, "x", WS_VISIBLE | SS_TEXT, 0, 0, 10, 10,
                               hwndClient, HWND_TOP, 7, NULL, NULL);
      WinDestroyWindow(h);
    }
  };
  cycle(2000);
  size_t before = __sanitizer_get_current_allocated_bytes();
  cycle(20000);
  size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(after - before, 100000u) << "grew by " << (after - before) << " bytes";
}

// The title bar's close button and Close in the window menu both ask the
// client with WM_CLOSE.
TEST_F(PmTest, CloseAsksClientAndDefaultProcessingQuits) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  Settle();
  const struct {
    const char *what;
    std::function<void()> close;
  } ways[] = {{"the title bar's close button", [&] { WidgetOf(hwndFrame)->close(); }},
              {"Close in the window menu", [&] {
                 WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                            MPFROM2SHORT(CMDSRC_MENU, FALSE));
               }}};
  for (const auto &way : ways) {
    SCOPED_TRACE(way.what);
    way.close();
    Settle();
    EXPECT_TRUE(WinIsWindowVisible(hwndFrame)); // stays until destroyed
    QMSG q;
    ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.hwnd, hwndClient);
    EXPECT_EQ(q.msg, (ULONG)WM_CLOSE);
    WinDispatchMsg(hab, &q); // the client leaves it to WinDefWindowProc
    EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
  }
}

TEST_F(PmTest, ClientPaintAsksToEraseBackground) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  g_events.clear();
  QImage img = WidgetOf(hwndClient)->grab().toImage();
  EXPECT_FALSE(EventsOf(hwndClient, WM_ERASEBACKGROUND).empty());
  // erased with the palette's window colour
  EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2),
            WidgetOf(hwndClient)->palette().color(QPalette::Window));
}

TEST_F(PmTest, DestroyReachesEveryDescendantAndHandlesDie) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  HWND hwndChild = WinCreateWindow(hwndClient, "TestClient", NULL, WS_VISIBLE, 0, 0, 10, 10,
                                   hwndClient, HWND_TOP, 5, NULL, NULL);
  HWND hwndGrand = WinCreateWindow(hwndChild, "TestClient", NULL, WS_VISIBLE, 0, 0, 5, 5, hwndChild,
                                   HWND_TOP, 6, NULL, NULL);
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  HWND hwndCancel = WinWindowFromID(hwndDlg, DID_CANCEL);
  g_events.clear();
  ASSERT_TRUE(WinDestroyWindow(hwndFrame));
  for (HWND h : {hwndClient, hwndChild, hwndGrand, hwndDlg}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(EventsOf(h, WM_DESTROY).size(), 1u);
  }
  // a window hears of it before its children, which still exist then
  std::vector<HWND> order;
  for (const EVT &e : g_events)
    if (e.msg == WM_DESTROY)
      order.push_back(e.hwnd);
  auto at = [&order](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
  EXPECT_LT(at(hwndClient), at(hwndChild));
  EXPECT_LT(at(hwndChild), at(hwndGrand));
  EXPECT_LT(at(hwndClient), at(hwndDlg));
  for (HWND h : {hwndFrame, hwndClient, hwndChild, hwndGrand, hwndDlg, hwndCancel}) {
    SCOPED_TRACE(h);
    SWP swp;
    EXPECT_FALSE(WinQueryWindowPos(h, &swp));
    EXPECT_FALSE(WinIsWindowVisible(h));
    EXPECT_FALSE(WinPostMsg(h, WM_USER, MPVOID, MPVOID));
  }
  // a new window never gets an old handle back
  HWND hwndNew = WinCreateWindow(HWND_DESKTOP, "TestClient", NULL, 0, 0, 0, 5, 5, NULLHANDLE,
                                 HWND_TOP, 1, NULL, NULL);
  for (HWND h : {hwndFrame, hwndClient, hwndChild, hwndGrand, hwndDlg, hwndCancel})
    EXPECT_NE(hwndNew, h);
}

namespace {
// A window procedure that makes a window under a chosen one on WM_DESTROY.
HWND g_hwndMakeUnder = NULLHANDLE, g_hwndMade = NULLHANDLE;
bool g_fMakeDialog = false;

MRESULT MakesOnDestroyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY && g_hwndMakeUnder) {
    HWND h = g_hwndMakeUnder;
    g_hwndMakeUnder = NULLHANDLE;
    g_hwndMade = g_fMakeDialog ? WinLoadDlg(h, h, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL)
                               : WinCreateWindow(h, WC_STATIC, "late", WS_VISIBLE | SS_TEXT, 0, 0,
                                                 5, 5, h, HWND_TOP, 9, NULL, NULL);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

// A child told of its destruction may make a window under its parent,
// which is going too: nothing made then outlives the parent (its widget
// would be gone, and the sanitizer build reports a use after free).
TEST_F(PmTest, NothingMadeUnderADyingWindowOutlivesIt) {
  ASSERT_TRUE(WinRegisterClass(hab, "MakesOnDestroy", MakesOnDestroyProc, 0, 0));
  for (bool fDialog : {false, true}) {
    SCOPED_TRACE(fDialog ? "a dialog" : "a static");
    HWND hwndClient;
    HWND hwndFrame = CreateFrame(&hwndClient);
    ASSERT_NE(WinCreateWindow(hwndClient, "MakesOnDestroy", NULL, WS_VISIBLE, 0, 0, 5, 5,
                              hwndClient, HWND_TOP, 1, NULL, NULL),
              NULLHANDLE);
    g_hwndMakeUnder = hwndClient;
    g_hwndMade = NULLHANDLE;
    g_fMakeDialog = fDialog;
    EXPECT_TRUE(WinDestroyWindow(hwndFrame));
    EXPECT_EQ(g_hwndMakeUnder, NULLHANDLE) << "the message never came";
    EXPECT_EQ(PmFind(g_hwndMade), nullptr);
    EXPECT_FALSE(WinShowWindow(g_hwndMade, TRUE));
  }
}

// A frame made inside a client lies in the client, where its rectangle
// says, and goes with it: it is no window of its own beside the program's.
TEST_F(PmTest, AFrameMadeInsideAWindowLiesInItAndGoesWithIt) {
  size_t widgets = QApplication::allWidgets().size();
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  Settle();
  HWND hwndInner = WinCreateWindow(hwndClient, WC_FRAME, "inner", WS_VISIBLE, 10, 20, 100, 80,
                                   hwndClient, HWND_TOP, 5, NULL, NULL);
  ASSERT_NE(hwndInner, NULLHANDLE);
  Settle();
  EXPECT_TRUE(WindowPosIs(hwndInner, 10, 20, 100, 80));
  QWidget *client = WidgetOf(hwndClient), *inner = WidgetOf(hwndInner);
  EXPECT_EQ(inner->mapToGlobal(QPoint(0, 0)),
            client->mapToGlobal(QPoint(10, client->height() - 20 - 80)));
  EXPECT_EQ(inner->size(), QSize(100, 80));
  EXPECT_TRUE(WinDestroyWindow(hwndFrame));
  Settle();
  EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "a widget outlived its window";
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << "a window is left on the screen";
}

// Every call given a handle that names no window fails without harm.
TEST_F(PmTest, UnknownHandlesFailCleanly) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  HWND hwndGone = WinCreateWindow(hwndClient, "TestClient", NULL, 0, 0, 0, 1, 1, hwndClient,
                                  HWND_TOP, 3, NULL, NULL);
  WinDestroyWindow(hwndGone);
  for (HWND h : {(HWND)NULLHANDLE, (HWND)0xdeadbeef, hwndGone}) {
    SCOPED_TRACE(h);
    SWP swp;
    RECTL r;
    char buf[8] = "keep";
    EXPECT_FALSE(WinSetWindowPos(h, NULLHANDLE, 0, 0, 1, 1, SWP_SIZE | SWP_SHOW));
    EXPECT_FALSE(WinQueryWindowPos(h, &swp));
    EXPECT_FALSE(WinQueryWindowRect(h, &r));
    EXPECT_FALSE(WinShowWindow(h, TRUE));
    EXPECT_FALSE(WinSetWindowText(h, "x"));
    EXPECT_EQ(WinQueryWindowText(h, sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(WinSendMsg(h, BKM_QUERYPAGECOUNT, MPVOID, MPVOID), (MRESULT)0);
    EXPECT_FALSE(WinDestroyWindow(h));
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(h, QWS_ID), 0);
    EXPECT_EQ(WinWindowFromID(h, 1), NULLHANDLE);
    EXPECT_EQ(WinGetPS(h), NULLHANDLE);
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, h));
    EXPECT_FALSE(WinSetDlgItemText(h, DID_CANCEL, "x"));
    EXPECT_FALSE(WinDismissDlg(h, 0));
    if (h) {
      EXPECT_FALSE(WinPostMsg(h, WM_USER, MPVOID, MPVOID));
      EXPECT_EQ(
          WinCreateWindow(h, WC_STATIC, "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, NULL, NULL),
          NULLHANDLE);
      EXPECT_EQ(WinLoadDlg(h, h, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL), NULLHANDLE);
    }
    QMSG q{};
    q.hwnd = h;
    q.msg = WM_COMMAND;
    EXPECT_EQ(WinDispatchMsg(hab, &q), (MRESULT)0);
  }
  EXPECT_FALSE(WinReleasePS((HPS)0x1234));
  EXPECT_EQ(WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, 4242, NULL), NULLHANDLE);
  EXPECT_EQ(WinCreateWindow(hwndClient, "NoSuchClass", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1,
                            NULL, NULL),
            NULLHANDLE);
  EXPECT_TRUE(WinIsWindowVisible(hwndFrame));
}

// The line names the program by its process's name.
TEST(PmInit, NoDisplayEndsWithOneClearLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string line = std::string("^") + program_invocation_short_name +
                           ": no display to open the window on; set DISPLAY or WAYLAND_DISPLAY\n$";
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        WinInitialize(0);
        exit(0);
      },
      ::testing::ExitedWithCode(1), line);
}

// A display that is named but cannot be opened (a stale DISPLAY in a remote
// shell) ends the program with the same status and a line that says which,
// after the toolkit's own reason, instead of the toolkit's abort.
TEST(PmInit, UnreachableDisplayEndsWithAClearLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string lines =
      std::string("could not connect to display /nonexistent-tolvane/X0:0\n(.*\n)*") +
      program_invocation_short_name +
      ": the display \"/nonexistent-tolvane/X0:0\" cannot be opened\n$";
  EXPECT_EXIT(
      {
        setenv("DISPLAY", "/nonexistent-tolvane/X0:0", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        WinInitialize(0);
        exit(0);
      },
      ::testing::ExitedWithCode(1), lines);
}
