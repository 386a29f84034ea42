// The Local drives page: one row per local drive in drive-letter order,
// then the totals row.
//
// The grid has 16 rows; row r holds the cells 3100 + r (drive), 3200 + r
// (label), 3300 + r (driver), 3400 + r (total KB), 3500 + r (available
// KB), 3600 + r (sectors per unit) and 3700 + r (bytes per sector).
//
// The drive rows are followed by an empty row and the totals row, which
// sums every local drive that answered, those without a row of their own
// too. Drives left out for want of rows, and local file systems that got
// no drive letter, are counted in one more row below the totals
// ("+3 not shown"); the drive rows then end early enough for it.
#include <cstdio>

#include "pages/drives.h"
#include "pages/pages.h"

#define GRID_ROWS 16

void FillPage3(HWND hwnd) {
  CHAR String[256];
  USHORT DrvIndex = 1;
  USHORT MaxDrvRows;
  USHORT t;
  ULONG Locals = 0;
  ULONG NotShown;
  double TotalDisk = 0.0;
  double TotalDiskFree = 0.0;
  const CHAR *Trouble;
  int n;

  GetDiskInfo();

  // Drives that could not be queried, remote drives, drives of other
  // types and drives without a type tag take no row and add nothing.
  for (n = 3; n <= 26; n++)
    if (!SameText(Drv[n - 1].Drv, "N/A", 3) && SameText(Drv[n - 1].FS_iType, "LOCAL", 5))
      Locals++;
  // rows for the drives, the empty row and the totals, and the row that
  // counts what was left out when something is
  MaxDrvRows = GRID_ROWS - 2;
  if (Locals > MaxDrvRows || NoLetter.Local > 0)
    MaxDrvRows = GRID_ROWS - 3;
  NotShown = NoLetter.Local;

  for (n = 3; n <= 26; n++) {
    const DRIVE *pDrv = &Drv[n - 1];

    if (SameText(pDrv->Drv, "N/A", 3) || !SameText(pDrv->FS_iType, "LOCAL", 5))
      continue;

    // a drive that did not answer has no sizes to add
    Trouble = DriveTrouble(pDrv);
    if (Trouble == NULL) {
      TotalDisk += DriveTotal(pDrv);
      TotalDiskFree += DriveAvail(pDrv);
    }
    if (DrvIndex > MaxDrvRows) {
      NotShown++;
      continue;
    }

    snprintf(String, sizeof String, "%s", pDrv->Drv);
    WinSetDlgItemText(hwnd, 3100 + DrvIndex, String);
    snprintf(String, sizeof String, "%s", pDrv->VolumeLabel);
    WinSetDlgItemText(hwnd, 3200 + DrvIndex, String);
    snprintf(String, sizeof String, "%s", pDrv->FS_FSDName);
    WinSetDlgItemText(hwnd, 3300 + DrvIndex, String);
    if (Trouble != NULL) {
      WinSetDlgItemText(hwnd, 3400 + DrvIndex, Trouble);
    } else {
      snprintf(String, sizeof String, "%8.0lf", DriveTotal(pDrv) / 1024.0);
      WinSetDlgItemText(hwnd, 3400 + DrvIndex, String);
      snprintf(String, sizeof String, "%8.0lf", DriveAvail(pDrv) / 1024.0);
      WinSetDlgItemText(hwnd, 3500 + DrvIndex, String);
      snprintf(String, sizeof String, "%2u", (USHORT)pDrv->SectorNum);
      WinSetDlgItemText(hwnd, 3600 + DrvIndex, String);
      snprintf(String, sizeof String, "%4u", (USHORT)pDrv->BytesPerSector);
      WinSetDlgItemText(hwnd, 3700 + DrvIndex, String);
    }
    DrvIndex++;
  }

  // The totals row, one empty row below the last drive row.
  t = DrvIndex + 1;
  WinSetDlgItemText(hwnd, 3200 + t, "Total:");
  snprintf(String, sizeof String, "%9.0lf", TotalDisk / 1024.0);
  WinSetDlgItemText(hwnd, 3400 + t, String);
  snprintf(String, sizeof String, "%9.0lf", TotalDiskFree / 1024.0);
  WinSetDlgItemText(hwnd, 3500 + t, String);

  if (NotShown > 0)
    WriteNotShown(hwnd, 3200 + t + 1, NotShown);
}
