// The program's entry: the main frame, its notebook and the message loop.
//
// With --text or --json the same frame and notebook are made and filled,
// in a session that shows no window and needs no display, and the pages
// are printed instead of shown.
#include "pages/pages.h"
#include "pmwin.h"
#include "resources/resid.h"
#include "shell/shell.h"

int main(int argc, char **argv) {
  ULONG flFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_TASKLIST | FCF_ICON;
  QMSG qmsg;
  HWND hwndClient = NULLHANDLE;
  HWND hwndFrame;
  HMQ hmq;
  ULONG ulReport;
  int rc;

  rc = ReadOptions(argc, argv, &ulReport);
  if (rc >= 0)
    return rc;

  hab = WinInitialize(ulReport != REPORT_NONE ? WI_NODISPLAY : 0);
  hmq = WinCreateMsgQueue(hab, 0);
  // the desktop entry that names the program and its icon
  WinSetDesktopFileName(hab, "io.github.tolvane.Tolvane");

  WinRegisterClass(hab, "Tolvane", wpClient, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);

  // The client's WM_CREATE builds and fills the whole notebook here.
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flFrame, "Tolvane", NULL, 0, NULLHANDLE,
                                 ID_MAINICON, &hwndClient);

  if (ulReport != REPORT_NONE) {
    rc = PrintReport(hwndClient, ulReport);
  } else {
    rc = 0;
    // Ctrl+Ins and Ctrl+C copy the page on top, wherever the focus is
    WinSetAccelTable(hab, WinLoadAccelTable(hab, NULLHANDLE, ID_MAINACCEL), hwndFrame);

    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    WinSetWindowText(hwndFrame, "Tolvane V. " PROGRAM_VERSION "     -     (C) 2026 Tolvane developers");

    // QUIT is tested before each WinGetMsg: once Cancel has been handled the
    // loop ends without waiting for another message.
    while (!QUIT && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
      WinDispatchMsg(hab, &qmsg);
  }

  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return rc;
}
