// Where windows are, and what follows when their sizes change.
#pragma once

#include <QMargins>
#include <QRect>

#include "windows.h"

class QWidget;

// The decorations the window system draws around a top level window, and
// the window with them, in screen coordinates.
QMargins PmFrameMargins(const QWidget *w);
QRect PmOuterRect(const QWidget *w);

// Applies a window's PM rectangle to its widget (lower-left origin).
void PmApplyGeometry(PMWND *pw);
// Lays out the children of a window after its size changed and reports
// the new size with WM_SIZE when it differs from the last report.
void PmSizeChanged(PMWND *pw);
// A widget was resized by the toolkit (the user, the window system, or a
// deferred resize of a hidden widget).
void PmWidgetResized(QWidget *w);

// Brings a window to the top of its siblings.
void PmRaiseWindow(QWidget *w);
// Shows a window where its PM rectangle says.
void PmShowWindow(PMWND *pw);
