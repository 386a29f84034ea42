// The accessible interfaces of windows and controls: frames named by their
// titles, static texts as labels, entry fields labelled by the texts that
// describe them, push buttons that can be pressed, and texts in rows and
// columns under a heading as a table. Drawings (frames round groups,
// icons) are no part of what is read and stay out of the tree.
//
// Each interface looks its window up on every call: a window destroyed
// while its widget waits to be deleted answers as an invalid interface.
#include "access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <map>

#include "reading.h"
#include "text.h"

namespace {

class PmAccDialog;

bool IsDrawing(const PMWND *pw) {
  ULONG ss = PmStaticKind(pw->flStyle);
  return pw->kind == PMK_STATIC && ss != SS_TEXT && ss != SS_GROUPBOX;
}

QRect Global(QWidget *w, QRect r) {
  return QRect(w->mapToGlobal(r.topLeft()), r.size());
}

// ---- every window ---------------------------------------------------------------
class PmAccWindow : public QAccessibleWidget {
public:
  PmAccWindow(QWidget *w, QAccessible::Role r) : QAccessibleWidget(w, r) {}
  PMWND *Pm() const { return PmFromWidget(widget()); }
  bool isValid() const override { return QAccessibleWidget::isValid() && Pm(); }
  // A notebook's page window belongs to its page's tab.
  QAccessibleInterface *parent() const override {
    PMWND *pw = Pm();
    PMWND *pn = pw && pw->fManagedPage ? PmFind(pw->hwndParent) : nullptr;
    if (pn && pn->w)
      if (QAccessibleInterface *nb = QAccessible::queryAccessibleInterface(pn->w))
        for (int i = 0; i < nb->childCount(); ++i)
          if (QAccessibleInterface *tab = nb->child(i);
              tab && tab->childCount() == 1 && tab->child(0) == this)
            return tab;
    return QAccessibleWidget::parent();
  }
  QAccessible::Role role() const override {
    PMWND *pw = Pm();
    if (!pw)
      return QAccessible::NoRole;
    switch (pw->kind) {
    case PMK_FRAME:
      return QAccessible::Window;
    case PMK_DIALOG:
      // a dialog in a window of the program (a notebook's page) is a pane
      return widget()->isWindow() ? QAccessible::Dialog : QAccessible::Pane;
    default:
      return QAccessible::Client;
    }
  }
  QString text(QAccessible::Text t) const override {
    PMWND *pw = Pm();
    if (!pw || t != QAccessible::Name)
      return pw ? QAccessibleWidget::text(t) : QString();
    // windows are named by their titles; a pane's title is not shown
    if (pw->kind == PMK_FRAME || (pw->kind == PMK_DIALOG && widget()->isWindow()))
      return PmText(pw->text);
    return QString();
  }
};

// ---- tables of static texts ---------------------------------------------------
// A part of a dialog's table that no window stands for: the table itself,
// and the headings of its columns. Each reads the dialog's grid afresh.
class PmAccGridPart : public QAccessibleInterface {
public:
  PmAccGridPart(QWidget *dlg, int g) : m_dlg(dlg), m_g(g) {}
  // The grid, read into *pr: nullptr when the dialog or the grid is gone.
  const PMGRID *Grid(PMREADING *pr) const {
    PMWND *pd = m_dlg ? PmFromWidget(m_dlg) : nullptr;
    if (!pd)
      return nullptr;
    *pr = PmReadDialog(pd);
    return m_g < (int)pr->grids.size() ? &pr->grids[m_g] : nullptr;
  }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return m_dlg ? m_dlg->window()->windowHandle() : nullptr; }
  void setText(QAccessible::Text, const QString &) override {}
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !m_dlg || !m_dlg->isVisible();
    return s;
  }

protected:
  QPointer<QWidget> m_dlg;
  int m_g;
};

QAccessibleInterface *TableOf(QWidget *dlg, int g);

// A column's heading: the words of the heading row over the column. It is
// the table's first row.
class PmAccHeader : public PmAccGridPart, public QAccessibleTableCellInterface {
public:
  PmAccHeader(QWidget *dlg, int g, int c) : PmAccGridPart(dlg, g), m_c(c) {}
  bool isValid() const override {
    PMREADING r;
    const PMGRID *pg = Grid(&r);
    return pg && m_c < (int)pg->columns.size();
  }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessibleInterface *parent() const override { return TableOf(m_dlg, m_g); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    PMREADING r;
    const PMGRID *pg = Grid(&r);
    return pg && t == QAccessible::Name && m_c < (int)pg->columns.size() ? pg->columns[m_c]
                                                                         : QString();
  }
  QRect rect() const override {
    PMREADING r;
    const PMGRID *pg = Grid(&r);
    return pg && m_c < (int)pg->rcColumns.size() ? Global(m_dlg, pg->rcColumns[m_c]) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  void *interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                : nullptr;
  }
  // the table cell
  bool isSelected() const override { return false; }
  // a heading heads its column, itself included (clients ask the first
  // row's cells for their column's heading)
  QList<QAccessibleInterface *> columnHeaderCells() const override {
    return {const_cast<PmAccHeader *>(this)};
  }
  QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return m_c; }
  int rowIndex() const override { return 0; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface *table() const override { return parent(); }

private:
  int m_c;
};

QAccessibleInterface *HeaderOf(QWidget *dlg, int g, int c);

// The texts under a heading: the heading's columns as the first row, then
// the rows of texts, so that every cell reads in the order of the lines.
class PmAccTable : public PmAccGridPart, public QAccessibleTableInterface {
public:
  PmAccTable(QWidget *dlg, int g) : PmAccGridPart(dlg, g) {}
  bool isValid() const override {
    PMREADING r;
    return Grid(&r) != nullptr;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
        return c;
    return nullptr;
  }
  QAccessibleInterface *parent() const override {
    return m_dlg ? QAccessible::queryAccessibleInterface(m_dlg.data()) : nullptr;
  }
  QAccessibleInterface *child(int index) const override {
    int n = columnCount();
    return n && index >= 0 ? cellAt(index / n, index % n) : nullptr;
  }
  int childCount() const override { return rowCount() * columnCount(); }
  int indexOfChild(const QAccessibleInterface *child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child)
        return i;
    return -1;
  }
  QString text(QAccessible::Text) const override { return QString(); }
  QRect rect() const override {
    QRect r;
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface *c = child(i))
        r |= c->rect();
    return r;
  }
  QAccessible::Role role() const override { return QAccessible::Table; }
  void *interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                            : nullptr;
  }
  // the table
  QAccessibleInterface *caption() const override { return nullptr; }
  QAccessibleInterface *summary() const override { return nullptr; }
  QAccessibleInterface *cellAt(int row, int column) const override {
    PMREADING r;
    const PMGRID *pg = Grid(&r);
    if (!pg || row < 0 || column < 0 || column >= (int)pg->columns.size() ||
        row > (int)pg->rows.size())
      return nullptr;
    if (row == 0)
      return HeaderOf(m_dlg, m_g, column);
    PMWND *pc = PmFind(pg->rows[row - 1][column]);
    return pc && pc->w ? QAccessible::queryAccessibleInterface(pc->w) : nullptr;
  }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface *> selectedCells() const override { return {}; }
  QString columnDescription(int column) const override {
    QAccessibleInterface *h = cellAt(0, column);
    return h ? h->text(QAccessible::Name) : QString();
  }
  // A row as one line: its cells' texts, one blank apart.
  QString rowDescription(int row) const override {
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
      if (QAccessibleInterface *cell = cellAt(row, c))
        if (QString t = cell->text(QAccessible::Name); !t.isEmpty())
          texts << t;
    return texts.join(QLatin1Char(' '));
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override {
    PMREADING r;
    const PMGRID *pg = Grid(&r);
    return pg ? (int)pg->columns.size() : 0;
  }
  int rowCount() const override {
    PMREADING r;
    const PMGRID *pg = Grid(&r);
    return pg ? 1 + (int)pg->rows.size() : 0;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent *) override {}
};

// ---- dialogs ------------------------------------------------------------------
// A dialog's controls in the order they were made, a table standing where
// its heading was made, drawings left out.
class PmAccDialog : public PmAccWindow {
public:
  explicit PmAccDialog(QWidget *w) : PmAccWindow(w, QAccessible::Dialog) {}
  ~PmAccDialog() override {
    for (const auto &e : m_made)
      QAccessible::deleteAccessibleInterface(e.second);
  }
  // The table of grid g, and the header of its column c (c >= 0), made
  // when first asked for and kept as long as the dialog's.
  QAccessibleInterface *Made(int g, int c) const {
    auto it = m_made.find({g, c});
    if (it != m_made.end())
      if (QAccessibleInterface *iface = QAccessible::accessibleInterface(it->second))
        return iface;
    QAccessibleInterface *iface =
        c < 0 ? static_cast<QAccessibleInterface *>(new PmAccTable(widget(), g))
              : new PmAccHeader(widget(), g, c);
    m_made[{g, c}] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  std::vector<QAccessibleInterface *> Kids() const {
    std::vector<QAccessibleInterface *> v;
    PMWND *pd = Pm();
    if (!pd)
      return v;
    PMREADING r = PmReadDialog(pd);
    std::vector<bool> placed(r.grids.size());
    for (PMWND *pc : PmChildren(pd->hwnd)) {
      if (!pc->w || pc->w->parentWidget() != widget() || IsDrawing(pc))
        continue;
      int g = r.GridOf(pc->hwnd);
      if (g < 0) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(pc->w))
          v.push_back(iface);
      } else if (!placed[g]) {
        placed[g] = true;
        v.push_back(Made(g, -1));
      }
    }
    return v;
  }
  int childCount() const override { return (int)Kids().size(); }
  QAccessibleInterface *child(int index) const override {
    std::vector<QAccessibleInterface *> v = Kids();
    return index >= 0 && index < (int)v.size() ? v[index] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    std::vector<QAccessibleInterface *> v = Kids();
    auto it = std::find(v.begin(), v.end(), child);
    return it == v.end() ? -1 : (int)(it - v.begin());
  }

private:
  mutable std::map<std::pair<int, int>, QAccessible::Id> m_made;
};

PmAccDialog *DialogOf(QWidget *dlg) {
  return dlg ? dynamic_cast<PmAccDialog *>(QAccessible::queryAccessibleInterface(dlg)) : nullptr;
}

QAccessibleInterface *TableOf(QWidget *dlg, int g) {
  PmAccDialog *d = DialogOf(dlg);
  return d ? d->Made(g, -1) : nullptr;
}

QAccessibleInterface *HeaderOf(QWidget *dlg, int g, int c) {
  PmAccDialog *d = DialogOf(dlg);
  return d ? d->Made(g, c) : nullptr;
}

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

// Windows' interfaces, each related to an interface as r says.
Relations RelatedWindows(const std::vector<HWND> &hwnds, QAccessible::Relation r) {
  Relations rels;
  for (HWND h : hwnds)
    if (PMWND *p = PmFind(h); p && p->w)
      rels.append({QAccessible::queryAccessibleInterface(p->w), r});
  return rels;
}

// The reading of the dialog a control is in.
PMREADING ReadingAround(const PMWND *pw) {
  PMWND *pd = pw ? PmFind(pw->hwndParent) : nullptr;
  return pd ? PmReadDialog(pd) : PMREADING();
}

// ---- statics --------------------------------------------------------------------
// A text is a label, or a table's cell; a group box a grouping named by its
// text; a drawing an image no one reads.
class PmAccStatic : public PmAccWindow, public QAccessibleTableCellInterface {
public:
  explicit PmAccStatic(QWidget *w) : PmAccWindow(w, QAccessible::StaticText) {}
  // where it stands in its table: grid, row (1 is the first below the
  // heading) and column; false when it is no cell
  bool Cell(int *pg, int *pr, int *pc) const {
    PMWND *pw = Pm();
    PMREADING r = ReadingAround(pw);
    int g = pw ? r.GridOf(pw->hwnd) : -1;
    if (g < 0)
      return false;
    const auto &rows = r.grids[g].rows;
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t c = 0; c < rows[i].size(); ++c)
        if (rows[i][c] == pw->hwnd) {
          *pg = g;
          *pr = (int)i + 1;
          *pc = (int)c;
          return true;
        }
    return false;
  }
  QWidget *Dialog() const { return widget()->parentWidget(); }
  QAccessibleInterface *parent() const override {
    int g, r, c;
    return Cell(&g, &r, &c) ? TableOf(Dialog(), g) : PmAccWindow::parent();
  }
  QAccessible::Role role() const override {
    PMWND *pw = Pm();
    if (!pw)
      return QAccessible::NoRole;
    if (IsDrawing(pw))
      return QAccessible::Graphic;
    if (PmStaticKind(pw->flStyle) == SS_GROUPBOX)
      return QAccessible::Grouping;
    int g, r, c;
    return Cell(&g, &r, &c) ? QAccessible::Cell : QAccessible::StaticText;
  }
  QString text(QAccessible::Text t) const override {
    PMWND *pw = Pm();
    if (pw && t == QAccessible::Name)
      return IsDrawing(pw) ? QString() : PmShownText(pw);
    return PmAccWindow::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = PmAccWindow::state();
    PMWND *pw = Pm();
    s.invisible = s.invisible || !pw || IsDrawing(pw);
    s.readOnly = true;
    return s;
  }
  // a label names the fields it labels
  Relations relations(QAccessible::Relation match) const override {
    PMWND *pw = Pm();
    if (!pw || !(match & QAccessible::Labelled))
      return {};
    std::vector<HWND> fields;
    for (const auto &e : ReadingAround(pw).labels)
      if (std::find(e.second.begin(), e.second.end(), pw->hwnd) != e.second.end())
        fields.push_back(e.first);
    return RelatedWindows(fields, QAccessible::Labelled);
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    int g, r, c;
    if (t == QAccessible::TableCellInterface && Cell(&g, &r, &c))
      return static_cast<QAccessibleTableCellInterface *>(this);
    return PmAccWindow::interface_cast(t);
  }
  // the table cell
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface *> columnHeaderCells() const override {
    int g, r, c;
    if (!Cell(&g, &r, &c))
      return {};
    return {HeaderOf(Dialog(), g, c)};
  }
  QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
  int columnIndex() const override {
    int g, r, c;
    return Cell(&g, &r, &c) ? c : -1;
  }
  int rowIndex() const override {
    int g, r, c;
    return Cell(&g, &r, &c) ? r : -1;
  }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface *table() const override {
    int g, r, c;
    return Cell(&g, &r, &c) ? TableOf(Dialog(), g) : nullptr;
  }
};

// ---- push buttons ---------------------------------------------------------------
class PmAccButton : public PmAccWindow {
public:
  explicit PmAccButton(QWidget *w) : PmAccWindow(w, QAccessible::PushButton) {}
  QPushButton *Button() const { return static_cast<QPushButton *>(widget()); }
  QAccessible::Role role() const override { return QAccessible::PushButton; }
  QString text(QAccessible::Text t) const override {
    PMWND *pw = Pm();
    if (pw && t == QAccessible::Name)
      return PmShownText(pw);
    return PmAccWindow::text(t);
  }
  // the default button is the one Enter presses: the one with the focus
  // when it has it
  QAccessible::State state() const override {
    QAccessible::State s = PmAccWindow::state();
    s.defaultButton = Button()->isDefault();
    s.pressed = Button()->isDown();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList(pressAction()) + PmAccWindow::actionNames();
  }
  void doAction(const QString &action) override {
    if (action == pressAction() && Button()->isEnabled())
      Button()->click();
    else
      PmAccWindow::doAction(action);
  }
};

// ---- entry fields ---------------------------------------------------------------
// A field named by the texts that label it, its own text read through the
// text interface.
class PmAccEntry : public PmAccWindow, public QAccessibleTextInterface {
public:
  explicit PmAccEntry(QWidget *w) : PmAccWindow(w, QAccessible::EditableText) {}
  QLineEdit *Edit() const { return static_cast<QLineEdit *>(widget()); }
  QAccessible::Role role() const override { return QAccessible::EditableText; }
  QString text(QAccessible::Text t) const override {
    PMWND *pw = Pm();
    if (pw && t == QAccessible::Name)
      return PmLabelledName(ReadingAround(pw), pw->hwnd);
    if (pw && t == QAccessible::Value)
      return Edit()->text();
    return PmAccWindow::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = PmAccWindow::state();
    s.readOnly = Edit()->isReadOnly();
    s.editable = !s.readOnly;
    s.selectableText = true;
    return s;
  }
  // labelled by its texts
  Relations relations(QAccessible::Relation match) const override {
    PMWND *pw = Pm();
    if (!pw || !(match & QAccessible::Label))
      return {};
    PMREADING r = ReadingAround(pw);
    auto it = r.labels.find(pw->hwnd);
    return it == r.labels.end() ? Relations() : RelatedWindows(it->second, QAccessible::Label);
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface *>(this);
    return PmAccWindow::interface_cast(t);
  }
  // the text
  void selection(int i, int *start, int *end) const override {
    *start = *end = 0;
    if (i == 0 && Edit()->hasSelectedText()) {
      *start = Edit()->selectionStart();
      *end = *start + (int)Edit()->selectedText().size();
    }
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { Edit()->setSelection(start, end - start); }
  void removeSelection(int i) override {
    if (i == 0)
      Edit()->deselect();
  }
  void setSelection(int i, int start, int end) override {
    if (i == 0)
      Edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return Edit()->text().mid(start, end - start); }
  int characterCount() const override { return (int)Edit()->text().size(); }
  // where a character is drawn: the text stands as its alignment puts it
  // in the field (a text wider than the field, scrolled, is not followed)
  QRect characterRect(int offset) const override {
    QLineEdit *e = Edit();
    QString t = e->text();
    if (offset < 0 || offset >= t.size())
      return QRect();
    QFontMetrics fm(e->font());
    QRect area = e->rect().marginsRemoved(e->textMargins());
    int x = area.left(), cx = fm.horizontalAdvance(t);
    if (e->alignment() & Qt::AlignHCenter)
      x += (area.width() - cx) / 2;
    else if (e->alignment() & Qt::AlignRight)
      x += area.width() - cx;
    x += fm.horizontalAdvance(t.left(offset));
    QRect r(x, area.top() + (area.height() - fm.height()) / 2,
            fm.horizontalAdvance(t.mid(offset, 1)), fm.height());
    return Global(e, r);
  }
  int offsetAtPoint(const QPoint &point) const override {
    QPoint p = Edit()->mapFromGlobal(point);
    return Edit()->rect().contains(p) ? Edit()->cursorPositionAt(p) : -1;
  }
  void scrollToSubstring(int start, int) override { Edit()->setCursorPosition(start); }
  QString attributes(int, int *start, int *end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }
};

} // namespace

QAccessibleInterface *PmAccessibleWindow(QWidget *w) {
  PMWND *pw = PmFromWidget(w);
  if (!pw)
    return nullptr;
  switch (pw->kind) {
  case PMK_DIALOG:
    return new PmAccDialog(w);
  case PMK_STATIC:
    return new PmAccStatic(w);
  case PMK_BUTTON:
    return new PmAccButton(w);
  case PMK_ENTRY:
    return new PmAccEntry(w);
  case PMK_NOTEBOOK:
    return nullptr;
  default:
    return new PmAccWindow(w, QAccessible::Client);
  }
}
