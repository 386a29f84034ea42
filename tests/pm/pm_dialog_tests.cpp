// Dialogs from templates: creation, texts, dialog units, keyboard.
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "pmfixture.h"

namespace {

struct DLGFIX {
  HWND hwndFrame, hwndClient, hwndDlg;
};

} // namespace

class PmDialogTest : public PmTest {
protected:
  DLGFIX f{};
  // the test page in the client, shown as the client's only child
  void LoadShown() {
    f.hwndFrame = CreateFrame(&f.hwndClient);
    f.hwndDlg = WinLoadDlg(f.hwndClient, f.hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
    ASSERT_NE(f.hwndDlg, NULLHANDLE);
    WinShowWindow(f.hwndDlg, TRUE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(f.hwndDlg, DID_CANCEL));
    QApplication::setActiveWindow(WidgetOf(f.hwndFrame));
    Settle();
  }
  USHORT FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }
  // the next WM_COMMAND out of the queue (dispatched), or none
  bool NextCommand(QMSG *pq) {
    WinPostMsg(NULLHANDLE, WM_USER + 99, MPVOID, MPVOID); // end marker
    QMSG q;
    bool found = false;
    while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0) && q.msg != WM_USER + 99) {
      if (q.msg == WM_COMMAND && !found) {
        *pq = q;
        found = true;
      }
      WinDispatchMsg(hab, &q);
    }
    return found;
  }
};

TEST_F(PmDialogTest, InitDlgComesInsideLoadWithFocusAndCreateParams) {
  HWND hwndClient;
  CreateFrame(&hwndClient);
  static int params;
  g_pfnOnInitDlg = [](HWND hwndDlg) {
    // the controls exist already and take texts
    EXPECT_TRUE(WinSetDlgItemText(hwndDlg, TID_VALUE, "2.45, Rev. 0"));
  };
  g_fInsideCall = true;
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, &params);
  g_fInsideCall = false;
  ASSERT_NE(hwndDlg, NULLHANDLE);
  std::vector<EVT> inits = EventsOf(hwndDlg, WM_INITDLG);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_TRUE(inits[0].fInside);
  EXPECT_EQ(PVOIDFROMMP(inits[0].mp2), (PVOID)&params);
  EXPECT_EQ(g_ulInitDlgFocus, (ULONG)DID_CANCEL); // the first tab stop
  char sz[64];
  EXPECT_EQ(WinQueryDlgItemText(hwndDlg, TID_VALUE, sizeof sz, sz), 12u);
  EXPECT_STREQ(sz, "2.45, Rev. 0");
  EXPECT_FALSE(WinIsWindowVisible(hwndDlg)); // not visible in the template
  EXPECT_EQ(WinQueryWindow(hwndDlg, QW_PARENT), hwndClient);
  EXPECT_EQ(WinQueryWindow(hwndDlg, QW_OWNER), hwndClient);

  // the controls in the template's order
  const ULONG ids[] = {DID_CANCEL,       TID_HELP,        TID_PAGEICON,   TID_LABEL,
                       TID_VALUE,        TID_CP850,       TID_EDIT,       TID_MNEMONIC,
                       TID_FRAME,        TID_TOP,         TID_NUMBER,     TID_LEFTTEXT,
                       TID_LEFTOFNUMBER, TID_RIGHTOFTEXT, TID_AROUNDROWS, TID_HEADING};
  HWND h = WinQueryWindow(hwndDlg, QW_TOP);
  for (ULONG id : ids) {
    SCOPED_TRACE(id);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(h, QWS_ID), id);
    EXPECT_EQ(WinWindowFromID(hwndDlg, id), h);
    h = WinQueryWindow(h, QW_NEXT);
  }
  EXPECT_EQ(h, NULLHANDLE);
  // and back from the last
  h = WinQueryWindow(hwndDlg, QW_BOTTOM);
  for (size_t i = std::size(ids); i-- > 0;) {
    SCOPED_TRACE(ids[i]);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(h, QWS_ID), ids[i]);
    h = WinQueryWindow(h, QW_PREV);
  }
  EXPECT_EQ(h, NULLHANDLE);
}

TEST_F(PmDialogTest, MissingItemIdChangesNothing) {
  LoadShown();
  std::vector<std::string> before;
  for (HWND h = WinQueryWindow(f.hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    char sz[64];
    WinQueryWindowText(h, sizeof sz, sz);
    before.push_back(sz);
  }
  EXPECT_FALSE(WinSetDlgItemText(f.hwndDlg, 3417, "lost"));
  char sz[16] = "untouched";
  EXPECT_EQ(WinQueryDlgItemText(f.hwndDlg, 3417, sizeof sz, sz), 0u);
  EXPECT_STREQ(sz, "untouched");
  size_t i = 0;
  for (HWND h = WinQueryWindow(f.hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT), ++i) {
    char now[64];
    WinQueryWindowText(h, sizeof now, now);
    EXPECT_EQ(before[i], now);
  }
}

TEST(PmText, Cp850ToUnicode) {
  struct ROW {
    unsigned char c;
    char16_t u;
  } rows[] = {{0x41, u'A'},
              {0x0a, u'\n'},
              {0x80, u'\u00c7'},
              {0x81, u'\u00fc'},
              {0x9c, u'\u00a3'},
              {0x9e, u'\u00d7'},
              {0xb0, u'\u2591'},
              {0xd5, u'\u0131'},
              {0xe1, u'\u00df'},
              {0xf2, u'\u2017'},
              {0xfe, u'\u25a0'},
              {0xff, u'\u00a0'},
              // accented letters side by side, and the corners of a box
              {0x82, u'\u00e9'},
              {0x88, u'\u00ea'},
              {0x89, u'\u00eb'},
              {0x8a, u'\u00e8'},
              {0xbf, u'\u2510'},
              {0xc0, u'\u2514'},
              {0xd9, u'\u2518'},
              {0xda, u'\u250c'}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.c);
    char c = (char)r.c;
    QString s = PmCp850ToUnicode(&c, 1);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.at(0).unicode(), r.u);
  }
  // each of the upper 128 code points is a different character
  char all[128];
  for (int i = 0; i < 128; ++i)
    all[i] = (char)(0x80 + i);
  QString s = PmCp850ToUnicode(all, 128);
  EXPECT_EQ(QSet<QChar>(s.begin(), s.end()).size(), 128);
}

// A text is UTF-8 when it is; one cut to a buffer's length in the middle of
// its last character (and perhaps given a trailing blank) still is, without
// the stump; everything else is code page 850.
TEST(PmText, Utf8OrCodePage850) {
  struct ROW {
    const char *name;
    std::string raw;
    const char *shown; // UTF-8
  } rows[] = {
      {"ASCII", "C: DATA", "C: DATA"},
      {"UTF-8", "\xD0\x9D\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9",
       "\xD0\x9D\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9"},
      {"UTF-8 cut at its end", "\xD0\x9B\xD0\xBE\xD0", "\xD0\x9B\xD0\xBE"},
      {"UTF-8 cut in a 3-byte character", "//srv/\xE6\x96\x87\xE6\x96", "//srv/\xE6\x96\x87"},
      {"UTF-8 cut, then a blank", "//nas/\xD0\x94\xD0\x94\xD0 ", "//nas/\xD0\x94\xD0\x94 "},
      {"code page 850", "M\x81ller", "M\xC3\xBCller"},
      {"code page 850 box", "\xC9\xCD\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97"},
      {"a stump with text after it", "\xD0\x94\xD0x", "\xC3\xB0\xC3\xB6\xC3\xB0x"},
      {"a stump alone", "abc\xD0", "abc\xC3\xB0"},
      // two bytes that would be an overlong UTF-8 "A" are code page 850
      {"code page 850 box and letter", "\xC1\x81", "\xE2\x94\xB4\xC3\xBC"},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PmText(r.raw), QString::fromUtf8(r.shown));
  }
}

TEST_F(PmDialogTest, TemplateTextsAreConvertedFromCodePage850) {
  LoadShown();
  char sz[64];
  WinQueryDlgItemText(f.hwndDlg, TID_CP850, sizeof sz, sz);
  EXPECT_EQ(QString::fromUtf8(sz), QString::fromUtf8("M\u00fcller \u00a3 5"));
  // a text set at run time that is not UTF-8 is read as code page 850 too
  WinSetDlgItemText(f.hwndDlg, TID_VALUE, "\x9c 12");
  auto *e = static_cast<QLineEdit *>(WidgetOf(WinWindowFromID(f.hwndDlg, TID_VALUE)));
  EXPECT_EQ(e->text(), QString::fromUtf8("\u00a3 12"));
  WinSetDlgItemText(f.hwndDlg, TID_VALUE, "not determined\n");
  EXPECT_EQ(e->text(), QString("not determined "));
  WinQueryDlgItemText(f.hwndDlg, TID_VALUE, sizeof sz, sz);
  EXPECT_STREQ(sz, "not determined\n");
}

TEST(PmText, MnemonicsConvertToToolkitNotation) {
  struct ROW {
    const char *in, *out, *shown;
    char mnemonic;
  } rows[] = {{"~System", "&System", "System", 's'},
              {"~Memory", "&Memory", "Memory", 'm'},
              {"Save ~As", "Save &As", "Save As", 'a'},
              {"Memory & Process ", "Memory && Process ", "Memory & Process ", 0},
              {"~Start & Stop", "&Start && Stop", "Start & Stop", 's'},
              {"a~~b", "a~b", "a~b", 0},
              {"~~~x", "~&x", "~x", 'x'},
              {"end~", "end", "end", 0},
              {"", "", "", 0}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(PmMnemonicToQt(QString(r.in)), QString(r.out));
    EXPECT_EQ(PmMnemonicShown(QString(r.in)), QString(r.shown));
    EXPECT_EQ(PmMnemonicChar(QString(r.in)), r.mnemonic ? QChar(r.mnemonic) : QChar());
  }
}

TEST_F(PmDialogTest, ControlsFollowTheirStyles) {
  LoadShown();
  auto *cancel = static_cast<QPushButton *>(WidgetOf(WinWindowFromID(f.hwndDlg, DID_CANCEL)));
  auto *help = static_cast<QPushButton *>(WidgetOf(WinWindowFromID(f.hwndDlg, TID_HELP)));
  auto *mn = static_cast<QPushButton *>(WidgetOf(WinWindowFromID(f.hwndDlg, TID_MNEMONIC)));
  EXPECT_TRUE(cancel->isDefault());
  EXPECT_FALSE(help->isDefault());
  EXPECT_EQ(mn->text(), QString("&Start && Stop"));
  auto *value = static_cast<QLineEdit *>(WidgetOf(WinWindowFromID(f.hwndDlg, TID_VALUE)));
  auto *edit = static_cast<QLineEdit *>(WidgetOf(WinWindowFromID(f.hwndDlg, TID_EDIT)));
  EXPECT_TRUE(value->isReadOnly());
  EXPECT_TRUE(value->alignment() & Qt::AlignRight);
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
  // an editable field takes typing, and the typed text can be read back
  edit->setFocus();
  QTest::keyClicks(edit, "42x");
  char sz[16];
  WinQueryDlgItemText(f.hwndDlg, TID_EDIT, sizeof sz, sz);
  EXPECT_STREQ(sz, "42x");
  // the icon static draws its icon: not all of it is background
  QImage img = WidgetOf(WinWindowFromID(f.hwndDlg, TID_PAGEICON))->grab().toImage();
  QColor bg = WidgetOf(f.hwndDlg)->palette().color(QPalette::Window);
  int differing = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      differing += img.pixelColor(x, y) != bg;
  EXPECT_GT(differing, 100);
}

// An entry field with a margin draws its frame in the 2 pixels around its
// rectangle: the text keeps all of the rectangle.
TEST_F(PmDialogTest, MarginFieldsDrawTheirFrameAroundTheirRectangle) {
  LoadShown();
  QWidget *dlg = WidgetOf(f.hwndDlg);
  for (ULONG id : {(ULONG)TID_VALUE, (ULONG)TID_EDIT}) {
    SCOPED_TRACE(id);
    HWND h = WinWindowFromID(f.hwndDlg, id);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(h, &swp));
    EXPECT_EQ(WidgetOf(h)->geometry(),
              QRect(swp.x - 2, dlg->height() - swp.y - swp.cy - 2, swp.cx + 4, swp.cy + 4));
  }
}

// An icon shows whole at its natural size: in a control smaller than the
// icon (under a small font) it grows round its centre and upward from the
// control's bottom edge, so that an icon at the bottom of a page is not cut
// off.
TEST_F(PmDialogTest, IconLargerThanItsControlGrowsUpward) {
  AppLookKept kept;
  kept.UsePoints(6);
  LoadShown();
  HWND h = WinWindowFromID(f.hwndDlg, TID_PAGEICON);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(h, &swp));
  ASSERT_LT(swp.cy, 32) << "the control is not smaller than the icon";
  QWidget *dlg = WidgetOf(f.hwndDlg);
  QRect g = WidgetOf(h)->geometry();
  EXPECT_EQ(g.height(), 32);
  EXPECT_EQ(dlg->height() - (g.bottom() + 1), swp.y);
}

// An icon that grows past an edge of its dialog is moved back inside it,
// as an icon at a page's corner does when the page's font shrinks a long
// way; one with room to grow grows by the rule above.
TEST_F(PmDialogTest, GrownIconStaysInsideItsDialog) {
  LoadShown();
  QWidget *dlg = WidgetOf(f.hwndDlg);
  const LONG cxDlg = dlg->width(), cyDlg = dlg->height();
  struct Row {
    const char *where;
    LONG x, y;      // the control's lower left corner, 10 x 10 pixels
    QRect expected; // in the dialog's widget, with its origin at the top left
  } rows[] = {
      {"top right corner", cxDlg - 10, cyDlg - 10, QRect(cxDlg - 32, 0, 32, 32)},
      {"top left corner", 0, cyDlg - 10, QRect(0, 0, 32, 32)},
      {"bottom left corner", 0, 0, QRect(0, cyDlg - 32, 32, 32)},
      {"middle", cxDlg / 2, cyDlg / 2, QRect(cxDlg / 2 - 11, cyDlg - cyDlg / 2 - 32, 32, 32)},
  };
  ULONG id = 6000;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.where);
    HWND h = WinCreateWindow(f.hwndDlg, WC_STATIC, "#1901", WS_VISIBLE | SS_ICON, r.x, r.y, 10, 10,
                             f.hwndDlg, HWND_TOP, id++, NULL, NULL);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(WidgetOf(h)->geometry(), r.expected);
  }
}

// A field shows the start of its text each time the text is set, however
// long it is, and control characters in it as blanks.
TEST_F(PmDialogTest, FieldsShowTheStartOfTheirTextWithControlsBlank) {
  LoadShown();
  auto *e = static_cast<QLineEdit *>(WidgetOf(WinWindowFromID(f.hwndDlg, TID_VALUE)));
  const char *longPath = "/media/user/a volume whose name is far too long for its field";
  struct ROW {
    const char *name, *text, *shown;
  } rows[] = {{"a long path", longPath, longPath},
              {"a line feed", "not determined\n", "not determined "},
              {"a tab", "C:\tDATA", "C: DATA"},
              {"a carriage return", "a\r\nb", "a  b"},
              {"the long path again", longPath, longPath}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(WinSetDlgItemText(f.hwndDlg, TID_VALUE, r.text));
    EXPECT_EQ(e->text(), QString(r.shown));
    EXPECT_EQ(e->cursorPosition(), 0) << "the field shows the end of its text";
  }
}

// A text set while its static shows is drawn anew.
TEST_F(PmDialogTest, TextSetWhileShownIsDrawnAnew) {
  LoadShown();
  struct PAINTS : QObject {
    int n = 0;
    bool eventFilter(QObject *, QEvent *e) override {
      n += e->type() == QEvent::Paint;
      return false;
    }
  } paints;
  QWidget *w = WidgetOf(WinWindowFromID(f.hwndDlg, TID_LABEL));
  ASSERT_TRUE(w->isVisible());
  w->installEventFilter(&paints);
  for (const char *text : {"Kernel:", "OS/2 Version:"}) {
    SCOPED_TRACE(text);
    paints.n = 0;
    ASSERT_TRUE(WinSetDlgItemText(f.hwndDlg, TID_LABEL, text));
    Settle();
    EXPECT_GT(paints.n, 0);
  }
  w->removeEventFilter(&paints);
}

TEST_F(PmDialogTest, DialogUnitsFollowTheDialogFont) {
  LoadShown();
  QFont font = DialogFont(f.hwndDlg);
  QFontMetricsF fm(font);
  double ux = fm.averageCharWidth() / 4.0, uy = fm.height() / 8.0;
  QWidget *dlg = WidgetOf(f.hwndDlg);
  EXPECT_EQ(dlg->width(), std::lround(300 * ux));
  EXPECT_EQ(dlg->height(), std::lround(190 * uy));
  // Help at 179, 6, 50 x 14 units, measured from the lower left corner
  QRect r = WidgetOf(WinWindowFromID(f.hwndDlg, TID_HELP))->geometry();
  EXPECT_EQ(r.left(), std::lround(179 * ux));
  EXPECT_EQ(r.width(), std::lround(229 * ux) - std::lround(179 * ux));
  EXPECT_EQ(dlg->height() - (r.bottom() + 1), std::lround(6 * uy));
  EXPECT_EQ(r.height(), std::lround(20 * uy) - std::lround(6 * uy));

  // a larger font gives larger units
  QFont big = font;
  big.setPointSizeF(font.pointSizeF() * 2);
  LONG x1, y1, cx1, cy1, x2, y2, cx2, cy2;
  PmDuToPixels(font, 40, 80, 100, 16, &x1, &y1, &cx1, &cy1);
  PmDuToPixels(big, 40, 80, 100, 16, &x2, &y2, &cx2, &cy2);
  EXPECT_GT(cx2, cx1 * 3 / 2);
  EXPECT_GT(cy2, cy1 * 3 / 2);
  EXPECT_EQ(cx2, std::lround(140 * QFontMetricsF(big).averageCharWidth() / 4.0) -
                     std::lround(40 * QFontMetricsF(big).averageCharWidth() / 4.0));
}

TEST_F(PmDialogTest, TextWiderThanItsStaticTakesTheFreeRoomBesideIt) {
  LoadShown();
  QFont font = DialogFont(f.hwndDlg);
  auto px = [&](SHORT du) {
    LONG x, y, cx, cy;
    PmDuToPixels(font, du, 0, 1, 1, &x, &y, &cx, &cy);
    return (int)x;
  };
  // the number (200, 40, 12 wide, right-aligned) may grow left into the
  // gap to the left-aligned text at 150 (20 wide) and on over half of that
  // empty text; the text (200, 30, left-aligned) right into the gap to its
  // empty neighbour at 262 (20 wide) and over half of it, which does not
  // grow toward it; 2 pixels stay free; the frame around both rows does
  // not count. The text at 150 has no room on its right: the number beside
  // it, too wide for its own control, grows toward it.
  auto half = [&](ULONG id) { return WidgetOf(WinWindowFromID(f.hwndDlg, id))->width() / 2; };
  struct Ctl {
    ULONG id;
    int room;
    bool keepsRight;
  } ctls[] = {{TID_NUMBER, px(200) - px(170) - 2 + half(TID_LEFTOFNUMBER), true},
              {TID_LEFTTEXT, px(262) - px(212) - 2 + half(TID_RIGHTOFTEXT), false},
              {TID_LEFTOFNUMBER, 0, false}};
  // what the room does not hold is set up to a pixel tighter between each
  // two characters, then may move past its aligned edge by up to a quarter
  // of its width (these three have that much room there), then shortened
  auto needWith = [&](const char *text, double spacing, int cxControl) {
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return (int)std::ceil(QFontMetricsF(f).horizontalAdvance(QString::fromLatin1(text))) + 1 -
           cxControl;
  };
  const char *texts[] = {"7",
                         "264212084",
                         "",
                         "1234567890123456789012345678901234567890",
                         "12345678901",
                         "123456789012",
                         "1234567890123"};
  for (const Ctl &c : ctls) {
    HWND hwnd = WinWindowFromID(f.hwndDlg, c.id);
    QWidget *w = WidgetOf(hwnd);
    QRect at = w->geometry();
    for (const char *text : texts) {
      SCOPED_TRACE(std::to_string(c.id) + " " + text);
      ASSERT_TRUE(WinSetDlgItemText(f.hwndDlg, c.id, text));
      const int cap = at.width() / 4;
      int need = needWith(text, 0, at.width());
      double spacing = 0;
      bool fPast = true, fFits = false;
      for (bool past : {false, true})
        for (double s : {0.0, -0.5, -1.0})
          if (!fFits && needWith(text, s, at.width()) <= c.room + (past ? cap : 0)) {
            need = needWith(text, s, at.width());
            spacing = s;
            fPast = past;
            fFits = true;
          }
      int away = std::clamp(need, 0, c.room);
      int past = fPast ? std::clamp(need - away, 0, cap) : 0;
      EXPECT_DOUBLE_EQ(w->font().letterSpacing(), spacing);
      EXPECT_EQ(w->width(), at.width() + away + past);
      if (c.keepsRight)
        EXPECT_EQ(w->geometry().right(), at.right() + past);
      else
        EXPECT_EQ(w->geometry().left(), at.left() - past);
      EXPECT_EQ(w->geometry().top(), at.top());
      EXPECT_EQ(w->height(), at.height());
      // what still does not fit is told in full by its tool tip
      bool cut = need > away + past;
      EXPECT_EQ(PmFind(hwnd)->fElide, (BOOL)cut);
      EXPECT_EQ(w->toolTip(), cut ? QString::fromLatin1(text) : QString());
      // and only then does the pointer find the text (for the tool tip); a
      // click on a whole text goes to what lies beneath
      EXPECT_EQ(w->parentWidget()->childAt(w->geometry().center()) == w, cut);
      // the window's own rectangle stays the template's
      SWP swp;
      ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
      EXPECT_EQ(swp.cx, at.width());
    }
  }
  // the number gave back the room over its neighbour when that got a text
  QRect number = WidgetOf(WinWindowFromID(f.hwndDlg, TID_NUMBER))->geometry();
  QRect beside = WidgetOf(WinWindowFromID(f.hwndDlg, TID_LEFTOFNUMBER))->geometry();
  EXPECT_GE(number.left(), beside.right() + 2);
}

TEST_F(PmDialogTest, ColumnsParameterPutsEachWordAtItsCharacterCell) {
  LoadShown();
  QFont dialog = DialogFont(f.hwndDlg);
  LONG x, y, cx, cy;
  PmDuToPixels(dialog, 0, 0, 1000, 8, &x, &y, &cx, &cy);
  double cell = 4.5 * cx / 1000.0;
  // "Drive  FSD  Total": words at characters 0, 7 and 12
  std::vector<PMWORD> words = PmCellWords(QStringLiteral("Drive  FSD  Total"), cell);
  ASSERT_EQ(words.size(), 3u);
  const double at[] = {0, 7, 12};
  const char *text[] = {"Drive", "FSD", "Total"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(words[i].x, at[i] * cell);
    EXPECT_EQ(words[i].word, QString::fromLatin1(text[i]));
  }
  EXPECT_TRUE(PmCellWords(QStringLiteral("   "), cell).empty());
  // one blank keeps a column's words together, two part the columns
  words = PmCellWords(QStringLiteral("Total KB   Avail KB "), cell);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].word, QStringLiteral("Total KB"));
  EXPECT_EQ(words[1].word, QStringLiteral("Avail KB"));
  EXPECT_DOUBLE_EQ(words[1].x, 11 * cell);
  EXPECT_DOUBLE_EQ(PmTextWidth(dialog, QStringLiteral("Drive  FSD  Total"), cell),
                   12 * cell + QFontMetricsF(dialog).horizontalAdvance(QStringLiteral("Total")));
  // the heading keeps the dialog's font; its control knows its cells
  QWidget *heading = WidgetOf(WinWindowFromID(f.hwndDlg, TID_HEADING));
  EXPECT_EQ(heading->font(), dialog);
  EXPECT_DOUBLE_EQ(PmFind(WinWindowFromID(f.hwndDlg, TID_HEADING))->cxCell, cell);
  EXPECT_EQ(PmFind(WinWindowFromID(f.hwndDlg, TID_LABEL))->cxCell, 0.0);
}

TEST_F(PmDialogTest, ControlsOfAHiddenDialogGetTheirWidgetsWhenItIsFirstShown) {
  f.hwndFrame = CreateFrame(&f.hwndClient);
  HWND hwndDlg = WinLoadDlg(f.hwndClient, f.hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  HWND hwndNumber = WinWindowFromID(hwndDlg, TID_NUMBER);
  HWND hwndValue = WinWindowFromID(hwndDlg, TID_VALUE);
  ASSERT_TRUE(WinSetDlgItemText(hwndDlg, TID_NUMBER, "264212084"));
  ASSERT_TRUE(WinSetDlgItemText(hwndDlg, TID_VALUE, "6.018"));
  ASSERT_TRUE(WinShowWindow(WinWindowFromID(hwndDlg, TID_TOP), FALSE));
  // not shown yet: statics, buttons and entry fields are records only;
  // texts are kept
  for (ULONG id : {(ULONG)TID_NUMBER, (ULONG)TID_VALUE, (ULONG)TID_EDIT, (ULONG)DID_CANCEL,
                   (ULONG)TID_PAGEICON}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(WidgetOf(WinWindowFromID(hwndDlg, id)), nullptr);
  }
  CHAR sz[32];
  EXPECT_EQ(WinQueryDlgItemText(hwndDlg, TID_NUMBER, sizeof sz, sz), 9u);
  EXPECT_STREQ(sz, "264212084");
  EXPECT_EQ(WinQueryDlgItemText(hwndDlg, TID_VALUE, sizeof sz, sz), 5u);
  EXPECT_STREQ(sz, "6.018");
  EXPECT_FALSE(WinIsWindowVisible(hwndNumber));

  WinShowWindow(hwndDlg, TRUE);
  Settle();
  QWidget *dlg = WidgetOf(hwndDlg);
  // every control has its widget now, stacked as the window list goes:
  // the first made uppermost (a template's controls are each put at the
  // bottom), so that frames drawn round fields lie beneath them
  std::vector<QWidget *> order;
  for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    SCOPED_TRACE(WinQueryWindowUShort(h, QWS_ID));
    ASSERT_NE(WidgetOf(h), nullptr);
    ASSERT_EQ(WidgetOf(h)->parentWidget(), dlg);
    order.push_back(WidgetOf(h));
  }
  QObjectList stack = dlg->children();
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_GT(stack.indexOf(order[i - 1]), stack.indexOf(order[i])) << "control #" << i;
  // with their texts, places and visibility
  EXPECT_TRUE(WinIsWindowVisible(hwndNumber));
  EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(hwndDlg, TID_TOP)));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(hwndNumber, &swp));
  QWidget *num = WidgetOf(hwndNumber);
  EXPECT_EQ(num->geometry().right(), swp.x + swp.cx - 1);
  // laid out for its text as a control made visible at once would be
  EXPECT_GT(num->width(), swp.cx);
  EXPECT_TRUE(num->width() >=
                  QFontMetrics(num->font()).horizontalAdvance(QStringLiteral("264212084")) ||
              num->toolTip() == QStringLiteral("264212084"));
  // the entry field shows the text it was given before it had a widget
  QLineEdit *value = qobject_cast<QLineEdit *>(WidgetOf(hwndValue));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), QStringLiteral("6.018"));
  EXPECT_TRUE(value->isReadOnly());
}

TEST_F(PmDialogTest, ControlOfAHiddenDialogTakesTheFocusAndMoves) {
  f.hwndFrame = CreateFrame(&f.hwndClient);
  HWND hwndDlg = WinLoadDlg(f.hwndClient, f.hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  HWND hwndEdit = WinWindowFromID(hwndDlg, TID_EDIT);
  // the calls that need a widget give the dialog's controls theirs
  ASSERT_TRUE(WinSetWindowPos(hwndEdit, NULLHANDLE, 4, 6, 40, 12, SWP_MOVE | SWP_SIZE));
  ASSERT_NE(WidgetOf(hwndEdit), nullptr);
  EXPECT_NE(WidgetOf(WinWindowFromID(hwndDlg, TID_NUMBER)), nullptr);
  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, hwndEdit));
  WinShowWindow(f.hwndFrame, TRUE);
  WinShowWindow(hwndDlg, TRUE);
  QApplication::setActiveWindow(WidgetOf(f.hwndFrame));
  Settle();
  EXPECT_TRUE(WindowPosIs(hwndEdit, 4, 6, 40, 12));
  EXPECT_EQ(FocusId(), TID_EDIT);
  // Tab still goes in creation order
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(FocusId(), TID_MNEMONIC);
}

// The font a template is fitted in: the largest half-point size no larger
// than the base font in which the template fits the area; the base font
// itself when it fits, the smallest readable one when nothing fits.
TEST_F(PmDialogTest, FontToFitIsTheLargestSizeInWhichTheTemplateFits) {
  QFont base = QApplication::font();
  base.setPointSizeF(20);
  struct ROW {
    QSize area;
    bool fShrinks;
  } rows[] = {{QSize(4000, 4000), false}, {QSize(458, 392), true}, {QSize(20, 20), true}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.area.width());
    QFont f = PmFontToFit(base, 300, 190, r.area);
    LONG x, y, cx, cy;
    PmDuToPixels(f, 0, 0, 300, 190, &x, &y, &cx, &cy);
    if (!r.fShrinks) {
      EXPECT_EQ(f.pointSizeF(), 20);
      continue;
    }
    EXPECT_LT(f.pointSizeF(), 20);
    if (f.pointSizeF() > 5.0) {
      EXPECT_LE(cx, r.area.width());
      EXPECT_LE(cy, r.area.height());
      // half a point more would not fit
      QFont larger = f;
      larger.setPointSizeF(f.pointSizeF() + 0.5);
      PmDuToPixels(larger, 0, 0, 300, 190, &x, &y, &cx, &cy);
      EXPECT_TRUE(cx > r.area.width() || cy > r.area.height());
    }
  }
}

// A dialog that no notebook sizes is laid out in the system font, however
// large it is.
TEST_F(PmDialogTest, DialogOutsideANotebookKeepsTheSystemFont) {
  AppLookKept kept;
  QFont system = kept.UsePoints(20);
  f.hwndFrame = CreateFrame(&f.hwndClient);
  HWND hwndDlg = WinLoadDlg(f.hwndClient, f.hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  EXPECT_EQ(DialogFont(hwndDlg).pointSizeF(), system.pointSizeF());
}

// The push button with the focus is the one Enter presses, and it wears
// the default button's look while it has it; with the focus anywhere else
// the dialog's default button wears it.
TEST_F(PmDialogTest, FocusedPushButtonWearsTheDefaultLook) {
  LoadShown();
  struct ROW {
    ULONG idFocus;
    ULONG idDefault;
  } rows[] = {{TID_HELP, TID_HELP},
              {TID_VALUE, DID_CANCEL},
              {TID_MNEMONIC, TID_MNEMONIC},
              {TID_EDIT, DID_CANCEL},
              {DID_CANCEL, DID_CANCEL}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.idFocus);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(f.hwndDlg, r.idFocus)));
    Settle();
    for (ULONG id : {(ULONG)DID_CANCEL, (ULONG)TID_HELP, (ULONG)TID_MNEMONIC}) {
      auto *b = qobject_cast<QPushButton *>(WidgetOf(WinWindowFromID(f.hwndDlg, id)));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->isDefault(), id == r.idDefault) << "button " << id;
    }
  }
}

TEST_F(PmDialogTest, PushButtonClickIsPostedToTheDialog) {
  LoadShown();
  g_events.clear();
  QTest::mouseClick(WidgetOf(WinWindowFromID(f.hwndDlg, TID_HELP)), Qt::LeftButton);
  EXPECT_TRUE(EventsOf(f.hwndDlg, WM_COMMAND).empty()); // not sent
  QMSG q;
  ASSERT_TRUE(NextCommand(&q));
  EXPECT_EQ(q.hwnd, f.hwndDlg);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), TID_HELP);
  EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_PUSHBUTTON);
  EXPECT_EQ(SHORT2FROMMP(q.mp2), FALSE);
  EXPECT_EQ(EventsOf(f.hwndDlg, WM_COMMAND).size(), 1u);
  EXPECT_TRUE(WinIsWindowVisible(f.hwndDlg)); // Help is swallowed by the procedure
}

TEST_F(PmDialogTest, EscapePostsCancelAndDefaultProcessingHides) {
  LoadShown();
  QWidget *focus = WidgetOf(WinQueryFocus(HWND_DESKTOP));
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_Escape);
  QMSG q;
  ASSERT_TRUE(NextCommand(&q));
  EXPECT_EQ(q.hwnd, f.hwndDlg);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), DID_CANCEL);
  EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_ACCELERATOR);
  EXPECT_FALSE(WinIsWindowVisible(f.hwndDlg));
}

TEST_F(PmDialogTest, EnterPressesFocusedButtonElseTheDefault) {
  LoadShown();
  struct ROW {
    ULONG idFocus, idCommand;
  } rows[] = {{DID_CANCEL, DID_CANCEL},
              {TID_HELP, TID_HELP},
              {TID_VALUE, DID_CANCEL},
              {TID_EDIT, DID_CANCEL}};
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.idFocus);
    WinShowWindow(f.hwndDlg, TRUE);
    QWidget *w = WidgetOf(WinWindowFromID(f.hwndDlg, r.idFocus));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    QMSG q;
    ASSERT_TRUE(NextCommand(&q));
    EXPECT_EQ(SHORT1FROMMP(q.mp1), r.idCommand);
  }
}

// Enter in a field presses the button the template marks as the default,
// wherever it comes among the tab stops.
TEST_F(PmDialogTest, EnterPressesTheDefaultButtonNotTheFirstTabStop) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  HWND hwndDlg =
      WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_LATEDEFAULTDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  QApplication::setActiveWindow(WidgetOf(hwndFrame));
  Settle();
  QWidget *edit = WidgetOf(WinWindowFromID(hwndDlg, TID_EDIT));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  QMSG q;
  ASSERT_TRUE(NextCommand(&q));
  EXPECT_EQ(q.hwnd, hwndDlg);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), DID_OK);
}

// The first focus goes to the first tab stop that can take it, past a text,
// a disabled button and a hidden field; Tab passes over those too. A
// disabled button answers no click, and a disabled text is drawn greyed.
TEST_F(PmDialogTest, FocusGoesOnlyWhereItCanBeTaken) {
  AppLookKept kept;
  QPalette pal = QApplication::palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    pal.setColor(g, QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(200, 0, 0));
  QApplication::setPalette(pal);
  f.hwndFrame = CreateFrame(&f.hwndClient);
  f.hwndDlg = WinLoadDlg(f.hwndClient, f.hwndClient, TestDlgProc, NULLHANDLE, TID_FOCUSDLG, NULL);
  ASSERT_NE(f.hwndDlg, NULLHANDLE);
  QApplication::setActiveWindow(WidgetOf(f.hwndFrame));
  Settle();
  EXPECT_EQ(g_ulInitDlgFocus, (ULONG)TID_EDIT);
  EXPECT_EQ(FocusId(), TID_EDIT);
  for (USHORT id : {(USHORT)DID_OK, (USHORT)TID_EDIT, (USHORT)DID_OK}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusId(), id);
  }
  QTest::mouseClick(WidgetOf(WinWindowFromID(f.hwndDlg, TID_OFF)), Qt::LeftButton);
  QMSG q = {};
  EXPECT_FALSE(NextCommand(&q)) << "the disabled button gave command " << SHORT1FROMMP(q.mp1);
  // the greyed text's ink is all in the disabled colour
  QImage img = WidgetOf(WinWindowFromID(f.hwndDlg, TID_GREYED))->grab().toImage();
  int greyed = 0, plain = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QColor c = img.pixelColor(x, y);
      greyed += c.red() > 120 && c.green() < 100;
      plain += c.red() < 100 && c.green() < 100;
    }
  EXPECT_GT(greyed, 10);
  EXPECT_EQ(plain, 0);
}

// The focus can be put on a control of a dialog not shown yet; it is there
// when the dialog shows.
TEST_F(PmDialogTest, FocusPutInAHiddenDialogIsThereWhenItShows) {
  f.hwndFrame = CreateFrame(&f.hwndClient);
  f.hwndDlg = WinLoadDlg(f.hwndClient, f.hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
  ASSERT_NE(f.hwndDlg, NULLHANDLE);
  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(f.hwndDlg, TID_EDIT)));
  WinShowWindow(f.hwndDlg, TRUE);
  QApplication::setActiveWindow(WidgetOf(f.hwndFrame));
  Settle();
  EXPECT_EQ(FocusId(), TID_EDIT);
}

TEST_F(PmDialogTest, TabFollowsCreationOrderOfTabStops) {
  LoadShown();
  ASSERT_EQ(FocusId(), DID_CANCEL);
  const USHORT order[] = {TID_HELP, TID_VALUE, TID_EDIT, TID_MNEMONIC, DID_CANCEL};
  for (USHORT id : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusId(), id);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(FocusId(), TID_MNEMONIC);
}

TEST_F(PmDialogTest, VisibleTemplateShowsAtLoadAndFocusesFirstTabStop) {
  HWND hwndClient;
  HWND hwndFrame = CreateFrame(&hwndClient);
  HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_SMALLDLG, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  QApplication::setActiveWindow(WidgetOf(hwndFrame));
  Settle();
  EXPECT_TRUE(WinIsWindowVisible(hwndDlg));
  EXPECT_EQ(FocusId(), DID_OK);
  // placed 10, 10 units from the client's lower left corner
  LONG x, y, cx, cy;
  PmDuToPixels(DialogFont(hwndDlg), 10, 10, 80, 40, &x, &y, &cx, &cy);
  SWP swp;
  WinQueryWindowPos(hwndDlg, &swp);
  EXPECT_EQ(swp.x, x);
  EXPECT_EQ(swp.y, y);
  QRect g = WidgetOf(hwndDlg)->geometry();
  EXPECT_EQ(WidgetOf(hwndClient)->height() - (g.bottom() + 1), y);
}

// Frames keep all four edges at any scale: at 125 % a one-unit line falls
// between device pixels, and the edge at the widget's border was lost.
TEST_F(PmDialogTest, FramesKeepAllFourEdgesAtFractionalScales) {
  LoadShown();
  QWidget *dlg = WidgetOf(f.hwndDlg);
  struct EDGED {
    USHORT id;
    QPalette::ColorRole role;
  };
  const EDGED framed[] = {
      {TID_FRAME, QPalette::WindowText},
      {TID_AROUNDROWS, QPalette::WindowText},
      {TID_VALUE, QPalette::Mid},
  };
  for (double dpr : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5}) {
    QImage img((QSizeF(dlg->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::magenta);
    dlg->render(&img);
    for (const EDGED &e : framed) {
      QWidget *w = WidgetOf(WinWindowFromID(f.hwndDlg, e.id));
      QRgb c = w->palette().color(e.role).rgb();
      QRect g = w->geometry();
      // the device pixels the control covers
      int x0 = std::lround(g.x() * dpr), x1 = std::lround((g.x() + g.width()) * dpr) - 1;
      int y0 = std::lround(g.y() * dpr), y1 = std::lround((g.y() + g.height()) * dpr) - 1;
      // a line is there when a row (column) next to the edge has the colour
      // along all of the edge but its corners
      auto row = [&](int y) {
        for (int x = x0 + 3; x <= x1 - 3; ++x)
          if (img.pixel(x, y) != c)
            return false;
        return true;
      };
      auto col = [&](int x) {
        for (int y = y0 + 3; y <= y1 - 3; ++y)
          if (img.pixel(x, y) != c)
            return false;
        return true;
      };
      const char *name[] = {"top", "bottom", "left", "right"};
      bool found[] = {row(y0) || row(y0 + 1), row(y1) || row(y1 - 1), col(x0) || col(x0 + 1),
                      col(x1) || col(x1 - 1)};
      for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(found[i]) << "control " << e.id << " at scale " << dpr << ": no " << name[i]
                              << " edge";
    }
  }
}

// A text static draws its text whatever else its style holds (SS_AUTOSIZE
// is a flag beside the kind), and on one line unless it breaks words.
TEST_F(PmDialogTest, TextStaticsDrawOneLineWhateverTheirFlags) {
  LoadShown();
  auto inkRows = [](QWidget *w) {
    QImage img = w->grab().toImage();
    QColor bg = w->palette().color(QPalette::Window);
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (QColor(img.pixel(x, y)) != bg) {
          if (first < 0)
            first = y;
          last = y;
        }
    return std::make_pair(first, last);
  };
  struct ROW {
    const char *name, *text;
    ULONG fl;
    bool fOneLine;
  } rows[] = {{"plain", "Hello", SS_TEXT, true},
              {"autosize", "Hello", SS_TEXT | SS_AUTOSIZE, true},
              {"line feed, no word break", "ab\ncd", SS_TEXT, true},
              {"line feed, word break", "ab\ncd", SS_TEXT | DT_WORDBREAK, false}};
  USHORT id = 3000;
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    HWND h = WinCreateWindow(f.hwndDlg, WC_STATIC, r.text, WS_VISIBLE | r.fl, 10, 40, 100, 40,
                             f.hwndDlg, HWND_TOP, id++, NULL, NULL);
    ASSERT_NE(h, NULLHANDLE);
    Settle();
    QWidget *w = WidgetOf(h);
    auto [first, last] = inkRows(w);
    int lineHeight = (int)std::ceil(QFontMetricsF(w->font()).height() * w->devicePixelRatioF());
    if (first < 0)
      ADD_FAILURE() << "nothing drawn";
    else if (r.fOneLine)
      EXPECT_LT(last - first, lineHeight);
    else
      EXPECT_GE(last - first, lineHeight);
    WinDestroyWindow(h);
  }
}

// Two texts too wide for their controls that grow toward each other into
// the empty control between them do not meet: the figure on the right
// takes its half of the empty control, the label on the left gives way.
// However two neighbours of a row are aligned and however long their texts,
// the texts as drawn never run into each other.
TEST_F(PmDialogTest, TextsOfARowNeverRunIntoEachOther) {
  LoadShown();
  struct PAIR {
    ULONG flLeft, flRight;
  } pairs[] = {{DT_LEFT, DT_LEFT},  {DT_RIGHT, DT_RIGHT}, {DT_LEFT, DT_RIGHT},
               {DT_RIGHT, DT_LEFT}, {DT_CENTER, DT_LEFT}, {DT_RIGHT, DT_CENTER}};
  // where the text is drawn in its widget, as wide as it is or elided
  auto drawn = [](QWidget *w, const std::string &text, ULONG fl) {
    QRect g = w->geometry();
    int width = std::min(QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(text)),
                         g.width());
    int x = (fl & DT_CENTER)  ? g.left() + (g.width() - width) / 2
            : (fl & DT_RIGHT) ? g.right() + 1 - width
                              : g.left();
    return std::pair<int, int>(x, x + width);
  };
  USHORT id = 3200;
  for (const PAIR &p : pairs) {
    HWND a = WinCreateWindow(f.hwndDlg, WC_STATIC, "", WS_VISIBLE | SS_TEXT | p.flLeft, 60, 220, 40,
                             14, f.hwndDlg, HWND_TOP, ++id, NULL, NULL);
    HWND b = WinCreateWindow(f.hwndDlg, WC_STATIC, "", WS_VISIBLE | SS_TEXT | p.flRight, 110, 220,
                             40, 14, f.hwndDlg, HWND_TOP, ++id, NULL, NULL);
    ASSERT_TRUE(a && b);
    Settle();
    for (int na : {0, 3, 6, 8, 10, 14, 20})
      for (int nb : {0, 3, 6, 8, 10, 14, 20}) {
        std::string ta = std::string("1234567890123456789012").substr(0, na);
        std::string tb = std::string("9876543210987654321098").substr(0, nb);
        SCOPED_TRACE(std::to_string(p.flLeft) + "/" + std::to_string(p.flRight) + " " + ta + " | " +
                     tb);
        WinSetWindowText(a, ta.c_str());
        WinSetWindowText(b, tb.c_str());
        if (ta.empty() || tb.empty())
          continue;
        auto da = drawn(WidgetOf(a), ta, p.flLeft), db = drawn(WidgetOf(b), tb, p.flRight);
        EXPECT_LT(da.second, db.first);
      }
    WinDestroyWindow(a);
    WinDestroyWindow(b);
  }
}

TEST_F(PmDialogTest, TextsGrowingIntoOneEmptyNeighbourDoNotMeet) {
  LoadShown();
  auto make = [&](USHORT id, LONG x, ULONG fl) {
    return WinCreateWindow(f.hwndDlg, WC_STATIC, "", WS_VISIBLE | SS_TEXT | fl, x, 200, 40, 14,
                           f.hwndDlg, HWND_TOP, id, NULL, NULL);
  };
  HWND left = make(3101, 20, DT_LEFT), middle = make(3102, 70, DT_LEFT),
       right = make(3103, 120, DT_RIGHT);
  ASSERT_TRUE(left && middle && right);
  Settle();
  for (const char *text : {"a long label text", "12345678901234"}) {
    SCOPED_TRACE(text);
    WinSetWindowText(left, text);
    WinSetWindowText(right, text);
    QRect a = WidgetOf(left)->geometry(), c = WidgetOf(right)->geometry();
    EXPECT_LT(c.left(), 120) << "the right text did not grow";
    EXPECT_LT(a.right() + 2, c.left());
  }
}

// A text static puts its text where its style says: at the left, the right
// or the middle of its rectangle, and at its top, middle or bottom; a short
// figure in a large control shows which.
TEST_F(PmDialogTest, TextStaticsDrawTheirTextWhereTheirStyleAlignsIt) {
  LoadShown();
  enum { LEFT, MIDDLE, RIGHT };
  enum { TOP, VMIDDLE, BOTTOM };
  struct ROW {
    const char *name;
    ULONG fl;
    int h, v;
  } rows[] = {{"DT_LEFT | DT_TOP", DT_LEFT | DT_TOP, LEFT, TOP},
              {"DT_RIGHT | DT_TOP", DT_RIGHT | DT_TOP, RIGHT, TOP},
              {"DT_CENTER", DT_CENTER, MIDDLE, TOP},
              {"DT_LEFT | DT_VCENTER", DT_LEFT | DT_VCENTER, LEFT, VMIDDLE},
              {"DT_BOTTOM", DT_BOTTOM, LEFT, BOTTOM},
              {"DT_RIGHT | DT_BOTTOM", DT_RIGHT | DT_BOTTOM, RIGHT, BOTTOM}};
  const QString text = QStringLiteral("1");
  USHORT id = 3300;
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    HWND h = WinCreateWindow(f.hwndDlg, WC_STATIC, "1", WS_VISIBLE | SS_TEXT | r.fl, 10, 40, 160,
                             60, f.hwndDlg, HWND_TOP, id++, NULL, NULL);
    ASSERT_NE(h, NULLHANDLE);
    Settle();
    QWidget *w = WidgetOf(h);
    QImage with = w->grab().toImage();
    WinSetWindowText(h, "");
    QRectF ink = InkBetween(with, w->grab().toImage(), w->palette());
    // where the glyph's ink lies in its line, from the font
    QFontMetrics fm(w->font());
    QRect glyph = fm.tightBoundingRect(text).translated(0, fm.ascent());
    int cxFree = w->width() - fm.horizontalAdvance(text), cyFree = w->height() - fm.height();
    WinDestroyWindow(h); // the next row takes its place
    ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
    int x = r.h == LEFT ? 0 : r.h == RIGHT ? cxFree : cxFree / 2;
    int y = r.v == TOP ? 0 : r.v == BOTTOM ? cyFree : cyFree / 2;
    QRectF want = glyph.translated(x, y);
    EXPECT_NEAR(ink.left(), want.left(), 2) << "ink " << ink.left() << ".." << ink.right();
    EXPECT_NEAR(ink.right(), want.right(), 2) << "ink " << ink.left() << ".." << ink.right();
    EXPECT_NEAR(ink.top(), want.top(), 2) << "ink " << ink.top() << ".." << ink.bottom();
    EXPECT_NEAR(ink.bottom(), want.bottom(), 2) << "ink " << ink.top() << ".." << ink.bottom();
  }
}
