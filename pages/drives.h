// Helpers shared by the two drives pages.
#pragma once

#include "info/info.h"
#include "pmwin.h"

// TRUE when the first n characters of a and b are equal, ignoring case.
BOOL SameText(const CHAR *a, const CHAR *b, int n);

// A drive's total and available sizes in bytes, in double precision so
// that no product wraps at 32 bits.
double DriveTotal(const DRIVE *pDrv);
double DriveAvail(const DRIVE *pDrv);

// Why a drive that is there shows no sizes, in the words its size cell
// shows ("no answer", "no access"); NULL when it answered.
const CHAR *DriveTrouble(const DRIVE *pDrv);

// The words after the count of drives left out: "+3 not shown".
#define NOT_SHOWN " not shown"

// Sets the text of control id to the count of drives left out: "+3 not
// shown".
void WriteNotShown(HWND hwnd, ULONG id, ULONG Count);
