// Dialogs from templates.
#pragma once

#include <QSize>

#include "windows.h"

// Gives a dialog made from a template the largest font, no larger than
// the system font, in which its template fits area, and places its
// controls by their units in that font: a notebook does it for a dialog
// page it sizes to its page area.
void PmFitDialog(PMWND *pd, QSize area);
