// A running window manager for each test, a client class and a dialog
// procedure that record the messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QWidget>
#include <string>
#include <vector>

#include "pm/qt/controls.h"
#include "pm/qt/dialogs.h"
#include "pm/qt/notebook.h"
#include "pm/qt/text.h"
#include "pm/qt/units.h"
#include "pm/qt/windows.h"
#include "pmwin.h"
#include "testres.h"

// A failed comparison of rectangles shows them as x,y WIDTHxHEIGHT.
inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

struct EVT {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  bool fInside; // received while the call under test was still running
};

extern std::vector<EVT> g_events;
extern bool g_fInsideCall;
extern ULONG g_ulInitDlgFocus; // WinQueryWindowUShort(QWS_ID) of WM_INITDLG's mp1
extern void (*g_pfnOnInitDlg)(HWND hwndDlg);

MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Messages of one kind received by one window, in order.
std::vector<EVT> EventsOf(HWND hwnd, ULONG msg);
void Settle();
QWidget *WidgetOf(HWND hwnd);
// The font a dialog is laid out in.
QFont DialogFont(HWND hwndDlg);
// Whether a window's PM rectangle is x, y, cx, cy (as WinQueryWindowPos
// tells it).
::testing::AssertionResult WindowPosIs(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
// The ink a text left in a widget: the bounding box, in the widget's own
// pixels (fractions of one at fractional scales) and within `within` (all
// of it when empty), of the device pixels where a grab with the text
// differs from one without it by more than a quarter of the contrast
// between the palette's window and text colours: a thin stroke that falls
// between two pixels, each half covered, still counts. Empty when the text
// left none.
QRectF InkBetween(const QImage &with, const QImage &without, const QPalette &pal,
                  const QRect &within = QRect());

// The application's font and palette as they were, put back when it goes
// out of scope: a test that changes them leaves the next test of the same
// run its usual look.
struct AppLookKept {
  QFont font = QApplication::font();
  QPalette palette = QApplication::palette();
  // Makes the kept font, at the given size, the application's.
  QFont UsePoints(qreal points) const {
    QFont f = font;
    f.setPointSizeF(points);
    QApplication::setFont(f);
    return f;
  }
  ~AppLookKept() {
    QApplication::setFont(font);
    QApplication::setPalette(palette);
  }
};

class PmTest : public ::testing::Test {
protected:
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  void SetUp() override;
  void TearDown() override;
  // The program's kind of frame: 570 x 479 at the lower left, shown.
  HWND CreateFrame(HWND *phwndClient, bool fShow = true);
  // A notebook filling the client, with the test page as its only page.
  HWND CreateNotebook(HWND hwndClient);
};

// A frame holding a notebook whose pages show dialogs loaded from the
// test templates, as the program builds them.
class PmBookTest : public PmTest {
protected:
  struct PAGE {
    const char *tab;
    const char *status;
    ULONG idDlg;
  };
  HWND hwndFrame = NULLHANDLE, hwndClient = NULLHANDLE, hwndNB = NULLHANDLE;
  std::vector<ULONG> ids;
  std::vector<HWND> dlgs;
  // three pages, each with the test page dialog
  void Build() {
    BuildPages({{"~System", "System", TID_PAGEDLG},
                {"~Memory", "Memory & Process ", TID_PAGEDLG},
                {"~Local", "Local drives", TID_PAGEDLG}});
  }
  void BuildPages(const std::vector<PAGE> &pages);
  // The index of the page on top, or -1.
  int TopIndex();
  // Page i is on top, and it alone shows, its controls with it.
  void ExpectOnlyShown(int i);
};

// Dispatches what the message queue holds now, and what that posts.
void DispatchQueued(HAB hab);
