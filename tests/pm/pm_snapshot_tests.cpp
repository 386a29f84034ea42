// The snapshot hook: pages captured when the loop first waits.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>

#include "capture.h"
#include "pmfixture.h"

class PmSnapshotTest : public PmTest {
protected:
  HWND hwndFrame = NULLHANDLE, hwndClient = NULLHANDLE, hwndNB = NULLHANDLE;
  std::vector<HWND> dlgs;
  void Build(int cPages) {
    hwndFrame = CreateFrame(&hwndClient, false);
    hwndNB = CreateNotebook(hwndClient);
    const char *tabs[] = {"~System", "~Memory"};
    const char *status[] = {"System", "Memory & Process "};
    for (int i = 0; i < cPages; ++i) {
      ULONG id = LONGFROMMR(
          WinSendMsg(hwndNB, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(0x0141, BKA_LAST)));
      WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(status[i]));
      WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tabs[i]));
      HWND hwndDlg = WinLoadDlg(hwndClient, hwndClient, TestDlgProc, NULLHANDLE, TID_PAGEDLG, NULL);
      WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(hwndDlg));
      dlgs.push_back(hwndDlg);
    }
  }
  static QJsonObject ReadJson(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return QJsonObject();
    QJsonParseError err;
    QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
    return d.object();
  }
  // The first byte below 0x20 inside a string of a description, as "at N",
  // empty when there is none: strict JSON readers refuse such a file.
  static std::string RawControlInString(const QByteArray &json) {
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
      unsigned char c = (unsigned char)json[i];
      if (inString && c == '\\')
        ++i;
      else if (c == '"')
        inString = !inString;
      else if (inString && c < 0x20)
        return "at " + std::to_string(i);
    }
    return std::string();
  }
  // Arms the hook for dir, shows the frame at x, y and lets the loop run
  // until the hook ends it; returns the hook's result.
  int Take(const QString &dir, LONG x = 0, LONG y = 0) {
    int result = -1;
    ArmSnapshot(dir.toUtf8().constData(), &result);
    WinSetWindowPos(hwndFrame, NULLHANDLE, x, y, 570, 479, 0x8B);
    QMSG q;
    EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    return result;
  }
  // The control with the id among a page's controls, with its place in
  // the list as "index".
  static QJsonObject Control(const QJsonObject &page, int id) {
    QJsonArray controls = page["controls"].toArray();
    for (qsizetype i = 0; i < controls.size(); ++i) {
      QJsonObject c = controls[i].toObject();
      if (c["id"].toInt() == id) {
        c["index"] = (int)i;
        return c;
      }
    }
    return QJsonObject();
  }
};

TEST_F(PmSnapshotTest, EveryPageIsWrittenWhenTheLoopFirstWaits) {
  Build(2);
  WinSetDlgItemText(dlgs[1], TID_VALUE, "not determined\n\"q\"\t\x01");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int result = -1;
  ArmSnapshot(dir.path().toUtf8().constData(), &result);
  EXPECT_EQ(result, 1); // nothing written yet
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, 0x8B);
  QMSG q;
  // the hook captures, then asks the loop to end
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
  EXPECT_EQ(result, 0);

  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    QString base = dir.path() + QString("/page%1").arg(n);
    QImage img(base + ".png");
    EXPECT_EQ(img.size(), QSize(570, 479));
    QJsonObject o = ReadJson(base + ".json");
    EXPECT_EQ(o["page"].toInt(), n);
    EXPECT_EQ(o["tab"].toString(), n == 1 ? "~System" : "~Memory");
    EXPECT_EQ(o["status"].toString(), n == 1 ? "System" : "Memory & Process ");
    QJsonObject win = o["window"].toObject();
    EXPECT_EQ(win["x"].toInt(), 0);
    EXPECT_EQ(win["y"].toInt(), 0);
    EXPECT_EQ(win["cx"].toInt(), 570);
    EXPECT_EQ(win["cy"].toInt(), 479);
    QJsonArray controls = o["controls"].toArray();
    ASSERT_EQ(controls.size(), 16);
    QJsonObject cancel = controls[0].toObject();
    EXPECT_EQ(cancel["id"].toInt(), DID_CANCEL);
    EXPECT_EQ(cancel["class"].toString(), "button");
    EXPECT_EQ(cancel["text"].toString(), "Cancel");
    EXPECT_EQ(cancel["x"].toInt(), 37);
    EXPECT_EQ(cancel["y"].toInt(), 6);
    EXPECT_EQ(cancel["cx"].toInt(), 50);
    EXPECT_EQ(cancel["cy"].toInt(), 14);
    EXPECT_TRUE(cancel["visible"].toBool());
    EXPECT_EQ(controls[2].toObject()["class"].toString(), "static");
    QJsonObject value = controls[4].toObject();
    EXPECT_EQ(value["class"].toString(), "entryfield");
    EXPECT_EQ(value["text"].toString(),
              n == 1 ? QString("IDT_OS2VER") : QString("not determined\n\"q\"\t\x01"));
    EXPECT_EQ(controls[5].toObject()["text"].toString(), QString::fromUtf8("M\u00fcller \u00a3 5"));
  }
  EXPECT_FALSE(QFile::exists(dir.path() + "/page3.json"));
  // the first page is on top again afterwards
  EXPECT_TRUE(WinIsWindowVisible(dlgs[0]));
}

TEST_F(PmSnapshotTest, UnwritableDirectoryFails) {
  Build(1);
  int result = -1;
  ArmSnapshot("/nonexistent/dir", &result);
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, 0x8B);
  QMSG q;
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 1);
}

// Whatever a field shows reads back the same through a JSON parser: quotes,
// backslashes (a path), line ends, control characters and text beyond ASCII.
TEST_F(PmSnapshotTest, TextsReadBackAsShown) {
  Build(1);
  struct ROW {
    const char *name;
    ULONG id;
    const char *text;
  } rows[] = {{"quotes and backslashes", TID_LABEL, "C:\\OS2\\ \"boot\" \\\\"},
              {"line ends and tabs", TID_VALUE, "a\r\nb\tc\n"},
              {"control characters", TID_TOP, "\x01\x08\x0c\x10\x1b\x1f\x7f."},
              {"beyond ASCII", TID_NUMBER, "Gr\u00f6\u00dfe \u20ac \u65e5\u672c \U0001F4BE"}};
  for (const ROW &r : rows)
    WinSetDlgItemText(dlgs[0], r.id, r.text);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(Take(dir.path()), 0);
  QJsonObject page = ReadJson(dir.path() + "/page1.json");
  QFile f(dir.path() + "/page1.json");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(RawControlInString(f.readAll()), "");
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Control(page, r.id)["text"].toString(), QString::fromUtf8(r.text));
  }
}

// The window's rectangle is the frame's as the program sees it, from the
// lower left of the screen.
TEST_F(PmSnapshotTest, WindowRectangleIsTheFramesPosition) {
  Build(1);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(Take(dir.path(), 30, 70), 0);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(hwndFrame, &swp));
  QJsonObject win = ReadJson(dir.path() + "/page1.json")["window"].toObject();
  EXPECT_EQ(win["x"].toInt(), swp.x);
  EXPECT_EQ(win["y"].toInt(), swp.y);
  EXPECT_EQ(win["cx"].toInt(), swp.cx);
  EXPECT_EQ(win["cy"].toInt(), swp.cy);
  EXPECT_NE(swp.x, swp.y); // the two are told apart
}

// Each page's image is the window with that page on top: more like the
// window turned to that page than to the other (the focus and the time the
// hook takes its pictures may differ in a few pixels).
TEST_F(PmSnapshotTest, EachImageShowsItsPage) {
  Build(2);
  WinSetDlgItemText(dlgs[1], TID_LABEL, "Second page");
  // the notebook fills the client of the sized window, as in the program
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, SWP_SIZE | SWP_MOVE);
  RECTL r;
  WinQueryWindowRect(hwndClient, &r);
  WinSetWindowPos(hwndNB, NULLHANDLE, 0, 0, r.xRight, r.yTop, SWP_SIZE | SWP_MOVE);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(Take(dir.path()), 0);
  PMWND *pn = PmFind(hwndNB);
  ASSERT_NE(pn, nullptr);
  QImage seen[2], img[2];
  for (int i = 0; i < 2; ++i) {
    WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(pn->pages[i].ulId), MPVOID);
    Settle();
    seen[i] = WidgetOf(hwndFrame)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    img[i] = QImage(dir.path() + QString("/page%1.png").arg(i + 1))
                 .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img[i].size(), seen[i].size());
  }
  auto differing = [](const QImage &a, const QImage &b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("page" + std::to_string(i + 1) + ".png");
    EXPECT_LT(differing(img[i], seen[i]), differing(img[i], seen[1 - i]));
  }
}

// A hidden control is listed in its place with "visible": false; one made
// after loading, at the place of a template's control, has that control's
// dialog units. Fonts of 7 to 16 pixels give dialog units that are
// seldom a whole number of pixels (1.375 or 1.27, say): a control made
// later is described by its near and far edges, each rounded to the
// nearest unit, which gives back its units wherever a unit is a pixel or
// more.
TEST_F(PmSnapshotTest, HiddenAndLaterControlsAreDescribed) {
  AppLookKept kept;
  int checked = 0;
  for (int px = 7; px <= 16; ++px) {
    SCOPED_TRACE("a font of " + std::to_string(px) + " pixels");
    QFont app = QApplication::font();
    app.setPixelSize(px);
    QApplication::setFont(app);
    Build(1);
    QFontMetricsF fm(DialogFont(dlgs[0]));
    if (fm.averageCharWidth() / 4.0 < 1.0 || fm.height() / 8.0 < 1.0) {
      WinDestroyWindow(hwndFrame);
      dlgs.clear();
      continue; // units under a pixel cannot all be told apart
    }
    ++checked;
    WinShowWindow(WinWindowFromID(dlgs[0], TID_HELP), FALSE);
    static const ULONG copied[] = {DID_CANCEL, TID_HELP,  TID_PAGEICON, TID_LABEL,
                                   TID_VALUE,  TID_CP850, TID_EDIT,     TID_MNEMONIC,
                                   TID_FRAME,  TID_TOP,   TID_NUMBER,   TID_AROUNDROWS};
    for (ULONG id : copied) {
      SWP swp;
      ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlgs[0], id), &swp));
      ASSERT_NE(WinCreateWindow(dlgs[0], WC_STATIC, "", WS_VISIBLE | SS_TEXT, swp.x, swp.y, swp.cx,
                                swp.cy, dlgs[0], HWND_TOP, 5000 + id, NULL, NULL),
                NULLHANDLE);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(Take(dir.path()), 0);
    QJsonObject page = ReadJson(dir.path() + "/page1.json");
    QJsonObject help = Control(page, TID_HELP);
    EXPECT_EQ(help["index"].toInt(), 1);
    EXPECT_FALSE(help["visible"].toBool(true));
    EXPECT_TRUE(Control(page, DID_CANCEL)["visible"].toBool());
    for (ULONG id : copied) {
      SCOPED_TRACE(id);
      QJsonObject orig = Control(page, id), copy = Control(page, 5000 + id);
      ASSERT_FALSE(copy.isEmpty());
      for (const char *key : {"x", "y", "cx", "cy"})
        EXPECT_EQ(copy[key].toInt(), orig[key].toInt()) << key;
    }
    WinDestroyWindow(hwndFrame);
    dlgs.clear();
  }
  EXPECT_GT(checked, 0) << "no font size gave units of a pixel or more";
}

// A page that cannot be written fails the capture, and leaves no stray
// file; what is written can be read as the user's umask allows.
TEST_F(PmSnapshotTest, PageThatCannotBeWrittenFails) {
  Build(2);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // a directory where the second page's description goes
  ASSERT_TRUE(QDir(dir.path()).mkpath("page2.json/kept"));
  int result = Take(dir.path());
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            (QStringList{"page1.json", "page1.png", "page2.json", "page2.png"}));
  mode_t mask = umask(0);
  umask(mask);
  for (const char *name : {"/page1.json", "/page1.png"}) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(stat((dir.path() + name).toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  }
}

// A shown window without notebook pages is no capture.
TEST_F(PmSnapshotTest, WindowWithoutPagesFails) {
  hwndFrame = CreateFrame(&hwndClient, false);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int result = Take(dir.path());
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 1);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A window that goes away while its pages are captured (here when its
// second page is turned up) fails the run with a message that says so.
TEST_F(PmSnapshotTest, WindowGoneDuringTheCaptureFails) {
  Build(2);
  struct GOES : QObject {
    HWND hwndFrame = NULLHANDLE;
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::Show)
        QTimer::singleShot(0, [h = hwndFrame] { WinDestroyWindow(h); });
      return false;
    }
  } goes;
  goes.hwndFrame = hwndFrame;
  WidgetOf(dlgs[1])->installEventFilter(&goes);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testing::internal::CaptureStderr();
  int result = Take(dir.path());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PmFind(hwndFrame), nullptr) << "the window never went";
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 1);
  EXPECT_NE(err.find("tolvane-snapshot: the window was closed while its pages were captured\n"),
            std::string::npos)
      << err;
}

// A template's control moved after loading is described where it is now:
// put where another control stands, it has that control's dialog units.
TEST_F(PmSnapshotTest, MovedControlIsDescribedWhereItIs) {
  Build(1);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlgs[0], TID_MNEMONIC), &swp));
  ASSERT_TRUE(WinSetWindowPos(WinWindowFromID(dlgs[0], TID_HELP), NULLHANDLE, swp.x, swp.y, swp.cx,
                              swp.cy, SWP_MOVE | SWP_SIZE));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(Take(dir.path()), 0);
  QJsonObject page = ReadJson(dir.path() + "/page1.json");
  QJsonObject moved = Control(page, TID_HELP), there = Control(page, TID_MNEMONIC);
  for (const char *key : {"x", "y", "cx", "cy"})
    EXPECT_EQ(moved[key].toInt(), there[key].toInt()) << key;
}
