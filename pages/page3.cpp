// The Local drives page: one row per local drive in drive-letter order,
// then the totals row.
//
// The grid has 16 rows; row r holds the cells 3100 + r (drive), 3200 + r
// (label), 3300 + r (driver), 3400 + r (total KB), 3500 + r (available
// KB), 3600 + r (sectors per unit) and 3700 + r (bytes per sector). Rows
// beyond 16 have no cells, so what is set there is not shown.
#include <cstdio>

#include "pages/drives.h"
#include "pages/pages.h"

void FillPage3(HWND hwnd) {
  CHAR String[256];
  USHORT DrvIndex = 1;
  USHORT t;
  double TotalDisk = 0.0;
  double TotalDiskFree = 0.0;
  int n;

  GetDiskInfo();

  for (n = 3; n <= 26; n++) {
    const DRIVE *pDrv = &Drv[n - 1];

    // Drives that could not be queried, remote drives, drives of other
    // types and drives without a type tag take no row and add nothing.
    if (SameText(pDrv->Drv, "N/A", 3))
      continue;
    if (!SameText(pDrv->FS_iType, "LOCAL", 5))
      continue;

    TotalDisk += DriveTotal(pDrv);
    TotalDiskFree += DriveAvail(pDrv);

    snprintf(String, sizeof String, "%s", pDrv->Drv);
    WinSetDlgItemText(hwnd, 3100 + DrvIndex, String);
    snprintf(String, sizeof String, "%s", pDrv->VolumeLabel);
    WinSetDlgItemText(hwnd, 3200 + DrvIndex, String);
    snprintf(String, sizeof String, "%s", pDrv->FS_FSDName);
    WinSetDlgItemText(hwnd, 3300 + DrvIndex, String);
    snprintf(String, sizeof String, "%8.0lf", DriveTotal(pDrv) / 1024.0);
    WinSetDlgItemText(hwnd, 3400 + DrvIndex, String);
    snprintf(String, sizeof String, "%8.0lf", DriveAvail(pDrv) / 1024.0);
    WinSetDlgItemText(hwnd, 3500 + DrvIndex, String);
    snprintf(String, sizeof String, "%2u", (USHORT)pDrv->SectorNum);
    WinSetDlgItemText(hwnd, 3600 + DrvIndex, String);
    snprintf(String, sizeof String, "%4u", (USHORT)pDrv->BytesPerSector);
    WinSetDlgItemText(hwnd, 3700 + DrvIndex, String);
    DrvIndex++;
  }

  // The totals row of every local drive, once, one empty row below the
  // last drive row; with 15 or more local drives it falls beyond the grid.
  t = DrvIndex + 1;
  WinSetDlgItemText(hwnd, 3200 + t, "Total:");
  snprintf(String, sizeof String, "%9.0lf", TotalDisk / 1024.0);
  WinSetDlgItemText(hwnd, 3400 + t, String);
  snprintf(String, sizeof String, "%9.0lf", TotalDiskFree / 1024.0);
  WinSetDlgItemText(hwnd, 3500 + t, String);
}
