// Helpers shared by the two drives pages.
#pragma once

#include "info/info.h"

// TRUE when the first n characters of a and b are equal, ignoring case.
BOOL SameText(const CHAR *a, const CHAR *b, int n);

// A drive's total and available sizes in bytes, in double precision so
// that no product wraps at 32 bits.
double DriveTotal(const DRIVE *pDrv);
double DriveAvail(const DRIVE *pDrv);
