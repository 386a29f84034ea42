// The notebook as a page tab list: one page tab per page, named by its tab
// text without the mnemonic marker and described by its status line, with
// the page's window inside it. A page tab's action turns to its page.
// And the factory through which the toolkit gives every window's widget
// its interface.
#include "accessbook.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <map>

#include "access.h"
#include "notebook.h"
#include "text.h"
#include "widgetbase.h"

namespace {

PMWND *NotebookOf(QWidget *w) {
  PMWND *pw = w ? PmFromWidget(w) : nullptr;
  return pw && pw->kind == PMK_NOTEBOOK ? pw : nullptr;
}

class PmAccTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  PmAccTab(QWidget *nb, ULONG ulId) : m_nb(nb), m_ulId(ulId) {}
  // the notebook and the page's index in it, or nullptr once it is gone
  PMWND *Book(int *pi) const {
    PMWND *pn = NotebookOf(m_nb);
    *pi = pn ? PmPageIndex(pn, m_ulId) : -1;
    return *pi >= 0 ? pn : nullptr;
  }
  QWidget *PageWidget() const {
    int i;
    PMWND *pn = Book(&i);
    PMWND *pp = pn ? PmFind(pn->pages[i].hwndPage) : nullptr;
    return pp && pp->w && pp->w->parentWidget() == m_nb ? pp->w : nullptr;
  }
  bool isValid() const override {
    int i;
    return Book(&i) != nullptr;
  }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return m_nb ? m_nb->window()->windowHandle() : nullptr; }
  QAccessibleInterface *childAt(int x, int y) const override {
    QAccessibleInterface *page = child(0);
    return page && !page->state().invisible && page->rect().contains(x, y) ? page : nullptr;
  }
  QAccessibleInterface *parent() const override {
    return m_nb ? QAccessible::queryAccessibleInterface(m_nb.data()) : nullptr;
  }
  QAccessibleInterface *child(int index) const override {
    QWidget *page = PageWidget();
    return index == 0 && page ? QAccessible::queryAccessibleInterface(page) : nullptr;
  }
  int childCount() const override { return PageWidget() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface *child) const override {
    return child && child == this->child(0) ? 0 : -1;
  }
  QString text(QAccessible::Text t) const override {
    int i;
    PMWND *pn = Book(&i);
    if (!pn)
      return QString();
    if (t == QAccessible::Name)
      return PmMnemonicShown(PmText(pn->pages[i].tab)).trimmed();
    if (t == QAccessible::Description)
      return PmText(pn->pages[i].status).trimmed();
    return QString();
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    int i;
    PMWND *pn = Book(&i);
    if (!pn)
      return QRect();
    QRect r = PmNotebookGeometry(pn, m_nb->size(), m_nb->font()).rcTabs[i];
    return QRect(m_nb->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    int i;
    PMWND *pn = Book(&i);
    if (!pn)
      return s;
    bool top = pn->ulTopPage == m_ulId;
    s.selectable = true;
    s.selected = top;
    s.focusable = m_nb->focusPolicy() != Qt::NoFocus;
    s.focused = top && m_nb->hasFocus();
    s.invisible = !m_nb->isVisible();
    s.disabled = !m_nb->isEnabled();
    return s;
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                             : nullptr;
  }
  // the action: turning to the page
  QStringList actionNames() const override { return QStringList(pressAction()); }
  void doAction(const QString &action) override {
    int i;
    PMWND *pn = Book(&i);
    if (pn && action == pressAction() && m_nb->isEnabled())
      PmNotebookTurnTo(pn, m_ulId);
  }
  QStringList keyBindingsForAction(const QString &action) const override {
    int i;
    PMWND *pn = Book(&i);
    QChar c = pn ? PmMnemonicChar(PmText(pn->pages[i].tab)) : QChar();
    if (action != pressAction() || c.isNull())
      return {};
    return {QStringLiteral("Alt+") + c.toUpper()};
  }

private:
  QPointer<QWidget> m_nb;
  ULONG m_ulId;
};

class PmAccNotebook : public QAccessibleWidget {
public:
  explicit PmAccNotebook(QWidget *w) : QAccessibleWidget(w, QAccessible::PageTabList) {}
  ~PmAccNotebook() override {
    for (const auto &e : m_tabs)
      QAccessible::deleteAccessibleInterface(e.second);
  }
  bool isValid() const override { return QAccessibleWidget::isValid() && NotebookOf(widget()); }
  QAccessibleInterface *Tab(ULONG ulId) const {
    auto it = m_tabs.find(ulId);
    if (it != m_tabs.end())
      if (QAccessibleInterface *iface = QAccessible::accessibleInterface(it->second))
        return iface;
    QAccessibleInterface *iface = new PmAccTab(widget(), ulId);
    m_tabs[ulId] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  int childCount() const override {
    PMWND *pn = NotebookOf(widget());
    return pn ? (int)pn->pages.size() : 0;
  }
  QAccessibleInterface *child(int index) const override {
    PMWND *pn = NotebookOf(widget());
    if (!pn || index < 0 || index >= (int)pn->pages.size())
      return nullptr;
    return Tab(pn->pages[index].ulId);
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child)
        return i;
    return -1;
  }
  // a point on the page on top is in that page's tab
  QAccessibleInterface *childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface *tab = child(i);
      if (tab->rect().contains(x, y) || tab->childAt(x, y))
        return tab;
    }
    return nullptr;
  }
  QAccessibleInterface *focusChild() const override {
    PMWND *pn = NotebookOf(widget());
    return pn && widget()->hasFocus() && pn->ulTopPage ? Tab(pn->ulTopPage) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QString() : QAccessibleWidget::text(t);
  }

private:
  mutable std::map<ULONG, QAccessible::Id> m_tabs;
};

QAccessibleInterface *Factory(const QString &, QObject *o) {
  QWidget *w = o && o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
  if (NotebookOf(w))
    return new PmAccNotebook(w);
  if (QAccessibleInterface *iface = PmAccessibleWindow(w))
    return iface;
  // a window's widget being set up: the toolkit's interface serves until
  // it stands for its window
  if (w && dynamic_cast<PmWidgetTag *>(w))
    PmNoteEarlyInterface(w);
  return nullptr;
}

} // namespace

void PmInstallAccessibility() {
  QAccessible::removeFactory(Factory);
  QAccessible::installFactory(Factory);
}
