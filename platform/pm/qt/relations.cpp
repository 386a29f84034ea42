// Texts of windows, their relations (parent, owner, siblings, ids,
// classes) and the keyboard focus.
#include "windows.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "geometry.h"
#include "realize.h"
#include "text.h"
#include "textfit.h"

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  PMWND *pw = PmFind(hwnd);
  if (!pw)
    return FALSE;
  // A null text is kept as an empty one. The text is stored whether or not there is a widget:
  // PmSetControlText does nothing for a deferred control, and PmRealizeChildren shows the stored
  // text later.
  pw->text = pszText ? pszText : "";
  PmSetControlText(pw);
  if (pw->kind == PMK_STATIC) {
    PmApplyGeometry(pw); // a longer text may need more room
    // and the texts beside it in its row may have more room, or less
    if (pw->w && PmGrowsToward(pw))
      for (PMWND *ps : PmChildren(pw->hwndParent))
        if (ps != pw && ps->w && PmGrowsToward(ps) && PmSameRow(ps, pw))
          PmApplyGeometry(ps);
  }
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pchBuffer || cchBufferMax <= 0)
    return 0;
  // One byte is kept back for the closing NUL, which the returned length leaves out: a buffer of
  // 10 has room for 9 bytes of text.
  size_t n = PmTextFits(pw->text, (size_t)cchBufferMax - 1);
  memcpy(pchBuffer, pw->text.data(), n);
  pchBuffer[n] = '\0';
  return (LONG)n;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  if (hwndParent != HWND_DESKTOP && !PmFind(hwndParent))
    return NULLHANDLE;
  PMWND *pw = PmChildWithId(hwndParent, id);
  return pw ? pw->hwnd : NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG lCode) {
  PMWND *pw = PmFind(hwnd);
  // the desktop's children are the top level windows
  if (hwnd == HWND_DESKTOP && (lCode == QW_TOP || lCode == QW_BOTTOM)) {
    // Answered before the null test on pw, so the result does not depend on PmFind knowing the
    // desktop's handle.
    std::vector<PMWND *> tops = PmChildren(HWND_DESKTOP);
    if (tops.empty())
      return NULLHANDLE;
    return lCode == QW_TOP ? tops.front()->hwnd : tops.back()->hwnd;
  }
  if (!pw)
    return NULLHANDLE;
  switch (lCode) {
  case QW_PARENT:
    return pw->hwndParent;
  case QW_OWNER:
  case QW_FRAMEOWNER:
    return pw->hwndOwner;
  case QW_TOP:
  case QW_BOTTOM: {
    std::vector<PMWND *> kids = PmChildren(hwnd);
    if (kids.empty())
      return NULLHANDLE;
    return lCode == QW_TOP ? kids.front()->hwnd : kids.back()->hwnd;
  }
  case QW_NEXT:
  case QW_PREV: {
    // First, last, next and previous all follow the order of PmChildren, with no wrapping: among
    // A, B and C, QW_NEXT of B is C, and QW_NEXT of C is NULLHANDLE.
    std::vector<PMWND *> sib = PmChildren(pw->hwndParent);
    for (size_t i = 0; i < sib.size(); ++i) {
      if (sib[i] != pw)
        continue;
      if (lCode == QW_NEXT)
        return i + 1 < sib.size() ? sib[i + 1]->hwnd : NULLHANDLE;
      return i > 0 ? sib[i - 1]->hwnd : NULLHANDLE;
    }
    return NULLHANDLE;
  }
  default:
    return NULLHANDLE;
  }
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || index != QWS_ID)
    return 0;
  // The cast keeps the low 16 bits of the id, so 65537 would come back as 1.
  return (USHORT)pw->id;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  // The same token 1 that WinCreateMsgQueue, WinGetMsg and WinPeekMsg ask for as their hab.
  return PmFind(hwnd) ? (HAB)1 : NULLHANDLE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || index != QWL_STYLE)
    return 0;
  return pw->flStyle; // as made (whether it shows now: WinIsWindowVisible)
}

// ---- focus ------------------------------------------------------------------
HWND WinQueryFocus(HWND hwndDesktop) {
  if (hwndDesktop != HWND_DESKTOP || !PmAppReady() || PmHeadless())
    return NULLHANDLE;
  QWidget *f = QApplication::focusWidget();
  // Without a focus widget in the application, the active window's own record of its focus is
  // asked, and after that the first visible frame that has one.
  if (!f) {
    if (QWidget *aw = QApplication::activeWindow())
      f = aw->focusWidget();
  }
  if (!f) {
    for (PMWND *pw : PmAllWindows())
      if (pw->kind == PMK_FRAME && pw->w->isVisible() && pw->w->focusWidget()) {
        f = pw->w->focusWidget();
        break;
      }
  }
  // The focus may lie on a widget inside a control, so the nearest widget up the parent chain that
  // belongs to a window gives the answer.
  for (; f; f = f->parentWidget())
    if (PMWND *pw = PmFromWidget(f))
      return pw->hwnd;
  return NULLHANDLE;
}

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus) {
  if (hwndDesktop != HWND_DESKTOP)
    return FALSE;
  // Focusing a deferred control makes the widgets of all its dialog's deferred controls, even
  // while the dialog is hidden.
  PMWND *pw = PmWithWidget(PmFind(hwndSetFocus));
  if (!pw || !pw->w)
    return FALSE;
  pw->w->setFocus(Qt::OtherFocusReason);
  return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pch || cchMax <= 0)
    return 0;
  std::string name = PmClassName(pw);
  // A longer name is cut to leave room for the NUL: with cchMax at 5, at most 4 characters are
  // copied and 4 is returned.
  size_t n = std::min(name.size(), (size_t)cchMax - 1);
  memcpy(pch, name.data(), n);
  pch[n] = '\0';
  return (LONG)n;
}
