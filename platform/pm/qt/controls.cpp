// The controls: static texts, frames and icons, push buttons, and entry
// fields, each a class of its own.
#include "controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "paint.h"
#include "queue.h"
#include "resources.h"
#include "text.h"
#include "units.h"
#include "widgetbase.h"

class PmStaticWidget : public PmWidget<QWidget> {
public:
  explicit PmStaticWidget(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *e) override;
};

class PmButtonWidget : public PmWidget<QPushButton> {
public:
  using PmWidget::PmWidget;

protected:
  void paintEvent(QPaintEvent *e) override;
  // the focus coming or going moves the default button's look
  bool event(QEvent *e) override;
};

class PmEntryWidget : public PmWidget<QLineEdit> {
public:
  explicit PmEntryWidget(QWidget *parent);
  BOOL fMargin = FALSE;

protected:
  void paintEvent(QPaintEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
};

// ---- statics ----------------------------------------------------------------
PmStaticWidget::PmStaticWidget(QWidget *parent) : PmWidget<QWidget>(parent) {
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

// ---- push buttons -----------------------------------------------------------
void PmButtonWidget::paintEvent(QPaintEvent *e) {
  QPushButton::paintEvent(e);
  // Styles draw the default button and the focused one alike, and most
  // draw no focus at all before a key has moved it: the focused button gets
  // a ring round its text, inside the default button's mark.
  if (!hasFocus())
    return;
  QPainter p(this);
  int m = std::max(2, std::min(height(), width()) / 7);
  PmFocusRing(p, rect().adjusted(m + 1, m, -m - 1, -m), palette(), QPalette::Button);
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

bool PmButtonWidget::event(QEvent *e) {
  bool fDone = QPushButton::event(e);
  if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
      static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
    PmDefaultLookTo(parentWidget(), e->type() == QEvent::FocusIn ? this : nullptr);
  return fDone;
}

// ---- entry fields -----------------------------------------------------------
PmEntryWidget::PmEntryWidget(QWidget *parent) : PmWidget<QLineEdit>(parent) {
  setFrame(false);
  setTextMargins(0, 0, 0, 0);
}

void PmEntryWidget::paintEvent(QPaintEvent *e) {
  QLineEdit::paintEvent(e);
  if (!fMargin)
    return;
  // the margin's frame, outside the text area
  QPainter p(this);
  if (hasFocus())
    PmFocusRing(p, rect(), palette(), QPalette::Base);
  else
    PmFrameRect(p, rect(), PmLineColor(palette(), QPalette::Mid));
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

// ---- the classes ------------------------------------------------------------
namespace {

// The widget of a control: a static, a push button or an entry field.
QWidget *CreateStatic(PMWND *, QWidget *parent) {
  return new PmStaticWidget(parent);
}

QWidget *CreateButton(PMWND *pw, QWidget *parent) {
  HWND hwnd = pw->hwnd;
  ULONG flStyle = pw->flStyle;
  PmButtonWidget *b = new PmButtonWidget(parent);
  if (flStyle & BS_DEFAULT)
    b->setDefault(true);
  b->setAutoDefault(false);
  b->setFocusPolicy((flStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  QObject::connect(b, &QPushButton::clicked, [hwnd]() {
    PMWND *p = PmFind(hwnd);
    if (!p)
      return;
    // a help button asks for help instead of giving a command
    HWND hwndTo = p->hwndOwner ? p->hwndOwner : p->hwndParent;
    WinPostMsg(hwndTo, (p->flStyle & BS_HELP) ? WM_HELP : WM_COMMAND, MPFROMSHORT(p->id),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  return b;
}

void ShowButtonText(PMWND *pw) {
  static_cast<QPushButton *>(pw->w)->setText(PmMnemonicToQt(PmText(pw->text)));
}

QWidget *CreateEntry(PMWND *pw, QWidget *parent) {
  HWND hwnd = pw->hwnd;
  ULONG flStyle = pw->flStyle;
  PmEntryWidget *e = new PmEntryWidget(parent);
  e->setReadOnly(flStyle & ES_READONLY);
  e->fMargin = (flStyle & ES_MARGIN) != 0;
  Qt::Alignment a = Qt::AlignLeft;
  if (flStyle & ES_CENTER)
    a = Qt::AlignHCenter;
  else if (flStyle & ES_RIGHT)
    a = Qt::AlignRight;
  e->setAlignment(a | Qt::AlignVCenter);
  e->setFocusPolicy((flStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  QObject::connect(e, &QLineEdit::textEdited, [hwnd](const QString &s) {
    if (PMWND *p = PmFind(hwnd))
      p->text = s.toUtf8().toStdString();
  });
  return e;
}

QString EntryDisplayText(const std::string &raw) {
  QString t = PmText(raw);
  for (QChar &c : t)
    if (c.unicode() < 0x20)
      c = QLatin1Char(' ');
  return t;
}

void ShowEntryText(PMWND *pw) {
  QLineEdit *e = static_cast<QLineEdit *>(pw->w);
  e->setText(EntryDisplayText(pw->text));
  e->setCursorPosition(0);
}

MRESULT ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void PmRegisterControlClasses() {
  PmRegisterClassRecord(WC_STATIC,
                        PMCLASS{PMK_STATIC, ControlProc, 0, CreateStatic, nullptr, true});
  PmRegisterClassRecord(WC_BUTTON,
                        PMCLASS{PMK_BUTTON, ControlProc, 0, CreateButton, ShowButtonText, true});
  PmRegisterClassRecord(WC_ENTRYFIELD,
                        PMCLASS{PMK_ENTRY, ControlProc, 0, CreateEntry, ShowEntryText, true});
}
