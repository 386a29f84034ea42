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

MRESULT wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void CreateNotebook(HWND hwndClient);
void SetTabDimensions(HWND hwndNB);
void SetUpPage(HWND hwndNB, int iPage);
