// The snapshot hook: pages captured when the loop first waits.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "pmfixture.h"
#include "pmsnapshot.h"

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
};

TEST_F(PmSnapshotTest, EveryPageIsWrittenWhenTheLoopFirstWaits) {
  Build(2);
  WinSetDlgItemText(dlgs[1], TID_VALUE, "not determined\n\"q\"\t\x01");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int result = -1;
  PmArmSnapshot(dir.path().toUtf8().constData(), &result);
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
  PmArmSnapshot("/nonexistent/dir", &result);
  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479, 0x8B);
  QMSG q;
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 1);
}
