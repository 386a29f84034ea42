// The application shell: the main window and the notebook with its pages.
#pragma once

#include "pmwin.h"

extern HAB hab;

typedef struct _NBPAGE {
  PFNWP pfnwpDlg;
  PCSZ szStatusLineText;
  PCSZ szTabText;
  ULONG idDlg;
} NBPAGE;

extern const NBPAGE nbpage[4];

#define NOTEBOOK_ID 10

#define PROGRAM_VERSION "1.00"

// What the command line asks for instead of the window.
#define REPORT_NONE 0
#define REPORT_TEXT 1 // --text
#define REPORT_JSON 2 // --json

MRESULT wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void CreateNotebook(HWND hwndClient);
void SetTabDimensions(HWND hwndNB);
void SetUpPage(HWND hwndNB, int iPage);

// Reads the command line: -1 when the program goes on (with *pulReport
// telling whether to open the window or to print a report), else the exit
// status of an option that has done its work (--help, --version: 0) or of
// one that was not understood (2, the usage on standard error).
int ReadOptions(int argc, char **argv, ULONG *pulReport);
// Prints the notebook's pages as REPORT_TEXT or REPORT_JSON to standard
// output; the exit status.
int PrintReport(HWND hwndClient, ULONG ulReport);
