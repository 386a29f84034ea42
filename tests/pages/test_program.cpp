// The program as a whole: its real entry runs with a scripted control-
// program host whose queries double as a hook into start-up, and actions
// scheduled on the running message loop press buttons and keys as a user
// would.
//
// Each test runs the program once; ctest starts every test in its own
// process.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "info/info.h"
#include "pages/pages.h"
#include "pm/qt/controls.h"
#include "pm/qt/notebook.h"
#include "pm/qt/text.h"
#include "pm/qt/windows.h"
#include "pm_session.h"
#include "program_run.h"
#include "resources/resid.h"
// the page icons' 32-pixel images, as drawn
#include "resources/icons/local32.xpm"
#include "resources/icons/memory32.xpm"
#include "resources/icons/remote32.xpm"
#include "resources/icons/system32.xpm"
#include "scripted_host.h"
#include "shell/shell.h"

namespace {

TEST(Program, FrameAtLowerLeftWithTitleAndIcon) {
  ProgramRun run;
  SWP swp = {};
  std::string title;
  QList<QSize> iconSizes;
  run.action = [&] {
    HWND frame = Frame();
    swp = Pos(frame);
    CHAR buf[200] = "";
    WinQueryWindowText(frame, sizeof buf, buf);
    title = buf;
    iconSizes = Widget(frame)->windowIcon().availableSizes();
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  };
  run.Go();
  EXPECT_EQ(run.rc, 0);
  EXPECT_FALSE(run.watchdogFired);
  EXPECT_EQ(swp.x, 0);
  EXPECT_EQ(swp.y, 0);
  EXPECT_EQ(swp.cx, 570);
  EXPECT_EQ(swp.cy, 479);
  EXPECT_EQ(title, kTitle);
  EXPECT_TRUE(iconSizes.contains(QSize(64, 64)));
}

// Every page is filled before the frame is ever shown.
TEST(Program, ShownOnlyAfterAllPagesLoaded) {
  ProgramRun run;
  int queries = 0, shownDuringQuery = 0;
  int drivesQueriesOfPage4 = 0;
  bool shownAfter = false;
  run.onQuery = [&] {
    queries++;
    for (HWND f : AllOfKind(PMK_FRAME))
      if (WinIsWindowVisible(f))
        shownDuringQuery++;
    if (AllOfKind(PMK_DIALOG).size() == 4) // the last page is loading
      drivesQueriesOfPage4++;
  };
  run.action = [&] {
    shownAfter = WinIsWindowVisible(Frame());
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_GT(queries, 24 * 2);          // both drives pages walked C: to Z:
  EXPECT_GE(drivesQueriesOfPage4, 24); // the last page's queries were watched too
  EXPECT_EQ(shownDuringQuery, 0);
  EXPECT_TRUE(shownAfter);
}

void ExpectNotebookFillsClient(const char *when) {
  SCOPED_TRACE(when);
  SWP client = Pos(Client());
  SWP nb = Pos(Notebook());
  EXPECT_EQ(nb.x, 0);
  EXPECT_EQ(nb.y, 0);
  EXPECT_EQ(nb.cx, client.cx);
  EXPECT_EQ(nb.cy, client.cy);
  EXPECT_GT(client.cx, 0);
  EXPECT_GT(client.cy, 0);
}

TEST(Program, NotebookFillsClientAfterResizeAndMaximise) {
  ProgramRun run;
  LONG cxDefault = 0, cxBigger = 0, cxMax = 0;
  run.action = [&] {
    ExpectNotebookFillsClient("at start");
    cxDefault = Pos(Client()).cx;
    WinSetWindowPos(Frame(), NULLHANDLE, 0, 0, 700, 540, SWP_SIZE);
    QApplication::processEvents();
    ExpectNotebookFillsClient("resized");
    cxBigger = Pos(Client()).cx;
    WinSetWindowPos(Frame(), NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    QApplication::processEvents();
    ExpectNotebookFillsClient("maximised");
    cxMax = Pos(Client()).cx;
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_GT(cxBigger, cxDefault);
  EXPECT_GE(cxMax, cxBigger);
}

std::string Str(QRect r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// Each page, turned to, fills the notebook's page area, and its buttons
// keep their distance from the page's lower edge.
void ExpectPagesFillPageArea() {
  PMWND *nb = PmFind(Notebook());
  ASSERT_NE(nb, nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    TurnTo(i);
    QApplication::processEvents();
    HWND dlg = PageDialog(i);
    ASSERT_EQ(TopPage(), dlg);
    QWidget *page = Widget(dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), nb->w);
    PMNBGEOM g = PmNotebookGeometry(nb, nb->w->size(), nb->w->font());
    EXPECT_EQ(Str(page->geometry()), Str(g.rcPageArea));
    PMWND *cancel = PmFind(WinWindowFromID(dlg, DID_CANCEL));
    ASSERT_TRUE(cancel && cancel->w);
    EXPECT_GT(cancel->y, 0);
    EXPECT_EQ(page->height() - (cancel->w->geometry().bottom() + 1), cancel->y - cancel->lInflate);
  }
  TurnTo(0);
}

// The user sizes the window in one direction, then in the other, and
// maximises it: the notebook fills the client area and the pages fill the
// notebook's page area each time.
TEST(Program, PagesFollowTheWindowSizedByTheUser) {
  struct Step {
    const char *name;
    QSize size; // none: maximised
  };
  const Step steps[] = {{"at start", QSize(570, 479)},
                        {"wider only", QSize(700, 479)},
                        {"taller only", QSize(700, 540)},
                        {"maximised", QSize()}};
  ProgramRun run;
  run.action = [&] {
    QWidget *frame = Widget(Frame());
    ASSERT_NE(frame, nullptr);
    for (const Step &step : steps) {
      SCOPED_TRACE(step.name);
      if (step.size.isEmpty())
        frame->showMaximized();
      else
        frame->resize(step.size);
      QApplication::processEvents();
      if (step.size.isEmpty()) {
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_GT(Pos(Frame()).cx, 700);
      } else {
        EXPECT_EQ(Pos(Frame()).cx, step.size.width());
        EXPECT_EQ(Pos(Frame()).cy, step.size.height());
      }
      ExpectNotebookFillsClient(step.name);
      ExpectPagesFillPageArea();
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_FALSE(run.watchdogFired);
}

// The frame has a title bar, a window menu with Close, minimise and
// maximise buttons, and a border the user can size it with.
TEST(Program, FrameCanBeMinimisedMaximisedAndSized) {
  ProgramRun run;
  Qt::WindowFlags flags;
  QSize minSize, maxSize;
  run.action = [&] {
    QWidget *frame = Widget(Frame());
    ASSERT_NE(frame, nullptr);
    flags = frame->windowFlags();
    minSize = frame->minimumSize();
    maxSize = frame->maximumSize();
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  const struct {
    const char *name;
    Qt::WindowType hint;
  } rows[] = {{"title bar", Qt::WindowTitleHint},
              {"window menu", Qt::WindowSystemMenuHint},
              {"close button", Qt::WindowCloseButtonHint},
              {"minimise button", Qt::WindowMinimizeButtonHint},
              {"maximise button", Qt::WindowMaximizeButtonHint}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(flags.testFlag(row.hint));
  }
  EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_NE(minSize, maxSize) << "fixed at " << minSize.width() << "x" << minSize.height();
}

// The keyboard works as soon as the window shows, without a click: the
// window is active, the focus on the first page's Cancel, and Esc ends
// the program. The offscreen platform makes every window it shows active;
// on an X server without a window manager only the program's own request
// does (ProgramOnX.KeyboardWorksAtStart).
TEST(Program, KeyboardWorksAtStart) {
  ProgramRun run;
  bool active = false, focusOnCancel = false;
  std::string focus = "nothing";
  run.action = [&] {
    QWidget *frame = Widget(Frame());
    ASSERT_NE(frame, nullptr);
    // the window system answers the request in its own time
    active =
        QTest::qWaitForWindowActive(frame->windowHandle()) && QApplication::activeWindow() == frame;
    QWidget *f = QApplication::focusWidget();
    focusOnCancel = f && f == Widget(WinWindowFromID(PageDialog(0), DID_CANCEL));
    if (f) {
      focus = f->metaObject()->className();
      QTest::keyClick(f, Qt::Key_Escape);
    }
    if (!QUIT)
      WinPostMsg(Frame(), WM_QUIT, MPVOID, MPVOID);
  };
  run.Go();
  EXPECT_TRUE(active);
  EXPECT_TRUE(focusOnCancel) << "focus on " << focus;
  EXPECT_TRUE(QUIT);
  EXPECT_FALSE(run.watchdogFired);
}

// Each page's icon shows its 32-pixel image, whatever other sizes the
// icon has.
TEST(Program, PageIconsShowTheir32PixelImage) {
  const struct {
    int page;
    const char *const *image;
  } rows[] = {{0, xpmSystem32}, {1, xpmMemory32}, {2, xpmLocal32}, {3, xpmRemote32}};
  ProgramRun run;
  run.action = [&] {
    for (const auto &row : rows) {
      SCOPED_TRACE("page " + std::to_string(row.page + 1));
      TurnTo(row.page);
      QApplication::processEvents();
      PMWND *icon = nullptr;
      for (PMWND *pc : PmChildren(PageDialog(row.page)))
        if (pc->kind == PMK_STATIC && PmStaticKind(pc->flStyle) == SS_ICON)
          icon = pc;
      ASSERT_TRUE(icon && icon->w);
      QImage shown = icon->w->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // the image as it looks on the page's background
      QImage want(32, 32, QImage::Format_RGB32);
      want.fill(icon->w->palette().color(QPalette::Window));
      QPainter(&want).drawPixmap(0, 0, QPixmap(row.image));
      bool found = false;
      for (int y = 0; !found && y + 32 <= shown.height(); ++y)
        for (int x = 0; !found && x + 32 <= shown.width(); ++x)
          found = shown.copy(x, y, 32, 32) == want;
      EXPECT_TRUE(found) << "icon control " << shown.width() << "x" << shown.height();
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_FALSE(run.watchdogFired);
}

// Tab size from the notebook's own font, measured here independently.
TEST(Program, TabDimensionsFromTheFont) {
  ProgramRun run;
  LONG cxTab = 0, cyTab = 0;
  int widest = 0, height = 0;
  run.action = [&] {
    PMWND *pw = PmFind(Notebook());
    cxTab = pw->cxTab;
    cyTab = pw->cyTab;
    QFontMetrics fm(pw->w->font());
    for (const char *t : {"~System", "~Memory", "~Local", "~Remote"})
      widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(t)));
    height = fm.height();
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_GT(widest, 0);
  EXPECT_EQ(cxTab, widest + 10);
  EXPECT_EQ(cyTab, height + 6);
}

TEST(Program, StatusLinesAndTabTexts) {
  ProgramRun run;
  std::vector<std::string> status, tabs;
  std::vector<HWND> pageWindows;
  std::vector<bool> statusShown;
  run.action = [&] {
    for (const PMPAGE &pg : PmFind(Notebook())->pages) {
      status.push_back(pg.status);
      tabs.push_back(pg.tab);
      pageWindows.push_back(pg.hwndPage);
      statusShown.push_back(pg.usStyle & BKA_STATUSTEXTON);
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_EQ(status, (std::vector<std::string>{"System", "Memory & Process ", "Local drives",
                                              "Remote drives"}));
  EXPECT_EQ(tabs, (std::vector<std::string>{"~System", "~Memory", "~Local", "~Remote"}));
  ASSERT_EQ(pageWindows.size(), 4u);
  for (HWND h : pageWindows)
    EXPECT_NE(h, NULLHANDLE);
  // each page has its status line, where the notebook draws the text
  EXPECT_EQ(statusShown, std::vector<bool>(4, true));
}

// The first and last columns within r where two grabs of a widget differ,
// or -1, -1.
std::pair<int, int> InkColumns(const QImage &with, const QImage &without, const QRect &r) {
  int first = -1, last = -1;
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (with.pixel(x, y) != without.pixel(x, y)) {
        if (first < 0)
          first = x;
        last = x;
        break;
      }
  return {first, last};
}

// The notebook draws each page's status line centred under the page, and
// each tab's text from the tab's left edge.
TEST(Program, StatusLinesCentredAndTabTextsFromTheLeft) {
  ProgramRun run;
  run.action = [&] {
    PMWND *nb = PmFind(Notebook());
    ASSERT_NE(nb, nullptr);
    QFontMetrics fm(nb->w->font());
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      TurnTo(i);
      QApplication::processEvents();
      PMNBGEOM g = PmNotebookGeometry(nb, nb->w->size(), nb->w->font());
      const PMPAGE pg = nb->pages[i];
      auto inkOf = [&](ULONG msg, const std::string &text, const QRect &r) {
        QImage with = nb->w->grab().toImage();
        WinSendMsg(Notebook(), msg, MPFROMLONG(pg.ulId), MPFROMP(""));
        QImage without = nb->w->grab().toImage();
        WinSendMsg(Notebook(), msg, MPFROMLONG(pg.ulId), MPFROMP(text.c_str()));
        return InkColumns(with, without, r);
      };
      auto [left, right] = inkOf(BKM_SETSTATUSLINETEXT, pg.status, g.rcStatus);
      ASSERT_GE(left, 0) << "no status text";
      // a trailing blank moves the text left by half of it
      EXPECT_NEAR((left + right + 1) / 2.0, g.rcStatus.center().x(),
                  fm.horizontalAdvance(QLatin1Char(' ')) / 2.0 + 2);
      auto [tabLeft, tabRight] = inkOf(BKM_SETTABTEXT, pg.tab, g.rcTabs[i]);
      ASSERT_GE(tabLeft, 0) << "no tab text";
      EXPECT_NEAR(tabLeft, g.rcTabs[i].left() + 5, 2);
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_FALSE(run.watchdogFired);
}

// The Tab key goes through the page's fields and buttons and on to the
// notebook's tabs, where the arrow keys turn the pages.
TEST(Program, TabKeyReachesTheNotebookTabs) {
  ProgramRun run;
  bool reached = false;
  int presses = 0;
  run.action = [&] {
    QWidget *nb = Widget(Notebook());
    Widget(WinWindowFromID(PageDialog(0), DID_CANCEL))->setFocus();
    QApplication::processEvents();
    while (!reached && presses < 40 && QApplication::focusWidget()) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ++presses;
      reached = QApplication::focusWidget() == nb;
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_TRUE(reached) << "not after " << presses << " presses of Tab";
}

// A click on a page goes to the control under the pointer, through the
// window as a user's click does: a field or button takes the focus (the
// frames drawn round fields lie beneath them), and a click on a text or on
// the page's background leaves the focus where it was. An editable field
// clicked into accepts typing.
TEST(Program, ClicksOnAPageGoToTheControlUnderThePointer) {
  ProgramRun run;
  run.action = [&] {
    QWidget *frame = Widget(Frame());
    ASSERT_NE(frame, nullptr);
    QWindow *window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    PMWND *nb = PmFind(Notebook());
    auto clickAt = [&](QWidget *w, QPoint local) {
      QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, w->mapTo(frame, local));
      QApplication::processEvents();
    };
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      PMNBGEOM g = PmNotebookGeometry(nb, nb->w->size(), nb->w->font());
      clickAt(nb->w, g.rcTabs[i].center());
      HWND hwndDlg = PageDialog(i);
      ASSERT_EQ(TopPage(), hwndDlg);
      QWidget *cancel = Widget(WinWindowFromID(hwndDlg, DID_CANCEL));
      ASSERT_NE(cancel, nullptr);
      auto focusName = [] {
        QWidget *f = QApplication::focusWidget();
        return std::string(f ? f->metaObject()->className() : "nothing");
      };
      int clicked = 0;
      for (PMWND *pc : PmChildren(hwndDlg)) {
        if (!pc->w || !pc->w->isVisible() || (pc->kind != PMK_ENTRY && pc->kind != PMK_BUTTON))
          continue;
        if (pc->kind == PMK_BUTTON && pc->id != DID_CANCEL)
          continue; // Help opens its box; Cancel only takes the focus on a press
        SCOPED_TRACE("control " + std::to_string(pc->id));
        if (pc->kind == PMK_BUTTON) {
          // pressed and let go beside it: focused, not clicked
          nb->w->setFocus();
          QPoint in = pc->w->mapTo(frame, pc->w->rect().center());
          QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, in);
          QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                              in + QPoint(0, pc->w->height() * 2));
          QApplication::processEvents();
          EXPECT_EQ(QApplication::focusWidget(), pc->w) << "focus on " << focusName();
        } else {
          // anywhere on the field: near its edges too, where a label's
          // text may run over it
          const int y = pc->w->height() / 2;
          for (QPoint at : {QPoint(2, y), pc->w->rect().center(), QPoint(pc->w->width() - 3, y)}) {
            cancel->setFocus();
            clickAt(pc->w, at);
            EXPECT_EQ(QApplication::focusWidget(), pc->w)
                << "click at " << at.x() << "," << at.y() << ": focus on " << focusName();
          }
        }
        ++clicked;
      }
      EXPECT_GT(clicked, 0);
      // a text of the page, and its background: the focus stays
      QWidget *before = QApplication::focusWidget();
      for (PMWND *pc : PmChildren(hwndDlg)) {
        if (pc->kind == PMK_STATIC && PmStaticKind(pc->flStyle) == SS_TEXT && pc->w &&
            pc->w->isVisible() && !pc->text.empty()) {
          clickAt(pc->w, QPoint(1, pc->w->height() / 2));
          EXPECT_EQ(QApplication::focusWidget(), before) << "after a click on " << pc->text;
          break;
        }
      }
      clickAt(Widget(hwndDlg), QPoint(2, 2));
      EXPECT_EQ(QApplication::focusWidget(), before) << "after a click on the background";
    }
    // the PM sessions field of page 2 takes what is typed
    clickAt(nb->w, PmNotebookGeometry(nb, nb->w->size(), nb->w->font()).rcTabs[1].center());
    QWidget *pm = Widget(WinWindowFromID(PageDialog(1), 2027));
    ASSERT_NE(pm, nullptr);
    clickAt(pm, pm->rect().center());
    QTest::keyClicks(QApplication::focusWidget(), "77");
    QApplication::processEvents();
    EXPECT_NE(ItemText(PageDialog(1), 2027).find("77"), std::string::npos)
        << ItemText(PageDialog(1), 2027);
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_FALSE(run.watchdogFired);
}

// Clicking a tab, or typing its mnemonic, turns to that page.
TEST(Program, TurnPagesByClickAndMnemonic) {
  ProgramRun run;
  std::vector<int> shown;
  auto record = [&] {
    QApplication::processEvents();
    HWND top = TopPage();
    int which = -1;
    for (int i = 0; i < 4; i++)
      if (top && top == PageDialog(i))
        which = i;
    shown.push_back(which);
  };
  run.action = [&] {
    record(); // System first
    PMWND *pw = PmFind(Notebook());
    PMNBGEOM g = PmNotebookGeometry(pw, pw->w->size(), pw->w->font());
    ASSERT_EQ(g.rcTabs.size(), 4u);
    for (int i : {2, 1, 3, 0}) {
      QTest::mouseClick(pw->w, Qt::LeftButton, Qt::NoModifier, g.rcTabs[i].center());
      record();
    }
    for (char c : {'r', 'l', 'm', 's'}) {
      pw->w->setFocus();
      QTest::keyClick(pw->w, c, Qt::AltModifier);
      record();
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go();
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 1, 3, 0, 3, 2, 1, 0}));
}

TEST(Program, HelpOnEachPage) {
  ProgramRun run;
  BoxSeen seen[4];
  bool visibleAfter[4] = {};
  std::string before[4], after[4];
  static const ULONG probe[4] = {1005, 2004, 3101, 3100};
  run.action = [&] {
    for (int i = 0; i < 4; i++) {
      HWND dlg = PageDialog(i);
      before[i] = ItemText(dlg, probe[i]);
      TurnTo(i);
      CloseNextBox(&seen[i]);
      MRESULT mr = WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_HELP),
                              MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      EXPECT_EQ(LONGFROMMR(mr), 0u);
      QApplication::processEvents();
      visibleAfter[i] = WinIsWindowVisible(dlg);
      after[i] = ItemText(dlg, probe[i]);
      EXPECT_FALSE(QUIT);
    }
    WinPostMsg(PageDialog(0), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  };
  run.Go(20000);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_TRUE(seen[i].seen);
    EXPECT_EQ(seen[i].title, "Tolva Information");
    EXPECT_EQ(seen[i].text, InfoText[i + 1]);
    EXPECT_TRUE(seen[i].information);
    EXPECT_EQ(seen[i].buttons, std::vector<std::string>{"Cancel"});
    EXPECT_TRUE(visibleAfter[i]);
    EXPECT_EQ(after[i], before[i]);
  }
}

// Cancel, Esc and Enter (on the default button) end the program right
// after the command was handled, on any page.
enum How { CLICK, ESC, ENTER, ENTER_IN_FIELD };
struct EndCase {
  How how;
  int page;
};
class Ending : public ::testing::TestWithParam<EndCase> {};
std::string EndCaseName(const ::testing::TestParamInfo<EndCase> &info) {
  static const char *how[] = {"Click", "Esc", "Enter", "EnterInField"};
  return std::string(how[info.param.how]) + "OnPage" + std::to_string(info.param.page + 1);
}

TEST_P(Ending, EndsTheProgram) {
  const EndCase ec = GetParam();
  ProgramRun run;
  run.action = [&] {
    TurnTo(ec.page);
    QApplication::processEvents();
    HWND dlg = PageDialog(ec.page);
    QWidget *cancel = Widget(WinWindowFromID(dlg, DID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    switch (ec.how) {
    case CLICK:
      QTest::mouseClick(cancel, Qt::LeftButton);
      break;
    case ESC: {
      QWidget *help = Widget(WinWindowFromID(dlg, IDB_HELP));
      help->setFocus();
      QTest::keyClick(help, Qt::Key_Escape);
      break;
    }
    case ENTER:
      cancel->setFocus();
      QTest::keyClick(cancel, Qt::Key_Return);
      break;
    case ENTER_IN_FIELD: { // Enter in a value field presses the default button
      QWidget *field = Widget(WinWindowFromID(dlg, ec.page == 1 ? 2027 : 1005));
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
      break;
    }
    }
  };
  run.Go();
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(QUIT);
  EXPECT_FALSE(run.watchdogFired);
}

INSTANTIATE_TEST_SUITE_P(Program, Ending,
                         ::testing::Values(EndCase{CLICK, 0}, EndCase{CLICK, 3}, EndCase{ESC, 0},
                                           EndCase{ESC, 2}, EndCase{ENTER, 0}, EndCase{ENTER, 1},
                                           EndCase{ENTER_IN_FIELD, 0}, EndCase{ENTER_IN_FIELD, 1}),
                         EndCaseName);

TEST(Program, CloseFromWindowMenuEndsWithQuitUnset) {
  ProgramRun run;
  run.action = [&] {
    WinPostMsg(Frame(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  };
  run.Go();
  EXPECT_EQ(run.rc, 0);
  EXPECT_FALSE(QUIT);
  EXPECT_FALSE(run.watchdogFired);
}

// A command that is neither Cancel nor Help is swallowed.
TEST(Program, UnknownCommandSwallowed) {
  ProgramRun run;
  bool visible = false;
  ULONG result = 1;
  run.action = [&] {
    HWND dlg = PageDialog(0);
    result = LONGFROMMR(WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(1234), MPVOID));
    QApplication::processEvents();
    visible = WinIsWindowVisible(dlg) && WinIsWindowVisible(Frame());
    EXPECT_FALSE(QUIT);
    WinPostMsg(Frame(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID);
  };
  run.Go();
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(QUIT);
}

} // namespace
