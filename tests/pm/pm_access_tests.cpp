// What assistive technologies learn of the windows: the accessible
// interfaces the toolkit hands out for them, asked as a screen reader's
// bridge asks, and what they are told when a page turns.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>

#include "pmfixture.h"

namespace {

QAccessibleInterface *Acc(HWND hwnd) {
  QWidget *w = WidgetOf(hwnd);
  return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

std::string Name(QAccessibleInterface *iface) {
  return iface ? iface->text(QAccessible::Name).toStdString() : "<none>";
}

// The interfaces a relation of an interface points to.
std::vector<QAccessibleInterface *> Related(QAccessibleInterface *iface, QAccessible::Relation r) {
  std::vector<QAccessibleInterface *> v;
  for (const auto &p : iface->relations(r))
    if (p.second == r)
      v.push_back(p.first);
  return v;
}

} // namespace

// A frame with a notebook of three pages, the first of them the reading
// dialog, the others test pages.
class PmAccessTest : public PmBookTest {
protected:
  void Build() {
    BuildPages({{"~Reading", "Reading page", TID_READDLG},
                {"~Second", "Second page ", TID_PAGEDLG},
                {"T~hird", "Third", TID_PAGEDLG}});
    WinSetWindowText(hwndFrame, "Reader test  -  frame");
  }
  HWND Item(ULONG id) { return WinWindowFromID(dlgs[0], id); }
};

// Each field is named by its prompt and the text that qualifies it, and is
// labelled by them; each label labels its fields. (The fields are read
// only: the toolkit announces that while it makes their widgets, before
// they stand for their windows.)
TEST_F(PmAccessTest, FieldsAreNamedAndLabelledByTheirTexts) {
  Build();
  struct ROW {
    const char *why;
    ULONG field;
    const char *name;
    std::vector<ULONG> labels;
  } rows[] = {
      {"prompt to the left", TID_R_NAME, "Name:", {600}},
      {"prompt beside it", TID_R_RATE, "Rate:", {602}},
      {"right after another field: prompt above", TID_R_SPEED, "Speed", {601}},
      {"count with its kind", TID_R_SERIAL, "Ports: serial", {604, 605}},
      {"second count: the row's prompt, beyond the first and its kind",
       TID_R_PARALLEL,
       "Ports: parallel",
       {604, 606}},
      {"a prompt after a field prompts the next one", TID_R_SIZE, "Size:", {607}},
      {"...and qualifies none", TID_R_COLOUR, "Colour:", {608}},
      {"a text far after the field does not qualify it", TID_R_FAR, "Far:", {609}},
  };
  for (const ROW &r : rows) {
    SCOPED_TRACE(r.why);
    QAccessibleInterface *field = Acc(Item(r.field));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_TRUE(field->state().readOnly);
    EXPECT_EQ(Name(field), r.name);
    std::vector<QAccessibleInterface *> want;
    for (ULONG id : r.labels)
      want.push_back(Acc(Item(id)));
    EXPECT_EQ(Related(field, QAccessible::Label), want);
    for (ULONG id : r.labels) {
      std::vector<QAccessibleInterface *> fields = Related(Acc(Item(id)), QAccessible::Labelled);
      EXPECT_NE(std::find(fields.begin(), fields.end(), field), fields.end())
          << Name(Acc(Item(id))) << " does not label " << r.name;
    }
  }
  EXPECT_EQ(Related(Acc(Item(604)), QAccessible::Labelled).size(), 2u); // both counts
  EXPECT_TRUE(Related(Acc(Item(610)), QAccessible::Labelled).empty());  // "note"
  // the labels follow the texts as they change: an empty text labels
  // nothing, a text that comes to end with a colon prompts the next field
  WinSetWindowText(Item(600), "");
  EXPECT_EQ(Name(Acc(Item(TID_R_NAME))), "");
  WinSetWindowText(Item(600), "Full name:");
  EXPECT_EQ(Name(Acc(Item(TID_R_NAME))), "Full name:");
  WinSetWindowText(Item(605), "serial:");
  EXPECT_EQ(Name(Acc(Item(TID_R_SERIAL))), "Ports:");
  EXPECT_EQ(Name(Acc(Item(TID_R_PARALLEL))), "serial: parallel");
}

// A field's text reads through the text interface, its value as it shows.
TEST_F(PmAccessTest, AFieldsTextReadsThroughTheTextInterface) {
  Build();
  WinSetWindowText(Item(TID_R_NAME), "Leonie");
  QAccessibleInterface *field = Acc(Item(TID_R_NAME));
  QAccessibleTextInterface *text = field->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 6);
  EXPECT_EQ(text->text(0, 6).toStdString(), "Leonie");
  EXPECT_EQ(text->text(1, 4).toStdString(), "eon");
  EXPECT_EQ(field->text(QAccessible::Value).toStdString(), "Leonie");
  QRect first = text->characterRect(0), second = text->characterRect(1);
  EXPECT_TRUE(field->rect().contains(first.center()));
  EXPECT_GT(second.left(), first.left());
  EXPECT_EQ(text->offsetAtPoint(second.center()), 1);
  EXPECT_TRUE(text->characterRect(6).isNull());
}

// Texts in rows and columns under a heading are a table: the heading's
// words over each column are its first row, then the rows of texts, every
// cell in the order of the lines; the heading itself is no label of its own.
TEST_F(PmAccessTest, TextsUnderAHeadingReadAsATable) {
  Build();
  QAccessibleInterface *dlg = Acc(dlgs[0]);
  QAccessibleInterface *table = nullptr;
  for (int i = 0; i < dlg->childCount(); ++i)
    if (dlg->child(i)->role() == QAccessible::Table)
      table = dlg->child(i);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->parent(), dlg);
  QAccessibleTableInterface *t = table->tableInterface();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rowCount(), 3);
  EXPECT_EQ(t->columnCount(), 2);
  EXPECT_EQ(t->columnDescription(0).toStdString(), "Col A");
  EXPECT_EQ(t->columnDescription(1).toStdString(), "Col B");
  const char *cells[] = {"Col A", "Col B", "a1", "b1", "a2", ""};
  ASSERT_EQ(table->childCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    QAccessibleInterface *c = table->child(i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Name(c), cells[i]);
    EXPECT_EQ(c, t->cellAt(i / 2, i % 2));
    EXPECT_EQ(table->indexOfChild(c), i);
    EXPECT_EQ(c->parent(), table);
    EXPECT_EQ(c->role(), i < 2 ? QAccessible::ColumnHeader : QAccessible::Cell);
    QAccessibleTableCellInterface *cell = c->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), i / 2);
    EXPECT_EQ(cell->columnIndex(), i % 2);
    EXPECT_EQ(cell->table(), table);
    ASSERT_EQ(cell->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->columnHeaderCells()[0], table->child(i % 2));
  }
  // the cells are the texts' own interfaces, each where its text is
  EXPECT_EQ(t->cellAt(1, 1), Acc(Item(TID_R_CELL + 1)));
  EXPECT_TRUE(t->cellAt(1, 1)->rect().intersects(t->cellAt(0, 1)->rect().translated(0, 20)) ||
              t->cellAt(1, 1)->rect().top() > t->cellAt(0, 1)->rect().top());
  // a row reads as one line
  EXPECT_EQ(t->rowDescription(1).toStdString(), "a1 b1");
  EXPECT_EQ(t->rowDescription(2).toStdString(), "a2");
  // the heading is read through the table only
  for (int i = 0; i < dlg->childCount(); ++i)
    EXPECT_NE(dlg->child(i), Acc(Item(TID_R_GRIDHEAD)));
}

// The dialog's children are its controls in the order they were made, the
// table where its heading was made; frames round groups and icons are
// drawings, left out. Rows of texts under no heading stay labels.
TEST_F(PmAccessTest, DrawingsAreLeftOutAndTheRestKeepTheirOrder) {
  Build();
  QAccessibleInterface *dlg = Acc(dlgs[0]);
  std::vector<std::string> kids;
  for (int i = 0; i < dlg->childCount(); ++i) {
    QAccessibleInterface *c = dlg->child(i);
    EXPECT_EQ(dlg->indexOfChild(c), i);
    EXPECT_EQ(c->parent(), dlg);
    kids.push_back(c->role() == QAccessible::Table ? "<table>" : Name(c));
  }
  std::vector<std::string> want = {"OK",       "Help",
                                   "Name:",    "Name:",
                                   "Speed",    "Rate:",
                                   "Rate:",    "Speed",
                                   "Ports:",   "Ports: serial",
                                   "serial",   "Ports: parallel",
                                   "parallel", "Size:",
                                   "Size:",    "Colour:",
                                   "Colour:",  "Far:",
                                   "Far:",     "note",
                                   "<table>",  "x1",
                                   "y1",       "x2",
                                   "y2"};
  EXPECT_EQ(kids, want);
  EXPECT_EQ(Acc(Item(TID_R_LOOSE))->role(), QAccessible::StaticText);
  EXPECT_EQ(Acc(Item(TID_PAGEICON))->role(), QAccessible::Graphic);
  EXPECT_TRUE(Acc(Item(TID_PAGEICON))->state().invisible);
  EXPECT_TRUE(Acc(Item(603))->state().invisible); // the frame
  // a point on a field finds the field
  QAccessibleInterface *name = Acc(Item(TID_R_NAME));
  EXPECT_EQ(dlg->childAt(name->rect().center().x(), name->rect().center().y()), name);
}

// Push buttons are named by their texts without the mnemonic marker, the
// default one says so, and pressing one through its action presses it.
TEST_F(PmAccessTest, ButtonsAreNamedAndPressed) {
  Build();
  QAccessibleInterface *ok = Acc(Item(DID_OK)), *help = Acc(Item(TID_HELP));
  EXPECT_EQ(ok->role(), QAccessible::PushButton);
  EXPECT_EQ(Name(help), "Help");
  EXPECT_TRUE(ok->state().defaultButton);
  EXPECT_FALSE(help->state().defaultButton);
  ASSERT_NE(help->actionInterface(), nullptr);
  EXPECT_EQ(help->actionInterface()->actionNames().value(0),
            QAccessibleActionInterface::pressAction());
  g_events.clear();
  help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, WM_HELP, WM_HELP));
  EXPECT_EQ(SHORT1FROMMP(q.mp1), TID_HELP);
}

TEST_F(PmAccessTest, TheFrameIsNamedByItsTitle) {
  Build();
  QAccessibleInterface *frame = Acc(hwndFrame);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(Name(frame), "Reader test  -  frame");
  EXPECT_EQ(Acc(hwndClient)->parent(), frame);
  EXPECT_EQ(Acc(hwndNB)->parent(), Acc(hwndClient));
}

// The notebook is a page tab list; each page a tab named by its tab text
// without the mnemonic marker, described by its status line, holding the
// page's window.
TEST_F(PmAccessTest, TheNotebookIsAListOfNamedPageTabs) {
  Build();
  QAccessibleInterface *nb = Acc(hwndNB);
  EXPECT_EQ(nb->role(), QAccessible::PageTabList);
  ASSERT_EQ(nb->childCount(), 3);
  const char *names[] = {"Reading", "Second", "Third"};
  const char *descriptions[] = {"Reading page", "Second page", "Third"};
  const char *keys[] = {"Alt+R", "Alt+S", "Alt+H"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    QAccessibleInterface *tab = nb->child(i);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(Name(tab), names[i]);
    EXPECT_EQ(tab->text(QAccessible::Description).toStdString(), descriptions[i]);
    EXPECT_EQ(tab->parent(), nb);
    EXPECT_EQ(nb->indexOfChild(tab), i);
    EXPECT_EQ(tab->state().selected, i == 0);
    ASSERT_EQ(tab->childCount(), 1);
    QAccessibleInterface *page = tab->child(0);
    EXPECT_EQ(page, Acc(dlgs[i]));
    EXPECT_EQ(page->parent(), tab);
    EXPECT_EQ(page->role(), QAccessible::Pane);
    EXPECT_EQ(Name(page), ""); // a page's title is not shown
    EXPECT_EQ(
        tab->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList(keys[i]));
    PMWND *pw = PmFind(hwndNB);
    QRect rcTab = PmNotebookGeometry(pw, pw->w->size(), pw->w->font()).rcTabs[i];
    EXPECT_EQ(tab->rect(), QRect(pw->w->mapToGlobal(rcTab.topLeft()), rcTab.size()));
  }
  // a point on the page on top is in its tab, and on to the control there
  QAccessibleInterface *cancel = Acc(WinWindowFromID(dlgs[0], DID_OK));
  QPoint p = cancel->rect().center();
  EXPECT_EQ(nb->childAt(p.x(), p.y()), nb->child(0));
  EXPECT_EQ(nb->child(0)->childAt(p.x(), p.y()), Acc(dlgs[0]));
}

// A page tab's action turns to its page.
TEST_F(PmAccessTest, APageTabsActionTurnsToItsPage) {
  Build();
  QAccessibleInterface *nb = Acc(hwndNB);
  for (int i : {2, 1, 0}) {
    nb->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Settle();
    EXPECT_EQ(PmFind(hwndNB)->ulTopPage, ids[i]);
    EXPECT_TRUE(WinIsWindowVisible(dlgs[i]));
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(nb->child(k)->state().selected, k == i) << "tab " << k << " after " << i;
  }
}

// The tab on top has the selection, and the focus whenever the keyboard
// is on the tabs: after a key on them, a page's keys in a field (the
// focus comes to the tabs with the turn) and a click on a tab. (What is
// told to assistive technologies as it changes is seen only with a
// screen reader's bus: tests/access.)
TEST_F(PmAccessTest, TheTabOnTopHasTheSelectionAndTheFocus) {
  Build();
  QAccessibleInterface *nb = Acc(hwndNB);
  QWidget *nbw = WidgetOf(hwndNB);
  auto expectOnTop = [&](int i, bool focused) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(nb->child(k)->state().selected, k == i) << "tab " << k;
      EXPECT_EQ(nb->child(k)->state().focused, focused && k == i) << "tab " << k;
    }
    EXPECT_EQ(nb->focusChild(), focused ? nb->child(i) : nullptr);
  };
  expectOnTop(0, false);
  nbw->setFocus();
  Settle();
  expectOnTop(0, true);
  QTest::keyClick(nbw, Qt::Key_Down);
  Settle();
  expectOnTop(1, true);
  QWidget *field = WidgetOf(WinWindowFromID(dlgs[1], TID_VALUE));
  field->setFocus();
  Settle();
  expectOnTop(1, false);
  QTest::keyClick(field, Qt::Key_PageDown, Qt::ControlModifier);
  Settle();
  expectOnTop(2, true);
  field = WidgetOf(WinWindowFromID(dlgs[2], TID_VALUE));
  field->setFocus();
  PMWND *pw = PmFind(hwndNB);
  QTest::mouseClick(nbw, Qt::LeftButton, Qt::NoModifier,
                    PmNotebookGeometry(pw, nbw->size(), nbw->font()).rcTabs[0].center());
  Settle();
  expectOnTop(0, true);
}
