// What the window manager hands to and takes from the rest of the desktop:
// the clipboard, accelerator keys, code pages, the desktop's name for the
// program, and a session that shows nothing. Also the queries a report of
// a dialog is read with.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <cstring>
#include <string>

#include "pmfixture.h"

namespace {

std::string Utf8(ULONG cpSrc, const char *psz, ULONG cch = 256) {
  std::string out(cch, '\0');
  ULONG n = WinCpTranslateString((HAB)1, cpSrc, psz, CP_UTF8, cch, out.data());
  out.resize(n);
  return out;
}

} // namespace

TEST_F(PmTest, ClipboardTakesTextAndGivesItBack) {
  ASSERT_TRUE(WinOpenClipbrd(hab));
  EXPECT_FALSE(WinOpenClipbrd(hab)); // open once at a time
  EXPECT_TRUE(WinEmptyClipbrd(hab));
  // CR LF comes out as the desktop's LF; code page 850 as what it shows
  const char text[] = "Local drives\r\nM\x81ller: 5\r\n";
  EXPECT_TRUE(WinSetClipbrdData(hab, (LHANDLE)text, CF_TEXT, CFI_POINTER));
  EXPECT_FALSE(WinSetClipbrdData(hab, (LHANDLE)text, 2, CFI_POINTER)); // no other format
  const char *got = (const char *)WinQueryClipbrdData(hab, CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, "Local drives\nM\xc3\xbcller: 5\n");
  EXPECT_TRUE(WinCloseClipbrd(hab));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Local drives\nMüller: 5\n"));
  // closed, it takes nothing
  EXPECT_FALSE(WinSetClipbrdData(hab, (LHANDLE)text, CF_TEXT, CFI_POINTER));
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), (LHANDLE)0);
  EXPECT_FALSE(WinCloseClipbrd(hab));
}

// A key of the frame's table, pressed on any control of the frame, becomes
// WM_COMMAND to the client (from the accelerator); one that is not in the
// table reaches the control as ever.
TEST_F(PmTest, AcceleratorKeyBecomesTheClientsCommand) {
  HWND hwndClient = NULLHANDLE;
  HWND hwndFrame = CreateFrame(&hwndClient);
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  WinShowWindow(hwndDlg, TRUE);
  static const ACCEL accels[] = {{AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, 77},
                                 {AF_CHAR | AF_CONTROL, 'c', 78},
                                 {AF_VIRTUALKEY | AF_SHIFT, VK_F1, 79}};
  ACCELTABLE table = {3, 850, accels};
  HACCEL haccel = WinCreateAccelTable(hab, &table);
  ASSERT_NE(haccel, NULLHANDLE);
  ASSERT_TRUE(WinSetAccelTable(hab, haccel, hwndFrame));
  EXPECT_FALSE(WinSetAccelTable(hab, haccel, hwndDlg)); // a standard frame window only
  QApplication::setActiveWindow(WidgetOf(hwndFrame));
  Settle();
  struct ROW {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    USHORT cmd; // 0: no command
  } rows[] = {{Qt::Key_Insert, Qt::ControlModifier, 77},
              {Qt::Key_C, Qt::ControlModifier, 78},
              {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, 0},
              {Qt::Key_F1, Qt::ShiftModifier, 79},
              {Qt::Key_Insert, Qt::NoModifier, 0},
              {Qt::Key_X, Qt::ControlModifier, 0}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.cmd);
    g_events.clear();
    QTest::keyClick(WidgetOf(WinWindowFromID(hwndDlg, TID_EDIT)), r.key, r.mods);
    QMSG q;
    while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
      WinDispatchMsg(hab, &q);
    std::vector<EVT> cmds = EventsOf(hwndClient, WM_COMMAND);
    if (!r.cmd) {
      EXPECT_TRUE(cmds.empty());
      continue;
    }
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(cmds[0].mp1), r.cmd);
    EXPECT_EQ(SHORT1FROMMP(cmds[0].mp2), CMDSRC_ACCELERATOR);
  }
  // without its table the frame's keys are the controls' again
  ASSERT_TRUE(WinDestroyAccelTable(haccel));
  g_events.clear();
  QTest::keyClick(WidgetOf(WinWindowFromID(hwndDlg, TID_EDIT)), Qt::Key_Insert,
                  Qt::ControlModifier);
  QMSG q;
  EXPECT_FALSE(WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(WinDestroyAccelTable(haccel));
}

TEST_F(PmTest, TextsTranslateToUtf8) {
  EXPECT_EQ(Utf8(CP_850, "M\x81ller \x9c"), "M\xc3\xbcller \xc2\xa3");
  // a window manager's text: UTF-8 where it is, else 850
  EXPECT_EQ(Utf8(CP_WINTEXT, "Gr\xc3\xb6\xc3\x9f"
                             "e"),
            "Gr\xc3\xb6\xc3\x9f"
            "e");
  EXPECT_EQ(Utf8(CP_WINTEXT, "M\x81ller"), "M\xc3\xbcller");
  // cut to the buffer, never through a character
  EXPECT_EQ(Utf8(CP_850, "\x81\x81\x81", 6), "\xc3\xbc\xc3\xbc");
  char buf[8] = "x";
  EXPECT_EQ(WinCpTranslateString(hab, CP_UTF8, "abc", CP_850, sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "");
}

// The queries a report reads a dialog with: classes, styles, places in
// dialog units, the session of a window.
TEST_F(PmTest, DialogControlsTellClassStyleAndUnits) {
  HWND hwndClient = NULLHANDLE;
  CreateFrame(&hwndClient);
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  struct ROW {
    ULONG id;
    const char *cls;
    ULONG ss; // style bits that must be there
    LONG x, y, cx, cy;
  } rows[] = {{DID_CANCEL, "#3", BS_DEFAULT, 37, 6, 50, 14},
              {TID_LABEL, "#5", SS_TEXT, 43, 162, 67, 8},
              {TID_VALUE, "#6", ES_RIGHT | ES_READONLY, 123, 162, 98, 8},
              {TID_FRAME, "#5", SS_FGNDFRAME, 37, 134, 192, 41}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.id);
    HWND h = WinWindowFromID(hwndDlg, r.id);
    char cls[16] = "";
    EXPECT_EQ(WinQueryClassName(h, sizeof cls, cls), (LONG)strlen(r.cls));
    EXPECT_STREQ(cls, r.cls);
    EXPECT_EQ(WinQueryWindowULong(h, QWL_STYLE) & r.ss, r.ss);
    EXPECT_TRUE(WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(h, &swp));
    POINTL pt[2] = {{swp.x, swp.y}, {swp.x + swp.cx, swp.y + swp.cy}};
    ASSERT_TRUE(WinMapDlgPoints(hwndDlg, pt, 2, FALSE));
    EXPECT_EQ(pt[0].x, r.x);
    EXPECT_EQ(pt[0].y, r.y);
    EXPECT_EQ(pt[1].x - pt[0].x, r.cx);
    EXPECT_EQ(pt[1].y - pt[0].y, r.cy);
    ASSERT_TRUE(WinMapDlgPoints(hwndDlg, pt, 1, TRUE));
    EXPECT_EQ(pt[0].x, swp.x);
    EXPECT_EQ(WinQueryAnchorBlock(h), hab);
  }
  char cls[16] = "";
  WinQueryClassName(hwndClient, sizeof cls, cls);
  EXPECT_STREQ(cls, "TestClient");
  WinQueryClassName(hwndDlg, sizeof cls, cls);
  EXPECT_STREQ(cls, "#1"); // a dialog is a frame window
  EXPECT_EQ(WinQueryAnchorBlock((HWND)0x7fffffff), NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), WinQueryWindow(hwndClient, QW_PARENT));
}

TEST_F(PmTest, DesktopFileNameNamesTheProgramToTheDesktop) {
  EXPECT_TRUE(WinSetDesktopFileName(hab, "org.example.Program"));
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.example.Program");
  EXPECT_FALSE(WinSetDesktopFileName((HAB)7, "x"));
}

// A session that shows nothing makes and fills windows but starts nothing
// of the toolkit: no application, so no display, no fonts and no plug-ins.
TEST(PmNoDisplay, WindowsAreMadeFilledAndReadWithoutTheToolkit) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  HAB hab = WinInitialize(WI_NODISPLAY);
  ASSERT_EQ(hab, (HAB)1);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_NE(hmq, NULLHANDLE);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  ASSERT_TRUE(WinRegisterClass(hab, "TestClient", TestClientProc, 0, 0));
  ULONG fl = FCF_TITLEBAR | FCF_ICON;
  HWND hwndClient = NULLHANDLE;
  HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "TestClient", "", 0, NULLHANDLE,
                                      TID_MAINICON, &hwndClient);
  ASSERT_NE(hwndFrame, NULLHANDLE);
  HWND hwndNB = WinCreateWindow(hwndClient, WC_NOTEBOOK, NULL, WS_VISIBLE, 0, 0, 0, 0, hwndClient,
                                HWND_TOP, 10, NULL, NULL);
  ASSERT_NE(hwndNB, NULLHANDLE);
  ULONG id = LONGFROMMR(WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0),
                                   MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_LAST)));
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP("S"))));
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  EXPECT_TRUE(
      LONGFROMMR(WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(hwndDlg))));
  EXPECT_EQ(WinQueryWindow(hwndDlg, QW_PARENT), hwndNB); // a page of the notebook
  EXPECT_EQ(HWNDFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)),
            hwndDlg);
  // its pages turn as records
  ULONG id2 = LONGFROMMR(WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0),
                                    MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_LAST)));
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(id2), MPVOID)));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROMSHORT(BKA_TOP))),
            id2);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(id), MPVOID)));
  EXPECT_TRUE(WinSetDlgItemText(hwndDlg, TID_VALUE, "7.03, Rev. 0"));
  char sz[32] = "";
  WinQueryDlgItemText(hwndDlg, TID_VALUE, sizeof sz, sz);
  EXPECT_STREQ(sz, "7.03, Rev. 0");
  // the places stay those of the template
  HWND hwndLabel = WinWindowFromID(hwndDlg, TID_LABEL);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(hwndLabel, &swp));
  POINTL pt[2] = {{swp.x, swp.y}, {swp.x + swp.cx, swp.y + swp.cy}};
  ASSERT_TRUE(WinMapDlgPoints(hwndDlg, pt, 2, FALSE));
  EXPECT_EQ(pt[0].x, 43);
  EXPECT_EQ(pt[0].y, 162);
  EXPECT_EQ(pt[1].x - pt[0].x, 67);
  EXPECT_FALSE(WinIsWindowVisible(hwndDlg));
  EXPECT_FALSE(WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, SWP_SIZE | SWP_SHOW));
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hwndDlg, "x", "y", 0, MB_OK), (ULONG)MBID_ERROR);
  EXPECT_FALSE(WinOpenClipbrd(hab));
  // nothing can come to the queue of a session that shows nothing: the
  // loop ends at once instead of waiting for ever
  QMSG q;
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_TRUE(WinDestroyWindow(hwndFrame));
  EXPECT_TRUE(WinDestroyMsgQueue(hmq));
  EXPECT_TRUE(WinTerminate(hab));
  // and a session with a display may follow
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  hab = WinInitialize(0);
  EXPECT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_TRUE(WinTerminate(hab));
}
