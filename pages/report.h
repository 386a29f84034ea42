// A page as a report: the plain text that the copy puts on the clipboard
// and that --text prints, and its JSON. Both are read from the filled
// dialog's own controls, so that they say exactly what the page shows.
#pragma once

#include <string>
#include <vector>

#include "json.h"
#include "pmwin.h"

// A page of the notebook: its id and its dialog window.
struct NBPAGEREF {
  ULONG ulPageId;
  HWND hwndPage;
};

// The notebook's pages, in page order.
std::vector<NBPAGEREF> NotebookPages(HWND hwndNB);

// The page's text: its title, then its rows as they stand on the page,
// each ended by a line feed. A form page gives each label with the values
// beside it on one line ("OS/2 Version: 7.03, Rev. 0"), with an empty line
// between the groups its frames draw; a drive page gives its grid in
// aligned columns under its heading. Texts are UTF-8.
std::string PageText(HWND hwndDlg);

// The page as a JSON object: its number and title, and its fields (a form
// page) or its rows as records (a drive page), numbers as numbers.
HJSON PageJson(HWND hwndDlg, ULONG ulPage);

// Puts the page's text on the clipboard; FALSE when the clipboard cannot
// be had.
BOOL CopyPage(HWND hwndDlg);
