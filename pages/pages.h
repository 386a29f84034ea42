// The notebook's page dialogs, their fillers and the information box.
#pragma once

#include "pmwin.h"

// Set by a page's Cancel (or Esc): the main window's message loop ends
// once the command that set it has been handled.
extern BOOL QUIT;

MRESULT wpPage1(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT wpPage2(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT wpPage3(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT wpPage4(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

void FillPage1(HWND hwnd);
void FillPage2(HWND hwnd);
void FillPage3(HWND hwnd);
void FillPage4(HWND hwnd);

void DisplayInfo(HWND hwndDlg, USHORT PageId);

// The information texts, by page number 1 to 4.
extern const char *const InfoText[5];
