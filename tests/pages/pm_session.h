// One window-manager session for a whole test program, and small helpers
// to read dialogs back.
#pragma once

#include <cstring>
#include <string>

#include "pmwin.h"

// Initialises the window manager and a message queue once per process.
inline HAB TestHab()
{
  static HAB habTest = 0;
  if (!habTest) {
    habTest = WinInitialize(0);
    WinCreateMsgQueue(habTest, 0);
  }
  return habTest;
}

// The text of a dialog control, "<none>" when there is no such control.
inline std::string ItemText(HWND hwndDlg, ULONG id)
{
  if (!WinWindowFromID(hwndDlg, id))
    return "<none>";
  CHAR buf[512];
  memset(buf, 0, sizeof buf);
  WinQueryDlgItemText(hwndDlg, id, sizeof buf, buf);
  return buf;
}
