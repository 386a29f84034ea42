// The Remote drives page: one row per remote drive in drive-letter order.
//
// The grid has 16 rows; row r holds the cells 4100 + r (drive), 4200 + r
// (label), 4300 + r (driver), 4600 + r (remote name), 4400 + r (total KB)
// and 4500 + r (available KB). Drives left out for want of rows, and
// remote file systems that got no drive letter, are counted in the row
// after the last drive row ("+3 not shown"), which is then the 16th at the
// most.
#include <cstdio>

#include "pages/drives.h"
#include "pages/pages.h"

#define GRID_ROWS 16

void FillPage4(HWND hwnd) {
  CHAR String[256];
  USHORT DrvIndex = 1;
  USHORT MaxDrvRows = GRID_ROWS;
  ULONG Remotes = 0;
  ULONG NotShown;
  const CHAR *Trouble;
  int n;

  GetDiskInfo();

  for (n = 3; n <= 26; n++)
    if (!SameText(Drv[n - 1].Drv, "N/A", 3) && SameText(Drv[n - 1].FS_iType, "REMOTE", 6))
      Remotes++;
  if (Remotes > MaxDrvRows || NoLetter.Remote > 0)
    MaxDrvRows = GRID_ROWS - 1;
  NotShown = NoLetter.Remote;

  for (n = 3; n <= 26; n++) {
    const DRIVE *pDrv = &Drv[n - 1];

    if (SameText(pDrv->Drv, "N/A", 3) || !SameText(pDrv->FS_iType, "REMOTE", 6))
      continue;
    if (DrvIndex > MaxDrvRows) {
      NotShown++;
      continue;
    }

    snprintf(String, sizeof String, "%s", pDrv->Drv);
    WinSetDlgItemText(hwnd, 4100 + DrvIndex, String);
    snprintf(String, sizeof String, "%s", pDrv->VolumeLabel);
    WinSetDlgItemText(hwnd, 4200 + DrvIndex, String);
    snprintf(String, sizeof String, "%s", pDrv->FS_FSDName);
    WinSetDlgItemText(hwnd, 4300 + DrvIndex, String);
    // a remote name of 255 characters loses its last one to the blank
    if (snprintf(String, sizeof String, "%s ", pDrv->FS_FSAData) >= (int)sizeof String)
      String[sizeof String - 2] = ' ';
    WinSetDlgItemText(hwnd, 4600 + DrvIndex, String);
    Trouble = DriveTrouble(pDrv);
    if (Trouble != NULL) {
      WinSetDlgItemText(hwnd, 4400 + DrvIndex, Trouble);
    } else {
      snprintf(String, sizeof String, "%8.0lf", DriveTotal(pDrv) / 1024.0);
      WinSetDlgItemText(hwnd, 4400 + DrvIndex, String);
      snprintf(String, sizeof String, "%8.0lf", DriveAvail(pDrv) / 1024.0);
      WinSetDlgItemText(hwnd, 4500 + DrvIndex, String);
    }
    DrvIndex++;
  }

  if (NotShown > 0)
    WriteNotShown(hwnd, 4200 + DrvIndex, NotShown);
}
