// What assistive technologies (screen readers, magnifiers) learn of the
// windows: the toolkit's accessible interfaces, made from what each window
// already knows (its kind, class, styles, text and place).
#pragma once

class QAccessibleInterface;
class QWidget;

// The accessible interface of a window's widget, for every kind of window
// but the notebook; nullptr for a widget that stands for no window.
QAccessibleInterface *PmAccessibleWindow(QWidget *w);
