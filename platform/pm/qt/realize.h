// The widgets of windows.
#pragma once

#include "windows.h"

class QWidget;

// Gives a window the widget of its class, a child of parent.
QWidget *PmMakeWidget(PMWND *pw, QWidget *parent);
// Whether a window of the class made now under hwndParent waits for its
// widget: the controls of a dialog that has not been shown yet get theirs
// when it first is.
bool PmDefersWidget(const PMCLASS *pcls, HWND hwndParent);
// Puts a window among its siblings where it went when it was made.
void PmStackAsMade(PMWND *pw);
// Shows a window's text on its widget, as its class does.
void PmSetControlText(PMWND *pw);
// Gives the deferred controls of a dialog their widgets (when it is first
// shown), in the order they were made, and the Tab order that order gives.
void PmRealizeChildren(PMWND *pd);
// A control that must have its widget now: its dialog's controls get theirs.
PMWND *PmWithWidget(PMWND *pw);
