// The program as assistive technologies (a screen reader's bridge) read
// it, and the keys that turn its pages and ask for help: the real entry,
// run with a scripted host, asked through the toolkit's accessible
// interfaces.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "pm_session.h"
#include "program_run.h"
#include "resources/resid.h"

namespace {

QAccessibleInterface *Acc(HWND hwnd) {
  QWidget *w = Widget(hwnd);
  return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

std::string Name(QAccessibleInterface *iface) {
  return iface ? iface->text(QAccessible::Name).toStdString() : "<none>";
}

std::string Trimmed(const std::string &s) {
  return QString::fromStdString(s).trimmed().toStdString();
}

// Turns to the page and lets it show.
void Show(int iPage) {
  TurnTo(iPage);
  QApplication::processEvents();
}

void Quit() {
  WinPostMsg(Frame(), WM_QUIT, MPVOID, MPVOID);
}

// Runs the program with local drives C: and D: and a remote drive on X:.
void RunWithDrives(ProgramRun *run) {
  run->host.AddLocalDrive(4, "DATA", "EXT4", 8, 512, 2000, 100);
  run->host.AddRemoteDrive(24, "", "FUSE.SSHFS", "user@server:/home", 8, 512, 400, 300);
  run->Go(20000);
}

// Each value field on each page is labelled by the texts that describe it:
// the prompt to its left and the text that follows it. The pages of drives
// have no fields.
TEST(ProgramAccess, EveryValueFieldIsLabelledByItsTextsOnAllFourPages) {
  struct ROW {
    int page;
    ULONG field;
    const char *name;
    std::vector<ULONG> labels;
  } rows[] = {
      {0, 1005, "OS/2 Version:", {1010}},
      {0, 1007, "CSD level:", {1006}},
      {0, 1009, "Kernel:", {1013}},
      {0, 1012, "Running for: minutes", {1008, 1031}},
      {0, 1014, "Start-up drive:", {1011}},
      {0, 1017, "Co-processor:", {1016}},
      {0, 1015, "Ports: serial", {1018, 1022}},
      {0, 1021, "Floppy drives:", {1020}},
      {0, 1024, "Machine ID:", {1023}},
      {0, 1025, "Ports: parallel", {1018, 1026}},
      {1, 2024, "Public memory:", {2021}},
      {1, 2025, "Private memory:", {2022}},
      {1, 2026, "Shared memory:", {2023}},
      {1, 2004, "Sessions: VIO", {2002, 2033}},
      {1, 2009, "Priority variation:", {2005}},
      {1, 2010, "Max. waiting time:", {2006}},
      {1, 2011, "Timeslice length:", {2007}},
      {1, 2013, "Timer interval:", {2008}},
      {1, 2015, "Physical memory:", {2014}},
      {1, 2017, "Resident Memory:", {2016}},
      {1, 2019, "Page size:", {2018}},
      {1, 2027, "Sessions: PM", {2002, 2020}},
      {1, 2029, "Sessions: VDM", {2002, 2028}},
  };
  ProgramRun run;
  int fields[4] = {}, fieldsRead[4] = {};
  run.action = [&] {
    for (int page = 0; page < 4; ++page) {
      Show(page);
      for (PMWND *pc : PmChildren(PageDialog(page)))
        fields[page] += pc->kind == PMK_ENTRY;
    }
    for (const ROW &r : rows) {
      SCOPED_TRACE(r.name);
      Show(r.page);
      HWND dlg = PageDialog(r.page);
      QAccessibleInterface *field = Acc(WinWindowFromID(dlg, r.field));
      ASSERT_NE(field, nullptr);
      ++fieldsRead[r.page];
      EXPECT_EQ(field->role(), QAccessible::EditableText);
      EXPECT_EQ(Name(field), r.name);
      std::vector<QAccessibleInterface *> labels, want;
      for (const auto &rel : field->relations(QAccessible::Label))
        labels.push_back(rel.first);
      for (ULONG id : r.labels) {
        QAccessibleInterface *label = Acc(WinWindowFromID(dlg, id));
        want.push_back(label);
        EXPECT_EQ(label->role(), QAccessible::StaticText);
        bool labelsIt = false;
        for (const auto &rel : label->relations(QAccessible::Labelled))
          labelsIt = labelsIt || rel.first == field;
        EXPECT_TRUE(labelsIt) << Name(label) << " does not name its field";
      }
      EXPECT_EQ(labels, want);
      // and its value reads as it shows (a line feed shows as a blank)
      ASSERT_NE(field->textInterface(), nullptr);
      std::string shown = ItemText(dlg, r.field);
      std::replace(shown.begin(), shown.end(), '\n', ' ');
      EXPECT_EQ(
          field->textInterface()->text(0, field->textInterface()->characterCount()).toStdString(),
          shown);
    }
    Quit();
  };
  run.Go(20000);
  EXPECT_FALSE(run.watchdogFired);
  for (int page = 0; page < 4; ++page)
    EXPECT_EQ(fieldsRead[page], fields[page]) << "fields of page " << page + 1;
  EXPECT_EQ(fields[2] + fields[3], 0);
}

// A drives page is its buttons and a table: the heading's columns as its
// first row, then the grid's sixteen rows, every cell with the text shown;
// each row reads as one line. The icon is no part of what is read.
TEST(ProgramAccess, DriveGridsAreTablesWithTheHeadingsColumns) {
  struct PAGE {
    int page;
    std::vector<std::string> columns;
    std::vector<ULONG> firstIds; // the cells of row r: firstIds[c] + r
  } pages[] = {
      {2,
       {"Drive", "Label", "FSD", "Total KB", "Avail KB", "SpU", "BpS"},
       {3100, 3200, 3300, 3400, 3500, 3600, 3700}},
      {3,
       {"Drive", "Label", "FSD", "Remote Name", "Total KB", "Avail KB"},
       {4100, 4200, 4300, 4600, 4400, 4500}},
  };
  ProgramRun run;
  std::vector<std::string> lines[4];
  run.action = [&] {
    for (const PAGE &pg : pages) {
      SCOPED_TRACE("page " + std::to_string(pg.page + 1));
      Show(pg.page);
      HWND dlg = PageDialog(pg.page);
      QAccessibleInterface *page = Acc(dlg);
      std::vector<std::string> kids;
      QAccessibleInterface *table = nullptr;
      for (int i = 0; i < page->childCount(); ++i) {
        QAccessibleInterface *c = page->child(i);
        kids.push_back(c->role() == QAccessible::Table ? "<table>" : Name(c));
        if (c->role() == QAccessible::Table)
          table = c;
      }
      EXPECT_EQ(kids, (std::vector<std::string>{"Cancel", "Help", "<table>"}));
      ASSERT_NE(table, nullptr);
      QAccessibleTableInterface *t = table->tableInterface();
      const int cols = (int)pg.columns.size();
      ASSERT_EQ(t->columnCount(), cols);
      ASSERT_EQ(t->rowCount(), 17);
      ASSERT_EQ(table->childCount(), 17 * cols);
      for (int c = 0; c < cols; ++c) {
        EXPECT_EQ(t->columnDescription(c).toStdString(), pg.columns[c]);
        EXPECT_EQ(Name(table->child(c)), pg.columns[c]);
      }
      for (int r = 1; r <= 16; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) {
          SCOPED_TRACE("row " + std::to_string(r) + ", column " + pg.columns[c]);
          QAccessibleInterface *cell = table->child(r * cols + c);
          ASSERT_NE(cell, nullptr);
          EXPECT_EQ(cell, t->cellAt(r, c));
          EXPECT_EQ(cell, Acc(WinWindowFromID(dlg, pg.firstIds[c] + r)));
          std::string shown = Trimmed(ItemText(dlg, pg.firstIds[c] + r));
          EXPECT_EQ(Name(cell), shown);
          ASSERT_NE(cell->tableCellInterface(), nullptr);
          EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells().value(0), table->child(c));
          if (!shown.empty())
            line += (line.empty() ? "" : " ") + shown;
        }
        EXPECT_EQ(t->rowDescription(r).toStdString(), line);
        lines[pg.page].push_back(line);
      }
    }
    Quit();
  };
  RunWithDrives(&run);
  EXPECT_FALSE(run.watchdogFired);
  // the drives as their rows read: C: and D:, an empty row, the totals
  ASSERT_EQ(lines[2].size(), 16u);
  EXPECT_EQ(lines[2][0], "C: SYSTEM EXT4 4000 2000 8 512");
  EXPECT_EQ(lines[2][1], "D: DATA EXT4 8000 400 8 512");
  EXPECT_EQ(lines[2][2], "");
  EXPECT_EQ(lines[2][3], "Total: 12000 2400");
  ASSERT_EQ(lines[3].size(), 16u);
  EXPECT_EQ(lines[3][0].rfind("X: ", 0), 0u) << lines[3][0];
  EXPECT_NE(lines[3][0].find("user@server:/home"), std::string::npos) << lines[3][0];
  EXPECT_EQ(lines[3][1], "");
}

// The window is a frame named by its title, holding a list of page tabs,
// each named by its tab text without the mnemonic marker and described by
// its status line; a tab's action turns to its page.
TEST(ProgramAccess, TheWindowIsAFrameOfNamedPageTabs) {
  ProgramRun run;
  std::string frameName;
  std::vector<std::string> names, descriptions;
  std::vector<int> turnedTo;
  run.action = [&] {
    frameName = Name(Acc(Frame()));
    QAccessibleInterface *nb = Acc(Notebook());
    ASSERT_EQ(nb->role(), QAccessible::PageTabList);
    for (int i = 0; i < nb->childCount(); ++i) {
      names.push_back(Name(nb->child(i)));
      descriptions.push_back(nb->child(i)->text(QAccessible::Description).toStdString());
    }
    for (int i : {3, 1, 2, 0}) {
      nb->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QApplication::processEvents();
      for (int k = 0; k < 4; ++k)
        if (TopPage() == PageDialog(k) && nb->child(k)->state().selected)
          turnedTo.push_back(k);
    }
    Quit();
  };
  run.Go();
  EXPECT_EQ(frameName, kTitle);
  EXPECT_EQ(names, (std::vector<std::string>{"System", "Memory", "Local", "Remote"}));
  EXPECT_EQ(descriptions, (std::vector<std::string>{"System", "Memory & Process", "Local drives",
                                                    "Remote drives"}));
  EXPECT_EQ(turnedTo, (std::vector<int>{3, 1, 2, 0}));
}

// F1 on any page shows that page's information box, as its Help button
// does, wherever the focus is on the page; the page stays.
TEST(ProgramAccess, F1ShowsTheHelpOfThePageOnTop) {
  ProgramRun run;
  BoxSeen seen[4];
  bool visibleAfter[4] = {};
  run.action = [&] {
    for (int i = 0; i < 4; i++) {
      Show(i);
      HWND dlg = PageDialog(i);
      // a field on the pages that have them, else Cancel, and once the tabs
      QWidget *w = i == 0   ? Widget(WinWindowFromID(dlg, 1005))
                   : i == 1 ? Widget(Notebook())
                            : Widget(WinWindowFromID(dlg, DID_CANCEL));
      w->setFocus();
      CloseNextBox(&seen[i]);
      QTest::keyClick(w, Qt::Key_F1);
      // the help is asked for through the queue
      WinPostMsg(NULLHANDLE, WM_USER + 7, MPVOID, MPVOID);
      QMSG q;
      while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0) && q.msg != WM_USER + 7)
        WinDispatchMsg(hab, &q);
      visibleAfter[i] = WinIsWindowVisible(dlg);
      EXPECT_FALSE(QUIT);
    }
    Quit();
  };
  run.Go(20000);
  EXPECT_FALSE(run.watchdogFired);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_TRUE(seen[i].seen);
    EXPECT_EQ(seen[i].title, "Tolva Information");
    EXPECT_EQ(seen[i].text, InfoText[i + 1]);
    EXPECT_TRUE(visibleAfter[i]);
  }
}

// The page keys turn the pages from a page's controls and from the tabs,
// round the book; Home and End on the tabs go to the first and last page.
// Enter then still ends the program through the page's default button.
TEST(ProgramAccess, PageKeysTurnThePagesAndEnterStillEnds) {
  const Qt::KeyboardModifiers CTRL = Qt::ControlModifier, ALT = Qt::AltModifier;
  struct ROW {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    ULONG idFocus; // 0: the tabs
    int iTo;
  } rows[] = {
      {"Ctrl+PgDn in the version field", Qt::Key_PageDown, CTRL, 1005, 1},
      {"Alt+PgDn in the PM sessions field", Qt::Key_PageDown, ALT, 2027, 2},
      {"Ctrl+Tab on Cancel", Qt::Key_Tab, CTRL, DID_CANCEL, 3},
      {"Ctrl+PgDn on Help, round the book", Qt::Key_PageDown, CTRL, IDB_HELP, 0},
      {"Ctrl+Shift+Tab on the tabs", Qt::Key_Backtab, CTRL | Qt::ShiftModifier, 0, 3},
      {"Alt+PgUp in a drives page", Qt::Key_PageUp, ALT, DID_CANCEL, 2},
      {"Ctrl+PgUp", Qt::Key_PageUp, CTRL, IDB_HELP, 1},
      {"Home on the tabs", Qt::Key_Home, Qt::NoModifier, 0, 0},
      {"End on the tabs", Qt::Key_End, Qt::NoModifier, 0, 3},
  };
  ProgramRun run;
  std::vector<int> shown, want;
  run.action = [&] {
    for (const ROW &r : rows) {
      int from = -1;
      for (int k = 0; k < 4; ++k)
        if (TopPage() == PageDialog(k))
          from = k;
      QWidget *w =
          r.idFocus ? Widget(WinWindowFromID(PageDialog(from), r.idFocus)) : Widget(Notebook());
      if (!w) {
        ADD_FAILURE() << r.name << ": no control " << r.idFocus << " on page " << from + 1;
        break;
      }
      w->setFocus();
      QTest::keyClick(w, r.key, r.mods);
      QApplication::processEvents();
      int now = -1;
      for (int k = 0; k < 4; ++k)
        if (TopPage() == PageDialog(k))
          now = k;
      shown.push_back(now);
      want.push_back(r.iTo);
    }
    // the focus is on the tabs now: Enter ends the program through Cancel
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  run.Go(20000);
  EXPECT_EQ(shown, want);
  EXPECT_TRUE(QUIT);
  EXPECT_FALSE(run.watchdogFired);
}

} // namespace
