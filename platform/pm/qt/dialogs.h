// Dialogs from templates.
#pragma once

#include <QSize>

#include "windows.h"

// Gives a dialog made from a template the largest font, no larger than
// the system font, in which its template fits area, and works out where
// its controls' units put them in that font: a notebook does it for a
// dialog page it sizes to its page area. TRUE when the font changed: the
// controls then want laying out, which the dialog's next size change does.
BOOL PmFitDialog(PMWND *pd, QSize area);
