// Helpers shared by the two drives pages.
#include <cctype>
#include <cstdio>

#include "pages/drives.h"

// Compares texts without regard to case, and turns a drive record into the byte sizes and trouble
// words that both drives pages show.
BOOL SameText(const CHAR *a, const CHAR *b, int n) {
  int i;

  for (i = 0; i < n; i++) {
    if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i]))
      return FALSE;
    // Both texts end here, so n may exceed their length.
    if (a[i] == '\0')
      return TRUE;
  }
  return TRUE;
}

double DriveTotal(const DRIVE *pDrv) {
  return (double)pDrv->SectorNum * (double)pDrv->BytesPerSector * (double)pDrv->UnitNum;
}

double DriveAvail(const DRIVE *pDrv) {
  return (double)pDrv->SectorNum * (double)pDrv->BytesPerSector * (double)pDrv->UnitAvail;
}

const CHAR *DriveTrouble(const DRIVE *pDrv) {
  switch (pDrv->QueryRc) {
  case NO_ERROR:
    return NULL;
  case ERROR_ACCESS_DENIED:
    return "no access";
  case ERROR_NOT_READY:
  case ERROR_BAD_NETPATH:
    return "no answer";
  default:
    return "failed";
  }
}

void WriteNotShown(HWND hwnd, ULONG id, ULONG Count) {
  CHAR String[64];

  // NotShown in the report code parses this text back, so the plus sign, digits and NOT_SHOWN must
  // stay adjacent.
  snprintf(String, sizeof String, "+%lu" NOT_SHOWN, (unsigned long)Count);
  WinSetDlgItemText(hwnd, id, String);
}
