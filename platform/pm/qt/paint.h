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
// A focus mark drawn whether or not the keyboard has moved the focus yet.
void PmFocusMark(QPainter &p, QWidget *w, const QRect &r);
