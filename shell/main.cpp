// The program's entry: the main frame, its notebook and the message loop.
#include "pages/pages.h"
#include "pmwin.h"
#include "resources/resid.h"
#include "shell/shell.h"

int main(void) {
  ULONG flFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_TASKLIST | FCF_ICON;
  QMSG qmsg;
  HWND hwndClient = NULLHANDLE;
  HWND hwndFrame;
  HMQ hmq;

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);

  WinRegisterClass(hab, "Tolvane", wpClient, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);

  // The client's WM_CREATE builds and fills the whole notebook here.
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flFrame, "Tolvane", NULL, 0, NULLHANDLE,
                                 ID_MAINICON, &hwndClient);

  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 570, 479,
                  SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  WinSetWindowText(hwndFrame, "Tolvane V. 1.00     -     (C) 2026 Tolvane developers");

  // QUIT is tested before each WinGetMsg: once Cancel has been handled the
  // loop ends without waiting for another message.
  while (!QUIT && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);

  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
