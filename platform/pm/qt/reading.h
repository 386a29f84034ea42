// How a dialog reads to someone who cannot see it: which static text
// labels each entry field, and which static texts form a table under a
// heading. Read from the controls' places and texts alone, as a user reads
// a dialog laid out in the usual way.
#pragma once

#include <QRect>
#include <QString>
#include <map>
#include <vector>

#include "windows.h"

// Static texts in rows and columns under a heading: two or more rows of
// two or more texts each, whose left edges line up from row to row, and
// right above them a row of text whose words stand over every column.
struct PMGRID {
  std::vector<HWND> headings;          // the texts of the heading row
  std::vector<QString> columns;        // each column's words of the heading
  std::vector<QRect> rcColumns;        // where they stand, in the dialog's widget
  std::vector<std::vector<HWND>> rows; // the cells, top row first, left to right
};

struct PMREADING {
  std::vector<PMGRID> grids;
  // Each entry field with the texts that label it: its prompt (the
  // nearest text to its left on its row that qualifies no other field,
  // else the text right above it) and the text right after it that
  // qualifies it (a unit, a kind); either of them may be missing.
  std::map<HWND, std::vector<HWND>> labels;
  // The grid a control belongs to as a heading or a cell, or -1.
  int GridOf(HWND hwnd) const;
};

// Reads the controls of a dialog (or any window holding controls).
PMREADING PmReadDialog(const PMWND *pd);
// The text a static shows, without mnemonic markers and outer blanks.
QString PmShownText(const PMWND *pw);
// The name an entry field takes from its labels: their texts, prompt
// first, one blank apart.
QString PmLabelledName(const PMREADING &r, HWND hwndField);
