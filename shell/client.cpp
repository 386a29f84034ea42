// The main window's client: it holds the notebook and keeps it filling
// the whole client area.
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
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
