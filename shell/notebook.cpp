// The notebook in the client area and the table of its four pages.
#include <cstring>

#include "pages/pages.h"
#include "resources/resid.h"
#include "shell/shell.h"

// One row per page, in page order; the character after "~" in a tab text
// is the page's mnemonic.
const NBPAGE nbpage[4] = {
    {wpPage1, "System", "~System", IDD_PAGE1},
    {wpPage2, "Memory & Process ", "~Memory", IDD_PAGE2},
    {wpPage3, "Local drives", "~Local", IDD_PAGE3},
    {wpPage4, "Remote drives", "~Remote", IDD_PAGE4},
};

void CreateNotebook(HWND hwndClient) {
  HWND hwndNB;
  int iPage;

  // The client's WM_SIZE gives the notebook its size.
  hwndNB =
      WinCreateWindow(hwndClient, WC_NOTEBOOK, NULL,
                      WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT |
                          BKS_ROUNDEDTABS | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER | BKS_TABTEXTLEFT,
                      0, 0, 0, 0, hwndClient, HWND_TOP, NOTEBOOK_ID, NULL, NULL);

  SetTabDimensions(hwndNB);
  for (iPage = 0; iPage < 4; iPage++)
    SetUpPage(hwndNB, iPage);
}

// The major tabs are as wide as the widest tab text (its "~" measured
// too) plus 10 and as high as the font's baseline extent plus 6.
void SetTabDimensions(HWND hwndNB) {
  HPS hps;
  FONTMETRICS fm;
  POINTL aptl[TXTBOX_COUNT];
  LONG iLongestText = 0;
  int i;

  hps = WinGetPS(hwndNB);
  memset(&fm, 0, sizeof(fm));
  GpiQueryFontMetrics(hps, sizeof(fm), &fm);
  fm.lMaxBaselineExt += 6;

  for (i = 0; i < 4; i++) {
    memset(aptl, 0, sizeof(aptl));
    GpiQueryTextBox(hps, (LONG)strlen(nbpage[i].szTabText), (PCH)nbpage[i].szTabText, TXTBOX_COUNT,
                    aptl);
    if (aptl[TXTBOX_CONCAT].x > iLongestText)
      iLongestText = aptl[TXTBOX_CONCAT].x;
  }
  WinReleasePS(hps);

  iLongestText += 10;
  WinSendMsg(hwndNB, BKM_SETDIMENSIONS, MPFROM2SHORT(iLongestText, fm.lMaxBaselineExt),
             MPFROMSHORT(BKA_MAJORTAB));
}

void SetUpPage(HWND hwndNB, int iPage) {
  HWND hwndClient;
  HWND hwndDlg;
  ULONG ulPageId;

  hwndClient = WinQueryWindow(hwndNB, QW_PARENT);

  ulPageId = LONGFROMMR(
      WinSendMsg(hwndNB, BKM_INSERTPAGE, MPVOID,
                 MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
  WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(ulPageId),
             MPFROMP(nbpage[iPage].szStatusLineText));
  WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(ulPageId), MPFROMP(nbpage[iPage].szTabText));

  // The page procedure fills the page on WM_INITDLG, inside this call.
  hwndDlg = WinLoadDlg(hwndClient, hwndClient, nbpage[iPage].pfnwpDlg, NULLHANDLE,
                       nbpage[iPage].idDlg, NULL);

  WinSendMsg(hwndNB, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ulPageId), MPFROMHWND(hwndDlg));
}
