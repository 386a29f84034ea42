// The room a static's text takes when it is wider than its control.
#pragma once

#include <QRect>
#include <QString>

#include "windows.h"

// The text a static draws: "~" marks no longer there where it shows
// mnemonics.
QString PmDrawnText(const PMWND *ps);
// Which way a static's text grows when it is too wide: 1 to the left, 2 to
// the right, 3 both ways (centred); 0 for controls that never grow.
int PmGrowsToward(const PMWND *pw);
// Whether two controls share a row: their heights overlap.
bool PmSameRow(const PMWND *a, const PMWND *b);
// Widens r, a static's rectangle in its parent's pixels, into the free room
// beside it as far as its text needs, sets the tighter font that makes the
// text fit where that helps, and tells in pw->fElide whether it is still
// too wide (it is then shown shortened in the middle).
void PmFitText(PMWND *pw, QRect &r);
