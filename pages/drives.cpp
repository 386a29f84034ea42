// Helpers shared by the two drives pages.
#include <cctype>

#include "pages/drives.h"

// Matches text prefixes, such as LOCAL against a padded type tag, and multiplies a drive's
// allocation figures into bytes.
BOOL SameText(const CHAR *a, const CHAR *b, int n) {
  int i;

  for (i = 0; i < n; i++) {
    if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i]))
      return FALSE;
    // Both texts end here; reading on would pass their zero bytes.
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
