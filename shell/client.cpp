// The main window's client: it holds the notebook and keeps it filling
// the whole client area.
#include "resources/resid.h"
#include "shell/shell.h"

HAB hab = NULLHANDLE;

MRESULT wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_CREATE:
    CreateNotebook(hwnd);
    break;

  case WM_SIZE:
    // mp2: new width in the low half, new height in the high half
    WinSetWindowPos(WinWindowFromID(hwnd, NOTEBOOK_ID), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2),
                    SHORT2FROMMP(mp2), SWP_SIZE | SWP_MOVE | SWP_SHOW);
    break;

  case WM_ERASEBACKGROUND:
    // the frame erases the client area
    return (MRESULT)TRUE;

  case WM_COMMAND:
    // a command of the frame's keys is the page's on top
    if (SHORT1FROMMP(mp1) == IDM_COPY) {
      HWND hwndNB = WinWindowFromID(hwnd, NOTEBOOK_ID);
      ULONG ulTop =
          LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0)));
      return WinSendMsg(
          HWNDFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ulTop), MPVOID)), msg,
          mp1, mp2);
    }
    break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
