// Drawing and input of the window manager's widgets.
#include "pmwidgets.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>

// ---- frame ------------------------------------------------------------------
PmFrameWidget::PmFrameWidget(Qt::WindowFlags fl, QWidget *parent) : QWidget(parent, fl) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// Closing from the window menu or the title bar asks the client; the
// window stays until it is destroyed.
void PmFrameWidget::closeEvent(QCloseEvent *e) {
  e->ignore();
  if (PMWND *pw = PmFromWidget(this))
    WinPostMsg(pw->hwndClient ? pw->hwndClient : pw->hwnd, WM_CLOSE, MPVOID, MPVOID);
}

void PmFrameWidget::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  PmWidgetResized(this);
}

void PmFrameWidget::moveEvent(QMoveEvent *e) {
  QWidget::moveEvent(e);
  PmWidgetResized(this);
}

void PmFrameWidget::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  PmWidgetResized(this);
}

// ---- frames -------------------------------------------------------------------
// A one-unit frame along the inside of r. At a fractional scale a one-unit
// line falls between device pixels and an edge on the widget's border can be
// clipped away; four filled edges of a whole number of device pixels each
// always land inside the widget's pixels.
static void PmFrameRect(QPainter &p, const QRect &r, const QColor &c) {
  qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
  qreal t = std::max(1.0, std::floor(dpr)) / dpr;
  QRectF rf(r);
  if (rf.width() < 2 * t || rf.height() < 2 * t) {
    p.fillRect(rf, c);
    return;
  }
  p.fillRect(QRectF(rf.left(), rf.top(), rf.width(), t), c);
  p.fillRect(QRectF(rf.left(), rf.bottom() - t, rf.width(), t), c);
  p.fillRect(QRectF(rf.left(), rf.top() + t, t, rf.height() - 2 * t), c);
  p.fillRect(QRectF(rf.right() - t, rf.top() + t, t, rf.height() - 2 * t), c);
}

// A line of the palette's role, visible on the window's colour. Dark themes
// often give Dark and Mid nearly the window's own shade; the line is then
// drawn between the window's colour and its text's.
static QColor PmLineColor(const QPalette &pal, QPalette::ColorRole role) {
  QColor c = pal.color(role), bg = pal.color(QPalette::Window);
  if (std::abs(c.lightnessF() - bg.lightnessF()) >= 0.12)
    return c;
  QColor t = pal.color(QPalette::WindowText);
  const float k = 0.45f;
  return QColor::fromRgbF(bg.redF() + (t.redF() - bg.redF()) * k,
                          bg.greenF() + (t.greenF() - bg.greenF()) * k,
                          bg.blueF() + (t.blueF() - bg.blueF()) * k);
}

// A focus mark drawn whether or not the keyboard has moved the focus yet:
// styles that wait for that (Fusion) would show no focus at all after the
// program put it somewhere.
static void PmFocusMark(QPainter &p, QWidget *w, const QRect &r) {
  QStyleOptionFocusRect o;
  o.initFrom(w);
  o.rect = r;
  o.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
  o.backgroundColor = w->palette().color(QPalette::Window);
  w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, w);
}

// ---- windows of registered classes ----------------------------------------
PmWindowWidget::PmWindowWidget(QWidget *parent) : QWidget(parent) {}

void PmWindowWidget::paintEvent(QPaintEvent *) {
  PMWND *pw = PmFromWidget(this);
  if (!pw)
    return;
  PMWND *pf = PmFind(pw->hwndParent);
  if (!pf || pf->kind != PMK_FRAME || pf->hwndClient != pw->hwnd)
    return;
  // the client may ask the frame to erase its area
  if (PmCallProc(pw, WM_ERASEBACKGROUND, MPFROMHWND(pw->hwnd), MPVOID)) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
  }
}

void PmWindowWidget::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  PmWidgetResized(this);
}

// ---- dialogs ----------------------------------------------------------------
PmDialogWidget::PmDialogWidget(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
}

void PmDialogWidget::keyPressEvent(QKeyEvent *e) {
  PMWND *pw = PmFromWidget(this);
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (!pw || mods != Qt::NoModifier) {
    e->ignore();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    WinPostMsg(pw->hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // a focused push button takes Enter; otherwise the default button
    // (the dialog's own focusWidget() is the last one that had the focus,
    // even while the tabs have it)
    QWidget *f = QApplication::focusWidget();
    if (PmButtonWidget *b = dynamic_cast<PmButtonWidget *>(f)) {
      if (isAncestorOf(b) && b->isEnabled()) {
        b->click();
        e->accept();
        return;
      }
    }
    for (PMWND *pc : PmChildren(pw->hwnd)) {
      if (pc->kind == PMK_BUTTON && (pc->flStyle & BS_DEFAULT) && pc->w && pc->w->isEnabled()) {
        static_cast<PmButtonWidget *>(pc->w)->click();
        e->accept();
        return;
      }
    }
  }
  e->ignore();
}

void PmDialogWidget::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  PMWND *pw = PmFromWidget(this);
  if (pw)
    PmRealizeChildren(pw);
  if (!pw || !pw->hwndFocusInit)
    return;
  QWidget *f = window()->focusWidget();
  if (f && f->isVisible())
    return;
  if (PMWND *pf = PmWithWidget(PmFind(pw->hwndFocusInit)); pf && pf->w)
    pf->w->setFocus(Qt::OtherFocusReason);
}

void PmDialogWidget::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  PmWidgetResized(this);
}

// ---- statics ----------------------------------------------------------------
PmStaticWidget::PmStaticWidget(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PmStaticWidget::paintEvent(QPaintEvent *) {
  PMWND *pw = PmFromWidget(this);
  if (!pw)
    return;
  QPainter p(this);
  const QPalette &pal = palette();
  QColor fg = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  QRect r = rect();
  switch (PmStaticKind(pw->flStyle)) {
  case SS_TEXT: {
    int fl = Qt::TextSingleLine;
    ULONG s = pw->flStyle;
    fl |= (s & DT_CENTER) ? Qt::AlignHCenter : (s & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    fl |= (s & DT_VCENTER) ? Qt::AlignVCenter : (s & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (s & DT_WORDBREAK)
      fl = (fl & ~Qt::TextSingleLine) | Qt::TextWordWrap;
    QString t = PmText(pw->text);
    if (s & DT_MNEMONIC) {
      t = PmMnemonicToQt(t);
      fl |= Qt::TextShowMnemonic;
    }
    p.setPen(fg);
    if (pw->cxCell > 0) {
      // laid out in character cells: each word where its first cell starts
      int flLine = (fl & Qt::AlignVertical_Mask) | Qt::AlignLeft | Qt::TextSingleLine;
      for (const PMWORD &w : PmCellWords(t, pw->cxCell))
        p.drawText(QRectF(w.x, r.top(), r.width() + 1000.0, r.height()), flLine, w.word);
    } else if (pw->fElide && !(s & DT_MNEMONIC)) {
      p.drawText(r, fl, fontMetrics().elidedText(t, Qt::ElideMiddle, r.width()));
    } else {
      p.drawText(r, fl, t);
    }
    break;
  }
  case SS_FGNDFRAME:
  case SS_HALFTONEFRAME:
    PmFrameRect(p, r, fg);
    break;
  case SS_BKGNDFRAME:
    PmFrameRect(p, r, pal.color(QPalette::Window));
    break;
  case SS_FGNDRECT:
  case SS_HALFTONERECT:
    p.fillRect(r, fg);
    break;
  case SS_BKGNDRECT:
    p.fillRect(r, pal.color(QPalette::Window));
    break;
  case SS_GROUPBOX: {
    QFontMetrics fm(font());
    PmFrameRect(p, r.adjusted(0, fm.height() / 2, 0, 0), PmLineColor(pal, QPalette::Mid));
    QString t = PmText(pw->text);
    if (!t.isEmpty()) {
      QRect rt(6, 0, fm.horizontalAdvance(t) + 4, fm.height());
      p.fillRect(rt, pal.color(QPalette::Window));
      p.setPen(fg);
      p.drawText(rt, Qt::AlignCenter, t);
    }
    break;
  }
  case SS_ICON:
  case SS_SYSICON: {
    QPixmap pm = PmIconPixmap(PmIconIdOf(pw), 32);
    if (pm.isNull())
      break;
    // natural size: centred when it fits, else from the top left corner
    QSize s = pm.deviceIndependentSize().toSize();
    int x = s.width() <= r.width() ? (r.width() - s.width()) / 2 : 0;
    int y = s.height() <= r.height() ? (r.height() - s.height()) / 2 : 0;
    p.drawPixmap(x, y, pm);
    break;
  }
  default:
    break;
  }
}

void PmStaticWidget::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  PmWidgetResized(this);
}

// ---- push buttons -----------------------------------------------------------
PmButtonWidget::PmButtonWidget(QWidget *parent) : QPushButton(parent) {}

void PmButtonWidget::paintEvent(QPaintEvent *e) {
  QPushButton::paintEvent(e);
  // Styles draw the default button and the focused one alike, and most
  // draw no focus at all before a key has moved it: the focused button gets
  // a mark around its text then. Once the keys move the focus, the style's
  // own mark shows on any other button.
  if (!hasFocus() || (!isDefault() && window()->testAttribute(Qt::WA_KeyboardFocusChange)))
    return;
  QPainter p(this);
  int m = std::max(2, std::min(height(), width()) / 6);
  PmFocusMark(p, this, rect().adjusted(m + 1, m, -m - 1, -m));
}

void PmButtonWidget::resizeEvent(QResizeEvent *e) {
  QPushButton::resizeEvent(e);
  PmWidgetResized(this);
}

// The push button with the focus is the one Enter presses, so it wears the
// default button's look while it has the focus; with the focus anywhere
// else the dialog's own default button (BS_DEFAULT) wears it.
static void PmDefaultLookTo(QWidget *dialog, QWidget *focused) {
  PMWND *pd = PmFromWidget(dialog);
  if (!pd)
    return;
  for (PMWND *pc : PmChildren(pd->hwnd))
    if (pc->kind == PMK_BUTTON && pc->w)
      static_cast<PmButtonWidget *>(pc->w)->setDefault(focused ? pc->w == focused
                                                               : (pc->flStyle & BS_DEFAULT) != 0);
}

void PmButtonWidget::focusInEvent(QFocusEvent *e) {
  QPushButton::focusInEvent(e);
  if (e->reason() != Qt::PopupFocusReason)
    PmDefaultLookTo(parentWidget(), this);
}

void PmButtonWidget::focusOutEvent(QFocusEvent *e) {
  QPushButton::focusOutEvent(e);
  if (e->reason() != Qt::PopupFocusReason)
    PmDefaultLookTo(parentWidget(), nullptr);
}

// ---- entry fields -----------------------------------------------------------
PmEntryWidget::PmEntryWidget(QWidget *parent) : QLineEdit(parent) {
  setFrame(false);
  setTextMargins(0, 0, 0, 0);
}

void PmEntryWidget::paintEvent(QPaintEvent *e) {
  QLineEdit::paintEvent(e);
  if (!fMargin)
    return;
  // the margin's frame, outside the text area
  QPainter p(this);
  PmFrameRect(p, rect(),
              hasFocus() ? palette().color(QPalette::Highlight)
                         : PmLineColor(palette(), QPalette::Mid));
}

void PmEntryWidget::keyPressEvent(QKeyEvent *e) {
  // Alt with a key is a mnemonic (a notebook tab's), never text to type
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
    e->ignore();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void PmEntryWidget::resizeEvent(QResizeEvent *e) {
  QLineEdit::resizeEvent(e);
  PmWidgetResized(this);
}

// ---- texts of the controls ----------------------------------------------------
static QString EntryDisplayText(const std::string &raw) {
  QString t = PmText(raw);
  for (QChar &c : t)
    if (c.unicode() < 0x20)
      c = QLatin1Char(' ');
  return t;
}

void PmSetControlText(PMWND *pw) {
  if (!pw->w)
    return;
  switch (pw->kind) {
  case PMK_FRAME:
  case PMK_DIALOG:
  case PMK_CLIENT:
    if (pw->w->isWindow())
      pw->w->setWindowTitle(PmText(pw->text));
    break;
  case PMK_BUTTON:
    static_cast<QPushButton *>(pw->w)->setText(PmMnemonicToQt(PmText(pw->text)));
    break;
  case PMK_ENTRY: {
    QLineEdit *e = static_cast<QLineEdit *>(pw->w);
    e->setText(EntryDisplayText(pw->text));
    e->setCursorPosition(0);
    break;
  }
  default:
    pw->w->update();
    break;
  }
}

MRESULT PmControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---- notebook ---------------------------------------------------------------
// The notebook's parts, from left to right: the spiral binding, the top
// page with the status line at its bottom, the edges of the back pages
// (bottom and right), then the column of major tabs.
static const int NB_BINDING = 18;
static const int NB_BACKPAGES = 3; // page edges behind the top page
static const int NB_BACKSTEP = 3;  // pixels between two edges

PMNBGEOM PmNotebookGeometry(const PMWND *pw, QSize size, const QFont &font) {
  PMNBGEOM g;
  QFontMetrics fm(font);
  int cxTab = pw->cxTab, cyTab = pw->cyTab;
  if (cxTab <= 0) {
    cxTab = 10;
    for (const PMPAGE &pg : pw->pages)
      cxTab = std::max(cxTab, fm.horizontalAdvance(PmText(pg.tab)) + 10);
  }
  if (cyTab <= 0)
    cyTab = fm.ascent() + fm.descent() + 6;
  int W = size.width(), H = size.height();
  int back = NB_BACKPAGES * NB_BACKSTEP;
  g.rcBinding = QRect(0, 0, NB_BINDING, std::max(0, H - back));
  g.rcPage = QRect(NB_BINDING, 0, std::max(0, W - NB_BINDING - back - cxTab - 1),
                   std::max(0, H - back - 1));
  int xTab = W - cxTab;
  for (size_t i = 0; i < pw->pages.size(); ++i)
    g.rcTabs.push_back(QRect(xTab, g.rcPage.top() + 8 + (int)i * (cyTab + 2), cxTab, cyTab));
  int cyStatus = fm.height() + 6;
  g.rcStatus = QRect(g.rcPage.left() + 4, g.rcPage.bottom() - cyStatus - 2,
                     std::max(0, g.rcPage.width() - 8), cyStatus);
  int top = g.rcPage.top() + 6;
  g.rcPageArea = QRect(g.rcPage.left() + 8, top, std::max(0, g.rcPage.width() - 14),
                       std::max(0, g.rcStatus.top() - 2 - top));
  return g;
}

PmNotebookWidget::PmNotebookWidget(QWidget *parent) : QWidget(parent) {}

static int TopIndex(const PMWND *pw) {
  for (size_t i = 0; i < pw->pages.size(); ++i)
    if (pw->pages[i].ulId == pw->ulTopPage)
      return (int)i;
  return -1;
}

void PmNotebookWidget::paintEvent(QPaintEvent *) {
  PMWND *pw = PmFromWidget(this);
  if (!pw)
    return;
  PMNBGEOM g = PmNotebookGeometry(pw, size(), font());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPalette &pal = palette();
  QColor cWindow = pal.color(QPalette::Window), cPaper = pal.color(QPalette::Button);
  QColor cEdge = PmLineColor(pal, QPalette::Dark), cText = pal.color(QPalette::WindowText);
  p.fillRect(rect(), cWindow);

  // the back pages, bottom right
  for (int i = NB_BACKPAGES; i >= 1; --i) {
    QRect r = g.rcPage.translated(i * NB_BACKSTEP, i * NB_BACKSTEP);
    p.setPen(cEdge);
    p.setBrush(cPaper);
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  // the top page
  p.setPen(cEdge);
  p.setBrush(cWindow);
  p.drawRect(QRectF(g.rcPage).adjusted(0.5, 0.5, -0.5, -0.5));

  // the major tabs; the top page's tab joins its page
  int iTop = TopIndex(pw);
  QFontMetrics fm(font());
  for (size_t i = 0; i < g.rcTabs.size(); ++i) {
    QRectF r = QRectF(g.rcTabs[i]).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    qreal rad = std::min<qreal>(5.0, r.height() / 3);
    qreal left = (int)i == iTop ? g.rcPage.right() - 0.5 : r.left();
    path.moveTo(left, r.top());
    path.lineTo(r.right() - rad, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + rad);
    path.lineTo(r.right(), r.bottom() - rad);
    path.quadTo(r.right(), r.bottom(), r.right() - rad, r.bottom());
    path.lineTo(left, r.bottom());
    if ((int)i != iTop)
      path.closeSubpath();
    p.setPen(cEdge);
    p.setBrush((int)i == iTop ? cWindow : cPaper);
    p.drawPath(path);
    p.setPen(cText);
    QRect rt = g.rcTabs[i].adjusted(5, 0, -4, 0);
    int alTab = (pw->flStyle & BKS_TABTEXTCENTER)  ? Qt::AlignHCenter
                : (pw->flStyle & BKS_TABTEXTRIGHT) ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    p.drawText(rt, alTab | Qt::AlignVCenter | Qt::TextShowMnemonic,
               PmMnemonicToQt(PmText(pw->pages[i].tab)));
    if ((int)i == iTop && hasFocus())
      PmFocusMark(p, this, g.rcTabs[i].adjusted(2, 2, -2, -2));
  }

  // the spiral binding: rings through holes near the page's left edge
  p.setBrush(Qt::NoBrush);
  for (int y = 10; y + 8 < g.rcBinding.bottom(); y += 12) {
    p.setPen(QPen(cEdge, 1.0));
    p.setBrush(pal.color(QPalette::Shadow));
    p.drawEllipse(QRectF(g.rcPage.left() + 3, y + 1, 4, 4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(cText, 1.4));
    p.drawArc(QRectF(g.rcBinding.left() + 3, y - 1, g.rcBinding.width() + 2, 8), 30 * 16, 300 * 16);
  }

  // the status line, centred
  if (iTop >= 0 && (pw->pages[iTop].usStyle & BKA_STATUSTEXTON)) {
    p.setPen(PmLineColor(pal, QPalette::Mid));
    p.drawLine(g.rcStatus.left(), g.rcStatus.top(), g.rcStatus.right(), g.rcStatus.top());
    p.setPen(cText);
    int al = Qt::AlignHCenter;
    if (!(pw->flStyle & BKS_STATUSTEXTCENTER))
      al = (pw->flStyle & BKS_STATUSTEXTRIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(g.rcStatus, al | Qt::AlignVCenter | Qt::TextSingleLine,
               PmText(pw->pages[iTop].status));
  }
}

void PmNotebookWidget::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  PmWidgetResized(this);
}

void PmNotebookWidget::mousePressEvent(QMouseEvent *e) {
  PMWND *pw = PmFromWidget(this);
  if (!pw || e->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(e);
  PMNBGEOM g = PmNotebookGeometry(pw, size(), font());
  for (size_t i = 0; i < g.rcTabs.size(); ++i) {
    if (!g.rcTabs[i].contains(e->position().toPoint()))
      continue;
    ULONG id = pw->pages[i].ulId;
    setFocus(Qt::MouseFocusReason);
    PmNotebookTurnTo(pw, id);
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void PmNotebookWidget::keyPressEvent(QKeyEvent *e) {
  PMWND *pw = PmFromWidget(this);
  if (!pw || pw->pages.empty())
    return e->ignore();
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  int iTop = TopIndex(pw);
  // Esc and Enter on the tabs are meant for the page on top
  if (hasFocus() && mods == Qt::NoModifier && iTop >= 0 &&
      (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    PMWND *pp = PmFind(pw->pages[iTop].hwndPage);
    if (pp && pp->kind == PMK_DIALOG && pp->w) {
      QCoreApplication::sendEvent(pp->w, e);
      return;
    }
  }
  if (hasFocus() && mods == Qt::NoModifier && iTop >= 0) {
    int n = (int)pw->pages.size();
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right) {
      PmNotebookTurnTo(pw, pw->pages[(iTop + 1) % n].ulId);
      return e->accept();
    }
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left) {
      PmNotebookTurnTo(pw, pw->pages[(iTop + n - 1) % n].ulId);
      return e->accept();
    }
  }
  // a tab's mnemonic: with Alt anywhere in the window, alone on the tabs
  if (mods == Qt::AltModifier || (mods == Qt::NoModifier && hasFocus())) {
    QString t = e->text();
    if (t.isEmpty() && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
      t = QChar('a' + (e->key() - Qt::Key_A));
    if (t.size() == 1) {
      QChar c = t.at(0).toLower();
      for (const PMPAGE &pg : pw->pages) {
        if (PmMnemonicChar(PmText(pg.tab)) == c && c != QChar()) {
          PmNotebookTurnTo(pw, pg.ulId);
          return e->accept();
        }
      }
    }
  }
  e->ignore();
}

void PmNotebookWidget::focusInEvent(QFocusEvent *e) {
  QWidget::focusInEvent(e);
  update();
}

void PmNotebookWidget::focusOutEvent(QFocusEvent *e) {
  QWidget::focusOutEvent(e);
  update();
}
