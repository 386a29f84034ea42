// Lines and marks that the controls draw alike.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>

class QPainter;
class QWidget;

// A one-unit frame along the inside of r, whole device pixels wide at any
// scale.
void PmFrameRect(QPainter &p, const QRect &r, const QColor &c);
// A line of the palette's role, visible on the window's colour.
QColor PmLineColor(const QPalette &pal, QPalette::ColorRole role);
// The mark of the keyboard focus: a ring two pixels wide along the inside
// of r, drawn whether or not the keyboard has moved the focus yet, in the
// palette's highlight where that stands out from the ground (role) at
// least 4.5 to one, else in the ground's text colour.
void PmFocusRing(QPainter &p, const QRect &r, const QPalette &pal, QPalette::ColorRole ground);
// How far two colours stand apart in lightness, as the ratio of their
// relative luminances (each plus 0.05): 1 for the same, 21 for black and
// white.
double PmContrast(const QColor &a, const QColor &b);
