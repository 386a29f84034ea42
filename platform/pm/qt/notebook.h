// The notebook control: pages with major tabs, status lines and page
// windows.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <vector>

#include "windows.h"

// Where the notebook draws its parts, in widget coordinates.
struct PMNBGEOM {
  QRect rcPage;     // the top page, without the back pages
  QRect rcPageArea; // where the page window goes
  QRect rcStatus;   // the status line
  QRect rcBinding;  // the spiral binding
  std::vector<QRect> rcTabs;
};
PMNBGEOM PmNotebookGeometry(const PMWND *pw, QSize size, const QFont &font);

// The index of the page with id ulId among the notebook's pages, or -1.
int PmPageIndex(const PMWND *pw, ULONG ulId);

// Places the page windows: the one on top shown, sized to the page area
// when its page asks for it, the others hidden.
void PmNotebookLayout(PMWND *pw);
BOOL PmNotebookTurnTo(PMWND *pw, ULONG ulPageId);

// Registers WC_NOTEBOOK.
void PmRegisterNotebookClass();
