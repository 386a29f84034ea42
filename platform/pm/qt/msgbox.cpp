// Message boxes: modal, plain text, the buttons and icon the style names.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QWidget>

#include "text.h"
#include "windows.h"

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  (void)hwndParent;
  (void)idWindow;
  if (!PmAppReady() || PmHeadless())
    return MBID_ERROR;
  PMWND *po = PmFind(hwndOwner);
  if (hwndOwner && hwndOwner != HWND_DESKTOP && !po)
    return MBID_ERROR;
  QWidget *parent = (po && po->w) ? po->w->window() : nullptr;

  // The box is a child of its owner's window and goes with it when that is
  // destroyed while the box is up.
  QPointer<QMessageBox> box = new QMessageBox(parent);
  auto deleteBox = qScopeGuard([&box] { delete box.data(); });
  box->setTextFormat(Qt::PlainText);
  box->setText(PmText(pszText ? pszText : ""));
  box->setWindowTitle(PmText(pszCaption ? pszCaption : ""));
  box->setWindowModality(Qt::ApplicationModal);
  switch (flStyle & 0x00f0) {
  case MB_QUERY:
    box->setIcon(QMessageBox::Question);
    break;
  case MB_WARNING:
    box->setIcon(QMessageBox::Warning);
    break;
  case MB_INFORMATION:
    box->setIcon(QMessageBox::Information);
    break;
  case MB_ERROR:
    box->setIcon(QMessageBox::Critical);
    break;
  default:
    box->setIcon(QMessageBox::NoIcon);
    break;
  }
  struct BTN {
    QMessageBox::StandardButton sb;
    ULONG mbid;
  };
  std::vector<BTN> btns;
  switch (flStyle & 0x000f) {
  case MB_OK:
    btns = {{QMessageBox::Ok, MBID_OK}};
    break;
  case MB_OKCANCEL:
    btns = {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}};
    break;
  case MB_RETRYCANCEL:
    btns = {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}};
    break;
  case MB_ABORTRETRYIGNORE:
    btns = {{QMessageBox::Abort, MBID_ABORT},
            {QMessageBox::Retry, MBID_RETRY},
            {QMessageBox::Ignore, MBID_IGNORE}};
    break;
  case MB_YESNO:
    btns = {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}};
    break;
  case MB_YESNOCANCEL:
    btns = {{QMessageBox::Yes, MBID_YES},
            {QMessageBox::No, MBID_NO},
            {QMessageBox::Cancel, MBID_CANCEL}};
    break;
  case MB_CANCEL:
    btns = {{QMessageBox::Cancel, MBID_CANCEL}};
    break;
  case MB_ENTER:
    btns = {{QMessageBox::Ok, MBID_ENTER}};
    break;
  case MB_ENTERCANCEL:
    btns = {{QMessageBox::Ok, MBID_ENTER}, {QMessageBox::Cancel, MBID_CANCEL}};
    break;
  default:
    return MBID_ERROR;
  }
  QMessageBox::StandardButtons all;
  for (const BTN &b : btns)
    all |= b.sb;
  box->setStandardButtons(all);
  size_t iDef = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  if (iDef < btns.size())
    box->setDefaultButton(btns[iDef].sb);
  // Esc answers with the Cancel button when there is one
  for (const BTN &b : btns)
    if (b.mbid == MBID_CANCEL)
      box->setEscapeButton(b.sb);
  // Help is no answer: the box stays open. The toolkit would close the box
  // on any of its buttons, so Help's clicks are kept from reaching it.
  if (flStyle & MB_HELP) {
    QAbstractButton *help = box->addButton(QMessageBox::Help);
    QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
  }

  box->exec();
  QAbstractButton *clicked = nullptr; // none when the box went with its owner
  if (box) {
    // Without a window manager the keyboard would go to nobody once the box
    // is gone: the owner's window takes it back.
    if (parent && parent->isVisible())
      parent->activateWindow();
    clicked = box->clickedButton();
  }
  for (const BTN &b : btns)
    if (clicked && clicked == box->button(b.sb))
      return b.mbid;
  for (const BTN &b : btns)
    if (b.mbid == MBID_CANCEL)
      return MBID_CANCEL;
  return btns.size() == 1 ? btns[0].mbid : MBID_ERROR;
}
