// The four page procedures and the information box behind each page's
// Help button.
#include <cstring>

#include "pages/pages.h"
#include "pages/report.h"
#include "resources/resid.h"

BOOL QUIT = FALSE;

// Routes the messages of four page dialogs through one shared procedure: each wpPage function
// hands its filler and page number to PageProc, which fills the page on WM_INITDLG, shows the
// page's text from this table on Help, and raises QUIT on Cancel. Entry 0 is a placeholder, so
// that page numbers 1 to 4 index the table directly.
const char *const InfoText[5] = {
    "",
    "SYSTEM:\n\nThis page shows the general\nsystem parameters.\n\n\n\n\n",
    "PROCESS & MEMORY:\n\nThis page shows OS/2 dependant information\nregarding processes and "
    "memory.\n\nThe values of public, private and shared memory\nmay vary with the current "
    "system status\n\n\n",
    "LOCAL DRIVES:\n\nThis page shows information about locally\ninstalled drives\n\nwhere:\n\n"
    " - SpU means Sectors per allocation unit\n - BpS means Bytes per Sector\n\n\n",
    "REMOTE DRIVES:\n\nThis page shows information about remote\ndrives, e.g. LAN Server and "
    "NetWare drives,\nNFS-mounted drives etc. \n\n\n\n",
};

void DisplayInfo(HWND hwndDlg, USHORT PageId) {
  CHAR MsgText[512];

  if (PageId < 1 || PageId > 4)
    return;
  // A text in InfoText has to fit 512 bytes with its zero byte, since strcpy does not check.
  strcpy(MsgText, InfoText[PageId]);
  WinMessageBox(HWND_DESKTOP, hwndDlg, MsgText, "Tolva Information", 99,
                MB_MOVEABLE | MB_INFORMATION | MB_CANCEL);
}

// The four page procedures differ only in their filler and page number.
static MRESULT PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, void (*pfnFill)(HWND),
                        USHORT PageId) {
  switch (msg) {
  case WM_INITDLG:
    pfnFill(hwnd);
    break;

  case WM_HELP: // F1: as the Help button
    DisplayInfo(hwnd, PageId);
    return (MRESULT)0;

  case WM_COMMAND:
    switch (SHORT1FROMMP(mp1)) {
    case DID_CANCEL: // the Cancel button, Esc, or Enter on the default button
      QUIT = TRUE;
      break;
    case 1001: // Help
      DisplayInfo(hwnd, PageId);
      return (MRESULT)0;
    case IDM_COPY: // Ctrl+Ins or Ctrl+C: the page on the clipboard
      CopyPage(hwnd);
      return (MRESULT)0;
    default:
      return (MRESULT)0;
    }
    break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT wpPage1(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PageProc(hwnd, msg, mp1, mp2, FillPage1, 1);
}

MRESULT wpPage2(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PageProc(hwnd, msg, mp1, mp2, FillPage2, 2);
}

MRESULT wpPage3(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PageProc(hwnd, msg, mp1, mp2, FillPage3, 3);
}

MRESULT wpPage4(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The number picks the Help text, so it has to match the filler's page.
  return PageProc(hwnd, msg, mp1, mp2, FillPage4, 4);
}
